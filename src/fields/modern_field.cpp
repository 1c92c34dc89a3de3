/*
 * TCustomModernField ties one TFieldDef to the record that owns the field and answers the column
 * properties from the definition, falling back to defaults chosen by the field type. Values are
 * held as TFieldValue and move through several text forms: save strings (SetAsSaveString), file
 * texts as QString or zero-terminated UTF-8 (SetFileText, SetFileTextUtf8, FileTextUtf8), XML
 * attributes (SaveToXML, WriteXML, SetFileTextOf) and display or print texts. Coerce turns a value
 * of any kind into the field's type, and StoredForm adds truncation and rounding on top of it.
 * CreateDataSetField builds the matching dataset column from the same properties. DisplayText,
 * PrintText, ToString and FileTextUtf8 return empty text for private fields while the owning
 * record does not publish private data.
 */
#include "fields/modern_field.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "core/text_format.h"
#include "dataset/dataset.h"
#include "fields/custom_zan_record.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The three text types share one branch in SetAsSaveString, SetFileText and Coerce.
bool IsTextType(TZanFieldType t) {
    return t == TZanFieldType::ftString || t == TZanFieldType::ftMemo || t == TZanFieldType::ftGraphic;
}

// Integer types are parsed as decimal here; only the legacy `.dat` reader treats ftUI2 and ftUI
// texts as hexadecimal.
bool IsIntegerType(TZanFieldType t) {
    return t == TZanFieldType::ftI4 || t == TZanFieldType::ftUI2 || t == TZanFieldType::ftUI;
}

bool IsDateType(TZanFieldType t) { return t == TZanFieldType::ftDate || t == TZanFieldType::ftDateTime; }

// Trims the text and reads a decimal 64-bit integer: " 42 " gives 42. Empty text, "4.2" or "12x"
// raise the invalid-integer message, which quotes the untrimmed text.
std::int64_t ParseInteger(const QString &text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EFieldError(fieldtext::InvalidInteger(text));
    return v;
}

// A run of `zeros` zero characters: 2 gives "00", the decimal places of a float picture.
QString IntegerPicture(int zeros) { return QString(zeros, QChar('0')); }

} // namespace

// Only the definition pointer is stored, and every property reads through it, so the definition
// must stay alive as long as the field does. Visibility starts from the definition's Visible flag.
TCustomModernField::TCustomModernField(TCustomZanRecord *record, const TFieldDef *def)
    : FDef(def), FRecord(record), FVisible(def->Visible) {}

// Only sentUndefined raises; sentNone and every other entity are returned. CanConvert and
// ConvertUnits go through here, so they raise for an undefined entity too.
TSaveEntityType TCustomModernField::EntityType() const {
    if (FDef->Entity == TSaveEntityType::sentUndefined)
        throw EFieldError(QStringLiteral("Unknown Entity for Field ") + FieldName());
    return FDef->Entity;
}

// Raises instead of returning an empty list, so callers should check the definition's HasFlags
// first when a field may not be a flag.
const std::vector<TFlagItem> &TCustomModernField::FlagList() const {
    if (!FDef->HasFlags)
        throw EFieldError(QStringLiteral("Field \"%1\" is not a flag").arg(FieldName()));
    return FDef->Flags;
}

// A defined picture wins. Otherwise integers get "#0", floats "#####0." followed by Scale zeros
// (Scale 2 gives "#####0.00"), dates the locale's short date picture, and every other type an
// empty picture.
QString TCustomModernField::DisplayFormat() const {
    if (!FDef->DisplayFormat.isEmpty())
        return FDef->DisplayFormat;
    const TZanFieldType t = FieldType();
    if (IsIntegerType(t))
        return QStringLiteral("#0");
    if (t == TZanFieldType::ftR8)
        return QStringLiteral("#####0.") + IntegerPicture(Scale());
    if (IsDateType(t))
        return textformat::ShortDatePicture(QLocale());
    return QString();
}

// Ignores the defined picture except for dates, which reuse DisplayFormat. A float gets Scale + 2
// optional decimals: Scale 2 gives "##########0.####".
QString TCustomModernField::EditFormat() const {
    const TZanFieldType t = FieldType();
    if (IsIntegerType(t))
        return QStringLiteral("####0");
    if (t == TZanFieldType::ftR8)
        return QStringLiteral("##########0.") + QString(Scale() + 2, QChar('#'));
    if (IsDateType(t))
        return DisplayFormat();
    return QString();
}

// Used only when the definition gives no positive width. ftDateTime has no case of its own and
// gets 10 through the default, while ftDate gets 12.
int TCustomModernField::DisplayWidth() const {
    if (FDef->DisplayWidth > 0)
        return FDef->DisplayWidth;
    switch (FieldType()) {
    case TZanFieldType::ftI4: return 3;
    case TZanFieldType::ftUI2:
    case TZanFieldType::ftBoolean:
    case TZanFieldType::ftUI: return 2;
    case TZanFieldType::ftR8: return 6;
    case TZanFieldType::ftDate: return 12;
    default: return 10;
    }
}

QString TCustomModernField::DisplayLabel() const { return FDef->Label.isEmpty() ? FieldName() : FDef->Label; }

// Name is preferred over Label: Name "Span" on field "SPAN_M" gives "Span (SPAN_M)". With both
// empty the bare field name is returned.
QString TCustomModernField::DisplayName() const {
    const QString text = !FDef->Name.isEmpty() ? FDef->Name : FDef->Label;
    if (text.isEmpty())
        return FieldName();
    return QStringLiteral("%1 (%2)").arg(text, FieldName());
}

// Without a defined alignment, ftI4, ftUI2 and ftR8 are right-justified, while ftUI is centred
// together with booleans and dates.
TFieldAlignment TCustomModernField::Alignment() const {
    if (FDef->HasAlignment)
        return FDef->Alignment;
    switch (FieldType()) {
    case TZanFieldType::ftI4:
    case TZanFieldType::ftUI2:
    case TZanFieldType::ftR8: return TFieldAlignment::taRightJustify;
    case TZanFieldType::ftBoolean:
    case TZanFieldType::ftDate:
    case TZanFieldType::ftDateTime:
    case TZanFieldType::ftUI: return TFieldAlignment::taCenter;
    default: return TFieldAlignment::taLeftJustify;
    }
}

// A defined set is returned as is. The built set has 256 bits, so characters at 256 or above are
// dropped by `add`. The decimal point and the separators come from the current locale, and text
// types get an empty set.
TValidChars TCustomModernField::ValidChars() const {
    if (FDef->HasValidChars)
        return FDef->ValidChars;
    TValidChars set;
    auto add = [&set](const QString &chars) {
        for (QChar c : chars)
            if (c.unicode() < 256)
                set.set(c.unicode());
    };
    const QString digits = QStringLiteral("0123456789");
    const QLocale locale;
    switch (FieldType()) {
    case TZanFieldType::ftI4:
    case TZanFieldType::ftUI2: add(QStringLiteral("+-") + digits); break;
    case TZanFieldType::ftBoolean: add(QStringLiteral("01")); break;
    case TZanFieldType::ftR8: add(QStringLiteral("+-") + digits + locale.decimalPoint()); break;
    case TZanFieldType::ftDate: add(digits + textformat::LocaleDateSeparator(locale)); break;
    case TZanFieldType::ftDateTime:
        add(digits + textformat::LocaleDateSeparator(locale) + textformat::LocaleTimeSeparator(locale));
        break;
    case TZanFieldType::ftUI: add(digits); break;
    default: break;
    }
    return set;
}

// "today" is resolved on every call from the current date, not when the definitions were parsed. A
// boolean without a defined default gives false rather than null.
TFieldValue TCustomModernField::DefaultValue() const {
    if (FDef->DefaultIsToday)
        return TFieldValue::DateTime(textformat::DateToDayNumber(QDate::currentDate()));
    if (FDef->DefaultValue.isNull() && FieldType() == TZanFieldType::ftBoolean)
        return TFieldValue::Boolean(false);
    return FDef->DefaultValue;
}

// Unlike DefaultValue, there is no false fallback for booleans: a missing initial value stays
// null.
TFieldValue TCustomModernField::InitialValue() const {
    if (FDef->InitialIsToday)
        return TFieldValue::DateTime(textformat::DateToDayNumber(QDate::currentDate()));
    return FDef->InitialValue;
}

bool TCustomModernField::CanConvert() const { return units::CanConvert(EntityType()); }

// Only the descriptions, in the definition's flag order, so a list position maps back to the same
// position in Flags.
QStringList TCustomModernField::PickList() const {
    QStringList list;
    if (FDef->HasFlags)
        for (const TFlagItem &f : FDef->Flags)
            list << f.Description;
    return list;
}

// Text values match a flag value ignoring case. Other values are compared as numbers with a
// tolerance of 1e-9, so flag "2" matches integer 2 and real 2.0. Flags whose value is no invariant
// float are skipped, and no match gives empty text.
QString TCustomModernField::FlagDescription(const TFieldValue &value) const {
    if (!FDef->HasFlags || value.isNull())
        return QString();
    if (value.kind() == TFieldValue::Kind::Text) {
        for (const TFlagItem &f : FDef->Flags)
            if (f.Value.compare(value.text(), Qt::CaseInsensitive) == 0)
                return f.Description;
        return QString();
    }
    const double v = value.toNumber();
    for (const TFlagItem &f : FDef->Flags) {
        double fv = 0;
        if (textformat::ParseInvariantFloat(f.Value, fv) && std::fabs(fv - v) < 1e-9)
            return f.Description;
    }
    return QString();
}

// Independent of Alignment(): only floats that are not flag entities print right-justified.
TFieldAlignment TCustomModernField::PrintAlignment() const {
    return (FieldType() == TZanFieldType::ftR8 && FDef->Entity != TSaveEntityType::sentFlag)
               ? TFieldAlignment::taRightJustify
               : TFieldAlignment::taLeftJustify;
}

// A field with no owning record is never withheld.
bool TCustomModernField::PrivateWithheld() const {
    const TCustomZanRecord *r = OwnerRecord();
    return IsPrivateData() && r && !r->PublishPrivateData;
}

// With no owning record the field counts as metric.
bool TCustomModernField::RecordIsMetric() const {
    const TCustomZanRecord *r = OwnerRecord();
    return !r || r->Metric();
}

// ------------------------------------------------------------------ typed access

QString TCustomModernField::AsString() const {
    // Not subject to the private-data rule. Floats use the display locale, dates the user's short
    // date format, ftDateTime adds the short time, and bytes come out as Base64.
    const TFieldValue v = Value();
    switch (v.kind()) {
    case TFieldValue::Kind::Null: return QString();
    case TFieldValue::Kind::Text: return v.text();
    case TFieldValue::Kind::Integer: return QString::number(v.integer());
    case TFieldValue::Kind::Boolean: return v.boolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldValue::Kind::Real: return textformat::FloatToText(v.real(), textformat::DisplayLocale());
    case TFieldValue::Kind::DateTime: {
        const QLocale locale;
        const QDateTime dt = textformat::DayNumberToDateTime(v.dateTime());
        if (FieldType() == TZanFieldType::ftDateTime)
            return locale.toString(dt.date(), QLocale::ShortFormat) + ' ' +
                   locale.toString(dt.time(), QLocale::ShortFormat);
        return locale.toString(dt.date(), QLocale::ShortFormat);
    }
    case TFieldValue::Kind::Bytes: return QString::fromLatin1(v.bytes().toBase64());
    }
    return QString();
}

// Text gives 0 instead of being parsed; every other kind goes through toNumber.
double TCustomModernField::AsFloat() const {
    const TFieldValue v = Value();
    return v.kind() == TFieldValue::Kind::Text ? 0.0 : v.toNumber();
}

// Reals and day numbers are truncated toward zero, so -2.7 gives -2. Text is parsed and can raise
// the invalid-integer message.
std::int64_t TCustomModernField::AsInteger() const {
    const TFieldValue v = Value();
    switch (v.kind()) {
    case TFieldValue::Kind::Null: return 0;
    case TFieldValue::Kind::Text: return ParseInteger(v.text());
    case TFieldValue::Kind::Integer: return v.integer();
    case TFieldValue::Kind::Boolean: return v.boolean() ? 1 : 0;
    case TFieldValue::Kind::Real: return static_cast<std::int64_t>(std::trunc(v.real()));
    case TFieldValue::Kind::DateTime: return static_cast<std::int64_t>(std::trunc(v.dateTime()));
    case TFieldValue::Kind::Bytes: return 0;
    }
    return 0;
}

// Text, null and bytes give false; any nonzero number, real or day number gives true.
bool TCustomModernField::AsBoolean() const {
    const TFieldValue v = Value();
    switch (v.kind()) {
    case TFieldValue::Kind::Boolean: return v.boolean();
    case TFieldValue::Kind::Integer:
    case TFieldValue::Kind::Real:
    case TFieldValue::Kind::DateTime: return v.toNumber() != 0.0;
    default: return false;
    }
}

// Numbers are taken as day numbers; every other kind gives 0.
double TCustomModernField::AsDateTime() const {
    const TFieldValue v = Value();
    switch (v.kind()) {
    case TFieldValue::Kind::Integer:
    case TFieldValue::Kind::Real:
    case TFieldValue::Kind::DateTime: return v.toNumber();
    default: return 0.0;
    }
}

// ------------------------------------------------------------------ texts

QString TCustomModernField::DisplayText() const {
    if (PrivateWithheld())
        return QString();
    const TFieldValue v = Value();
    switch (v.kind()) {
    case TFieldValue::Kind::Null: return QString();
    case TFieldValue::Kind::Text: return v.text();
    case TFieldValue::Kind::Integer: return QString::number(v.integer());
    case TFieldValue::Kind::Boolean: return v.boolean() ? QStringLiteral("Yes") : QStringLiteral("No");
    case TFieldValue::Kind::Real:
        // the defined picture, else "#####0." with the scale's zeros
        return textformat::FormatFloat(DisplayFormat(), v.real(), textformat::DisplayLocale());
    // Without a defined picture only the date part is shown, even for ftDateTime fields.
    case TFieldValue::Kind::DateTime:
        if (!FDef->DisplayFormat.isEmpty())
            return textformat::FormatDateTime(FDef->DisplayFormat, v.dateTime(), QLocale());
        return QLocale().toString(textformat::DayNumberToDate(v.dateTime()), QLocale::ShortFormat);
    case TFieldValue::Kind::Bytes: return QStringLiteral("(GRAPHIC)");
    }
    return QString();
}

// BasePrintText supplies the text, and OnGetPrintText may rewrite it. The const_cast lets the
// handler receive a mutable field from this const method.
QString TCustomModernField::PrintText() const {
    if (PrivateWithheld())
        return QString();
    QString text = BasePrintText();
    if (OnGetPrintText)
        OnGetPrintText(const_cast<TCustomModernField &>(*this), text);
    return text;
}

// The save form written by SaveToXML, using invariant numbers, "1"/"0" booleans and ISO date
// texts. FileTextUtf8 produces the same texts for WriteXML, so the two must be changed together.
QString TCustomModernField::ToString() const {
    if (PrivateWithheld())
        return QString();
    const TFieldValue v = Value();
    switch (v.kind()) {
    case TFieldValue::Kind::Null: return QString();
    case TFieldValue::Kind::Text: return v.text();
    case TFieldValue::Kind::Integer: return QString::number(v.integer());
    case TFieldValue::Kind::Boolean: return v.boolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldValue::Kind::Real: {
        // Stored fields pass through DecimalCeiling at the field's Scale; calculated fields are
        // written unrounded.
        const double x = IsCalculated() ? v.real() : numeric::DecimalCeiling(Scale(), v.real());
        return textformat::FloatToInvariant(x);
    }
    case TFieldValue::Kind::DateTime: return textformat::DayNumberToIsoText(v.dateTime());
    case TFieldValue::Kind::Bytes: return QString::fromLatin1(v.bytes().toBase64());
    }
    return QString();
}

// Reads a save string after trimming it, and blank gives null. Text types decode the backslash
// escapes, so "\065BC" becomes "ABC", and text that is blank after decoding is null. Booleans are
// true only for "Y" in any case, so "1" gives false. A date that does not parse becomes null
// instead of raising.
void TCustomModernField::SetAsSaveString(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        SetValue(TFieldValue());
        return;
    }
    const TZanFieldType type = FieldType();
    if (IsTextType(type)) {
        const QString decoded = fieldtext::DecodeLegacyEscapes(t).trimmed();
        SetValue(decoded.isEmpty() ? TFieldValue() : TFieldValue::Text(decoded));
    } else if (IsIntegerType(type)) {
        SetValue(TFieldValue::Integer(ParseInteger(t)));
    } else if (type == TZanFieldType::ftBoolean) {
        SetValue(TFieldValue::Boolean(t.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0));
    } else if (type == TZanFieldType::ftR8) {
        double v = 0;
        if (!textformat::ParseInvariantFloat(t, v))
            throw EFieldError(fieldtext::InvalidFloat(t));
        SetValue(TFieldValue::Real(v));
    } else if (IsDateType(type)) {
        double day = 0;
        if (textformat::ParseCompactDate(t, day))
            SetValue(TFieldValue::DateTime(day));
        else
            SetValue(TFieldValue());
    } else {
        SetValue(TFieldValue::Text(t));
    }
}

// Only truly empty text gives null: " " on a text field is stored as is. Booleans are true for "1"
// or "true" in any case. Integers, floats and dates raise their messages on bad text.
void TCustomModernField::SetFileText(const QString &text) {
    if (text.isEmpty()) {
        SetValue(TFieldValue());
        return;
    }
    const TZanFieldType type = FieldType();
    if (IsTextType(type)) {
        SetValue(TFieldValue::Text(text));
    } else if (IsIntegerType(type)) {
        SetValue(TFieldValue::Integer(ParseInteger(text)));
    } else if (type == TZanFieldType::ftBoolean) {
        SetValue(TFieldValue::Boolean(text == QLatin1String("1") ||
                                      text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0));
    } else if (type == TZanFieldType::ftR8) {
        double v = 0;
        // "NAN" (any case, surrounding spaces allowed) is accepted and stored as NaN; StoredForm
        // later turns non-finite reals into null.
        if (text.trimmed().compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0)
            v = std::nan("");
        else if (!textformat::ParseInvariantFloat(text, v))
            throw EFieldError(fieldtext::InvalidFloat(text));
        SetValue(TFieldValue::Real(v));
    } else if (IsDateType(type)) {
        double day = 0;
        if (!textformat::ParseIsoDateTime(text, day))
            throw EFieldError(fieldtext::InvalidDate(text));
        SetValue(TFieldValue::DateTime(day));
    } else {
        SetValue(TFieldValue::Text(text));
    }
}

// The old value attribute is removed first, so a reused element does not keep a stale value when
// the field is now null or withheld.
void TCustomModernField::SaveToXML(xml::Node element) const {
    element.setAttribute("fieldname", FieldName());
    element.removeAttribute("value");
    const QString text = ToString();
    if (!text.isEmpty())
        element.setAttribute("value", text);
}

// The result points into `buffer` or at a string literal, so it is valid only while `buffer` lives
// and is not reused. HeldValue avoids copying the value when the field holds one itself.
const char *TCustomModernField::FileTextUtf8(TUtf8Buffer &buffer) const {
    if (PrivateWithheld())
        return "";
    TFieldValue copy;
    const TFieldValue *held = HeldValue();
    if (!held) {
        copy = Value();
        held = &copy;
    }
    const TFieldValue &v = *held;
    char *out = buffer.chars;
    switch (v.kind()) {
    case TFieldValue::Kind::Null: return "";
    case TFieldValue::Kind::Text: {
        // short ASCII texts (most of them) go straight into the buffer
        const QString &text = v.text();
        // The fast path needs the text to be strictly shorter than the buffer so the terminator
        // fits. It stops at the first non-ASCII or NUL character, and then the whole text is
        // encoded to UTF-8 in buffer.bytes instead.
        if (text.size() < static_cast<qsizetype>(sizeof buffer.chars)) {
            const QChar *u = text.constData();
            qsizetype i = 0;
            for (; i < text.size() && u[i].unicode() < 0x80 && u[i].unicode() != 0; ++i)
                out[i] = static_cast<char>(u[i].unicode());
            if (i == text.size()) {
                out[i] = 0;
                return out;
            }
        }
        buffer.bytes = text.toUtf8();
        return buffer.bytes.constData();
    }
    case TFieldValue::Kind::Integer: {
        // The last byte of the buffer is kept back for the terminator written next.
        const auto [end, ec] = std::to_chars(out, out + sizeof buffer.chars - 1, v.integer());
        *end = 0;
        return out;
    }
    case TFieldValue::Kind::Boolean: return v.boolean() ? "1" : "0";
    case TFieldValue::Kind::Real: {
        const double x = IsCalculated() ? v.real() : numeric::DecimalCeiling(Scale(), v.real());
        // FloatToInvariantChars returns the number of characters written, which is where the
        // terminator goes.
        out[textformat::FloatToInvariantChars(x, out)] = 0;
        return out;
    }
    case TFieldValue::Kind::DateTime: out[textformat::DayNumberToIsoChars(v.dateTime(), out)] = 0; return out;
    case TFieldValue::Kind::Bytes: buffer.bytes = v.bytes().toBase64(); return buffer.bytes.constData();
    }
    return "";
}

// The value attribute is written only for non-empty text, so null and withheld values leave just
// the fieldname.
void TCustomModernField::WriteXML(xml::ElementWriter &element) const {
    element.attribute("fieldname", FDef->FieldNameUtf8.constData());
    TUtf8Buffer buffer;
    const char *text = FileTextUtf8(buffer);
    if (*text)
        element.attribute("value", text);
}

// A null pointer or empty text gives null. Pure ASCII texts of float, integer, boolean and date
// fields get quick parses; anything else, or a float or integer text the quick parse rejects, goes
// to SetFileText.
void TCustomModernField::SetFileTextUtf8(const char *text) {
    if (!text || !*text) {
        SetValue(TFieldValue());
        return;
    }
    const qsizetype size = static_cast<qsizetype>(std::strlen(text));
    const TZanFieldType type = FieldType();
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        if (type == TZanFieldType::ftR8) {
            double v = 0;
            if (textformat::ParseInvariantFloat(text, size, v)) {
                SetValue(TFieldValue::Real(v));
                return;
            }
        } else if (IsIntegerType(type)) {
            const char *begin = text;
            const char *end = text + size;
            // Trims space and '\t' through '\r', the same characters as C isspace in the C locale.
            while (begin < end && (*begin == ' ' || (*begin >= '\t' && *begin <= '\r')))
                ++begin;
            while (end > begin && (end[-1] == ' ' || (end[-1] >= '\t' && end[-1] <= '\r')))
                --end;
            // std::from_chars accepts no leading '+', so it is skipped when a digit follows: "+12"
            // gives 12. A "+" alone or "+-1" is left to SetFileText, which rejects it.
            if (begin < end && *begin == '+' && end - begin > 1 && begin[1] >= '0' && begin[1] <= '9')
                ++begin;
            std::int64_t v = 0;
            const auto [stop, ec] = std::from_chars(begin, end, v);
            // The whole trimmed text must be consumed and within range; "12x" or an overflowing
            // number falls through to SetFileText, which raises the invalid-integer message.
            if (begin < end && ec == std::errc() && stop == end) {
                SetValue(TFieldValue::Integer(v));
                return;
            }
        } else if (type == TZanFieldType::ftBoolean) {
            // No trimming here, so " 1" is false. SetFileText applies the same rule to non-ASCII
            // texts.
            SetValue(TFieldValue::Boolean(std::strcmp(text, "1") == 0 || strcasecmp(text, "true") == 0));
            return;
        } else if (IsDateType(type)) {
            // A date that does not parse raises at once, with no fallback to the general path.
            double day = 0;
            if (!textformat::ParseIsoDateTime(text, size, day))
                throw EFieldError(fieldtext::InvalidDate(QString::fromLatin1(text, size)));
            SetValue(TFieldValue::DateTime(day));
            return;
        }
    }
    // texts, and what the quick readings above leave: the general rule, with its messages
    SetFileText(QString::fromUtf8(text, size));
}

void TCustomModernField::SetFileTextOf(const xml::Node &element) {
    // an attribute value made of more than one text (an entity reference in
    // it) is read the general way
    const char *text = element.attributeUtf8("value");
    // An absent attribute gives a null pointer, which SetFileTextUtf8 turns into a null value.
    if (text || !element.hasAttribute("value"))
        SetFileTextUtf8(text);
    else
        SetFileText(element.attribute("value"));
}

// Only ftR8 fields convert, and a null value is left untouched. The entity picks the conversion,
// and an undefined entity raises through EntityType.
void TCustomModernField::ConvertUnits(bool toMetric) {
    if (FieldType() != TZanFieldType::ftR8)
        throw EFieldError(QStringLiteral("Cannot apply unit system conversion to a non float field"));
    if (IsNull())
        return;
    const TSaveEntityType e = EntityType();
    const double v = AsFloat();
    SetValue(TFieldValue::Real(toMetric ? units::ToMetric(e, v) : units::ToImperial(e, v)));
}

// Coerces the value to the field's type. Texts longer than a positive Size are cut to Size
// characters, and Size 0 means no limit. Non-finite reals become null, and stored reals pass
// through DecimalCeiling at Scale.
TFieldValue TCustomModernField::StoredForm(const TFieldValue &value) const {
    if (value.isNull())
        return value;
    TFieldValue typed = Coerce(value);
    switch (FieldType()) {
    case TZanFieldType::ftString:
    case TZanFieldType::ftMemo:
    case TZanFieldType::ftGraphic:
        if (typed.kind() == TFieldValue::Kind::Text && Size() > 0 && typed.text().size() > Size())
            typed = TFieldValue::Text(typed.text().left(Size()));
        break;
    case TZanFieldType::ftR8: {
        const double x = typed.real();
        if (!std::isfinite(x))
            typed = TFieldValue();
        else if (!IsCalculated())
            typed = TFieldValue::Real(numeric::DecimalCeiling(Scale(), x));
        break;
    }
    default:
        break;
    }
    return typed;
}

// Converts a value to the field's type and leaves null as null. Text parses raise their messages
// on bad input. Day numbers become integers by truncation, and numbers become day numbers as they
// are.
TFieldValue TCustomModernField::Coerce(const TFieldValue &value) const {
    if (value.isNull())
        return value;
    const TZanFieldType type = FieldType();
    const TFieldValue::Kind k = value.kind();
    if (IsTextType(type)) {
        if (k == TFieldValue::Kind::Text)
            return value;
        switch (k) {
        case TFieldValue::Kind::Integer: return TFieldValue::Text(QString::number(value.integer()));
        case TFieldValue::Kind::Boolean: return TFieldValue::Text(value.boolean() ? "1" : "0");
        case TFieldValue::Kind::Real:
            return TFieldValue::Text(textformat::FloatToText(value.real(), textformat::DisplayLocale()));
        case TFieldValue::Kind::DateTime:
            return TFieldValue::Text(
                QLocale().toString(textformat::DayNumberToDate(value.dateTime()), QLocale::ShortFormat));
        default: return value;
        }
    }
    if (IsIntegerType(type)) {
        switch (k) {
        case TFieldValue::Kind::Integer: return value;
        case TFieldValue::Kind::Text: return TFieldValue::Integer(ParseInteger(value.text()));
        case TFieldValue::Kind::Boolean: return TFieldValue::Integer(value.boolean() ? 1 : 0);
        case TFieldValue::Kind::Real:
            if (!std::isfinite(value.real()))
                return TFieldValue();
            // Rounds half to even: 2.5 gives 2 and 3.5 gives 4. Infinities and NaN become null
            // just before this.
            return TFieldValue::Integer(static_cast<std::int64_t>(numeric::RoundHalfToEven(value.real(), 0)));
        case TFieldValue::Kind::DateTime:
            return TFieldValue::Integer(static_cast<std::int64_t>(std::trunc(value.dateTime())));
        default: return value;
        }
    }
    if (type == TZanFieldType::ftBoolean) {
        // Text is trimmed and only "1" or "true" in any case counts as true; every other kind is
        // true when nonzero through toNumber.
        if (k == TFieldValue::Kind::Text)
            return TFieldValue::Boolean(value.text().trimmed() == QLatin1String("1") ||
                                        value.text().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return TFieldValue::Boolean(value.toNumber() != 0.0);
    }
    if (type == TZanFieldType::ftR8) {
        if (k == TFieldValue::Kind::Text) {
            double v = 0;
            if (!textformat::ParseInvariantFloat(value.text(), v))
                throw EFieldError(fieldtext::InvalidFloat(value.text()));
            return TFieldValue::Real(v);
        }
        return k == TFieldValue::Kind::Real ? value : TFieldValue::Real(value.toNumber());
    }
    if (IsDateType(type)) {
        if (k == TFieldValue::Kind::Text) {
            double day = 0;
            if (!textformat::ParseIsoDateTime(value.text(), day))
                throw EFieldError(fieldtext::InvalidDate(value.text()));
            return TFieldValue::DateTime(day);
        }
        return k == TFieldValue::Kind::DateTime ? value : TFieldValue::DateTime(value.toNumber());
    }
    return value;
}

// The returned column belongs to `dataSet`. Aggregates take only the expression and the defined
// picture; none of the properties set further down apply to them.
TDataColumn &TCustomModernField::CreateDataSetField(TDataSet &dataSet) const {
    if (FieldKind() == TModernFieldKind::fkAggregate) {
        TAggregateColumn &a = dataSet.AddAggregate(FieldName(), Expression());
        a.SetDisplayFormat(FDef->DisplayFormat);
        a.SetActive(true);
        return a;
    }
    TColumnKind kind = TColumnKind::Data;
    if (FieldKind() == TModernFieldKind::fkCalculated)
        kind = TColumnKind::Calculated;
    else if (FieldKind() == TModernFieldKind::fkInternalCalc)
        kind = TColumnKind::InternalCalc;

    TDataColumn *c = nullptr;
    switch (FieldType()) {
    case TZanFieldType::ftString: c = &dataSet.AddColumn(FieldName(), TColumnType::WideString, Size(), kind); break;
    case TZanFieldType::ftI4: c = &dataSet.AddColumn(FieldName(), TColumnType::Integer, 0, kind); break;
    case TZanFieldType::ftUI2: c = &dataSet.AddColumn(FieldName(), TColumnType::Word, 0, kind); break;
    case TZanFieldType::ftBoolean: c = &dataSet.AddColumn(FieldName(), TColumnType::Boolean, 0, kind); break;
    // Floats with the length entity get a ceiling column carrying the field's Scale; all other
    // floats get a plain Float column.
    case TZanFieldType::ftR8:
        if (FDef->Entity == TSaveEntityType::sentLength) {
            TCeilingField &ceiling = dataSet.AddCeilingColumn(FieldName(), kind);
            ceiling.SetScale(Scale());
            c = &ceiling;
        } else {
            c = &dataSet.AddColumn(FieldName(), TColumnType::Float, 0, kind);
        }
        break;
    case TZanFieldType::ftDate: c = &dataSet.AddColumn(FieldName(), TColumnType::Date, 0, kind); break;
    case TZanFieldType::ftMemo: c = &dataSet.AddColumn(FieldName(), TColumnType::Memo, 0, kind); break;
    case TZanFieldType::ftGraphic: c = &dataSet.AddColumn(FieldName(), TColumnType::Graphic, 0, kind); break;
    case TZanFieldType::ftUI: c = &dataSet.AddColumn(FieldName(), TColumnType::Byte, 0, kind); break;
    // Reached by ftDateTime and ftUnknown, which have no column type here.
    default: throw EFieldError(QStringLiteral("Unhandled Fieldtype!"));
    }
    c->SetDisplayLabel(DisplayLabel());
    const TFieldAlignment a = Alignment();
    c->SetAlignment(a == TFieldAlignment::taRightJustify ? TColumnAlignment::Right
                    : a == TFieldAlignment::taCenter     ? TColumnAlignment::Center
                                                         : TColumnAlignment::Left);
    c->SetDisplayWidth(DisplayWidth());
    c->SetRequired(Required());
    c->SetVisible(Visible());
    // Display and edit pictures are set only for numeric and date columns; text, memo, graphic and
    // boolean columns keep the column's own.
    switch (FieldType()) {
    case TZanFieldType::ftI4:
    case TZanFieldType::ftUI2:
    case TZanFieldType::ftUI:
    case TZanFieldType::ftR8:
        c->SetDisplayFormat(DisplayFormat());
        c->SetEditFormat(EditFormat());
        break;
    case TZanFieldType::ftDate:
        c->SetDisplayFormat(DisplayFormat());
        c->SetEditMask(QStringLiteral("99/99/9999;1;") + QChar(0x2000));
        // A text without a digit (the empty mask) clears the date.
        c->OnSetText = [](TDataColumn &column, const QString &text) {
            bool digit = false;
            for (QChar ch : text)
                digit = digit || ch.isDigit();
            if (!digit) {
                column.Clear();
                return;
            }
            // Tries the locale's short date format, then "dd/MM/yyyy", then ISO; a text that
            // matches none raises the invalid-date message.
            const QString t = text.trimmed();
            const QLocale locale;
            QDate d = locale.toDate(t, QLocale::ShortFormat);
            if (!d.isValid())
                d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(t, Qt::ISODate);
            if (!d.isValid())
                throw EFieldError(fieldtext::InvalidDate(t));
            column.SetValue(TFieldValue::DateTime(textformat::DateToDayNumber(d)));
        };
        break;
    default: break;
    }
    // Applied last, after the column type is set, for every non-aggregate column.
    c->SetValidChars(ValidChars());
    return *c;
}
