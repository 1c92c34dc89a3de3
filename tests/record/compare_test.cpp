/*
 * Tests CompareRecords, which compares two records, adds lines describing their differences to a
 * list and returns true only when none are found. The fixture gives each test two fresh records, a
 * and b, and sets the C locale. Two helpers add an active main sail or a solid inventory item
 * before comparing. The tests cover how lines read, how nulls and non-comparable fields are
 * treated, how tables are matched, and one input that throws ERavError.
 */
#include "../qt_printers.h"

#include "record/compare.h"
#include "record/dat_record.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class CompareTest : public ::testing::Test {
protected:
    // Expected texts such as "15.25" and "23.55" use a decimal point, so the locale is fixed to C
    // for every test.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    // Appends and posts one main-sail row with id "M", marked active, holding the given MGL.
    static void AddMain(TZanDatRecord &r, double mgl) {
        TSailRecord &t = *r.Sails().Sail(TSailKind::skMain);
        t.DataSet.Append();
        t.SailField("SailId").SetAsString("M");
        t.SailField("Active").SetAsBoolean(true);
        t.SailField("MGL").SetAsFloat(mgl);
        t.DataSet.Post();
    }
    static void AddSolid(TZanDatRecord &r, const char *id, int kind, double w) {
        TInvRecord &t = *r.Inventory().Inv("_solid");
        t.DataSet.Append();
        t.InvField("InvItemId")->SetAsString(id);
        t.InvField("Kind")->SetAsInteger(kind);
        t.InvField("WeightM")->SetAsFloat(w);
        t.DataSet.Post();
    }
    TZanDatRecord a, b;
};

TEST_F(CompareTest, IdenticalRecordsGiveNoLines) {
    QStringList lines{"kept"};
    // A match adds nothing and does not clear the list, so "kept" survives.
    EXPECT_TRUE(CompareRecords(a, b, lines));
    EXPECT_EQ(lines, QStringList({"kept"}));
}

TEST_F(CompareTest, NullComparesAsTheNeutralValue) {
    // Domes (a text) and P are comparable in the definitions
    ASSERT_TRUE(a.GetDatField("Domes")->Comparable());
    ASSERT_TRUE(a.Field_P->Comparable());
    // An empty text and zero in b must equal the null fields of the fresh record a.
    b.GetDatField("Domes")->SetAsString("");
    b.Field_P->SetAsFloat(0);
    QStringList lines;
    EXPECT_TRUE(CompareRecords(a, b, lines)) << lines.join('\n').toStdString();
}

TEST_F(CompareTest, FieldLinesNameTheFieldAndShowBothTexts) {
    b.Field_P->SetAsFloat(15.25);
    a.GetDatField("Data_Source")->SetAsString("M");
    b.GetDatField("Data_Source")->SetAsString("D");
    QStringList lines;
    EXPECT_FALSE(CompareRecords(a, b, lines));
    EXPECT_TRUE(lines.contains(a.Field_P->DisplayName() + ": (Null) | 15.25")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(a.GetDatField("Data_Source")->DisplayName() + ": M | D"));
    // a field that is not comparable never shows
    a.GetDatField("OfficeComment")->SetAsString("x");
    ASSERT_FALSE(a.GetDatField("OfficeComment")->Comparable());
    QStringList again;
    CompareRecords(a, b, again);
    EXPECT_EQ(again.size(), lines.size());
}

TEST_F(CompareTest, SailAreasCompareUnroundedButPrintWithTwoDecimals) {
    for (TZanDatRecord *r : {&a, &b})
        r->Field_P->SetAsFloat(10);
    a.Field_E->SetAsFloat(4);
    // The two areas print the same, yet the result is false, because the comparison uses the
    // unrounded values.
    b.Field_E->SetAsFloat(4.001);  // 0.004 m² more sail: both areas print as 23.55
    AddMain(a, 3.0);
    AddMain(b, 3.0);
    QStringList lines;
    EXPECT_FALSE(CompareRecords(a, b, lines));
    EXPECT_TRUE(lines.contains("Main area:  23.55 |  23.55")) << lines.join('\n').toStdString();
}

TEST_F(CompareTest, InventoryTablesCompareByContentNotOrder) {
    // The same two rows go in opposite order, which must still compare equal.
    AddSolid(a, "anchor", 1, 20);
    AddSolid(a, "chain", 2, 40);
    AddSolid(b, "chain", 2, 40);
    AddSolid(b, "anchor", 1, 20);
    QStringList lines;
    EXPECT_TRUE(CompareRecords(a, b, lines)) << lines.join('\n').toStdString();
    AddSolid(b, "tools", 3, 5);
    // The list is reused, so the check only needs the table's heading to be among its lines.
    EXPECT_FALSE(CompareRecords(a, b, lines));
    EXPECT_TRUE(lines.contains("Differences in \"Other Items\""));
}

TEST_F(CompareTest, LegacyMainsailStopsTheComparison) {
    // Setting MGU in one record makes CompareRecords throw instead of adding a line.
    a.GetDatField("MGU")->SetAsFloat(2);
    QStringList lines;
    EXPECT_THROW(CompareRecords(a, b, lines), ERavError);
}

} // namespace
