/*
 * Tests textformat conversions between numbers, dates and text. Floats are written as the shortest
 * invariant text that reads back to the same double, with no exponent or grouping; a locale form
 * and FormatFloat pictures are also covered. Dates are day numbers with a fractional time of day,
 * read and written as ISO text ending in Z and formatted with date pictures. The byte-buffer forms
 * used by the data-file reader and writer must agree exactly with the QString forms, for fixed
 * edge cases and 200,000 pseudo-random values.
 */
#include "core/text_format.h"

#include "../qt_printers.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// kC writes '.' as its decimal point, while the Greek locale writes ',' as its decimal and '.' as
// its group separator, so either separator shows in the output.
const QLocale kC = QLocale::c();
const QLocale kGreek(QLocale::Greek, QLocale::Greece);

TEST(FloatText, InvariantShortestWithoutExponentOrGrouping) {
    EXPECT_EQ(textformat::FloatToInvariant(2.001), "2.001");
    // A large whole number prints in full, not in exponent form.
    EXPECT_EQ(textformat::FloatToInvariant(1000000.0), "1000000");
    EXPECT_EQ(textformat::FloatToInvariant(0.0001), "0.0001");
    EXPECT_EQ(textformat::FloatToInvariant(-12.5), "-12.5");
    EXPECT_EQ(textformat::FloatToInvariant(0.0), "0");
    // The text is the shortest one that reads back to the same double, so 0.1 + 0.2 keeps all 17
    // significant digits.
    EXPECT_EQ(textformat::FloatToInvariant(0.1 + 0.2), "0.30000000000000004");
    double back = 0;
    // 1e-9 is written without an exponent, and that fixed text must still read back to exactly the
    // same double.
    ASSERT_TRUE(textformat::ParseInvariantFloat(textformat::FloatToInvariant(1e-9), back));
    EXPECT_EQ(back, 1e-9);
}

// The byte forms used by the data-file reader and writer give exactly the
// texts and values of the QString forms.
QString CharsOf(double v) {
    // The buffer is sized by kInvariantFloatChars, and the function returns the number of chars
    // written, so no terminator is needed.
    char buf[textformat::kInvariantFloatChars];
    return QString::fromLatin1(buf, textformat::FloatToInvariantChars(v, buf));
}

TEST(FloatText, ByteFormWritesTheSameText) {
    // The cases include signed zero, values that need many digits, the smallest and largest
    // doubles, values near the limits of exact integers, NaN and both infinities.
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 2.001, 1.235, -1.24, 0.1 + 0.2, 1e-5, -1e-5, 9.99999e-6, 1.5e-7,
                            1e15, 999999999999999.0, 1e15 - 0.125, 123456789012345.6, 0.000123, 100.0, 1e20, 1e300,
                            5e-324, 1.7976931348623157e308, 2.5, 12345.678, 0.3, 1.0 / 3, 2.0 / 3 * 1000,
                            std::nan(""), INFINITY, -INFINITY, 4503599627370496.5, 0.00001000001, 1234.5e-3};
    for (double v : cases)
        EXPECT_EQ(CharsOf(v), textformat::FloatToInvariant(v)) << v;
    // short decimals of every scale, and random bit patterns
    std::uint64_t seed = 88172645463325252ull;
    // Shift-and-xor steps give a repeatable pseudo-random sequence from a fixed seed, so a failing
    // value recurs on every run.
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t r = next();
        double v = 0;
        // Even draws are short decimals, from -5e10 to just under 5e10 units divided by 10^0 to
        // 10^8. Odd draws use the raw 64 bits as a double, which reaches NaNs, infinities and
        // subnormals.
        if (i % 2 == 0) {
            const int scale = static_cast<int>(r % 9);
            const auto units = static_cast<std::int64_t>((r >> 8) % 100000000000ull) - 50000000000ll;
            v = static_cast<double>(units) / std::pow(10.0, scale);
        } else {
            std::memcpy(&v, &r, sizeof v);
        }
        // std::hexfloat prints the exact bits of a failing value.
        EXPECT_EQ(CharsOf(v), textformat::FloatToInvariant(v)) << std::hexfloat << v;
        ++checked;
        // The loop stops at the first failure, so one fault gives one report, and the final count
        // check then fails as well.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(checked, 200000);
}

TEST(FloatText, ByteFormReadsTheSameValue) {
    // The inputs cover signs, spaces, tabs, exponents, NaN and infinity words, a comma, hex,
    // missing digits and overflow. Only agreement between the two forms is required, not any
    // particular answer.
    const char *cases[] = {"12.5", " 12.5 ", "+3", "+-3", "-", "", " ", "1e5", "NAN", "nan", "inf", "-0",
                           "12,5", "abc", "0x10", "1.", ".5", "\t7\n", "1e400", "00012"};
    for (const char *text : cases) {
        double a = -1, b = -1;
        const bool okA = textformat::ParseInvariantFloat(text, static_cast<qsizetype>(std::strlen(text)), a);
        const bool okB = textformat::ParseInvariantFloat(QString::fromUtf8(text), b);
        EXPECT_EQ(okA, okB) << text;
        // NaN never equals itself, so values are compared only when both parses succeed and
        // neither gives NaN.
        if (okA && okB && !std::isnan(a)) {
            EXPECT_EQ(a, b) << text;
        }
    }
    // a non-breaking space around the number: the general rule decides
    const QByteArray nbsp = QStringLiteral("\u00a012.5").toUtf8();
    double a = 0, b = 0;
    // The byte form sees the two UTF-8 bytes of the space while the QString form sees one
    // character, and both must still give the same result.
    EXPECT_EQ(textformat::ParseInvariantFloat(nbsp.constData(), nbsp.size(), a),
              textformat::ParseInvariantFloat(QString::fromUtf8(nbsp), b));
    EXPECT_EQ(a, b);
}

TEST(IsoText, ByteFormsMatchTheTextForms) {
    // The days include negatives, fractions just under and just over a whole day, very large
    // values and NaN, which the byte and text forms must render alike.
    const double days[] = {0, 1, -1, -1.25, 45413, 45413.5, 45413.999999, 45413.0000001, 2958465.99999, -693593,
                           367.75, 1e8, std::nan("")};
    for (double d : days) {
        char buf[textformat::kIsoDateTimeChars];
        const int n = textformat::DayNumberToIsoChars(d, buf);
        EXPECT_EQ(QString::fromLatin1(buf, n), textformat::DayNumberToIsoText(d)) << d;
    }
    // The texts include impossible days and times, a second of 60, year zero, date-only and
    // shortened forms, a wrong separator, junk, and an offset in place of Z.
    const char *texts[] = {"2024-05-01T00:00:00.000Z", "2024-05-01T12:30:15.250Z", "1899-12-29T06:00:00.000Z",
                           "2024-02-30T00:00:00.000Z", "2024-05-01T24:00:00.000Z", "2024-05-01T23:59:60.000Z",
                           "0000-01-01T00:00:00.000Z", "2024-05-01", "2024-05-01T00:00:00Z", "2024-05-01x00:00:00.000Z",
                           "garbage", "2024-05-01T00:00:00.000+02:00"};
    for (const char *text : texts) {
        double a = -7, b = -7;
        const bool okA = textformat::ParseIsoDateTime(text, static_cast<qsizetype>(std::strlen(text)), a);
        const bool okB = textformat::ParseIsoDateTime(QString::fromLatin1(text), b);
        EXPECT_EQ(okA, okB) << text;
        // Values are compared even when parsing fails, so a failed parse must leave its output the
        // same in both forms.
        EXPECT_EQ(a, b) << text;
    }
}

TEST(FloatText, LocaleTextUsesItsSeparatorButNeverGroups) {
    // Greek writes a comma as its decimal separator, but 12345 still gets no group separator.
    EXPECT_EQ(textformat::FloatToText(12345.5, kGreek), "12345,5");
    EXPECT_EQ(textformat::FloatToText(12345.5, kC), "12345.5");
}

TEST(FloatText, ParseRejectsLocaleAndJunk) {
    double v = 0;
    EXPECT_TRUE(textformat::ParseInvariantFloat(" 12.5 ", v));
    EXPECT_EQ(v, 12.5);
    // Only '.' is accepted as the decimal point, whatever the locale.
    EXPECT_FALSE(textformat::ParseInvariantFloat("12,5", v));
    EXPECT_FALSE(textformat::ParseInvariantFloat("abc", v));
    EXPECT_FALSE(textformat::ParseInvariantFloat("", v));
}

struct PictureCase {
    const char *picture;
    double value;
    const char *expected;
};

void PrintTo(const PictureCase &c, std::ostream *os) { *os << c.picture << " of " << NumberText(c.value); }

class FormatFloatTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(FormatFloatTest, Invariant) {
    const PictureCase c = GetParam();
    EXPECT_EQ(textformat::FormatFloat(QString::fromLatin1(c.picture), c.value, kC), QString::fromLatin1(c.expected))
        << c.picture << " " << c.value;
}

// In these pictures '#' is an optional digit, '0' a required one, ',' turns on grouping, and
// quotes or '_' give literal text. '%' is printed without scaling the value, so 109.5 gives 110%.
// Rounding goes half away from zero on the decimal value, so 2.675 becomes 2.68. Sections split by
// ';' serve positive, negative and zero values, and 0.001 uses the zero section because it rounds
// to 0.00. -0.001 gives 0.00 with no minus sign.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTest,
    ::testing::Values(PictureCase{"###,##0", 1234567.4, "1,234,567"}, PictureCase{"###,##0", 950, "950"},
                      PictureCase{"###,##0", 0, "0"}, PictureCase{"#0%", 109.5, "110%"},
                      PictureCase{"#0.0%", 12.34, "12.3%"}, PictureCase{"#0.0%", 0, "0.0%"},
                      PictureCase{"#####0.000", 2.0004, "2.000"}, PictureCase{"#####0.000", 2.6755, "2.676"},
                      PictureCase{"#####0.000", 0.6, "0.600"}, PictureCase{"#####0.000", 5.56, "5.560"},
                      PictureCase{"#####0.", 12.5, "13"}, PictureCase{"#####0.00", 2.675, "2.68"},
                      PictureCase{"#####0.00", -1.5, "-1.50"}, PictureCase{"#####0.00", -0.001, "0.00"},
                      PictureCase{"##0.0##", 1.5, "1.5"}, PictureCase{"##0.0##", 1.23456, "1.235"},
                      PictureCase{"#.##", 0.5, ".5"}, PictureCase{"0.00;(0.00);zero", -2.5, "(2.50)"},
                      PictureCase{"0.00;(0.00);zero", 0.001, "zero"}, PictureCase{"'L='0.0", 3.25, "L=3.3"},
                      PictureCase{"_0", 4, "_4"}, PictureCase{"0.00E+00", 12345, "1.23E+04"},
                      PictureCase{"000", 7, "007"}));

TEST(FormatFloat, UsesTheLocaleSeparators) {
    // Grouping uses the locale's group separator and the decimal uses its decimal separator, which
    // for Greek are '.' and ','.
    EXPECT_EQ(textformat::FormatFloat("###,##0.00", 1234.5, kGreek), "1.234,50");
    EXPECT_EQ(textformat::FormatFloat("#####0.000", 1234.5, kGreek), "1234,500");
    EXPECT_EQ(textformat::FormatFloat("#0.0%", -12.34, kGreek), "-12,3%");
}

TEST(DayNumbers, MatchTheCalendarBothSidesOfDayZero) {
    // Whole dates give whole day numbers, counted straight through from day 0.
    EXPECT_EQ(textformat::DateToDayNumber(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(textformat::DateToDayNumber(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(textformat::DateToDayNumber(QDate(2026, 12, 13)), 46369.0);
    // before day zero the fraction counts toward the end of the day
    const QDateTime early(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
    // Before day 0 the time is counted back from the day number: day -1 at a quarter of a day is
    // -1 - 0.25 = -1.25, and the conversion back gives the same time.
    EXPECT_DOUBLE_EQ(textformat::DateTimeToDayNumber(early), -1.25);
    EXPECT_EQ(textformat::DayNumberToDateTime(-1.25), early);
    const QDateTime later(QDate(2024, 2, 29), QTime(18, 30, 15, 250), Qt::UTC);
    // A time with milliseconds survives the round trip through the double.
    EXPECT_EQ(textformat::DayNumberToDateTime(textformat::DateTimeToDayNumber(later)), later);
}

TEST(DayNumbers, TryEncodeDateRejectsImpossibleDates) {
    double d = 0;
    EXPECT_TRUE(textformat::TryEncodeDate(2024, 2, 29, d));
    EXPECT_FALSE(textformat::TryEncodeDate(2026, 2, 30, d));
    EXPECT_FALSE(textformat::TryEncodeDate(2026, 13, 1, d));
    // Year 0 is refused.
    EXPECT_FALSE(textformat::TryEncodeDate(0, 1, 1, d));
}

TEST(IsoText, WritesTheFileFormAndReadsItBack) {
    const double d = textformat::DateTimeToDayNumber(QDateTime(QDate(2025, 7, 4), QTime(9, 5, 3, 7), Qt::UTC));
    // The text has three millisecond digits and ends in Z, so 7 ms is written as 007.
    EXPECT_EQ(textformat::DayNumberToIsoText(d), "2025-07-04T09:05:03.007Z");
    double back = 0;
    ASSERT_TRUE(textformat::ParseIsoDateTime("2025-07-04T09:05:03.007Z", back));
    EXPECT_DOUBLE_EQ(back, d);
    // a date-only text and one whose tail is damaged fall back to the first ten characters
    ASSERT_TRUE(textformat::ParseIsoDateTime("2025-07-04", back));
    EXPECT_EQ(back, textformat::DateToDayNumber(QDate(2025, 7, 4)));
    ASSERT_TRUE(textformat::ParseIsoDateTime("2025-07-04 garbage", back));
    EXPECT_EQ(back, textformat::DateToDayNumber(QDate(2025, 7, 4)));
    // Text with the day first is refused; only year-month-day order is read.
    EXPECT_FALSE(textformat::ParseIsoDateTime("04/07/2025", back));
    // dates before 1900 survive the round trip
    ASSERT_TRUE(textformat::ParseIsoDateTime("1850-03-01T00:00:00.000Z", back));
    EXPECT_EQ(textformat::DayNumberToIsoText(back), "1850-03-01T00:00:00.000Z");
}

TEST(FormatDateTime, PicturesOfTheDefinitions) {
    const double d = textformat::DateTimeToDayNumber(QDateTime(QDate(2025, 7, 4), QTime(9, 5), Qt::UTC));
    // Here 'mm' after a day or before a year is the month, and after 'hh' it is the minutes.
    EXPECT_EQ(textformat::FormatDateTime("dd/mm/yyyy", d, kC), "04/07/2025");
    EXPECT_EQ(textformat::FormatDateTime("mm/yyyy", d, kC), "07/2025");
    EXPECT_EQ(textformat::FormatDateTime("d/m/yy", d, kC), "4/7/25");
    EXPECT_EQ(textformat::FormatDateTime("hh:mm", d, kC), "09:05");
    EXPECT_EQ(textformat::FormatDateTime("dd mmm yyyy", d, kC), "04 Jul 2025");
    // With the German locale the '/' in the picture prints as that locale's date separator, '.'.
    EXPECT_EQ(textformat::FormatDateTime("dd/mm/yyyy", d, QLocale(QLocale::German, QLocale::Germany)),
              "04.07.2025");
}

} // namespace
