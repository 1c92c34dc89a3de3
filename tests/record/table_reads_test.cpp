// Every reader of the sail and inventory tables reads the rows in place: with a
// row in edit and a row being inserted, the largest-sail selections, counts,
// sums, the rules, the print document and the info-style walks leave each
// table's state, cursor and pending values as they were, and see the pending
// values as a grid shows them.
#include "../qt_printers.h"

#include "record/dat_record.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Values = std::initializer_list<std::pair<const char *, TFieldValue>>;

// R, I, T and On wrap a double, an int, a Latin-1 string and true as the field values the tables
// take, so each row below fits on one line.
TFieldValue R(double v) { return TFieldValue::Real(v); }
TFieldValue I(int v) { return TFieldValue::Integer(v); }
TFieldValue T(const char *v) { return TFieldValue::Text(QString::fromLatin1(v)); }
TFieldValue On() { return TFieldValue::Boolean(true); }

// Sail and Inv return the table itself by reference, so Set and AddRow can move its cursor and
// write its fields in place.
TSailRecord &Sail(TZanDatRecord &r, TSailKind kind) { return *r.Sails().Sail(kind); }
TInvRecord &Inv(TZanDatRecord &r, const char *code) { return *r.Inventory().Inv(QString::fromLatin1(code)); }

// Writes each named value into the current row and never posts it; on a browsing row the first
// write puts that row into edit, which is how the scenarios leave pending changes behind.
void Set(TSailRecord &t, Values values) {
    for (const auto &[name, v] : values)
        t.SailField(QString::fromLatin1(name)).SetValue(v);
}
// Same walk for an inventory table, whose InvField hands back a pointer rather than a reference.
void Set(TInvRecord &t, Values values) {
    for (const auto &[name, v] : values)
        t.InvField(QString::fromLatin1(name))->SetValue(v);
}
// Appends a row, fills it and posts it, so every row Boat adds is committed before any scenario
// starts its own pending edits.
template <class TTable> void AddRow(TTable &t, Values values) {
    t.DataSet.Append();
    Set(t, values);
    t.DataSet.Post();
}

// A boat with rows in every table; the first row of each table is current.
void Boat(TZanDatRecord &r) {
    // Rig dimensions are the same as the clean boat of the rules test, so the sail rules have a
    // full foretriangle and mast to measure against.
    r.Field_P->SetAsFloat(10);
    r.Field_E->SetAsFloat(4);
    r.Field_BAS->SetAsFloat(1.2);
    r.Field_J->SetAsFloat(4);
    r.Field_SFJ->SetAsFloat(0.5);
    r.Field_IG->SetAsFloat(11);
    r.Field_ISP->SetAsFloat(11.5);
    r.Field_TPS->SetAsFloat(5);
    r.Field_SPL->SetAsFloat(4.1);
    r.Field_PY->SetAsFloat(6);
    r.Field_EY->SetAsFloat(2.5);
    // M2 has the wider MGM (2.7 against 2.6), which makes it the largest mainsail the row-by-row
    // test expects.
    AddRow(Sail(r, TSailKind::skMain), {{"SailId", T("M1")}, {"Active", On()}, {"MGM", R(2.6)}});
    AddRow(Sail(r, TSailKind::skMain), {{"SailId", T("M2")}, {"Active", On()}, {"MGM", R(2.7)}});
    // Three headsails, G1 LPG 6, G2 5.5 and C0 7. C0 is flying, so it is the code zero and not a
    // jib: the largest jib is G1 at 6 while the largest code zero is C0 at 7.
    AddRow(Sail(r, TSailKind::skJib), {{"SailId", T("G1")}, {"Active", On()}, {"LPG", R(6)}});
    AddRow(Sail(r, TSailKind::skJib), {{"SailId", T("G2")}, {"Active", On()}, {"LPG", R(5.5)}});
    AddRow(Sail(r, TSailKind::skJib), {{"SailId", T("C0")}, {"Active", On()}, {"LPG", R(7)}, {"Flying", I(1)}});
    AddRow(Sail(r, TSailKind::skSym), {{"SailId", T("S1")}, {"Active", On()}, {"SLU", R(11)}, {"SLE", R(11)}});
    AddRow(Sail(r, TSailKind::skAsym), {{"SailId", T("A1")}, {"Active", On()}, {"SLU", R(12)}, {"SLE", R(11)},
                                        {"AMG", R(8.6)}, {"ASF", R(10)}});
    // Y1 has YSD 5, YSMG 3 and YSF 4, which give the mizzen staysail area (0.5 × 3 + 0.25 × 4) × 5
    // = 12.5 checked at the end of the row test.
    AddRow(Sail(r, TSailKind::skMizzen), {{"SailId", T("Z1")}, {"Active", On()}, {"MGMY", R(1.5)}});
    AddRow(Sail(r, TSailKind::skMizss), {{"SailId", T("Y1")}, {"Active", On()}, {"YSD", R(5)}, {"YSMG", R(3)},
                                         {"YSF", R(4)}, {"Use", T("dr")}});
    AddRow(Sail(r, TSailKind::skQuad), {{"SailId", T("Q1")}, {"Active", On()}, {"MastId", I(1)}});
    // Ballast "keel" is Kind 0 at 500 and "can" is Kind 1 at 30; the movable weight later counts
    // 30 plus a pending Kind 2 row of 40, so the keel's 500 is left out.
    AddRow(Inv(r, "mhft"), {{"FTId", I(1)}, {"J", R(3)}, {"I", R(9)}});
    AddRow(Inv(r, "_solid"), {{"InvItemId", T("anchor")}, {"Kind", I(1)}, {"WeightM", R(100)}, {"LCG", R(2)}});
    AddRow(Inv(r, "_ballast"), {{"InvItemId", T("keel")}, {"Kind", I(0)}, {"Weight", R(500)}, {"LCG", R(4)},
                                {"VCG", R(-1)}, {"TCG", R(0)}});
    AddRow(Inv(r, "_ballast"), {{"InvItemId", T("can")}, {"Kind", I(1)}, {"Weight", R(30)}, {"LCG", R(3)},
                                {"VCG", R(0)}, {"TCG", R(0.5)}});
    AddRow(Inv(r, "_tank"), {{"InvItemId", T("water")}, {"ConditionM", R(50)}, {"SG", R(1)}, {"LCG", R(6)}});
    AddRow(Inv(r, "syusails"), {{"InvItemId", T("U1")}, {"Use", T("u")}, {"Area", R(12.3)}});
    // Puts every cursor on the first row, so the scenarios start from a known position and the
    // state snapshots have a fixed RecNo to compare.
    for (int i = 0; i < r.Sails().Count(); ++i)
        r.Sails().Sails(i).DataSet.First();
    for (int i = 0; i < r.Inventory().Count(); ++i)
        r.Inventory().Invs(i).DataSet.First();
}

// Everything of one table a reader could disturb.
struct TTableState {
    QString Name;
    TDataSetState State;
    // Both row counts are captured, so a reader that posts, cancels or drops a pending row changes
    // at least one of them and fails the comparison.
    int RecNo, RecordCount, ViewCount, ChangeCount;
    bool Modified, ControlsDisabled;
    // The bookmark catches a cursor left on a different record even when RecNo happens to match.
    TBookmark Current;
    QStringList Cells; // every column of every row of the view, as a grid shows them

    // The defaulted comparison checks every member, which lets EXPECT_EQ compare whole vectors of
    // table states.
    bool operator==(const TTableState &) const = default;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to show both sides when two
// states differ.
void PrintTo(const TTableState &s, std::ostream *os) {
    *os << s.Name.toStdString() << ": state " << static_cast<int>(s.State) << " recno " << s.RecNo << " rows "
        << s.RecordCount << "/" << s.ViewCount << " changes " << s.ChangeCount << " modified " << s.Modified
        << " disabled " << s.ControlsDisabled << " current " << s.Current << " cells "
        << s.Cells.join('|').toStdString();
}

// Only const accessors are used, and each cell goes through debugText, so pending values are
// captured as a grid would show them without touching the table.
TTableState StateOf(const TDataSet &ds) {
    TTableState s{ds.Name(), ds.State(),    ds.RecNo(),    ds.RecordCount(), ds.ViewCount(), ds.ChangeCount(),
                  ds.Modified(), ds.ControlsDisabled(), ds.GetBookmark(), {}};
    for (int row = 0; row < ds.ViewCount(); ++row)
        for (int c = 0; c < ds.FieldCount(); ++c)
            s.Cells << ds.CellValue(row, c).debugText();
    return s;
}

// Sails come first, then inventory, each in index order, so two snapshots of the same record line
// up table by table.
std::vector<TTableState> StatesOf(const TZanDatRecord &r) {
    std::vector<TTableState> states;
    for (int i = 0; i < r.Sails().Count(); ++i)
        states.push_back(StateOf(r.Sails().Sails(i).DataSet));
    for (int i = 0; i < r.Inventory().Count(); ++i)
        states.push_back(StateOf(r.Inventory().Invs(i).DataSet));
    return states;
}

// Only the description text is kept; the scenario checks match whole messages and ignore severity.
QStringList Findings(const TZANValidation &list) {
    QStringList texts;
    for (const TZANValidationResult &item : list.Items())
        texts << item.Description;
    return texts;
}

// Two tables with a pending change each, as a user leaves them in the grids.
struct TScenario {
    const char *Name;
    // Apply leaves the record with unposted changes, and Check states what the readers must see of
    // them.
    std::function<void(TZanDatRecord &)> Apply;
    // What the readers see of the pending values.
    std::function<void(TZanDatRecord &)> Check;
};

// A function-local static is built on first use, which is safe even when INSTANTIATE_TEST_SUITE_P
// calls this during static initialisation to size its parameter range.
const std::vector<TScenario> &Scenarios() {
    static const std::vector<TScenario> scenarios = {
        {"headsail_in_edit_and_mainsail_inserted",
         [](TZanDatRecord &r) {
             TSailRecord &jib = Sail(r, TSailKind::skJib);
             // RecNo counts from 1, so 2 is G2.
             jib.DataSet.SetRecNo(2);
             Set(jib, {{"LPG", R(0)}}); // puts G2 into edit
             TSailRecord &main = Sail(r, TSailKind::skMain);
             main.DataSet.Append();
             Set(main, {{"SailId", T("M9")}, {"MGM", R(3.1)}}); // no Active yet: a post would fail
         },
         [](TZanDatRecord &r) {
             TZANValidation list;
             r.Validate(list);
             EXPECT_TRUE(Findings(list).contains("Headsail id=\"G2\" HLP may not be zero"))
                 << Findings(list).join('\n').toStdString();
             // M9 is pending without Active, so only M1 and M2 count as mainsails.
             EXPECT_EQ(r.Sail_Count({TSailKind::skMain}), 2) << "M9 is not active yet";
             // Of G1, G2 and C0, only G2 drops out here, because the pending LPG of 0 leaves it
             // without an area.
             EXPECT_EQ(r.Headsail_Count(kAnyHeadsail, 0), 2) << "G2 has no area while its LPG is 0";
         }},
        {"asymmetric_in_edit_and_ballast_inserted",
         [](TZanDatRecord &r) {
             // A1 is the current row after Boat, so this pending AMG change lands on A1 and turns
             // it into a code zero for the rules.
             Set(Sail(r, TSailKind::skAsym), {{"AMG", R(6)}}); // a code zero now
             TInvRecord &ballast = Inv(r, "_ballast");
             // The inserted row has Kind 2 and no id or arms, so the rules report it once among
             // the missing-arms findings, and its weight of 40 joins the movable ballast.
             ballast.DataSet.Last();
             ballast.DataSet.Insert();
             Set(ballast, {{"Kind", I(2)}, {"Weight", R(40)}});
         },
         [](TZanDatRecord &r) {
             TZANValidation list;
             r.Validate(list);
             const QStringList found = Findings(list);
             EXPECT_TRUE(found.contains("Asymmetric spinnaker id=\"A1\" is erroneous")) << found.join('\n').toStdString();
             EXPECT_TRUE(found.filter("must all have a value").filter("id=\"#\"").size() == 1)
                 << found.join('\n').toStdString();
             // With A1 pending as a code zero, no sail of the plain asymmetric kind is left, so
             // the largest is 0.
             EXPECT_DOUBLE_EQ(r.Biggest_Asym(TAsymKinds{TAsymKind::askAsym}), 0);
             EXPECT_DOUBLE_EQ(r.Inventory().MovableBallastWeight(), 30 + 40);
         }},
        {"solid_item_in_edit_and_foretriangle_inserted",
         [](TZanDatRecord &r) {
             // The pending WeightM of 300 replaces the anchor's posted 100, so the solid centre of
             // gravity sums 300.
             Set(Inv(r, "_solid"), {{"WeightM", R(300)}});
             TInvRecord &ft = Inv(r, "mhft");
             ft.DataSet.Append();
             // J 30 is also beyond max(TPS 5, J 4 + SFJ 0.5) = 5, which is why the pending row
             // draws an invalid TPS finding as well as the duplicate id.
             Set(ft, {{"FTId", I(1)}, {"J", R(30)}}); // the rules see the new row with its duplicate id
         },
         [](TZanDatRecord &r) {
             TCenterOfGravity cg;
             r.MI_CG(TInventoryKind::mi_Solid, cg);
             EXPECT_DOUBLE_EQ(cg.sumW, 300);
             TZANValidation list;
             r.Sails().Validate(list);
             const QStringList found = Findings(list);
             EXPECT_TRUE(found.contains("Foretriangle Id must be unique")) << found.join('\n').toStdString();
             EXPECT_TRUE(found.contains("Invalid TPS in foretriangle with id = 1")) << found.join('\n').toStdString();
         }},
        {"untouched_new_rows",
         [](TZanDatRecord &r) {
             // Empty appended rows with no values at all: the readers must cope with them without
             // throwing.
             Sail(r, TSailKind::skJib).DataSet.Append();
             Inv(r, "_tank").DataSet.Append();
         },
         [](TZanDatRecord &r) {
             TZANValidation list;
             EXPECT_NO_THROW(r.Validate(list));
             // Four is the three jibs Boat adds plus the appended row.
             EXPECT_EQ(Sail(r, TSailKind::skJib).DataSet.ViewCount(), 4) << "the new row is still there";
         }},
    };
    return scenarios;
}

struct TReader {
    const char *Name;
    // Each reader's result is thrown away; only what it leaves behind in the tables is compared.
    std::function<void(TZanDatRecord &)> Read;
};

// A static for the same reason as Scenarios: the instantiation reads its size before the tests
// run.
const std::vector<TReader> &Readers() {
    static const std::vector<TReader> readers = {
        {"Biggest_Main", [](TZanDatRecord &r) { TMainsailRec m; r.Biggest_Main(&m); }},
        {"Biggest_Mizzen", [](TZanDatRecord &r) { TMainsailRec m; r.Biggest_Mizzen(&m); }},
        {"Biggest_Jib", [](TZanDatRecord &r) { TJibRec j; r.Biggest_Jib(&j); }},
        {"Biggest_Code0", [](TZanDatRecord &r) { r.Biggest_Code0(); }},
        {"Biggest_Headsail", [](TZanDatRecord &r) { r.Biggest_Headsail(kAnyHeadsail); }},
        {"Biggest_Sym", [](TZanDatRecord &r) { TSymRec s; r.Biggest_Sym(&s); }},
        {"Biggest_Asym", [](TZanDatRecord &r) { TAsymRec a; r.Biggest_Asym(&a, kAllAsymKinds); }},
        {"Biggest_Quad", [](TZanDatRecord &r) { r.Biggest_Quad(0); r.Biggest_Quad(1); }},
        {"Biggest_Mizss", [](TZanDatRecord &r) { TMizssRec m; r.Biggest_Mizss(&m); }},
        {"Biggest_Mizss_course", [](TZanDatRecord &r) { r.Biggest_Mizss(TSYTWCourse::twcReaching); }},
        {"DefaultSY_SailArea", [](TZanDatRecord &r) { r.DefaultSY_SailArea(TSYSailKind::syskAsym); }},
        {"Sail_Count", [](TZanDatRecord &r) { r.Sail_Count(TSailKinds::FromMask(0xFF)); }},
        {"Headsail_Count", [](TZanDatRecord &r) { r.Headsail_Count(kJibSet, 1); }},
        {"HasMizzen", [](TZanDatRecord &r) { r.HasMizzen(); }},
        {"HasBallast", [](TZanDatRecord &r) { r.HasBallast(); }},
        {"MI_CG",
         [](TZanDatRecord &r) {
             // Each inventory kind is read separately, so a disturbance shows up whichever table's
             // walk causes it.
             for (TInventoryKind k : {TInventoryKind::mi_Solid, TInventoryKind::mi_Ballast, TInventoryKind::mi_Tank}) {
                 TCenterOfGravity cg;
                 r.MI_CG(k, cg);
             }
         }},
        {"table_queries",
         [](const TZanDatRecord &r) {
             // These lambdas take a const record, so they can call only const members; the state
             // comparison still catches changes those members make internally.
             for (int i = 0; i < r.Sails().Count(); ++i) {
                 const TSailRecord &t = r.Sails().Sails(i);
                 t.HasActiveSail();
                 t.ActiveCount();
                 t.HasAsymKind(kAllAsymKinds);
             }
             for (int i = 0; i < r.Inventory().Count(); ++i) {
                 const TInvRecord &t = r.Inventory().Invs(i);
                 t.AggregateValues();
                 // Comparing a table with itself still walks all of its rows.
                 t.Equals(t);
             }
             r.Inventory().Has(TInventoryKinds::FromMask(0x7F));
         }},
        {"Greater_Sails_Dimensions",
         [](const TZanDatRecord &r) {
             // Writing into a throwaway document makes the diagram walk read every sail table.
             xml::Document doc = xml::Document::create(QStringLiteral("diagram"));
             r.Greater_Sails_Dimensions(doc.root());
         }},
        {"sail_rules", [](const TZanDatRecord &r) { TZANValidation list; r.Sails().Validate(list); }},
        {"inventory_rules", [](const TZanDatRecord &r) { TZANValidation list; r.Inventory().Validate(list, 12); }},
        {"record_rules", [](const TZanDatRecord &r) { TZANValidation list; r.Validate(list, 12); }},
        {"table_file_elements",
         [](const TZanDatRecord &r) {
             // Each table is saved into a fresh element of a throwaway document, so only the
             // effect on the tables matters.
             xml::Document doc = xml::Document::create(QStringLiteral("tables"));
             for (int i = 0; i < r.Sails().Count(); ++i)
                 r.Sails().Sails(i).SaveToXML(doc.root().appendChild("SAIL"));
             for (int i = 0; i < r.Inventory().Count(); ++i)
                 r.Inventory().Invs(i).SaveToXML(doc.root().appendChild("INVITEM"));
         }},
        {"print_document",
         [](TZanDatRecord &r) {
             xml::Document doc = xml::Document::create(QStringLiteral("print"));
             r.SaveToPrintXML(doc.root(), prxIncludePrivateData);
         }},
        {"info_walk",
         [](const TZanDatRecord &r) {
             for (int i = 0; i < r.Sails().Count(); ++i) {
                 const TSailRecord &t = r.Sails().Sails(i);
                 QStringList rows;
                 // ReadRows calls back once per view row, with SailField and Active reading that
                 // row; the count must equal ViewCount, so pending rows are visited as well.
                 t.ReadRows([&](int) {
                     rows << t.SailField("SailId").AsString() + (t.Active() ? "" : "*") +
                                 QString::number(t.SailField("SailArea").AsFloat());
                 });
                 EXPECT_EQ(rows.size(), t.DataSet.ViewCount());
             }
         }},
    };
    return readers;
}

// The parameter is a pair of indices, first into Scenarios and then into Readers.
class TableReads : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

// Check reads the tables too, so the states are compared a second time after it runs.
TEST_P(TableReads, LeaveStateCursorAndPendingValuesAlone) {
    const TScenario &scenario = Scenarios()[std::get<0>(GetParam())];
    const TReader &reader = Readers()[std::get<1>(GetParam())];
    TZanDatRecord r;
    Boat(r);
    scenario.Apply(r);
    const std::vector<TTableState> before = StatesOf(r);

    EXPECT_NO_THROW(reader.Read(r));
    EXPECT_EQ(StatesOf(r), before);
    EXPECT_NO_THROW(scenario.Check(r));
    EXPECT_EQ(StatesOf(r), before);
}

// Combine runs every reader against every scenario, and the name generator joins both names with
// "__" so a failure names the pair; the names contain only letters, digits and underscores, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P(
    PendingEdits, TableReads,
    ::testing::Combine(::testing::Range<size_t>(0, Scenarios().size()), ::testing::Range<size_t>(0, Readers().size())),
    [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>> &info) {
        return std::string(Scenarios()[std::get<0>(info.param)].Name) + "__" +
               Readers()[std::get<1>(info.param)].Name;
    });

// The largest-sail selections of a boat without pending changes, read from the
// rows in place, are those of the rows one by one.
TEST(TableReadsRows, DimensionRecordsLoadFromAGivenRow) {
    // No pending edits here: Boat alone, with each table's rows posted.
    QLocale::setDefault(QLocale::c());
    TZanDatRecord r;
    Boat(r);
    TSailRecord &jib = Sail(r, TSailKind::skJib);
    // RecNo 3 is the third row, C0.
    jib.DataSet.SetRecNo(3); // the cursor on C0
    std::vector<double> luffs;
    for (int row = 0; row < jib.DataSet.ViewCount(); ++row) {
        TJibRec rec;
        // Load takes a row index counted from 0 and reads that row without moving the cursor: the
        // luffs come out as 6, 5.5 and 7, and RecNo stays 3.
        rec.Load(jib, row);
        luffs.push_back(rec.Data.LPG);
    }
    EXPECT_EQ(luffs, (std::vector<double>{6, 5.5, 7}));
    EXPECT_EQ(jib.DataSet.RecNo(), 3);

    TJibRec largest;
    // C0 has the largest LPG (7), but being flying it is left to Biggest_Code0, so the largest jib
    // is G1 with 6.
    EXPECT_GT(r.Biggest_Jib(&largest), 0);
    EXPECT_DOUBLE_EQ(largest.Data.LPG, 6) << "C0 is flying: no jib";
    TJibRec code0;
    r.Biggest_Code0(&code0);
    EXPECT_DOUBLE_EQ(code0.Data.LPG, 7);

    TMainsailRec main;
    const double mainArea = r.Biggest_Main(&main);
    TMainsailRec second;
    // Row 1 counting from 0 is M2, whose area must equal the area Biggest_Main returns.
    second.Load(Sail(r, TSailKind::skMain), 1);
    EXPECT_DOUBLE_EQ(main.Data.MGM, 2.7) << "the wider mainsail is larger";
    EXPECT_DOUBLE_EQ(mainArea, second.Area());

    int kinds = 0;
    // WithDimensions hands the row-0 record of the mizzen staysail table to the callback exactly
    // once and returns true; the area is (0.5 × 3 + 0.25 × 4) × 5 = 12.5 from Y1's YSMG, YSF and
    // YSD.
    EXPECT_TRUE(WithDimensions(Sail(r, TSailKind::skMizss), 0, true, [&](const auto &rec) {
        ++kinds;
        EXPECT_DOUBLE_EQ(rec.Area(), (0.5 * 3 + 0.25 * 4) * 5);
    }));
    EXPECT_EQ(kinds, 1);
}

} // namespace
