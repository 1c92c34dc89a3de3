#include "../qt_printers.h"

#include "core/errors.h"
#include "record/dat_record.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class SailDimensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        r.Field_P->SetAsFloat(15);
        r.Field_E->SetAsFloat(5);
        r.Field_J->SetAsFloat(4.5);
        r.Field_IG->SetAsFloat(14);
        r.Field_ISP->SetAsFloat(15.5);
        r.Field_TPS->SetAsFloat(6);
        TInvRecord &ft = *r.Inventory().Inv("mhft");
        ft.DataSet.Append();
        ft.InvField("FTId")->SetAsInteger(3);
        ft.InvField("J")->SetAsFloat(5.2);
        ft.InvField("I")->SetAsFloat(13);
        ft.InvField("JZ")->SetAsFloat(0.4);
        ft.DataSet.Post();
    }
    TSailRecord &Row(TSailKind kind, std::initializer_list<std::pair<const char *, double>> values) {
        TSailRecord &t = *r.Sails().Sail(kind);
        t.DataSet.Append();
        t.SailField("SailId").SetAsString("X");
        t.SailField("Active").SetAsBoolean(true);
        for (const auto &[name, v] : values)
            t.SailField(QString::fromLatin1(name)).SetAsFloat(v);
        t.DataSet.Post();
        return t;
    }
    TZanDatRecord r;
};

TEST_F(SailDimensionsTest, ForetriangleOfAHeadsailByFamilyAndFlying) {
    struct Case {
        const char *cert;
        int flying, ftid;
        double j, ig, jz;
    };
    const Case cases[] = {
        {"RAV", 1, 3, 5.2, 13, 0},     // flying on another foretriangle: its J and I, no JZ
        {"RAV", 1, 0, 6, 15.5, 0},     // flying without one: TPS and ISP
        {"RAV", 0, 3, 5.2, 13, 0.4},   // not flying: J, I and JZ of the row
        {"RAV", 0, 0, 4.5, 14, 0},     // the boat's own
        {"MUIN", 1, 3, 5.2, 13, 0.4},  // other families keep the row's JZ
        {"MUIN", 1, 9, 4.5, 14, 0},    // an unknown foretriangle leaves the rig
    };
    for (const Case &c : cases) {
        r.Field_Override->SetAsString(QString::fromLatin1(c.cert));
        TSailRecord &t = Row(TSailKind::skJib, {{"LPG", 6}, {"Flying", double(c.flying)}, {"FTId", double(c.ftid)}});
        TJibRec rec;
        rec.Load(t);
        EXPECT_DOUBLE_EQ(rec.Rig.J, c.j) << c.cert << " flying " << c.flying << " ftid " << c.ftid;
        EXPECT_DOUBLE_EQ(rec.Rig.IG, c.ig) << c.cert << " flying " << c.flying << " ftid " << c.ftid;
        EXPECT_DOUBLE_EQ(rec.Rig.JZ, c.jz) << c.cert << " flying " << c.flying << " ftid " << c.ftid;
        EXPECT_DOUBLE_EQ(rec._FJ, 4.5);
        EXPECT_NEAR(rec.Overlap(), 6 / 4.5 * 100, 1e-9);
    }
}

TEST_F(SailDimensionsTest, MainsailGirthHeightsAndTheirErrors) {
    TSailRecord &main = Row(TSailKind::skMain, {});
    TMainsailRec rec;
    rec.Load(main);
    const TGirthHeights g = rec.GirthHeights();
    // the girths stack up from the foot: lower < half < upper < top, all below the head
    EXPECT_GT(g.MGMh, 0.3);
    EXPECT_LT(g.MGLh, g.MGMh);
    EXPECT_LT(g.MGMh, g.MGUh);
    EXPECT_LT(g.MGUh, g.MGTh);
    EXPECT_LE(g.MGTh, 1.0);

    // a half girth as wide as the foot puts two girth points at the same width
    TSailRecord &odd = *r.Sails().Sail(TSailKind::skMain);
    odd.DataSet.Edit();
    odd.SailField("MGM").SetAsFloat(5);
    odd.DataSet.Post();
    rec.Load(odd);
    try {
        rec.GirthHeights();
        FAIL() << "no error";
    } catch (const ERavError &e) {
        EXPECT_EQ(e.Message(), "Error computing girth height, check mainsail girths (xa=xb)");
    }
    EXPECT_THROW(TMainsailRec().Load(*r.Sails().Sail(TSailKind::skJib)), ERavError);
}

TEST_F(SailDimensionsTest, RecordsSaveBackAndConvertUnits) {
    TSailRecord &sym = Row(TSailKind::skSym, {{"SLU", 14}});
    TSymRec s;
    s.Load(sym, true);
    EXPECT_DOUBLE_EQ(s.SLE, 14.0);  // defaults fill the row's gaps
    s.Save(sym);
    EXPECT_DOUBLE_EQ(sym.SailField("SLE").AsFloat(), 14.0);
    EXPECT_GT(sym.SailField("SF").AsFloat(), 0.0);

    TRig rig;
    rig.Load(r);
    rig.ConvertTo(TUnitSystem::usImperial);
    EXPECT_NEAR(rig.P, 15 / 0.3048, 1e-9);
    rig.ConvertTo(TUnitSystem::usMetric);
    EXPECT_NEAR(rig.P, 15, 1e-9);
    EXPECT_DOUBLE_EQ(rig.IM(), TRig::IM_Calc(4.5, 14, 0, 0, 15, 0));
    EXPECT_TRUE(TQuadRec().Empty());
    EXPECT_TRUE(TJibRec().Empty());
}

} // namespace
