#pragma once
// A field value: null or one typed value (text, integer, boolean, real,
// date-time, bytes). Date-times are day numbers (see core/text_format.h);
// bytes are the contents of picture columns.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

class TFieldValue {
public:
    enum class Kind : std::uint8_t { Null, Text, Integer, Boolean, Real, DateTime, Bytes };

    TFieldValue() = default;
    static TFieldValue Null() { return TFieldValue(); }
    static TFieldValue Text(const QString &v) { return TFieldValue(Payload(v)); }
    static TFieldValue Integer(std::int64_t v) { return TFieldValue(Payload(v)); }
    static TFieldValue Boolean(bool v) { return TFieldValue(Payload(v)); }
    static TFieldValue Real(double v) { return TFieldValue(Payload(v)); }
    static TFieldValue DateTime(double dayNumber) { return TFieldValue(Payload(DateTimeValue{dayNumber})); }
    static TFieldValue Bytes(const QByteArray &v) { return TFieldValue(Payload(v)); }

    Kind kind() const { return static_cast<Kind>(FData.index()); }
    bool isNull() const { return FData.index() == 0; }

    // The stored alternative; call only for the matching kind.
    const QString &text() const { return std::get<QString>(FData); }
    std::int64_t integer() const { return std::get<std::int64_t>(FData); }
    bool boolean() const { return std::get<bool>(FData); }
    double real() const { return std::get<double>(FData); }
    double dateTime() const { return std::get<DateTimeValue>(FData).dayNumber; }
    const QByteArray &bytes() const { return std::get<QByteArray>(FData); }

    // A number for any numeric kind (integer, boolean, real, date-time); 0 otherwise.
    double toNumber() const;

    bool operator==(const TFieldValue &other) const { return FData == other.FData; }
    bool operator!=(const TFieldValue &other) const { return !(*this == other); }

    // A short description for messages and debugging ("null", "12.5", "\"abc\"").
    QString debugText() const;

private:
    struct DateTimeValue {
        double dayNumber;
        bool operator==(const DateTimeValue &o) const { return dayNumber == o.dayNumber; }
    };
    using Payload = std::variant<std::monostate, QString, std::int64_t, bool, double, DateTimeValue, QByteArray>;
    explicit TFieldValue(Payload p) : FData(std::move(p)) {}
    Payload FData;
};
