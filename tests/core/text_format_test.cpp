#include "core/text_format.h"

#include "../qt_printers.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

const QLocale kC = QLocale::c();
const QLocale kGreek(QLocale::Greek, QLocale::Greece);

TEST(FloatText, InvariantShortestWithoutExponentOrGrouping) {
    EXPECT_EQ(textformat::FloatToInvariant(2.001), "2.001");
    EXPECT_EQ(textformat::FloatToInvariant(1000000.0), "1000000");
    EXPECT_EQ(textformat::FloatToInvariant(0.0001), "0.0001");
    EXPECT_EQ(textformat::FloatToInvariant(-12.5), "-12.5");
    EXPECT_EQ(textformat::FloatToInvariant(0.0), "0");
    EXPECT_EQ(textformat::FloatToInvariant(0.1 + 0.2), "0.30000000000000004");
    double back = 0;
    ASSERT_TRUE(textformat::ParseInvariantFloat(textformat::FloatToInvariant(1e-9), back));
    EXPECT_EQ(back, 1e-9);
}

TEST(FloatText, LocaleTextUsesItsSeparatorButNeverGroups) {
    EXPECT_EQ(textformat::FloatToText(12345.5, kGreek), "12345,5");
    EXPECT_EQ(textformat::FloatToText(12345.5, kC), "12345.5");
}

TEST(FloatText, ParseRejectsLocaleAndJunk) {
    double v = 0;
    EXPECT_TRUE(textformat::ParseInvariantFloat(" 12.5 ", v));
    EXPECT_EQ(v, 12.5);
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
    EXPECT_EQ(textformat::FormatFloat("###,##0.00", 1234.5, kGreek), "1.234,50");
    EXPECT_EQ(textformat::FormatFloat("#####0.000", 1234.5, kGreek), "1234,500");
    EXPECT_EQ(textformat::FormatFloat("#0.0%", -12.34, kGreek), "-12,3%");
}

TEST(DayNumbers, MatchTheCalendarBothSidesOfDayZero) {
    EXPECT_EQ(textformat::DateToDayNumber(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(textformat::DateToDayNumber(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(textformat::DateToDayNumber(QDate(2026, 12, 13)), 46369.0);
    // before day zero the fraction counts toward the end of the day
    const QDateTime early(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(textformat::DateTimeToDayNumber(early), -1.25);
    EXPECT_EQ(textformat::DayNumberToDateTime(-1.25), early);
    const QDateTime later(QDate(2024, 2, 29), QTime(18, 30, 15, 250), Qt::UTC);
    EXPECT_EQ(textformat::DayNumberToDateTime(textformat::DateTimeToDayNumber(later)), later);
}

TEST(DayNumbers, TryEncodeDateRejectsImpossibleDates) {
    double d = 0;
    EXPECT_TRUE(textformat::TryEncodeDate(2024, 2, 29, d));
    EXPECT_FALSE(textformat::TryEncodeDate(2026, 2, 30, d));
    EXPECT_FALSE(textformat::TryEncodeDate(2026, 13, 1, d));
    EXPECT_FALSE(textformat::TryEncodeDate(0, 1, 1, d));
}

TEST(IsoText, WritesTheFileFormAndReadsItBack) {
    const double d = textformat::DateTimeToDayNumber(QDateTime(QDate(2025, 7, 4), QTime(9, 5, 3, 7), Qt::UTC));
    EXPECT_EQ(textformat::DayNumberToIsoText(d), "2025-07-04T09:05:03.007Z");
    double back = 0;
    ASSERT_TRUE(textformat::ParseIsoDateTime("2025-07-04T09:05:03.007Z", back));
    EXPECT_DOUBLE_EQ(back, d);
    // a date-only text and one whose tail is damaged fall back to the first ten characters
    ASSERT_TRUE(textformat::ParseIsoDateTime("2025-07-04", back));
    EXPECT_EQ(back, textformat::DateToDayNumber(QDate(2025, 7, 4)));
    ASSERT_TRUE(textformat::ParseIsoDateTime("2025-07-04 garbage", back));
    EXPECT_EQ(back, textformat::DateToDayNumber(QDate(2025, 7, 4)));
    EXPECT_FALSE(textformat::ParseIsoDateTime("04/07/2025", back));
    // dates before 1900 survive the round trip
    ASSERT_TRUE(textformat::ParseIsoDateTime("1850-03-01T00:00:00.000Z", back));
    EXPECT_EQ(textformat::DayNumberToIsoText(back), "1850-03-01T00:00:00.000Z");
}

TEST(FormatDateTime, PicturesOfTheDefinitions) {
    const double d = textformat::DateTimeToDayNumber(QDateTime(QDate(2025, 7, 4), QTime(9, 5), Qt::UTC));
    EXPECT_EQ(textformat::FormatDateTime("dd/mm/yyyy", d, kC), "04/07/2025");
    EXPECT_EQ(textformat::FormatDateTime("mm/yyyy", d, kC), "07/2025");
    EXPECT_EQ(textformat::FormatDateTime("d/m/yy", d, kC), "4/7/25");
    EXPECT_EQ(textformat::FormatDateTime("hh:mm", d, kC), "09:05");
    EXPECT_EQ(textformat::FormatDateTime("dd mmm yyyy", d, kC), "04 Jul 2025");
    EXPECT_EQ(textformat::FormatDateTime("dd/mm/yyyy", d, QLocale(QLocale::German, QLocale::Germany)),
              "04.07.2025");
}

} // namespace
