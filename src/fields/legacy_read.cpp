// Reading a record field from the fixed lines of a legacy `.dat` file: the
// field's text sits on line `row` from character `column`, `width` characters
// long (a date takes the length of its `format`).

#include "fields/zan_dat_field.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <QDate>
#include <QLocale>
#include <optional>

namespace {

// The value of a hexadecimal digit, -1 for any other character.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// ui2 and ui texts are hexadecimal: "A" is 10, "1F" is 31.
std::int64_t ParseHex(const QString &text, std::int64_t maximum) {
    std::int64_t v = 0;
    for (QChar c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            throw EFieldError(fieldtext::InvalidInteger(text));
        v = v * 16 + digit;
        if (v > maximum)
            throw EFieldError(fieldtext::InvalidInteger(text));
    }
    return v;
}

// One numeric part of a date text: characters from `from` (0-based), `length`
// long. A part that the text does not reach is missing (nullopt); a blank part
// counts 0; anything but digits (and a sign) does not convert.
std::optional<int> NumberPart(const QString &text, int from, int length) {
    if (from >= text.size())
        return std::nullopt;
    const QString part = text.mid(from, length).trimmed();
    if (part.isEmpty())
        return 0;
    bool ok = false;
    const int v = part.toInt(&ok);
    if (!ok)
        throw EFieldError(fieldtext::InvalidDate(text));
    return v;
}

// Month by its abbreviated name, upper case: the user's locale first, then the
// English names that most files were written with. 0 for a blank part.
std::optional<int> MonthNamePart(const QString &text, int from, int length) {
    if (from >= text.size())
        return std::nullopt;
    const QString part = text.mid(from, length).trimmed().toUpper();
    if (part.isEmpty())
        return 0;
    for (const QLocale &locale : {QLocale(), QLocale::c()})
        for (int m = 1; m <= 12; ++m)
            if (locale.monthName(m, QLocale::ShortFormat).toUpper() == part)
                return m;
    throw EFieldError(fieldtext::InvalidDate(text));
}

// A legacy date text by its layout; null when it is no usable date.
TFieldValue ParseLegacyDate(const QString &format, const QString &text) {
    std::optional<int> day, month, year;
    const QString layout = format.toLower();
    if (layout == QLatin1String("ddmmyy")) {
        day = NumberPart(text, 0, 2);
        month = NumberPart(text, 2, 2);
        year = NumberPart(text, 4, 2);
    } else if (layout == QLatin1String("mmyyyy")) {
        day = 1;
        month = NumberPart(text, 0, 2);
        year = NumberPart(text, 2, 4);
    } else if (layout == QLatin1String("ddmmmyyyy")) {
        day = NumberPart(text, 0, 2);
        month = MonthNamePart(text, 2, 3);
        year = NumberPart(text, 5, 4);
    } else {
        throw EFieldError(QStringLiteral("Unknown date layout \"%1\"").arg(format));
    }
    if (!day || !month || !year)
        return TFieldValue();
    int y = *year;
    // Only the year as written is checked against the calendar: a two-digit
    // year that puts the date in the future still counts.
    if (y < 0 || y > QDate::currentDate().year() || (y >= 100 && y <= 1899))
        return TFieldValue();
    if (y <= 50)
        y += 2000;
    else if (y <= 99)
        y += 1900;
    const int m = *month == 0 ? 1 : *month;
    const int d = *day == 0 ? 1 : *day;
    double dayNumber = 0;
    if (!textformat::TryEncodeDate(y, m, d, dayNumber))
        return TFieldValue();
    return TFieldValue::DateTime(dayNumber);
}

} // namespace

void TZanDatField::ReadValue(const QStringList &lines) {
    const int row = Row();
    if (row == 0 || row > lines.size()) {
        SetValue(DefaultValue());
        return;
    }
    const TZanFieldType type = FieldType();
    const bool isDate = type == TZanFieldType::ftDate || type == TZanFieldType::ftDateTime;
    const int width = isDate && !DataFormat().isEmpty() ? static_cast<int>(DataFormat().size()) : Width();
    const int column = std::max<int>(Column(), 1);
    const QString text = lines[row - 1].mid(column - 1, width).trimmed();

    SetValue(type == TZanFieldType::ftBoolean ? TFieldValue::Boolean(false) : DefaultValue());
    if (text.isEmpty())
        return;
    try {
        switch (type) {
        case TZanFieldType::ftI4: {
            bool ok = false;
            const int v = text.toInt(&ok);
            if (!ok)
                throw EFieldError(fieldtext::InvalidInteger(text));
            SetValue(TFieldValue::Integer(v));
            break;
        }
        case TZanFieldType::ftUI2: SetValue(TFieldValue::Integer(ParseHex(text, 0xFFFF))); break;
        case TZanFieldType::ftUI: SetValue(TFieldValue::Integer(ParseHex(text, 0xFFFFFFFFLL))); break;
        case TZanFieldType::ftBoolean: SetValue(TFieldValue::Boolean(text != QLatin1String("0"))); break;
        case TZanFieldType::ftR8: {
            double v = 0;
            if (!textformat::ParseInvariantFloat(text, v))
                throw EFieldError(fieldtext::InvalidFloat(text));
            SetValue(TFieldValue::Real(v));
            break;
        }
        case TZanFieldType::ftDate:
        case TZanFieldType::ftDateTime: SetValue(ParseLegacyDate(DataFormat(), text)); break;
        default: SetValue(TFieldValue::Text(text)); break;
        }
    } catch (const ERavError &e) {
        throw EFieldError(QStringLiteral("Field \"%1\" @ %2,%3: %4").arg(FieldName()).arg(row).arg(Column()).arg(e.Message()));
    }
}
