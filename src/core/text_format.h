#pragma once
// Number and date texts: the invariant file texts, locale display texts and the
// display pictures of the field definitions ("###,##0", "#0.0%", "dd/mm/yyyy").
//
// Date-time values are kept as day numbers: whole days since 30 December 1899,
// the fraction being the time of day (for days before that date the fraction
// counts toward the day's end, so -1.25 is 29 December 1899 06:00).

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace textformat {

// Shortest round-trip decimal, "." separator, no grouping, no exponent for
// ordinary magnitudes (1000000 is "1000000", 0.0001 is "0.0001").
QString FloatToInvariant(double v);
// The same in the given locale (its decimal separator, never grouping).
QString FloatToText(double v, const QLocale &locale);
// Invariant decimal parsing of a trimmed text; false when it is no number.
bool ParseInvariantFloat(const QString &text, double &out);

// The file texts above on bytes, for the readers and writers of data files
// that work on a document's UTF-8 text without building a QString.
//
// The text of FloatToInvariant(v) written to `out` (no terminating zero);
// returns its length. The text is ASCII and never longer than
// kInvariantFloatChars.
constexpr int kInvariantFloatChars = 40;
int FloatToInvariantChars(double v, char *out);
// ParseInvariantFloat on `size` bytes of UTF-8 text; the same result.
bool ParseInvariantFloat(const char *text, qsizetype size, double &out);
// "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ" of a day number written to `out`
// (no terminating zero; 24 characters for the years 0 to 9999, never more
// than kIsoDateTimeChars); the text of DayNumberToIsoText.
constexpr int kIsoDateTimeChars = 40;
int DayNumberToIsoChars(double dayNumber, char *out);
// ParseIsoDateTime on `size` bytes of UTF-8 text; the same result.
bool ParseIsoDateTime(const char *text, qsizetype size, double &dayNumber);

// A display picture: '0' digit, '#' optional digit, '.' decimal separator,
// ',' thousands grouping, "E+00" exponent, quoted text and any other character
// literal, up to three ';' sections (positive;negative;zero). Halves round away
// from zero on the decimal value.
QString FormatFloat(const QString &picture, double v, const QLocale &locale);

// Day numbers ------------------------------------------------------------------
double DateToDayNumber(const QDate &date);
double DateTimeToDayNumber(const QDateTime &dt);
QDateTime DayNumberToDateTime(double dayNumber);
QDate DayNumberToDate(double dayNumber);
// A calendar date; false for an impossible one (30 February).
bool TryEncodeDate(int year, int month, int day, double &dayNumber);

// "yyyymmdd" (characters 1-4 year, 5-6 month, 7-8 day); false when it is no valid date.
bool ParseCompactDate(const QString &text, double &dayNumber);

// "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ" of the stored date-time as it is.
QString DayNumberToIsoText(double dayNumber);
// ISO 8601 text, and when that fails its first 10 characters as a date.
bool ParseIsoDateTime(const QString &text, double &dayNumber);

// A date picture: d dd ddd dddd, m mm mmm mmmm (minutes after h/hh), yy yyyy,
// h hh, n nn, s ss, z zzz, "/" date separator, ":" time separator, quoted text.
QString FormatDateTime(const QString &picture, double dayNumber, const QLocale &locale);
// The locale's short date layout written as a date picture.
QString ShortDatePicture(const QLocale &locale);
QString LocaleDateSeparator(const QLocale &locale);
QString LocaleTimeSeparator(const QLocale &locale);

// The locale used for display texts: the user's locale without grouping.
QLocale DisplayLocale();

// Line breaks ------------------------------------------------------------------
// Messages break their lines with carriage returns (alone or before a line
// feed); files and terminals want line feeds. Every "\r\n" and every lone "\r"
// becomes "\n".
QString ToLineFeeds(const QString &text);

} // namespace textformat
