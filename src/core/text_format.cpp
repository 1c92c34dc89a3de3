/*
 * Turns numbers and dates into text and back. Numbers are written either in the shortest form that
 * reads back as the same double, through FloatToText and its invariant and char-buffer variants,
 * or through a picture of up to three sections for positive, negative and zero values. FormatFloat
 * splits such a picture, and FormatSection lays out one section in two passes over a digit string
 * built by ToDecimal and RoundDecimal. Dates are day numbers counted from 30 December 1899, whole
 * days plus the time as a fraction, converted through QDate and QDateTime for ISO text and date
 * pictures. The char-pointer functions handle the common fixed forms directly and hand anything
 * else to the QString versions.
 */
#include "core/text_format.h"


#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <string>

namespace textformat {

namespace {

// Day number 0, so 1 January 1900 is day 2.
const QDate kDayZero(1899, 12, 30);

// Shortest decimal digits of |v|: value = 0.DIGITS x 10^exponent.
struct Decimal {
    std::string digits; // no leading zeros; empty for zero
    int exponent = 0;   // number of digits before the decimal point
};

// Keeps only the digits of Qt's shortest scientific text: 1234.5 gives "1.2345e+03", so the digits
// are "12345" and the exponent is 3 + 1 = 4, meaning 0.12345 x 10^4. Zero, infinities and NaN give
// the empty Decimal.
Decimal ToDecimal(double v) {
    Decimal d;
    if (v == 0.0 || !std::isfinite(v))
        return d;
    const QByteArray e = QByteArray::number(std::fabs(v), 'e', QLocale::FloatingPointShortest);
    const int ePos = e.indexOf('e');
    const QByteArray mantissa = e.left(ePos);
    const int exp = e.mid(ePos + 1).toInt();
    for (char c : mantissa)
        if (c >= '0' && c <= '9')
            d.digits.push_back(c);
    // Trailing zeros carry no value: 100 gives "1e+02", so the digits are "1" and the exponent is
    // 3.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    d.exponent = exp + 1;
    return d;
}

// Round to `decimals` fraction digits, halves away from zero.
void RoundDecimal(Decimal &d, int decimals) {
    if (d.digits.empty())
        return;
    // keep counts the digits that stay, and the digit at index keep decides the rounding: digits
    // "12345", exponent 4 and 0 decimals give keep 4, and '5' rounds up to 1235.
    const int keep = d.exponent + decimals;
    // The value is below a tenth of the last kept place and becomes zero: 0.0004 at 2 decimals has
    // exponent -3, so keep is -1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    if (static_cast<int>(d.digits.size()) <= keep)
        return;
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    // A carry runs back over nines: 0.996 at 2 decimals has digits "996" and keep 2, becomes "100"
    // with exponent 1, and after the zeros are stripped reads 1.
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent += 1;
        } else {
            d.digits[static_cast<size_t>(i)] += 1;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Nothing left means zero, for example 0.004 at 2 decimals (keep 0, digit '4'), and zero
    // always has exponent 0.
    if (d.digits.empty())
        d.exponent = 0;
}

// The digits before the point, padded with zeros where the exponent passes the stored digits
// (digits "12" with exponent 4 give "1200"); empty for values below 1.
QString IntegerDigits(const Decimal &d) {
    QString s;
    for (int i = 0; i < d.exponent; ++i)
        s += (i < static_cast<int>(d.digits.size())) ? QChar(d.digits[static_cast<size_t>(i)]) : QChar('0');
    return s;
}

// Exactly `count` digits after the point, reading zeros before the stored digits when the exponent
// is negative: digits "5", exponent -1 and count 3 give "050".
QString FractionDigits(const Decimal &d, int count) {
    QString s;
    for (int i = 0; i < count; ++i) {
        const int idx = d.exponent + i;
        s += (idx >= 0 && idx < static_cast<int>(d.digits.size())) ? QChar(d.digits[static_cast<size_t>(idx)])
                                                                   : QChar('0');
    }
    return s;
}

// Splits at semicolons outside single or double quotes and keeps the quote characters for
// FormatSection; a trailing ";" yields an empty last section.
QStringList SplitSections(const QString &picture) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (c == ';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

QString FormatSection(const QString &section, double absValue, const QLocale &locale, bool negative) {
    // Pass 1: measure the picture.
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool seenPoint = false, grouping = false, scientific = false;
    int expDigits = 0;
    bool expSignAlways = false;
    int firstDigitPos = -1;
    {
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == '\'' || c == '"') {
                quote = c;
                continue;
            }
            // Characters after the exponent marker do not count toward the number's digits.
            if (scientific)
                continue;
            // '0' forces a digit and '#' only allows one. A '#' after the point that comes before
            // a later '0' is forced as well, so ".#0" always shows two decimals, while ".0#" shows
            // one or two.
            if (c == '0' || c == '#') {
                // The whole integer text is printed at the first digit placeholder or point,
                // whichever comes first.
                if (firstDigitPos < 0)
                    firstDigitPos = i;
                if (seenPoint) {
                    if (c == '0') {
                        fracZeros += 1 + fracHashes;
                        fracHashes = 0;
                    } else {
                        ++fracHashes;
                    }
                } else if (c == '0') {
                    ++intZeros;
                }
            } else if (c == '.' && !seenPoint) {
                seenPoint = true;
                if (firstDigitPos < 0)
                    firstDigitPos = i;
            } else if (c == ',') {
                grouping = true;
            } else if ((c == 'E' || c == 'e') && i + 1 < section.size() &&
                       (section[i + 1] == '+' || section[i + 1] == '-')) {
                scientific = true;
                expSignAlways = section[i + 1] == '+';
                int j = i + 2;
                // Only the zeros right after "E+" or "E-" set the exponent's minimum width.
                while (j < section.size() && section[j] == '0') {
                    ++expDigits;
                    ++j;
                }
            }
        }
    }
    const int maxDecimals = fracZeros + fracHashes;

    Decimal d = ToDecimal(absValue);
    int exponentValue = 0;
    // The point moves to sit behind intPlaces integer digits: 1234.5 with "0.00E+00" has exponent
    // 4 and intPlaces 1, so exponentValue is 3 and the digits read 1.2345.
    if (scientific && !d.digits.empty()) {
        const int intPlaces = qMax(1, intZeros);
        exponentValue = d.exponent - intPlaces;
        d.exponent = intPlaces;
    }
    RoundDecimal(d, maxDecimals);
    // 9.996 with "0.00E+00" rounds to digits "1" with exponent 2, so exponentValue grows by one
    // and one integer digit is restored, giving "1.00E+01".
    if (scientific && static_cast<int>(d.digits.size()) > 0 && d.exponent > qMax(1, intZeros)) {
        // rounding carried into a new digit
        exponentValue += d.exponent - qMax(1, intZeros);
        d.exponent = qMax(1, intZeros);
    }

    QString intText = IntegerDigits(d);
    // '0' placeholders before the point set the minimum integer width; with none, a value below 1
    // shows no integer digit, so 0.5 with "#.00" gives ".50".
    if (intText.size() < intZeros)
        intText = QString(intZeros - intText.size(), QChar('0')) + intText;
    // A comma anywhere in the picture turns on grouping in threes with the locale's separator:
    // 1234567 gives "1,234,567" in the C locale.
    if (grouping && intText.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const int n = intText.size();
        for (int i = 0; i < n; ++i) {
            grouped += intText[i];
            const int rest = n - 1 - i;
            if (rest > 0 && rest % 3 == 0)
                grouped += sep;
        }
        intText = grouped;
    }
    QString fracText = FractionDigits(d, maxDecimals);
    // Optional decimals lose their trailing zeros, but never below the forced count: 1.5 with
    // "0.0##" gives "1.5".
    while (fracText.size() > fracZeros && fracText.endsWith('0'))
        fracText.chop(1);

    // Pass 2: emit.
    QString out;
    // The sign comes before everything, literal text included.
    if (negative)
        out += locale.negativeSign();
    bool intEmitted = false;
    int fracIndex = 0;
    bool inFraction = false;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (i == firstDigitPos && !intEmitted) {
            out += intText;
            intEmitted = true;
        }
        // Placeholders before the point only mark where intText goes; those after it print the
        // fraction digits one by one.
        if (c == '0' || c == '#') {
            if (inFraction) {
                if (fracIndex < fracText.size())
                    out += fracText[fracIndex];
                ++fracIndex;
            }
            continue;
        }
        if (c == '.') {
            if (!inFraction) {
                inFraction = true;
                // The point is left out when no decimal remains to be shown.
                if (!fracText.isEmpty())
                    out += locale.decimalPoint();
            }
            continue;
        }
        // Grouping was settled in the first pass, so commas print nothing.
        if (c == ',')
            continue;
        // The marker keeps its case; a minus is printed for a negative exponent, and a plus only
        // with "E+". The number is padded to the picture's zero count, and i then skips the sign
        // and those zeros.
        if ((c == 'E' || c == 'e') && scientific && i + 1 < section.size() &&
            (section[i + 1] == '+' || section[i + 1] == '-')) {
            out += c;
            if (exponentValue < 0)
                out += '-';
            else if (expSignAlways)
                out += '+';
            QString ex = QString::number(std::abs(exponentValue));
            if (ex.size() < expDigits)
                ex = QString(expDigits - ex.size(), QChar('0')) + ex;
            out += ex;
            i += 1 + expDigits;
            continue;
        }
        // Every other character prints as it stands.
        out += c;
    }
    return out;
}

QString TwoDigits(int v) { return QString::number(v).rightJustified(2, '0'); }

} // namespace

// The system locale with group separators turned off.
QLocale DisplayLocale() {
    QLocale l;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

// Magnitudes from 1e-5 up to below 1e15 are written in fixed notation, the rest in 'g' form, both
// with the fewest digits that read back as the same double; NaN and the infinities get fixed
// words.
QString FloatToText(double v, const QLocale &locale) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    if (v == 0.0)
        return QStringLiteral("0");
    const double mag = std::fabs(v);
    if (mag >= 1e-5 && mag < 1e15)
        return l.toString(v, 'f', QLocale::FloatingPointShortest);
    return l.toString(v, 'g', QLocale::FloatingPointShortest);
}

QString FloatToInvariant(double v) { return FloatToText(v, QLocale::c()); }

// from_chars takes a leading minus but no plus, so one plus is skipped here and a sign right after
// it is refused: "+1.5" reads, while "+" and "+-1" do not. The text must be ASCII and at most 64
// characters, which fits buf.
bool ParseInvariantFloat(const QString &text, double &out) {
    // "." separator, optional sign and exponent, no grouping; surrounding blanks ignored
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 64)
        return false;
    char buf[65];
    int n = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u > 127)
            return false;
        buf[n++] = static_cast<char>(u);
    }
    const char *begin = buf;
    if (*begin == '+') {
        ++begin;
        if (begin == buf + n || *begin == '+' || *begin == '-')
            return false;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(begin, buf + n, v);
    if (ec != std::errc() || end != buf + n)
        return false;
    out = v;
    return true;
}

namespace {

// Space and the ASCII controls from tab through carriage return.
bool IsAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Two, three or four decimal digits at `p`; -1 when one of them is no digit.
int Digits(const char *p, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

} // namespace

int FloatToInvariantChars(double v, char *out) {
    // The magnitudes FloatToText writes in fixed notation; shortest round-trip
    // digits, which std::to_chars gives as well. Other values take the long way.
    const double mag = std::fabs(v);
    if (v != 0.0 && mag >= 1e-5 && mag < 1e15) {
        // Most values are short decimals (measurements kept to a few places):
        // when r / 10^s gives v for an integer r below 10^15, the digits of r
        // are the shortest text of v (another text of at most 15 digits lies
        // too far away to read as v), and r / 10^s is exactly how that text
        // reads back. The smallest such s leaves no trailing zero.
        static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        // 0.25 fails at s 0 and 1 and succeeds at s 2 with r 25, which is written as "0.25".
        for (int s = 0; s < 7; ++s) {
            const double scaled = std::nearbyint(v * kPowers[s]);
            if (std::fabs(scaled) >= 1e15)
                break;
            if (scaled / kPowers[s] != v)
                continue;
            char digits[24];
            const auto [dend, dec] = std::to_chars(digits, digits + sizeof digits,
                                                   static_cast<long long>(std::fabs(scaled)));
            const int n = static_cast<int>(dend - digits);
            if (s > 0 && digits[n - 1] == '0')
                break; // not the shortest form after all: the general way
            char *p = out;
            if (v < 0)
                *p++ = '-';
            if (n <= s) { // 0.000ddd
                *p++ = '0';
                *p++ = '.';
                // Zeros between the point and the digits: r 5 at s 3 gives "0.005".
                for (int i = n; i < s; ++i)
                    *p++ = '0';
                std::memcpy(p, digits, static_cast<size_t>(n));
                p += n;
            } else {
                // The integer digits first, then the last s digits as the fraction: r 1234 at s 2
                // gives "12.34".
                std::memcpy(p, digits, static_cast<size_t>(n - s));
                p += n - s;
                if (s > 0) {
                    *p++ = '.';
                    std::memcpy(p, digits + n - s, static_cast<size_t>(s));
                    p += s;
                }
            }
            return static_cast<int>(p - out);
        }
        // A value with no exact form of six decimals or fewer takes to_chars' shortest fixed text;
        // if that does not fit in kInvariantFloatChars, the general text below is used.
        const auto [end, ec] = std::to_chars(out, out + kInvariantFloatChars, v, std::chars_format::fixed);
        if (ec == std::errc())
            return static_cast<int>(end - out);
    }
    // Zero, magnitudes outside the fixed range and non-finite values take FloatToInvariant's text,
    // cut to kInvariantFloatChars.
    const QByteArray text = FloatToInvariant(v).toLatin1();
    const int n = static_cast<int>(std::min<qsizetype>(text.size(), kInvariantFloatChars));
    std::memcpy(out, text.constData(), static_cast<size_t>(n));
    return n;
}

// The same rules as the QString version, applied to ASCII bytes without building a string.
bool ParseInvariantFloat(const char *text, qsizetype size, double &out) {
    const char *begin = text;
    const char *end = text + size;
    while (begin < end && IsAsciiBlank(*begin))
        ++begin;
    while (end > begin && IsAsciiBlank(end[-1]))
        --end;
    for (const char *p = begin; p < end; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) // other blanks and characters: the general rule decides
            return ParseInvariantFloat(QString::fromUtf8(text, size), out);
    if (begin == end || end - begin > 64)
        return false;
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '+' || *begin == '-')
            return false;
    }
    double v = 0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || stop != end)
        return false;
    out = v;
    return true;
}

// A picture may hold up to three sections, "positive;negative;zero". A negative value uses a
// non-empty second section and prints no sign of its own. Every other value uses the first
// section, unless a non-empty third section exists and the first would show no non-zero digit.
QString FormatFloat(const QString &picture, double v, const QLocale &locale) {
    if (picture.isEmpty() || !std::isfinite(v))
        return FloatToText(v, locale);
    const QStringList sections = SplitSections(picture);
    const double absValue = std::fabs(v);
    if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return FormatSection(sections[1], absValue, locale, false);
    const QString &positive = sections[0];
    // 0.004 with "0.00;;0" first probes as "0.00", so the third section is printed with the value
    // 0.
    if (sections.size() >= 3 && !sections[2].isEmpty()) {
        // zero section when the value rounds to zero under the positive picture
        const QString probe = FormatSection(positive, absValue, QLocale::c(), false);
        bool anyNonZero = false;
        for (QChar c : probe)
            if (c.isDigit() && c != '0')
                anyNonZero = true;
        if (!anyNonZero)
            return FormatSection(sections[2], 0.0, locale, false);
    }
    // A negative value shows its sign only when something non-zero is left.
    bool negative = v < 0;
    // -0.001 with "0.00" probes as "0.00", so it prints "0.00" without a minus.
    if (negative) {
        const QString probe = FormatSection(positive, absValue, QLocale::c(), false);
        bool anyNonZero = false;
        for (QChar c : probe)
            if (c.isDigit() && c != '0')
                anyNonZero = true;
        negative = anyNonZero;
    }
    return FormatSection(positive, absValue, locale, negative);
}

// ------------------------------------------------------------------ dates

double DateToDayNumber(const QDate &date) {
    // A difference of Julian days, so dates before day zero are negative.
    return static_cast<double>(date.toJulianDay() - kDayZero.toJulianDay());
}

// The time is added on or after day zero and subtracted before it, so the fraction's size is
// always the time of day: 29 December 1899 at 06:00 is -1.25.
double DateTimeToDayNumber(const QDateTime &dt) {
    const double days = DateToDayNumber(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

// Splits the number into a whole day and the magnitude of the fraction, rounded to the
// millisecond: -1.25 gives 29 December 1899 at 06:00.
QDateTime DayNumberToDateTime(double dayNumber) {
    const double whole = std::trunc(dayNumber);
    double frac = std::fabs(dayNumber - whole);
    qint64 ms = std::llround(frac * 86400000.0);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= 86400000) { // rounding reached the next day
        ms -= 86400000;
        days += dayNumber >= 0 ? 1 : -1;
    }
    const QDate date = kDayZero.addDays(days);
    // Built as UTC, so no time-zone shift alters the stored time.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

QDate DayNumberToDate(double dayNumber) { return DayNumberToDateTime(dayNumber).date(); }

// Accepts only years 1 to 9999 and real calendar days.
bool TryEncodeDate(int year, int month, int day, double &dayNumber) {
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    dayNumber = DateToDayNumber(QDate(year, month, day));
    return true;
}

// Reads "yyyymmdd" at fixed positions ("20240501" gives 2024, 5, 1); anything after the eighth
// character is ignored.
bool ParseCompactDate(const QString &text, double &dayNumber) {
    bool okY = false, okM = false, okD = false;
    const int y = text.mid(0, 4).toInt(&okY);
    const int m = text.mid(4, 2).toInt(&okM);
    const int d = text.mid(6, 2).toInt(&okD);
    return okY && okM && okD && TryEncodeDate(y, m, d, dayNumber);
}

// Always a four-digit year, milliseconds and a final Z: day 2.5 gives "1900-01-01T12:00:00.000Z".
QString DayNumberToIsoText(double dayNumber) {
    const QDateTime dt = DayNumberToDateTime(dayNumber);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return QString::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second(), t.msec());
}

// Builds the same text as DayNumberToIsoText in the buffer. Non-finite numbers, magnitudes above
// 1e7 and years outside 0 to 9999 go through the QString path, cut to kIsoDateTimeChars.
int DayNumberToIsoChars(double dayNumber, char *out) {
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 1e7) {
        const QByteArray text = DayNumberToIsoText(dayNumber).toLatin1();
        const int n = static_cast<int>(std::min<qsizetype>(text.size(), kIsoDateTimeChars));
        std::memcpy(out, text.constData(), static_cast<size_t>(n));
        return n;
    }
    // the steps of DayNumberToDateTime, without building the date-time
    const double whole = std::trunc(dayNumber);
    const double frac = std::fabs(dayNumber - whole);
    qint64 ms = std::llround(frac * 86400000.0);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += dayNumber >= 0 ? 1 : -1;
    }
    const QDate d = kDayZero.addDays(days);
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    if (d.year() < 0 || d.year() > 9999) {
        const QByteArray text = DayNumberToIsoText(dayNumber).toLatin1();
        const int n = static_cast<int>(std::min<qsizetype>(text.size(), kIsoDateTimeChars));
        std::memcpy(out, text.constData(), static_cast<size_t>(n));
        return n;
    }
    // Each field is written right to left into its fixed width and followed by its separator, 17
    // digits and 7 separators, 24 characters in all.
    const int fields[7] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
    const int widths[7] = {4, 2, 2, 2, 2, 2, 3};
    const char after[7] = {'-', '-', 'T', ':', ':', '.', 'Z'};
    char *p = out;
    for (int i = 0; i < 7; ++i) {
        int v = fields[i];
        for (int w = widths[i] - 1; w >= 0; --w) {
            p[w] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        p += widths[i];
        *p++ = after[i];
    }
    return static_cast<int>(p - out);
}

bool ParseIsoDateTime(const char *text, qsizetype size, double &dayNumber) {
    // The form this program writes ("2024-05-01T00:00:00.000Z", a UTC time) is
    // read here; every other text goes the general way.
    if (size == 24) {
        const int y = Digits(text, 4), m = Digits(text + 5, 2), d = Digits(text + 8, 2);
        bool ok = y >= 0 && m >= 0 && d >= 0 && text[4] == '-' && text[7] == '-' && QDate::isValid(y, m, d) && y > 0;
        int hh = 0, mm = 0, ss = 0, ms = 0;
        if (ok) {
            hh = Digits(text + 11, 2);
            mm = Digits(text + 14, 2);
            ss = Digits(text + 17, 2);
            ms = Digits(text + 20, 3);
            // A field out of range does not fail here; the text goes on to the general parser.
            ok = text[10] == 'T' && text[13] == ':' && text[16] == ':' && text[19] == '.' && text[23] == 'Z' &&
                 hh >= 0 && hh < 24 && mm >= 0 && mm < 60 && ss >= 0 && ss < 60 && ms >= 0;
        }
        if (ok) {
            // as DateTimeToDayNumber
            const double days = DateToDayNumber(QDate(y, m, d));
            const double frac = ((hh * 60 + mm) * 60 + ss) * 1000.0 + ms;
            // The same sign rule as DateTimeToDayNumber, without building a QDateTime.
            dayNumber = days >= 0 ? days + frac / 86400000.0 : days - frac / 86400000.0;
            return true;
        }
    }
    return ParseIsoDateTime(QString::fromUtf8(text, size), dayNumber);
}

// Tries ISO with milliseconds, then plain ISO. Failing both, a date in the first ten characters
// gives a whole day, so "2024-05-01 noon" reads as that day at midnight.
bool ParseIsoDateTime(const QString &text, double &dayNumber) {
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid()) {
        // the stored date-time as written, without time-zone conversion
        dayNumber = DateTimeToDayNumber(dt);
        return true;
    }
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        return false;
    dayNumber = DateToDayNumber(d);
    return true;
}

QString LocaleDateSeparator(const QLocale &locale) {
    // The invariant settings, like a locale whose short date has no separator
    // ("d MMM yyyy"), use "/".
    if (locale.language() == QLocale::C)
        return QStringLiteral("/");
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    // The first character that is neither a letter nor a space: "dd.MM.yyyy" gives ".".
    for (QChar c : f)
        if (!c.isLetter() && !c.isSpace())
            return QString(c);
    return QStringLiteral("/");
}

// The first character that is not a letter or a plain space: "HH:mm" gives ":".
QString LocaleTimeSeparator(const QLocale &locale) {
    const QString f = locale.timeFormat(QLocale::ShortFormat);
    for (QChar c : f)
        if (!c.isLetter() && c != ' ')
            return QString(c);
    return QStringLiteral(":");
}

// Maps the locale's short date to this program's picture letters: 'M' becomes 'm', 'd' and 'y'
// stay, other letters drop out, and any other character becomes '/', so "dd.MM.yyyy" gives
// "dd/mm/yyyy".
QString ShortDatePicture(const QLocale &locale) {
    if (locale.language() == QLocale::C)
        return QStringLiteral("dd/mm/yyyy");
    QString f = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    for (QChar c : f) {
        if (c == 'M')
            out += 'm';
        else if (c == 'd' || c == 'y')
            out += c;
        else if (c.isLetter())
            continue;
        else
            out += '/';
    }
    return out;
}

// Reads the picture in runs of one letter in either case, and the run length picks the form: d and
// dd give the day, ddd the short day name, and dddd or more the long one; m follows the same
// pattern for months.
QString FormatDateTime(const QString &picture, double dayNumber, const QLocale &locale) {
    const QDateTime dt = DayNumberToDateTime(dayNumber);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool afterHour = false;
    const int n = picture.size();
    for (int i = 0; i < n;) {
        const QChar c = picture[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && picture[i + run].toLower() == lc)
            ++run;
        // Quoted text is copied as it stands up to the matching quote; an unclosed quote takes the
        // rest of the picture.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n && picture[j] != c)
                out += picture[j++];
            i = j + 1;
            continue;
        }
        if (lc == 'd') {
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += TwoDigits(d.day());
            else if (run == 3)
                out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            afterHour = false;
        } else if (lc == 'm') {
            // m or mm after an hour run means minutes until a d, m or y run resets it, so "hh:mm"
            // shows minutes; n always means minutes.
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(t.minute()) : TwoDigits(t.minute());
            } else if (run == 1) {
                out += QString::number(d.month());
            } else if (run == 2) {
                out += TwoDigits(d.month());
            } else if (run == 3) {
                out += locale.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(d.month(), QLocale::LongFormat);
            }
            afterHour = false;
        } else if (lc == 'y') {
            // y or yy gives the last two digits; yyy or more gives the year padded to four.
            out += run <= 2 ? TwoDigits(d.year() % 100) : QString::number(d.year()).rightJustified(4, '0');
            afterHour = false;
        } else if (lc == 'h') {
            out += run == 1 ? QString::number(t.hour()) : TwoDigits(t.hour());
            afterHour = true;
        } else if (lc == 'n') {
            out += run == 1 ? QString::number(t.minute()) : TwoDigits(t.minute());
        } else if (lc == 's') {
            out += run == 1 ? QString::number(t.second()) : TwoDigits(t.second());
        } else if (lc == 'z') {
            // z or zz gives the milliseconds unpadded; zzz or more pads them to three.
            out += run >= 3 ? QString::number(t.msec()).rightJustified(3, '0') : QString::number(t.msec());
        } else if (c == '/') {
            // '/' and ':' become the locale's separators, once for each character in the run.
            out += QString(LocaleDateSeparator(locale)).repeated(run);
        } else if (c == ':') {
            out += QString(LocaleTimeSeparator(locale)).repeated(run);
        } else {
            out += QString(c).repeated(run);
        }
        i += run;
    }
    return out;
}

// ------------------------------------------------------------------ line breaks

QString ToLineFeeds(const QString &text) {
    // CRLF is replaced first so that each pair becomes a single LF: "a\r\nb\rc" gives "a\nb\nc".
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace textformat
