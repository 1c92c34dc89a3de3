/*
 * Converts a field value to a number or to a short readable text by switching on the variant's
 * kind; kinds that are not numeric give 0.0 as a number.
 */
#include "core/field_value.h"

#include "core/text_format.h"

double TFieldValue::toNumber() const {
    switch (kind()) {
    case Kind::Integer: return static_cast<double>(integer());
    case Kind::Boolean: return boolean() ? 1.0 : 0.0;
    case Kind::Real: return real();
    case Kind::DateTime: return dateTime();
    default: return 0.0;
    }
}

QString TFieldValue::debugText() const {
    switch (kind()) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Text: return '"' + text() + '"';
    case Kind::Integer: return QString::number(integer());
    case Kind::Boolean: return boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Real: return textformat::FloatToInvariant(real());
    case Kind::DateTime: return textformat::DayNumberToIsoText(dateTime());
    // Bytes show only their count: three bytes give "<3 bytes>".
    case Kind::Bytes: return QStringLiteral("<%1 bytes>").arg(bytes().size());
    }
    // Reached only if kind() lies outside the enumeration.
    return QString();
}
