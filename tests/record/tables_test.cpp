/*
 * Tests for a boat data record's sail tables and inventory tables. A `TZanDatRecord` fixture
 * supplies rig dimensions, and helpers append and post rows so that each table's derived fields
 * (areas, overlap, kinds, totals, centre of gravity) can be checked. Further tests check the file
 * forms: XML load and save, legacy comma-separated lines, print-only extras, and error messages
 * for wrong codes or field names. The inventory tests also cover row-order-independent equality
 * and lookups of solid items and inventory kinds by name or code.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "record/dat_record.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {


// Wraps a literal in a `QByteArray` so that each test can build its XML input inline.
xml::Document Parse(const char *text) { return xml::Document::parseText(QByteArray(text), "table test"); }

// Fixture whose `SetUp` gives the record a rig (P, E, J, IG, ISP, BAS, SPL), which the sail rows
// then use to compute their derived fields.
class SailTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Forces the C locale so that numbers are parsed and shown with a dot as the decimal
        // separator, whatever the machine's locale is.
        QLocale::setDefault(QLocale::c());
        r.Field_P->SetAsFloat(10);
        r.Field_E->SetAsFloat(4);
        r.Field_J->SetAsFloat(4);
        r.Field_IG->SetAsFloat(11);
        r.Field_ISP->SetAsFloat(11.5);
        r.Field_BAS->SetAsFloat(1.2);
        r.Field_SPL->SetAsFloat(4.1);
    }
    // Dereferences the sail table of that kind without checking it, so each kind used here must
    // exist in `Sails()`.
    TSailRecord &Table(TSailKind kind) { return *r.Sails().Sail(kind); }
    // Appends a row, sets each named field, then posts it. The derived fields are checked only
    // after `Post`, so that is where the row calculation is expected to run.
    void AddRow(TSailKind kind, std::initializer_list<std::pair<const char *, TFieldValue>> values) {
        TSailRecord &t = Table(kind);
        t.DataSet.Append();
        for (const auto &[name, v] : values)
            t.SailField(QString::fromLatin1(name)).SetValue(v);
        t.DataSet.Post();
    }
    static TFieldValue R(double v) { return TFieldValue::Real(v); }
    TZanDatRecord r;
};

TEST_F(SailTableTest, RowCalculationFillsAreasAndKinds) {
    AddRow(TSailKind::skMain, {{"SailId", TFieldValue::Text("M1")}, {"Active", TFieldValue::Boolean(true)}});
    EXPECT_NEAR(Table(TSailKind::skMain).SailField("SailArea").AsFloat(), 24.55, 1e-9);

    AddRow(TSailKind::skJib, {{"SailId", TFieldValue::Text("G1")}, {"Active", TFieldValue::Boolean(true)},
                              {"LPG", R(6.05)}, {"JIBLUFF", R(11.2)}});
    TSailRecord &jib = Table(TSailKind::skJib);
    // The jib area scales with LPG times JIBLUFF: 6.05 × 11.2 times the two constants gives the
    // expected value.
    EXPECT_NEAR(jib.SailField("SailArea").AsFloat(), 6.05 * 11.2 * 0.1125 * 4.5244444, 1e-9);
    // 6.05 / 4 = 151.25 %: a whole percent with ties to even is 151
    EXPECT_EQ(jib.SailField("Overlap").AsFloat(), 151.0);

    AddRow(TSailKind::skSym, {{"SailId", TFieldValue::Text("S1")}, {"Active", TFieldValue::Boolean(true)},
                              {"SLU", R(11.0)}, {"SLE", R(11.05)}});
    // SLU 11.0 and SLE 11.05 have a mean of 11.025, which the table is expected to store as 11.03.
    EXPECT_DOUBLE_EQ(Table(TSailKind::skSym).SailField("SL").AsFloat(), 11.03);

    TSailRecord &asym = Table(TSailKind::skAsym);
    const struct {
        double amg;
        const char *kind;
    } kinds[] = {{7.50, "asy75"}, {8.51, "asym"}, {5.50, "error"}};
    for (const auto &k : kinds) {
        AddRow(TSailKind::skAsym, {{"SailId", TFieldValue::Text("A")}, {"Active", TFieldValue::Boolean(true)},
                                   {"SLU", R(12)}, {"SLE", R(11)},
                                   {"AMG", R(k.amg)}, {"ASF", R(10.0)}});
        EXPECT_EQ(asym.SailField("ASKind").AsString(), QString::fromLatin1(k.kind)) << k.amg;
        // ASL is the mean of SLU 12 and SLE 11, so 11.5, whatever the kind.
        EXPECT_DOUBLE_EQ(asym.SailField("ASL").AsFloat(), 11.5);
    }
    AddRow(TSailKind::skQuad, {{"SailId", TFieldValue::Text("Q")}, {"Active", TFieldValue::Boolean(false)}, {"QLE", R(1)}, {"QHL", R(1)}, {"QFL", R(50)},
                               {"QCD", R(1)}, {"QLM", R(1)}});
    EXPECT_TRUE(Table(TSailKind::skQuad).SailField("SailArea").IsNull());  // cannot close: no area
}

TEST_F(SailTableTest, HeadsailOnAnotherForetriangleUsesItsDimensions) {
    TInvRecord &ft = *r.Inventory().Inv("mhft");
    ft.DataSet.Append();
    ft.InvField("FTId")->SetAsInteger(2);
    ft.InvField("J")->SetAsFloat(5);
    ft.InvField("I")->SetAsFloat(12);
    ft.DataSet.Post();
    AddRow(TSailKind::skJib, {{"SailId", TFieldValue::Text("H")}, {"Active", TFieldValue::Boolean(true)},
                              {"LPG", R(4)}, {"FTId", TFieldValue::Integer(2)}});
    // The luff is then sqrt(5² + 12²) = 13.
    const double luff = std::sqrt(25.0 + 144.0);  // IM = max(12, 0.65·11.2)
    EXPECT_NEAR(Table(TSailKind::skJib).SailField("SailArea").AsFloat(), 4 * luff * 0.1125 * 4.5244444, 1e-9);
}

// Covers `AddAutoSail` in both cases: on an empty table it appends an active "ZAN" row, and when
// rows exist but none is active it activates the first row instead of adding one.
TEST_F(SailTableTest, ActivationHelpers) {
    TSailRecord &sym = Table(TSailKind::skSym);
    EXPECT_FALSE(sym.HasActiveSail());
    sym.AddAutoSail();
    ASSERT_EQ(sym.RowCount(), 1);
    EXPECT_EQ(sym.SailField("SailId").AsString(), "ZAN");
    EXPECT_EQ(sym.SailField("Comment").AsString(), "* Auto Added *");
    EXPECT_EQ(sym.ActiveCount(), 1);
    AddRow(TSailKind::skSym, {{"SailId", TFieldValue::Text("S2")}, {"Active", TFieldValue::Boolean(true)}});
    EXPECT_EQ(sym.ActiveCount(), 2);
    sym.DeActivateAll();
    EXPECT_EQ(sym.ActiveCount(), 0);
    EXPECT_EQ(sym.RowCount(), 2);
    sym.AddAutoSail();  // rows but none active: the first one is activated
    EXPECT_EQ(sym.RowCount(), 2);
    EXPECT_EQ(sym.ActiveCount(), 1);
    sym.DataSet.First();
    EXPECT_TRUE(sym.Active());
    // Asking for an unknown field name raises an error instead of returning a null field.
    EXPECT_EQ(ErrorOf([&] { sym.SailField("Nope"); }), "sail field \"Nope\" is unknown");
}

// Loads the same XML under two record versions. With version 2015 the old SL and SMW fields map
// onto today's fields; with version 2026 they do not. The unknown "Bogus" field and the empty
// "genoa" element load without error.
TEST_F(SailTableTest, LoadingRulesOfTheDataFile) {
    const xml::Document doc = Parse(R"(<SAILS>
      <SAIL SailCode="sym_spin">
        <RECORD><FIELD fieldname="SailId" value="S1"/><FIELD fieldname="SL" value="11.2"/>
          <FIELD fieldname="SMW" value="7.1"/><FIELD fieldname="SF" value="-3"/><FIELD fieldname="Bogus" value="1"/></RECORD>
      </SAIL>
      <SAIL SailCode="genoa"/>
    </SAILS>)");
    r.Version = 2015;
    r.Sails().LoadFromXML(doc.root());
    TSailRecord &sym = Table(TSailKind::skSym);
    ASSERT_EQ(sym.RowCount(), 1);
    EXPECT_EQ(sym.SailField("SLU").AsFloat(), 11.2);  // SL of old files is both luffs
    EXPECT_EQ(sym.SailField("SLE").AsFloat(), 11.2);
    EXPECT_EQ(sym.SailField("SMG").AsFloat(), 7.1);   // SMW is the old name of SMG
    EXPECT_EQ(sym.SailField("SF").AsFloat(), 0.0);    // negative becomes 0
    // `Active` is filled with false when the file leaves it out, so it is never null after a load.
    EXPECT_FALSE(sym.SailField("Active").IsNull());   // required: its zero value
    EXPECT_FALSE(sym.SailField("Active").AsBoolean());
    EXPECT_EQ(sym.DataSet.ChangeCount(), 0);          // loads are not logged
    // Derived fields are still calculated after a load, even though the load writes no change log.
    EXPECT_GT(sym.SailField("SailArea").AsFloat(), 0.0);

    r.Version = 2026;
    r.Sails().LoadFromXML(doc.root());
    // The second load replaces the earlier row, so the 11.2 read under version 2015 is gone.
    EXPECT_EQ(sym.SailField("SLU").AsFloat(), 0.0);  // SL is no stored value any more

    const xml::Document jib = Parse(R"(<SAIL SailCode="jib"/>)");
    // A table refuses XML whose SailCode is not its own and reports both codes.
    EXPECT_EQ(ErrorOf([&] { Table(TSailKind::skMain).LoadFromXML(jib.root()); }),
              "Error: trying to load \"jib\" from \"main\"");
}

// In legacy lines the first value picks the table and the rest fill its fields in order. In a
// quoted value a doubled apostrophe stands for one, so `'M''1'` is read as M'1.
TEST_F(SailTableTest, LegacyLinesFollowTheFieldOrder) {
    r.Sails().LoadFromStrings({"main,'M''1',Y,0.2,1.1,2.0,3.1,3.9,12,'J. Doe',20200101,'North',dacron,'old one'",
                               "sym_spin,S1,Y,11.5,7.2,7.0",
                               "jib,G1,Y,0.1,1,2,3,4.5,6.1,11.8"});
    TSailRecord &main = Table(TSailKind::skMain);
    ASSERT_EQ(main.RowCount(), 1);
    EXPECT_EQ(main.SailField("SailId").AsString(), "M'1");
    EXPECT_TRUE(main.SailField("Active").AsBoolean());
    EXPECT_EQ(main.SailField("MGL").AsFloat(), 3.9);
    EXPECT_EQ(main.SailField("Manufacturer").AsString(), "North");
    EXPECT_EQ(main.SailField("Comment").AsString(), "old one");
    TSailRecord &sym = Table(TSailKind::skSym);
    EXPECT_EQ(sym.SailField("SLU").AsFloat(), 11.5);
    // The single sym_spin luff value 11.5 fills both SLU and SLE, as SL does in old XML files.
    EXPECT_EQ(sym.SailField("SLE").AsFloat(), 11.5);
    EXPECT_EQ(Table(TSailKind::skJib).SailField("JIBLUFF").AsFloat(), 11.8);
    EXPECT_EQ(ErrorOf([&] { r.Sails().LoadFromStrings({"genoa,G2"}); }), "Unknown sailcode \"genoa\"");
    // Only the start of the message is compared, because the part after it depends on the
    // offending text.
    EXPECT_EQ(ErrorOf([&] { r.Sails().LoadFromStrings({"main,'M2,Y"}); }).left(26), "Unterminated quoted value ");
}

// A normal save writes one FIELD per table field and no `fullm` attribute. Between `BeginPrint`
// and `EndPrint` the save adds `fullm="1"` and writes display forms such as "Carbon", tagged with
// entity and fieldtype attributes. `EndPrint` must follow so that later saves are plain again.
TEST_F(SailTableTest, SavedRowsCarryEveryFieldAndPrintExtras) {
    AddRow(TSailKind::skJib, {{"SailId", TFieldValue::Text("G1")}, {"Active", TFieldValue::Boolean(true)},
                              {"LPG", R(6)}, {"JGM", R(3.2)},
                              {"MaterialCode", TFieldValue::Text("carbon")}});
    xml::Document doc = xml::Document::create("SAILS");
    r.Sails().SaveToXML(doc.root());
    const xml::Node row = doc.selectSingleNode("/SAILS/SAIL[@SailCode='jib']/RECORD");
    ASSERT_FALSE(row.isNull());
    EXPECT_EQ(row.childElements("FIELD").size(), static_cast<size_t>(Table(TSailKind::skJib).FieldCount()));
    EXPECT_FALSE(row.hasAttribute("fullm"));
    r.BeginPrint();
    xml::Document printed = xml::Document::create("SAILS");
    r.Sails().SaveToXML(printed.root());
    r.EndPrint();
    const xml::Node prow = printed.selectSingleNode("/SAILS/SAIL[@SailCode='jib']/RECORD");
    EXPECT_EQ(prow.attribute("fullm"), "1");
    const xml::Node material = prow.selectSingleNode("FIELD[@fieldname='MaterialCode']");
    EXPECT_EQ(material.text(), "Carbon");
    EXPECT_EQ(material.attribute("entity"), "flag");
    EXPECT_EQ(material.attribute("fieldtype"), "String");
}

// ---------------------------------------------------------------- inventory

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    // Same pattern as the sail fixture, but the table is looked up by its inventory code, and
    // `InvField` returns a pointer.
    void AddRow(const char *code, std::initializer_list<std::pair<const char *, TFieldValue>> values) {
        TInvRecord &t = *r.Inventory().Inv(QString::fromLatin1(code));
        t.DataSet.Append();
        for (const auto &[name, v] : values)
            t.InvField(QString::fromLatin1(name))->SetValue(v);
        t.DataSet.Post();
    }
    static TFieldValue R(double v) { return TFieldValue::Real(v); }
    static TFieldValue I(int v) { return TFieldValue::Integer(v); }
    TZanDatRecord r;
};

// Only kinds 1 and 2 of the solid items and the tank are counted. The weight is 100 + 100 + 50 =
// 250, and the LCG is (100·2 + 100·4 + 50·6) / 250 = 900 / 250 = 3.6.
TEST_F(InventoryTest, DeductibleItemsGiveWeightAndCentreOfGravity) {
    AddRow("_solid", {{"InvItemId", TFieldValue::Text("anchor")}, {"Kind", I(1)}, {"WeightM", R(100)}, {"LCG", R(2)}});
    AddRow("_solid", {{"InvItemId", TFieldValue::Text("chain")}, {"Kind", I(2)}, {"WeightM", R(100)}, {"LCG", R(4)}});
    AddRow("_solid", {{"InvItemId", TFieldValue::Text("battery")}, {"Kind", I(4)}, {"WeightM", R(80)}, {"LCG", R(9)}});
    AddRow("_tank", {{"InvItemId", TFieldValue::Text("water")}, {"SG", R(1)}, {"ConditionM", R(50)}, {"LCG", R(6)}});
    r.RecalculateDerived();
    EXPECT_DOUBLE_EQ(r.GetDatField("InvDeducWeight")->AsFloat(), 250.0);
    EXPECT_DOUBLE_EQ(r.GetDatField("InvDeducLCG")->AsFloat(), 3.6);
    TInvRecord &solid = *r.Inventory().Inv("_solid");
    solid.DataSet.Last();
    EXPECT_FALSE(solid.Deductible());  // the battery stays on board
    EXPECT_EQ(solid.InvField("Deductible")->AsInteger(), 0);
    EXPECT_EQ(solid.DataSet.FieldByName("InvCode").AsString(), "_solid");
    // TotalM sums only the deductible solid rows: 100 + 100 = 200. The battery's 80 is left out.
    EXPECT_DOUBLE_EQ(solid.DataSet.FieldByName("TotalM").AsFloat(), 200.0);
}

TEST_F(InventoryTest, WeightlessItemsAverageTheirArms) {
    TCenterOfGravity cg;
    // Every weight passed here is zero, so the result is the plain mean of the non-zero arms. LCG
    // is (2 + 4) / 2 = 3, and VCG is 0.5 because the 0 arm is ignored.
    cg.Add(0, 2, 0.5, 0);
    cg.Add(0, 4, 0, 0);
    EXPECT_DOUBLE_EQ(cg.LCG(), 3.0);
    EXPECT_DOUBLE_EQ(cg.VCG(), 0.5);
    EXPECT_DOUBLE_EQ(cg.TCG(), 0.0);
    // in the record: no weight, so the plain average of the non-zero arms, or null
    AddRow("_tank", {{"InvItemId", TFieldValue::Text("t")}, {"SG", R(1)}, {"ConditionM", R(0)}, {"LCG", R(5)}});
    r.RecalculateDerived();
    EXPECT_DOUBLE_EQ(r.GetDatField("InvDeducWeight")->AsFloat(), 0.0);
    EXPECT_TRUE(r.GetDatField("InvDeducLCG")->IsNull());  // zero-weight rows are skipped entirely
}

// Ballast kinds 0, 1 and 2 add into TotalF, TotalM and TotalN. The movable ballast is kinds 1 and
// 2: 300 + 50 = 350.
TEST_F(InventoryTest, BallastTotalsByKindAndMovableBallast) {
    AddRow("_ballast", {{"InvItemId", TFieldValue::Text("keel")}, {"Kind", I(0)}, {"Weight", R(2400)}});
    AddRow("_ballast", {{"InvItemId", TFieldValue::Text("wb")}, {"Kind", I(1)}, {"Weight", R(300)}});
    AddRow("_ballast", {{"InvItemId", TFieldValue::Text("nd")}, {"Kind", I(2)}, {"Weight", R(50)}});
    const TDataSet &ds = r.Inventory().Inv("_ballast")->DataSet;
    EXPECT_DOUBLE_EQ(ds.FindField("TotalF")->AsFloat(), 2400.0);
    EXPECT_DOUBLE_EQ(ds.FindField("TotalM")->AsFloat(), 300.0);
    EXPECT_DOUBLE_EQ(ds.FindField("TotalN")->AsFloat(), 50.0);
    EXPECT_DOUBLE_EQ(r.Inventory().MovableBallastWeight(), 350.0);
    EXPECT_TRUE(r.HasBallast());
}

TEST_F(InventoryTest, TankLevelsReadWithTheirVolume) {
    AddRow("_tank", {{"InvItemId", TFieldValue::Text("w")}, {"Capacity", R(200)}, {"LevelS", R(0.5)}});
    TInvRecord &tank = *r.Inventory().Inv("_tank");
    // The display text adds the volume: level 0.5 of a 200 capacity shows as 100 l. `Text()` keeps
    // the raw value.
    EXPECT_EQ(tank.DataSet.FieldByName("LevelS").DisplayText(), "0.500 (100 l)");
    EXPECT_EQ(tank.DataSet.FieldByName("LevelS").Text(), "0.5");
}

TEST_F(InventoryTest, FileFormRoundTripAndEquality) {
    AddRow("_solid", {{"InvItemId", TFieldValue::Text("a")}, {"Kind", I(1)}, {"WeightM", R(12)}});
    AddRow("_solid", {{"InvItemId", TFieldValue::Text("b")}, {"Kind", I(4)}, {"WeightM", R(30)}});
    xml::Document doc = xml::Document::create("INVENTORY");
    r.Inventory().SaveToXML(doc.root());
    // The saved table writes its aggregate elements before its RECORD rows. TotalM is 12 because
    // only row "a" (kind 1) is deductible.
    const xml::Node solid = doc.selectSingleNode("/INVENTORY/INVITEM[@InvCode='_solid']");
    ASSERT_FALSE(solid.isNull());
    EXPECT_EQ(solid.firstChildElement().name(), "aggregate");
    EXPECT_EQ(solid.selectSingleNode("aggregate[@fieldname='TotalM']").attribute("value"), "12");
    const auto rows = solid.childElements("RECORD");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].attribute("deductible"), "True");
    EXPECT_EQ(rows[1].attribute("deductible"), "False");

    TZanDatRecord other;
    other.Inventory().LoadFromXML(doc.root());
    // A record loaded from the saved XML must equal the one that wrote it.
    EXPECT_TRUE(other.Inventory().Inv("_solid")->Equals(*r.Inventory().Inv("_solid")));
    // the same rows in another order are equal; another weight is not
    TInvRecord &mine = *r.Inventory().Inv("_solid");
    TZanDatRecord reordered;
    TInvRecord &theirs = *reordered.Inventory().Inv("_solid");
    // The same rows appended in the opposite order.
    for (const auto &[id, kind, w] : {std::tuple{"b", 4, 30.0}, std::tuple{"a", 1, 12.0}}) {
        theirs.DataSet.Append();
        theirs.InvField("InvItemId")->SetAsString(id);
        theirs.InvField("Kind")->SetAsInteger(kind);
        theirs.InvField("WeightM")->SetAsFloat(w);
        theirs.DataSet.Post();
    }
    EXPECT_TRUE(mine.Equals(theirs));
    theirs.DataSet.First();
    theirs.InvField("WeightM")->SetAsFloat(31);
    theirs.DataSet.Post();
    EXPECT_FALSE(mine.Equals(theirs));

    const xml::Document wrong = Parse(R"(<INVITEM InvCode="_TANK"/>)");
    // The table code is matched without regard to case, so "_TANK" loads into "_tank", while any
    // other table rejects it.
    EXPECT_NO_THROW(r.Inventory().Inv("_tank")->LoadFromXML(wrong.root()));  // codes compare ignoring case
    EXPECT_EQ(ErrorOf([&] { r.Inventory().Inv("_solid")->LoadFromXML(wrong.root()); }),
              "Error: trying to load \"_TANK\" from \"_solid\"");
}

TEST_F(InventoryTest, LegacyLinesAndUnknownTables) {
    TZanDatRecord rec;
    // Each legacy line selects its table by its first value. "wbtank" is an accepted code, which
    // `FromCode` maps to `miWTF`.
    rec.Inventory().LoadFromStrings({"_ballast,1,0,2500,3.2,-0.9,0,'lead keel'", "wbtank,1,200", "syinf,F2,5.1,14.2,N,'inner'"});
    TInvRecord &ballast = *rec.Inventory().Inv("_ballast");
    ASSERT_EQ(ballast.RowCount(), 1);
    EXPECT_EQ(ballast.InvField("Weight")->AsFloat(), 2500.0);
    EXPECT_EQ(ballast.InvField("Description")->AsString(), "lead keel");
    EXPECT_EQ(rec.Inventory().Inv("syinf")->RowCount(), 1);
    EXPECT_TRUE(rec.Inventory().Has(TInventoryKind::miSYInf));
    // `Has` is false for "_tank" because this record loaded no tank rows.
    EXPECT_FALSE(rec.Inventory().Has(TInventoryKind::mi_Tank));
    EXPECT_EQ(soliditems::ByName("deck gear").Code, 5);
    // An unknown solid item code gives the entry with Code 0 instead of an error.
    EXPECT_EQ(soliditems::ByCode(42).Code, 0);
    EXPECT_EQ(inventorykinds::FromCode("wbtank"), TInventoryKind::miWTF);
}

} // namespace
