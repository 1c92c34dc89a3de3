#pragma once
// Aggregate columns: a summary expression over the dataset's rows, such as
// "sum(ConditionM*SG*LCG)/(sum(ConditionM*SG)+0)".
//
// The expression language: numbers (invariant: 3, 0.5, .5, 1e3), + - * / with
// the usual precedence, unary minus, parentheses and sum(expr). Column names
// (case-insensitive) may appear only inside sum(), where they read the row's
// value as a number (null 0, booleans 1/0). sum() covers the rows the filter
// shows and gives 0 for none; a division by zero gives 0.

#include "dataset/data_column.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TAggregateExpression {
public:
    struct TColumnRef {
        QString Name;
        int Position; // 1-based place of the first mention in the text
    };
    // The number of the column `column` (index into Columns()) at row `row`.
    using TCellReader = std::function<double(int row, int column)>;

    // Parses `text`; raises EDataSetError "<problem> at position N" when it is malformed.
    explicit TAggregateExpression(const QString &text);

    const QString &Text() const { return FText; }
    // The column names mentioned, each once, in order of first mention.
    const std::vector<TColumnRef> &Columns() const { return FColumns; }
    double Evaluate(int rowCount, const TCellReader &cell) const;

private:
    friend class TExpressionParser;
    enum class TOp : std::uint8_t { Number, Column, Add, Sub, Mul, Div, Neg, Sum };
    struct TNode {
        TOp Op;
        int A = -1, B = -1; // operand nodes
        double Number = 0;  // Number: the literal; Column: index into FColumns
    };
    double Eval(int node, int row, int rowCount, const TCellReader &cell) const;

    QString FText;
    std::vector<TNode> FNodes;
    std::vector<TColumnRef> FColumns;
    int FRoot = -1;
};

// The value of an aggregate is a Real (null while not Active or while the
// dataset is closed). It is computed when read and kept until the data changes;
// the row being edited counts with its values from before the edit, a row being
// inserted not at all.
class TAggregateColumn : public TDataColumn {
public:
    // Raises "Aggregate '%s': <problem> at position N in "<expression>"".
    TAggregateColumn(const QString &name, const QString &expression);

    const QString &Expression() const { return FExpression.Text(); }
    bool Active() const { return FActive; }
    void SetActive(bool active) { FActive = active; }

    TFieldValue Value() const override;

private:
    friend class TDataSet;
    TAggregateExpression FExpression;
    bool FActive = true;
    mutable std::vector<TDataColumn *> FResolved; // per Columns(), resolved on first evaluation
    mutable std::uint64_t FResolvedLayout = 0;
    mutable std::uint64_t FCachedGeneration = 0;
    mutable double FCached = 0;
};
