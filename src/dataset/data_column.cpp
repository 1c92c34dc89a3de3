/*
 * Implements the data column: its definition (type, size, alignment, display width, valid
 * characters), the conversion of any value kind to the column's type, typed reads of its current
 * value, and its display and edit texts. Values are read and written through the owning dataset
 * with ReadValue and WriteValue, and a detached column reads as null. Convert coerces a value to
 * the column's kind, checks integer ranges, and raises errors that name the field's label.
 * FormatText and ParseText handle the text forms, and the OnGetText and OnSetText handlers can
 * take them over. TCeilingField is a Float column that passes each converted value through
 * numeric::DecimalCeiling at its scale.
 */
#include "dataset/data_column.h"

#include "core/numeric.h"
#include "core/text_format.h"
#include "dataset/dataset.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using K = TFieldValue::Kind;

// Integer is the only one of these four with the 32-bit range; see IntegerRange's default branch.
bool IsIntegerType(TColumnType t) {
    return t == TColumnType::Integer || t == TColumnType::Word || t == TColumnType::Byte ||
           t == TColumnType::ShortInt;
}

bool IsNumberType(TColumnType t) { return IsIntegerType(t) || t == TColumnType::Float; }

// Sets the inclusive bounds that Convert checks. Any type not listed, Integer among them, gets the
// int32 range.
void IntegerRange(TColumnType t, std::int64_t &lo, std::int64_t &hi) {
    switch (t) {
    case TColumnType::Word: lo = 0; hi = 65535; break;
    case TColumnType::Byte: lo = 0; hi = 255; break;
    case TColumnType::ShortInt: lo = -128; hi = 127; break;
    default: lo = std::numeric_limits<std::int32_t>::min(); hi = std::numeric_limits<std::int32_t>::max(); break;
    }
}

// Matches the trimmed text against each list without case, so " Yes " is true. Text in neither
// list, such as "2", returns false and leaves `out` unchanged.
bool ParseBooleanWord(const QString &text, bool &out) {
    static const char *const trueWords[] = {"true", "t", "yes", "y", "1"};
    static const char *const falseWords[] = {"false", "f", "no", "n", "0"};
    const QString t = text.trimmed();
    for (const char *w : trueWords)
        if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
    for (const char *w : falseWords)
        if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
    return false;
}

// Whole number of an invariant text ("12", "-3", "2.5" rounds half to even).
bool ParseInvariantWhole(const QString &text, double &out) {
    // Plain whole-number text is read exactly with the C locale first. Only other text goes
    // through the float parser and rounding, and an infinite or NaN result is refused.
    bool ok = false;
    const qlonglong n = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (ok) {
        out = static_cast<double>(n);
        return true;
    }
    double v = 0;
    if (!textformat::ParseInvariantFloat(text, v) || !std::isfinite(v))
        return false;
    out = numeric::RoundHalfToEven(v, 0);
    return true;
}

// Year of a one- or two-digit year text: within 50 years of this year.
int WindowYear(int year) {
    // The year is placed in the current century and then moved by a century so that it lands after
    // current-50 and no later than current+50. A year exactly 50 years back moves forward to the
    // next century.
    const int current = QDate::currentDate().year();
    year += current - current % 100;
    if (year > current + 50)
        year -= 100;
    else if (year <= current - 50)
        year += 100;
    return year;
}

// Reads a date (and time) whose day, month and year come in the order the
// picture names them; digits are taken in groups, any other character separates.
bool ParseDateText(const QString &text, const QString &picture, bool withTime, double &dayNumber) {
    // Each run of digits becomes one group, so "17/05/24 13:05" gives 17, 05, 24, 13, 05. Every
    // other character only ends a group.
    QStringList groups;
    QString current;
    for (QChar c : text) {
        if (c.isDigit()) {
            current += c;
        } else if (!current.isEmpty()) {
            groups << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        groups << current;

    // order of the date parts in the picture (the time part starts at 'h')
    int posD = -1, posM = -1, posY = -1;
    QChar quote;
    // Only the first d, m and y outside quotes count, and scanning stops at the first 'h', so
    // quoted literals and the m of minutes never change the order.
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i].toLower();
        if (!quote.isNull()) {
            if (picture[i] == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = picture[i];
            continue;
        }
        if (c == 'h')
            break;
        if (c == 'd' && posD < 0)
            posD = i;
        else if (c == 'm' && posM < 0)
            posM = i;
        else if (c == 'y' && posY < 0)
            posY = i;
    }
    std::vector<std::pair<int, char>> parts;
    if (posD >= 0)
        parts.push_back({posD, 'd'});
    if (posM >= 0)
        parts.push_back({posM, 'm'});
    if (posY >= 0)
        parts.push_back({posY, 'y'});
    // Sorting by position gives the field order: "mm/dd/yyyy" gives m, d, y.
    std::sort(parts.begin(), parts.end());
    std::vector<char> order;
    for (const auto &p : parts)
        order.push_back(p.second);
    // A picture with no date letters is read as day, month, year.
    if (order.empty())
        order = {'d', 'm', 'y'};
    // When the first group has four digits and the picture does not start with the year, the text
    // is read as year, month, day.
    if (groups.size() >= 3 && groups[0].size() == 4 && order.size() == 3 && order[0] != 'y')
        order = {'y', 'm', 'd'}; // 2024-05-17
    // With exactly two groups and a three-part order, the year is dropped, so the year keeps its
    // default of the current year.
    if (order.size() == 3 && groups.size() == 2)
        order.erase(std::find(order.begin(), order.end(), 'y')); // this year
    if (groups.size() < static_cast<qsizetype>(order.size()))
        return false;

    // Parts the picture does not name keep these defaults: day 1, month 1, the current year.
    int day = 1, month = 1, year = QDate::currentDate().year();
    int g = 0;
    for (char part : order) {
        const QString &digits = groups[g++];
        const int v = digits.toInt();
        if (part == 'd')
            day = v;
        else if (part == 'm')
            month = v;
        else
            year = digits.size() <= 2 ? WindowYear(v) : v;
    }
    int time[3] = {0, 0, 0};
    // Groups left after the date are hours, minutes and seconds, in that order, and missing ones
    // stay 0. A Date column (withTime false) refuses any leftover group, and more than three are
    // refused in all cases.
    const int timeGroups = static_cast<int>(groups.size()) - g;
    if (timeGroups > 0 && (!withTime || timeGroups > 3))
        return false;
    for (int i = 0; i < timeGroups; ++i)
        time[i] = groups[g + i].toInt();
    if (time[0] > 23 || time[1] > 59 || time[2] > 59)
        return false;
    double d = 0;
    if (!textformat::TryEncodeDate(year, month, day, d))
        return false;
    // For example, 13:05:00 is 47100 seconds, and 47100 / 86400 is about 0.5451.
    const double fraction = (time[0] * 3600 + time[1] * 60 + time[2]) / 86400.0;
    // Before day 0 the time counts toward the day's end, so day -1 at 06:00 becomes -1.25.
    dayNumber = d >= 0 ? d + fraction : d - fraction;
    return true;
}

// Uses the short date picture of the default QLocale. DateTime columns add " hh:nn:ss", where n is
// minutes.
QString DatePicture(TColumnType type) {
    QString picture = textformat::ShortDatePicture(QLocale());
    if (type == TColumnType::DateTime)
        picture += QStringLiteral(" hh:nn:ss");
    return picture;
}

} // namespace

// ------------------------------------------------------------------ definition

TDataColumn::TDataColumn(const QString &fieldName, TColumnType type, int size, TColumnKind kind)
    : FFieldName(fieldName), FSize(size < 0 ? 0 : size), FDataType(type), FFieldKind(kind),
      FAlignment(IsNumberType(type) ? TColumnAlignment::Right : TColumnAlignment::Left),
      FReadOnly(kind == TColumnKind::InternalCalc) {}

// Only an attached column can move; for a detached one this does nothing.
void TDataColumn::SetIndex(int index) {
    if (FDataSet)
        FDataSet->MoveField(*this, index);
}

// An explicit width wins. Otherwise a sized WideString uses its size, and an unsized one uses 20.
int TDataColumn::DisplayWidth() const {
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    switch (FDataType) {
    case TColumnType::WideString: return FSize > 0 ? FSize : 20;
    case TColumnType::Word:
    case TColumnType::Byte:
    case TColumnType::ShortInt:
    case TColumnType::Boolean: return 5;
    case TColumnType::DateTime: return 18;
    default: return 10;
    }
}

// Characters at or above 256 cannot be stored in the set and are dropped.
void TDataColumn::SetValidChars(const QString &chars) {
    FValidChars.reset();
    for (QChar c : chars)
        if (c.unicode() < 256)
            FValidChars.set(c.unicode());
}

// An empty set allows every character. A non-empty set never allows characters at or above 256.
bool TDataColumn::IsValidChar(QChar c) const {
    return FValidChars.none() || (c.unicode() < 256 && FValidChars.test(c.unicode()));
}

// ------------------------------------------------------------------ value

TFieldValue TDataColumn::Value() const { return FDataSet ? FDataSet->ReadValue(*this) : TFieldValue(); }

// Assigning needs a dataset, unlike Value, which reads null when detached.
void TDataColumn::SetValue(const TFieldValue &value) {
    if (!FDataSet)
        throw EDataSetError(QStringLiteral("Field '%1' has no dataset").arg(DisplayLabel()));
    FDataSet->WriteValue(*this, value);
}

void TDataColumn::RaiseInvalid(const QString &text, const char *what) const {
    throw EDataSetError(
        QStringLiteral("'%1' is not a valid %2 for field '%3'").arg(text, QLatin1String(what), DisplayLabel()));
}

// Null passes through unchanged. Bytes are accepted only by Graphic columns, and every other
// column raises on them.
TFieldValue TDataColumn::Convert(const TFieldValue &value) const {
    if (value.isNull())
        return value;
    const K k = value.kind();
    if (k == K::Bytes && FDataType != TColumnType::Graphic)
        throw EDataSetError(QStringLiteral("Field '%1' cannot hold picture data").arg(DisplayLabel()));

    switch (FDataType) {
    case TColumnType::WideString:
    case TColumnType::Memo: {
        QString s;
        switch (k) {
        case K::Text: s = value.text(); break;
        case K::Integer: s = QString::number(value.integer()); break;
        case K::Boolean: s = value.boolean() ? QStringLiteral("True") : QStringLiteral("False"); break;
        case K::Real: s = textformat::FloatToInvariant(value.real()); break;
        case K::DateTime: s = textformat::DayNumberToIsoText(value.dateTime()); break;
        default: break;
        }
        // A sized WideString truncates long text. Text that already fits is returned as it is, and
        // values of other kinds become new text.
        if (FDataType == TColumnType::WideString && FSize > 0 && s.size() > FSize)
            s.truncate(FSize);
        else if (k == K::Text)
            return value;
        return TFieldValue::Text(s);
    }
    case TColumnType::Integer:
    case TColumnType::Word:
    case TColumnType::Byte:
    case TColumnType::ShortInt: {
        double n = 0;
        switch (k) {
        case K::Integer: n = static_cast<double>(value.integer()); break;
        case K::Boolean: n = value.boolean() ? 1 : 0; break;
        case K::Real:
            if (!std::isfinite(value.real()))
                return TFieldValue();
            // A finite real is rounded half to even before the range check: 2.5 becomes 2, and
            // 255.5 becomes 256, which is out of range for Byte. A non-finite real becomes null.
            n = numeric::RoundHalfToEven(value.real(), 0);
            break;
        // A date-time keeps only its day, truncated toward zero.
        case K::DateTime: n = std::trunc(value.dateTime()); break;
        case K::Text:
            // Blank text is null, not zero.
            if (value.text().trimmed().isEmpty())
                return TFieldValue();
            if (!ParseInvariantWhole(value.text(), n))
                RaiseInvalid(value.text(), "integer value");
            break;
        default: break;
        }
        std::int64_t lo = 0, hi = 0;
        IntegerRange(FDataType, lo, hi);
        // Assigning 300 to a Byte raises "300 is not a valid value for field '<label>'. The
        // allowed range is 0 to 255".
        if (n < static_cast<double>(lo) || n > static_cast<double>(hi))
            throw EDataSetError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                    .arg(textformat::FloatToInvariant(n), DisplayLabel())
                                    .arg(lo)
                                    .arg(hi));
        // An integer input is returned unchanged; every other kind is rebuilt as an Integer.
        if (k == K::Integer)
            return value;
        return TFieldValue::Integer(static_cast<std::int64_t>(n));
    }
    case TColumnType::Boolean: {
        if (k == K::Boolean)
            return value;
        if (k == K::Text) {
            if (value.text().trimmed().isEmpty())
                return TFieldValue();
            bool b = false;
            if (!ParseBooleanWord(value.text(), b))
                RaiseInvalid(value.text(), "boolean value");
            return TFieldValue::Boolean(b);
        }
        // Any other kind is true when toNumber() is nonzero.
        return TFieldValue::Boolean(value.toNumber() != 0.0);
    }
    case TColumnType::Float: {
        if (k == K::Real)
            return value;
        if (k == K::Text) {
            if (value.text().trimmed().isEmpty())
                return TFieldValue();
            double v = 0;
            // Only invariant text is accepted here, unlike ParseText, which tries the user's
            // locale first.
            if (!textformat::ParseInvariantFloat(value.text(), v))
                RaiseInvalid(value.text(), "floating point value");
            return TFieldValue::Real(v);
        }
        return TFieldValue::Real(value.toNumber());
    }
    case TColumnType::Date:
    case TColumnType::DateTime: {
        double day = 0;
        if (k == K::Text) {
            if (value.text().trimmed().isEmpty())
                return TFieldValue();
            // Text must be ISO 8601, and booleans are refused. Any other kind is taken as a day
            // number through toNumber().
            if (!textformat::ParseIsoDateTime(value.text(), day))
                RaiseInvalid(value.text(), "date");
        } else if (k == K::Boolean) {
            RaiseInvalid(value.debugText(), "date");
        } else {
            day = value.toNumber();
        }
        if (!std::isfinite(day))
            return TFieldValue();
        // A Date column drops the time of day, truncating toward zero.
        if (FDataType == TColumnType::Date)
            day = std::trunc(day);
        // A date-time that conversion did not change is returned as it is.
        if (k == K::DateTime && day == value.dateTime())
            return value;
        return TFieldValue::DateTime(day);
    }
    case TColumnType::Graphic:
        // A Graphic column accepts only bytes.
        if (k != K::Bytes)
            RaiseInvalid(value.debugText(), "picture");
        return value;
    }
    return value;
}

// ------------------------------------------------------------------ typed reads

QString TDataColumn::AsString() const {
    // Reals use the display locale, which has no grouping. Date-times use the default locale's
    // picture, and bytes are shown as Base64.
    const TFieldValue v = Value();
    switch (v.kind()) {
    case K::Null: return QString();
    case K::Text: return v.text();
    case K::Integer: return QString::number(v.integer());
    case K::Boolean: return v.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    case K::Real: return textformat::FloatToText(v.real(), textformat::DisplayLocale());
    case K::DateTime: return textformat::FormatDateTime(DatePicture(FDataType), v.dateTime(), QLocale());
    case K::Bytes: return QString::fromLatin1(v.bytes().toBase64());
    }
    return QString();
}

// Blank text reads as 0. Other text must be an invariant number, and bytes raise.
double TDataColumn::AsFloat() const {
    const TFieldValue v = Value();
    if (v.kind() == K::Text) {
        double d = 0;
        if (v.text().trimmed().isEmpty())
            return 0.0;
        if (!textformat::ParseInvariantFloat(v.text(), d))
            RaiseInvalid(v.text(), "floating point value");
        return d;
    }
    if (v.kind() == K::Bytes)
        RaiseInvalid(v.debugText(), "floating point value");
    return v.toNumber();
}

// Reals are rounded half to even. Magnitudes above 9.2e18 raise, because they may not fit in int64
// (about 9.22e18).
std::int64_t TDataColumn::AsInteger() const {
    const TFieldValue v = Value();
    switch (v.kind()) {
    case K::Null: return 0;
    case K::Integer: return v.integer();
    case K::Boolean: return v.boolean() ? 1 : 0;
    case K::Real: {
        const double r = numeric::RoundHalfToEven(v.real(), 0);
        if (!std::isfinite(r) || std::fabs(r) > 9.2e18)
            RaiseInvalid(textformat::FloatToInvariant(v.real()), "integer value");
        return static_cast<std::int64_t>(r);
    }
    case K::DateTime: return static_cast<std::int64_t>(std::trunc(v.dateTime()));
    case K::Text: {
        double d = 0;
        if (v.text().trimmed().isEmpty())
            return 0;
        if (!ParseInvariantWhole(v.text(), d) || std::fabs(d) > 9.2e18)
            RaiseInvalid(v.text(), "integer value");
        return static_cast<std::int64_t>(d);
    }
    case K::Bytes: RaiseInvalid(v.debugText(), "integer value");
    }
    return 0;
}

// Null and blank text read as false. Other text must be one of the boolean words.
bool TDataColumn::AsBoolean() const {
    const TFieldValue v = Value();
    switch (v.kind()) {
    case K::Null: return false;
    case K::Boolean: return v.boolean();
    case K::Text: {
        bool b = false;
        if (v.text().trimmed().isEmpty())
            return false;
        if (!ParseBooleanWord(v.text(), b))
            RaiseInvalid(v.text(), "boolean value");
        return b;
    }
    case K::Bytes: RaiseInvalid(v.debugText(), "boolean value");
    default: return v.toNumber() != 0.0;
    }
}

// Blank text reads as 0. Other text must be ISO 8601, and every other kind except bytes reads as
// its toNumber().
double TDataColumn::AsDateTime() const {
    const TFieldValue v = Value();
    if (v.kind() == K::Text) {
        double d = 0;
        if (v.text().trimmed().isEmpty())
            return 0.0;
        if (!textformat::ParseIsoDateTime(v.text(), d))
            RaiseInvalid(v.text(), "date");
        return d;
    }
    if (v.kind() == K::Bytes)
        RaiseInvalid(v.debugText(), "date");
    return v.toNumber();
}

// ------------------------------------------------------------------ texts

QString TDataColumn::FormatText(const TFieldValue &v, bool displayText) const {
    if (v.isNull())
        return QString();
    // Display text uses the display picture. Edit text uses the edit picture, or the display
    // picture when no edit picture is set.
    const QString &picture = displayText || FEditFormat.isEmpty() ? FDisplayFormat : FEditFormat;
    switch (v.kind()) {
    case K::Text: return v.text();
    case K::Boolean: return v.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    // Integers use whichever picture was chosen, even a display picture standing in for edit text.
    case K::Integer:
        if (!picture.isEmpty())
            return textformat::FormatFloat(picture, static_cast<double>(v.integer()), QLocale());
        return QString::number(v.integer());
    case K::Real:
        // the edit text keeps every digit unless an edit picture is set
        if (!picture.isEmpty() && (displayText || !FEditFormat.isEmpty()))
            return textformat::FormatFloat(picture, v.real(), QLocale());
        return textformat::FloatToText(v.real(), textformat::DisplayLocale());
    case K::DateTime:
        // Without a picture, date-times use the locale's short date, plus the time for DateTime
        // columns.
        return textformat::FormatDateTime(picture.isEmpty() ? DatePicture(FDataType) : picture, v.dateTime(),
                                          QLocale());
    case K::Bytes: return QStringLiteral("(GRAPHIC)");
    case K::Null: break;
    }
    return QString();
}

// Text columns keep the untrimmed text. Numbers try the default QLocale first and then the C
// locale, so both "1,5" in a comma-decimal locale and "1.5" parse.
TFieldValue TDataColumn::ParseText(const QString &text) const {
    const QString t = text.trimmed();
    switch (FDataType) {
    case TColumnType::WideString:
    case TColumnType::Memo: return TFieldValue::Text(text);
    case TColumnType::Graphic:
        if (!t.isEmpty())
            RaiseInvalid(text, "picture");
        return TFieldValue();
    case TColumnType::Boolean: {
        if (t.isEmpty())
            return TFieldValue();
        bool b = false;
        if (!ParseBooleanWord(t, b))
            RaiseInvalid(text, "boolean value");
        return TFieldValue::Boolean(b);
    }
    case TColumnType::Integer:
    case TColumnType::Word:
    case TColumnType::Byte:
    case TColumnType::ShortInt: {
        if (t.isEmpty())
            return TFieldValue();
        bool ok = false;
        qlonglong n = QLocale().toLongLong(t, &ok);
        if (!ok)
            n = QLocale::c().toLongLong(t, &ok);
        if (!ok)
            RaiseInvalid(text, "integer value");
        return TFieldValue::Integer(n);
    }
    case TColumnType::Float: {
        if (t.isEmpty())
            return TFieldValue();
        bool ok = false;
        double v = QLocale().toDouble(t, &ok);
        if (!ok)
            v = QLocale::c().toDouble(t, &ok);
        if (!ok)
            RaiseInvalid(text, "floating point value");
        return TFieldValue::Real(v);
    }
    case TColumnType::Date:
    case TColumnType::DateTime: {
        // Text with no digits at all, such as an empty mask, reads as null.
        bool anyDigit = false;
        for (QChar c : t)
            anyDigit = anyDigit || c.isDigit();
        if (!anyDigit)
            return TFieldValue(); // an empty mask like "  /  /    "
        // The picture gives the order of day, month and year. The edit picture is preferred, then
        // the display picture, then the locale default.
        const QString picture = !FEditFormat.isEmpty() ? FEditFormat
                                : !FDisplayFormat.isEmpty() ? FDisplayFormat
                                                            : DatePicture(FDataType);
        double day = 0;
        if (!ParseDateText(t, picture, FDataType == TColumnType::DateTime, day))
            RaiseInvalid(text, "date");
        return TFieldValue::DateTime(day);
    }
    }
    return TFieldValue();
}

// The handler gets the formatted text and may replace it; the flag true marks display text, and
// Text passes false.
QString TDataColumn::DisplayText() const {
    if (OnGetText) {
        QString text = FormatText(Value(), true);
        OnGetText(const_cast<TDataColumn &>(*this), text, true);
        return text;
    }
    return FormatText(Value(), true);
}

QString TDataColumn::Text() const {
    if (OnGetText) {
        QString text = FormatText(Value(), false);
        OnGetText(const_cast<TDataColumn &>(*this), text, false);
        return text;
    }
    return FormatText(Value(), false);
}

// A handler set in OnSetText takes over completely: this method then neither parses the text nor
// calls SetValue.
void TDataColumn::SetText(const QString &text) {
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    SetValue(ParseText(text));
}

// ------------------------------------------------------------------ TCeilingField

TCeilingField::TCeilingField(const QString &fieldName, TColumnKind kind)
    : TDataColumn(fieldName, TColumnType::Float, 0, kind) {}

// kScaleNotSet is always allowed; any other scale must lie between 0 and 15.
void TCeilingField::SetScale(int scale) {
    if (scale != kScaleNotSet && (scale < 0 || scale > 15))
        throw EDataSetError(QStringLiteral("Scale %1 of field '%2' is out of range (0 to 15)").arg(scale).arg(DisplayLabel()));
    FScale = scale;
}

// The value is first converted as for a Float column. A null or non-finite result becomes null;
// anything else goes through numeric::DecimalCeiling at Scale().
TFieldValue TCeilingField::Convert(const TFieldValue &value) const {
    const TFieldValue v = TDataColumn::Convert(value);
    if (v.isNull())
        return v;
    const double x = v.real();
    if (!std::isfinite(x))
        return TFieldValue();
    return TFieldValue::Real(numeric::DecimalCeiling(Scale(), x));
}
