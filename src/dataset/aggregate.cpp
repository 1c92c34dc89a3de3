/*
 * Turns an aggregate expression text into a flat list of nodes and evaluates that list against a
 * count of rows. TExpressionParser appends every node to the target's FNodes as it finishes it, so
 * a node's operands always sit at lower indexes, and the last node built for the whole text
 * becomes FRoot. Column names go into FColumns once each, and a Column node stores that index in
 * its Number field. Evaluate starts at FRoot with row -1, and only a Sum node supplies real row
 * numbers. TAggregateColumn parses its expression at construction and keeps the dataset's result
 * until the dataset's generation changes.
 */
#include "dataset/aggregate.h"

#include "dataset/dataset.h"

// ------------------------------------------------------------------ parser

// Recursive descent over the text, building the node list of the expression:
//   expr    := term (('+' | '-') term)*
//   term    := unary (('*' | '/') unary)*
//   unary   := ('-' | '+') unary | primary
//   primary := number | name | 'sum' '(' expr ')' | '(' expr ')'
class TExpressionParser {
public:
    TExpressionParser(TAggregateExpression &target, const QString &text) : FTarget(target), FText(text) {}

    // The whole text must be one expression: anything left after it, such as the ")" in "1)",
    // raises "unexpected ')' at position 2".
    void Run() {
        FTarget.FRoot = ParseExpr();
        SkipSpace();
        if (FPos < FText.size())
            Fail(QStringLiteral("unexpected '%1'").arg(FText[FPos]), FPos);
    }

private:
    using TOp = TAggregateExpression::TOp;

    [[noreturn]] void Fail(const QString &what, qsizetype at) const {
        // `at` is a 0-based index, so the reported position is 1-based.
        throw EDataSetError(QStringLiteral("%1 at position %2").arg(what).arg(at + 1));
    }

    void SkipSpace() {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }

    // Whitespace before the character is always consumed, but the position moves past the
    // character only when it matches.
    bool Take(QChar c) {
        SkipSpace();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    // Returns the new node's index. Operands are parsed before their operator is added, so A and B
    // always point to earlier nodes.
    int Add(TOp op, int a = -1, int b = -1, double number = 0) {
        FTarget.FNodes.push_back({op, a, b, number});
        return static_cast<int>(FTarget.FNodes.size()) - 1;
    }

    // The loop makes + and - left-associative: "8-3-2" builds Sub(Sub(8,3),2), which is 3.
    int ParseExpr() {
        int left = ParseTerm();
        for (;;) {
            if (Take('+'))
                left = Add(TOp::Add, left, ParseTerm());
            else if (Take('-'))
                left = Add(TOp::Sub, left, ParseTerm());
            else
                return left;
        }
    }

    int ParseTerm() {
        int left = ParseUnary();
        for (;;) {
            if (Take('*'))
                left = Add(TOp::Mul, left, ParseUnary());
            else if (Take('/'))
                left = Add(TOp::Div, left, ParseUnary());
            else
                return left;
        }
    }

    // A unary sign binds tighter than * and /, so "-2*3" is Mul(Neg(2),3). A unary plus adds no
    // node at all.
    int ParseUnary() {
        if (Take('-'))
            return Add(TOp::Neg, ParseUnary());
        if (Take('+'))
            return ParseUnary();
        return ParsePrimary();
    }

    int ParsePrimary() {
        SkipSpace();
        if (FPos >= FText.size())
            Fail(QStringLiteral("unexpected end of expression"), FPos);
        const qsizetype start = FPos;
        const QChar c = FText[FPos];
        // A leading '.' also starts a number, so ".5" is accepted.
        if (c.isDigit() || c == '.')
            return ParseNumber();
        if (c.isLetter() || c == '_') {
            while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == '_'))
                ++FPos;
            const QString name = FText.mid(start, FPos - start);
            // A name followed by '(' is a function call; any other name is a column.
            if (Take('('))
                return ParseFunction(name, start);
            // Evaluation outside sum() passes row -1, so a column there would have no row to read.
            if (FSumDepth == 0)
                Fail(QStringLiteral("column '%1' outside sum()").arg(name), start);
            return Add(TOp::Column, -1, -1, ColumnIndex(name, start));
        }
        if (Take('(')) {
            const int inner = ParseExpr();
            if (!Take(')'))
                Fail(QStringLiteral("')' expected"), FPos);
            return inner;
        }
        Fail(QStringLiteral("unexpected '%1'").arg(c), start);
    }

    int ParseFunction(const QString &name, qsizetype start) {
        // The name is compared without case, so "SUM" works too. Since sum is the only function,
        // any other name fails here.
        if (name.compare(QLatin1String("sum"), Qt::CaseInsensitive) != 0)
            Fail(QStringLiteral("unknown function '%1'").arg(name), start);
        if (FSumDepth > 0)
            Fail(QStringLiteral("sum() inside sum()"), start);
        // FSumDepth tells ParsePrimary that columns are allowed and tells this method to refuse a
        // nested sum().
        ++FSumDepth;
        const int inner = ParseExpr();
        --FSumDepth;
        if (!Take(')'))
            Fail(QStringLiteral("')' expected"), FPos);
        return Add(TOp::Sum, inner);
    }

    // A number needs a digit before or after the '.'. The exponent is taken only when a digit
    // follows the 'e' and its optional sign, so in "2e" the 'e' is left over and Run fails on it.
    int ParseNumber() {
        const qsizetype start = FPos;
        auto digits = [this] {
            const qsizetype from = FPos;
            while (FPos < FText.size() && FText[FPos].isDigit())
                ++FPos;
            return FPos > from;
        };
        bool any = digits();
        if (FPos < FText.size() && FText[FPos] == '.') {
            ++FPos;
            any = digits() || any;
        }
        if (!any)
            Fail(QStringLiteral("number expected"), start);
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            qsizetype p = FPos + 1;
            if (p < FText.size() && (FText[p] == '+' || FText[p] == '-'))
                ++p;
            if (p < FText.size() && FText[p].isDigit()) {
                FPos = p;
                digits();
            }
        }
        bool ok = false;
        const double v = QStringView(FText).mid(start, FPos - start).toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("invalid number '%1'").arg(FText.mid(start, FPos - start)), start);
        return Add(TOp::Number, -1, -1, v);
    }

    // Lookup ignores case. A new name keeps the spelling and the 1-based position of its first
    // mention. The index is returned as a double because it is stored in TNode::Number.
    double ColumnIndex(const QString &name, qsizetype at) {
        auto &columns = FTarget.FColumns;
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<double>(i);
        columns.push_back({name, static_cast<int>(at) + 1});
        return static_cast<double>(columns.size() - 1);
    }

    TAggregateExpression &FTarget;
    const QString &FText;
    qsizetype FPos = 0;
    int FSumDepth = 0;
};

TAggregateExpression::TAggregateExpression(const QString &text) : FText(text) {
    TExpressionParser(*this, FText).Run();
}

double TAggregateExpression::Evaluate(int rowCount, const TCellReader &cell) const {
    return Eval(FRoot, -1, rowCount, cell);
}

// Returns the value of `node` at `row`. A Sum node loops over rows 0 to rowCount-1 and evaluates
// its operand at each one; with rowCount 0 it returns 0.
double TAggregateExpression::Eval(int node, int row, int rowCount, const TCellReader &cell) const {
    const TNode &n = FNodes[static_cast<size_t>(node)];
    switch (n.Op) {
    case TOp::Number: return n.Number;
    case TOp::Column: return cell(row, static_cast<int>(n.Number));
    case TOp::Add: return Eval(n.A, row, rowCount, cell) + Eval(n.B, row, rowCount, cell);
    case TOp::Sub: return Eval(n.A, row, rowCount, cell) - Eval(n.B, row, rowCount, cell);
    case TOp::Mul: return Eval(n.A, row, rowCount, cell) * Eval(n.B, row, rowCount, cell);
    case TOp::Div: {
        const double divisor = Eval(n.B, row, rowCount, cell);
        // The divisor is evaluated first. When it is zero, the result is 0 and the numerator is
        // never evaluated, so "sum(x)/0" gives 0.
        return divisor == 0.0 ? 0.0 : Eval(n.A, row, rowCount, cell) / divisor;
    }
    case TOp::Neg: return -Eval(n.A, row, rowCount, cell);
    case TOp::Sum: {
        double total = 0;
        for (int r = 0; r < rowCount; ++r)
            total += Eval(n.A, r, rowCount, cell);
        return total;
    }
    }
    return 0.0;
}

// ------------------------------------------------------------------ TAggregateColumn

namespace {

// Adds the column name and the expression text to a parse error, keeping the parser's own message
// in the middle.
TAggregateExpression ParseNamed(const QString &name, const QString &expression) {
    try {
        return TAggregateExpression(expression);
    } catch (const EDataSetError &e) {
        throw EDataSetError(QStringLiteral("Aggregate '%1': %2 in \"%3\"").arg(name, e.Message(), expression));
    }
}

} // namespace

TAggregateColumn::TAggregateColumn(const QString &name, const QString &expression)
    : TDataColumn(name, TColumnType::Float, 0, TColumnKind::Aggregate), FExpression(ParseNamed(name, expression)) {
    // The value is always computed, never stored, so it cannot be assigned.
    SetReadOnly(true);
}

// Gives null when the column is inactive, detached, or its dataset is closed. Otherwise the
// dataset evaluates the expression again only when its FGeneration differs from the one cached
// with the last result.
TFieldValue TAggregateColumn::Value() const {
    TDataSet *ds = DataSet();
    if (!FActive || !ds || !ds->Active())
        return TFieldValue();
    if (FCachedGeneration != ds->FGeneration) {
        FCached = ds->EvaluateAggregate(*this);
        // reading rows may have refreshed calculated values; the result covers them
        FCachedGeneration = ds->FGeneration;
    }
    return TFieldValue::Real(FCached);
}
