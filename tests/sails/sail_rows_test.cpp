// Sails created from the rows of a record's sail tables: the values they read,
// and that reading a row leaves the table as it was.

#include "../qt_printers.h"
#include "../record/record_support.h"

#include "core/errors.h"
#include "record/dat_record.h"
#include "sails/sail_geometry.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using recordtest::AddSail;

// Each test starts from a fresh record whose boat has the thirteen dimensions set below. The tests
// then read those values back through the sails.
class SailRows : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the process-wide default locale before any field is written, so every test in this
        // fixture runs under the same locale.
        QLocale::setDefault(QLocale::c());
        const std::pair<const char *, double> fields[] = {
            {"P", 15},   {"E", 5},     {"J", 4.5},   {"IG", 14}, {"ISP", 15.5}, {"TPS", 6},  {"SFJ", 0.2},
            {"BAS", 1.6}, {"PY", 8},   {"EY", 3.1}, {"BASY", 1.1}, {"IY", 9.5}, {"SPL", 5.1}};
        for (const auto &[name, value] : fields)
            r.GetDatField(name)->SetAsFloat(value);
    }
    TZanDatRecord r;
};

// Builds two jib rows and reads the second, inactive one. Its LPG and Active flag come from the
// row, while J, ISP, SFJ, P, BAS, PY and IY come from the boat fields set in SetUp.
TEST_F(SailRows, ReadTheBoatAndTheRowAsValues) {
    TSailRecord &jibs = AddSail(r, TSailKind::skJib, {{"LPG", 6.8}, {"JIBLUFF", 16.2}});
    AddSail(r, TSailKind::skJib, {{"LPG", 7.4}, {"JIBLUFF", 16.5}, {"Active", TFieldValue::Boolean(false)}});
    // Row numbers are zero-based: 1 is the second AddSail row, as the 7.4 LPG check confirms.
    const auto sail = CreateSail(jibs, 1);
    ASSERT_NE(sail, nullptr);
    const TJib &jib = dynamic_cast<const TJib &>(*sail);
    EXPECT_DOUBLE_EQ(jib.LPG(), 7.4);
    EXPECT_FALSE(jib.Active);
    EXPECT_DOUBLE_EQ(jib.J(), 4.5);
    EXPECT_DOUBLE_EQ(jib.ISP(), 15.5);
    EXPECT_DOUBLE_EQ(jib.SFJ(), 0.2);
    EXPECT_DOUBLE_EQ(jib.P(), 15);
    EXPECT_DOUBLE_EQ(jib.BAS(), 1.6);
    EXPECT_DOUBLE_EQ(jib.PY, 8);
    EXPECT_DOUBLE_EQ(jib.IY, 9.5);
    TRig rig;
    rig.Load(r);
    // IM is compared with a TRig loaded from the same record, so the jib and the rig must agree on
    // it.
    EXPECT_DOUBLE_EQ(jib.IM(), rig.IM());
    // the area is the one the table computes for the row
    EXPECT_NEAR(jib.Area(), [&] {
        TRowRead read(jibs.DataSet, 1);
        return jibs.Area();
    }(), 1e-9);
    // The first row was added without an Active value, and the sail created from it reports
    // active.
    EXPECT_TRUE(CreateSail(jibs, 0)->Active);
}

// Puts the first row into an edit that is not posted, then creates sails from both rows. The first
// sail must see the pending 2.9 and the second the stored 3.4. Afterwards the cursor must still be
// on the first record and the edit still open with its value.
TEST_F(SailRows, ReadingLeavesTheCursorAndAPendingEdit) {
    TSailRecord &mains = AddSail(r, TSailKind::skMain, {{"MGM", 3.2}});
    AddSail(r, TSailKind::skMain, {{"MGM", 3.4}});
    mains.DataSet.First();
    mains.DataSet.Edit();
    mains.SailField("MGM").SetAsFloat(2.9);   // not posted
    const auto first = CreateSail(mains, 0);
    const auto second = CreateSail(mains, 1);
    EXPECT_DOUBLE_EQ(dynamic_cast<const TMainsail &>(*first).Girths().MGM, 2.9);   // what the grid shows
    EXPECT_DOUBLE_EQ(dynamic_cast<const TMainsail &>(*second).Girths().MGM, 3.4);
    // RecNo counts from 1, so 1 is the row CreateSail calls 0; First() put it there and reading
    // row 1 must not move it.
    EXPECT_EQ(mains.DataSet.RecNo(), 1);
    EXPECT_TRUE(mains.DataSet.IsEditing());
    EXPECT_DOUBLE_EQ(mains.SailField("MGM").AsFloat(), 2.9);
    // the current row without a row number
    const auto current = CreateSail(mains);
    EXPECT_DOUBLE_EQ(dynamic_cast<const TMainsail &>(*current).Girths().MGM, 2.9);
}

// Adds one row of each of the seven kinds and creates a sail from each table's first row. Each
// sail must report its table's kind and class, pass its dimension check and give a finite area.
TEST_F(SailRows, EveryKindGetsItsClassAndTheMizzenItsRig) {
    AddSail(r, TSailKind::skMain, {});
    AddSail(r, TSailKind::skJib, {{"LPG", 6.8}});
    AddSail(r, TSailKind::skSym, {{"SLU", 15}, {"SLE", 15}, {"SMG", 9}, {"SF", 8.5}});
    AddSail(r, TSailKind::skAsym, {{"SLU", 16}, {"SLE", 15}, {"AMG", 8}, {"ASF", 10}});
    AddSail(r, TSailKind::skQuad, {{"QLE", 8}, {"QHL", 4}, {"QFL", 6}, {"QCD", 14.5}, {"QLM", 6}, {"MastId", 1}});
    AddSail(r, TSailKind::skMizzen, {{"MGMY", 1.9}});
    AddSail(r, TSailKind::skMizss, {{"YSD", 8}, {"YSMG", 3}, {"YSF", 5}});
    // Iterates over every sail table of the record, not just the ones added here.
    for (int i = 0; i < r.Sails().Count(); ++i) {
        const TSailRecord &t = r.Sails().Sails(i);
        const auto sail = CreateSail(t, 0);
        ASSERT_NE(sail, nullptr) << t.SailName.toStdString();
        EXPECT_EQ(sail->SailKind(), t.SailKind);
        EXPECT_EQ(SailClassOf(t), SailClassOf(t.SailKind));
        EXPECT_NO_THROW(sail->CheckDimensions()) << t.SailName.toStdString();
        EXPECT_TRUE(std::isfinite(sail->Area()));
        if (t.SailKind == TSailKind::skMizzen) {
            const auto &m = dynamic_cast<const TMizzen &>(*sail);
            EXPECT_DOUBLE_EQ(m.Girths().MGM, 1.9);
            // The clew matches EY 3.1 and BASY 1.1 from SetUp, so the mizzen is placed on the
            // mizzen rig's values.
            EXPECT_EQ(m.Clew(), MakeSailPoint(3.1, 1.1));
            EXPECT_EQ(m.Head(), MakeSailPoint(0, 9.1));
        }
        if (t.SailKind == TSailKind::skQuad) {
            EXPECT_DOUBLE_EQ(dynamic_cast<const TQuadSail &>(*sail).QuadSail.P, 8);   // the mizzen mast's PY
        }
        if (t.SailKind == TSailKind::skSym) {
            const auto &s = dynamic_cast<const TSymSpin &>(*sail);
            EXPECT_DOUBLE_EQ(s.Spin.SLU, 15);
            EXPECT_DOUBLE_EQ(s.FDefault.SMG, 9);
        }
    }
}

// With a single row, both index 1 (one past the end) and -1 must throw ERavError instead of
// returning a sail.
TEST_F(SailRows, ARowThatDoesNotExistIsAnError) {
    TSailRecord &jibs = AddSail(r, TSailKind::skJib, {{"LPG", 6.8}});
    EXPECT_THROW(CreateSail(jibs, 1), ERavError);
    EXPECT_THROW(CreateSail(jibs, -1), ERavError);
}

} // namespace
