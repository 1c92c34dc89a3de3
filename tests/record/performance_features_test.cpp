/*
 * Tests the performance-feature table and a selection over it. Each feature has a name, a caption
 * and an ordered list of options with weights, and only the last option of a feature may be
 * powered. A selection holds one option index per feature, with -1 meaning none. Its Slice sums
 * the weights of the chosen options, measured against Cake, the sum of every feature's largest
 * weight. The selection is saved to and loaded from two forms: the data-file form (a
 * performancefeatures element with feature children) and the print form (FIELD elements). It is
 * also mapped onto legacy rig fields and converted to and from dataset column values.
 */
#include "../qt_printers.h"

#include "fields/custom_zan_record.h"
#include "fields/zan_dat_field.h"
#include "record/performance_features.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using PF = TPerformanceFeature;
using Selection = std::vector<std::pair<PF, int>>;

// Builds a selection from (feature, option) pairs applied in order through SetSelected. Features
// that are left out stay at -1, and an invalid index is stored as -1, as StoringChecksTheIndex
// shows.
TPerformanceFeatures Selected(const Selection &selection) {
    TPerformanceFeatures pf;
    for (const auto &[f, index] : selection)
        pf.SetSelected(f, index);
    return pf;
}

// Wraps the content in <ZAN><INPUT>…</INPUT></ZAN>, so saving and loading work on an INPUT element
// that has other children beside the features.
xml::Document ParseInput(const char *inputContent) {
    return xml::Document::parseText(
        QStringLiteral("<ZAN><INPUT>%1</INPUT></ZAN>").arg(QString::fromUtf8(inputContent)).toUtf8(), "features test");
}

// The INPUT element of a document made by ParseInput; SaveToXML and LoadFromXML are handed this
// element.
xml::Node Input(const xml::Document &doc) { return doc.root().firstChildElement("INPUT"); }

// ---------------------------------------------------------------- the feature table

TEST(PerformanceFeatureTable, NamesAndCaptions) {
    const struct {
        PF feature;
        const char *name, *caption;
    } cases[] = {
        {PF::pfBackstay, "pfBackstay", "Backstay"},
        {PF::pfRunning_backstays, "pfRunning_backstays", "Running backstays"},
        {PF::pfBase_of_mast, "pfBase_of_mast", "Base of mast"},
        {PF::pfNMP_boomvang, "pfNMP_boomvang", "Boomvang"},
        {PF::pfNMP_main_traveller, "pfNMP_main_traveller", "Main traveller"},
        {PF::pfNMP_headsail_cunningham, "pfNMP_headsail_cunningham", "Headsail cunningham"},
        {PF::pfSpinnaker_retriever, "pfSpinnaker_retriever", "Spinnaker retriever"},
        {PF::pfNMP_jib_track, "pfNMP_jib_track", "Jib track"},
    };
    // Each name must map to its caption and back through FeatureFromName. The output variable
    // starts at pfCheckstays, so a lookup that silently did nothing would show up.
    for (const auto &c : cases) {
        EXPECT_EQ(perffeatures::FeatureName(c.feature), c.name);
        EXPECT_EQ(perffeatures::FeatureCaption(c.feature), c.caption) << c.name;
        PF back = PF::pfCheckstays;
        EXPECT_TRUE(perffeatures::FeatureFromName(c.name, back));
        EXPECT_EQ(back, c.feature);
    }
    // FeatureFromName matches names exactly: "pfbackstay" in lower case fails and leaves its
    // output untouched.
    PF unchanged = PF::pfCheckstays;
    EXPECT_FALSE(perffeatures::FeatureFromName("pfbackstay", unchanged));
    EXPECT_EQ(unchanged, PF::pfCheckstays);
    // the enumeration order is the file and column order
    EXPECT_EQ(perffeatures::AllFeatures().front(), PF::pfBackstay);
    // Index 13 of the enumeration is the spinnaker retriever; the table test below relies on this
    // order.
    EXPECT_EQ(perffeatures::FeatureName(perffeatures::AllFeatures()[13]), "pfSpinnaker_retriever");
    EXPECT_EQ(perffeatures::AllFeatures().back(), PF::pfNMP_jib_track);
}

TEST(PerformanceFeatureTable, OptionsWeightsAndPoweredTargets) {
    // per feature in enumeration order: option names, weights, target of the last option
    constexpr TNMPTarget No = TNMPTarget::nmptNo, Rig = TNMPTarget::nmptRig, Sails = TNMPTarget::nmptSails;
    const struct {
        const char *names;
        std::vector<double> weights;
        TNMPTarget lastTarget;
    } expected[kPerformanceFeatureCount] = {
        {"Not installed|Fixed|Adjustable|Adjustable (NMP)", {0, 0, 5, 8}, Rig},
        {"Fixed|Adjustable (turnbuckle)|Adjustable|Adjustable (NMP)", {0, 2, 5, 8}, Rig},
        {"No|Yes|Yes (NMP)", {0, 5, 8}, Rig},
        {"No|Yes|Yes (NMP)", {0, 3, 4}, Rig},
        {"Not installed|Fixed|Adjustable|Adjustable (NMP)", {0, 1, 2, 3}, Rig},
        {"Fixed|Adjustable|Adjustable (NMP)", {0, 2, 4}, Rig},
        {"No|Yes", {0, 2}, Sails},
        {"No|Yes", {0, 2}, Rig},
        {"No|Yes", {0, 1}, Sails},
        {"No|Yes", {0, 1}, Sails},
        {"No|Yes", {0, 2}, Sails},
        {"No|Yes", {0, 4}, Sails},
        {"No|Yes", {0, 4}, Sails},
        {"No|Yes (manual)|Yes (NMP)", {0, 2, 4}, Sails},
        {"No|Yes", {0, 2}, Sails},
        {"No|Yes", {0, 2}, Sails},
    };
    // Each row of expected is indexed by the feature's enum value, so the rows must follow the
    // enumeration order that AllFeatures yields.
    for (PF f : perffeatures::AllFeatures()) {
        const auto &options = perffeatures::Options(f);
        const auto &e = expected[static_cast<int>(f)];
        const std::string name = perffeatures::FeatureName(f).toStdString();
        QStringList names;
        std::vector<double> weights;
        for (const TPerformanceFeatureOption &o : options) {
            names << o.Name;
            weights.push_back(o.Weight);
        }
        EXPECT_EQ(names.join('|'), e.names) << name;
        EXPECT_EQ(weights, e.weights) << name;
        ASSERT_FALSE(options.empty()) << name;
        EXPECT_EQ(options.back().NMP, e.lastTarget) << name;
        // only the last option of a feature may be powered
        for (size_t i = 0; i + 1 < options.size(); ++i)
            EXPECT_EQ(options[i].NMP, No) << name << " option " << i;
    }
    // Cake is the sum of each feature's largest weight: 8+8+8+4+3+4+2+2+1+1+2+4+4+4+2+2 = 59.
    EXPECT_EQ(perffeatures::Cake(), 59);
}

// ---------------------------------------------------------------- the selection

TEST(PerformanceFeatures, NewSelectionIsEmpty) {
    // A fresh selection has every feature at -1 and a Slice of 0.
    const TPerformanceFeatures pf;
    for (PF f : perffeatures::AllFeatures())
        EXPECT_EQ(pf.Selected(f), -1) << perffeatures::FeatureName(f).toStdString();
    EXPECT_EQ(pf.Slice(), 0);

    auto doc = xml::Document::create("PRINT");
    // With both flags off, every feature is still written as one FIELD child, in table order,
    // carrying fieldname, displaylabel, value and fieldtype.
    pf.SaveToPrintXML(doc.root(), false, false);
    const auto fields = doc.root().childElements();
    ASSERT_EQ(fields.size(), static_cast<size_t>(kPerformanceFeatureCount));
    const xml::Node backstay = fields[0];
    EXPECT_EQ(backstay.name(), "FIELD");
    EXPECT_EQ(backstay.attribute("fieldname"), "pfBackstay");
    EXPECT_EQ(backstay.attribute("displaylabel"), "Backstay");
    EXPECT_TRUE(backstay.hasAttribute("value"));
    // Nothing is selected, so the value attribute is present but empty. The element's text is
    // still the name of the feature's first option, and with the first flag off no option children
    // are written.
    EXPECT_EQ(backstay.attribute("value"), "");
    EXPECT_EQ(backstay.attribute("fieldtype"), "Integer");
    EXPECT_EQ(backstay.text(), "Not installed");
    EXPECT_EQ(fields[1].text(), "Fixed");     // the forestay's first option
    EXPECT_TRUE(backstay.childElements().empty());
}

TEST(PerformanceFeatures, StoringChecksTheIndex) {
    const struct {
        PF feature;
        int index, stored;
    } cases[] = {
        {PF::pfBackstay, 3, 3},          {PF::pfBackstay, 4, -1},     {PF::pfBackstay, 0, 0},
        {PF::pfBackstay, -2, -1},        {PF::pfNMP_boomvang, 1, 1},  {PF::pfNMP_boomvang, 2, -1},
        {PF::pfSpinnaker_retriever, 2, 2}, {PF::pfCheckstays, 300, -1}, {PF::pfCheckstays, 257, -1},
    };
    for (const auto &c : cases) {
        TPerformanceFeatures pf;
        // Each case first stores the valid index 1, so a rejected index shows as -1 rather than as
        // the earlier value. SetSelected replaces the selection with -1 instead of ignoring the
        // bad index. 257 would read back as 1 if it were cut to a byte; it reads -1.
        pf.SetSelected(c.feature, 1);
        pf.SetSelected(c.feature, c.index);
        EXPECT_EQ(pf.Selected(c.feature), c.stored) << perffeatures::FeatureName(c.feature).toStdString() << " "
                                                    << c.index;
    }
}

TEST(PerformanceFeatures, SliceSumsTheSelectedWeights) {
    // Backstay option 3 weighs 8, forestay option 1 weighs 2 and sheets option 0 weighs 0, giving
    // 10. The next line sums 1 + 2 + 1 = 4 from the inner forestay, the spinnaker retriever and
    // the outhaul.
    EXPECT_EQ(Selected({{PF::pfBackstay, 3}, {PF::pfForestay, 1}, {PF::pfNMP_sheets, 0}}).Slice(), 10);
    EXPECT_EQ(Selected({{PF::pfInner_forestay, 1}, {PF::pfSpinnaker_retriever, 1}, {PF::pfNMP_outhaul, 1}}).Slice(), 4);
    EXPECT_EQ(Selected({{PF::pfBackstay, 0}, {PF::pfForestay, 0}}).Slice(), 0);
    TPerformanceFeatures all;
    for (PF f : perffeatures::AllFeatures())
        all.SetSelected(f, static_cast<int>(perffeatures::Options(f).size()) - 1);
    EXPECT_EQ(all.Slice(), perffeatures::Cake());
}

// ---------------------------------------------------------------- data file

TEST(PerformanceFeatures, SaveWritesCakeSliceAndOneFeaturePerMember) {
    // The weights are 8 + 0 + 4 + 1 = 13, the slice expected below against a cake of 59.
    const TPerformanceFeatures pf =
        Selected({{PF::pfBackstay, 3}, {PF::pfForestay, 0}, {PF::pfNMP_sheets, 1}, {PF::pfNMP_outhaul, 1}});
    // an existing element is reused and emptied
    auto doc = ParseInput(R"(<FIELD fieldname="LOA"/><performancefeatures cake="1" slice="1">
        <feature name="pfBackstay" option="1" weight="0"/><junk/></performancefeatures>)");
    // SaveToXML reuses the single existing performancefeatures element. Its old feature and junk
    // children are gone afterwards, since it then holds exactly one feature child per table entry.
    pf.SaveToXML(Input(doc));

    ASSERT_EQ(Input(doc).childElements("performancefeatures").size(), 1u);
    const xml::Node node = Input(doc).firstChildElement("performancefeatures");
    EXPECT_EQ(node.attribute("cake"), "59");
    EXPECT_EQ(node.attribute("slice"), "13");
    const auto features = node.childElements();
    ASSERT_EQ(features.size(), static_cast<size_t>(kPerformanceFeatureCount));
    const struct {
        int position;
        const char *name, *option, *weight;
    } expected[] = {
        {0, "pfBackstay", "3", "8"},
        {1, "pfForestay", "0", "0"},
        {2, "pfRunning_backstays", "-1", "0"},
        {8, "pfNMP_outhaul", "1", "1"},
        {12, "pfNMP_sheets", "1", "4"},
        {15, "pfNMP_jib_track", "-1", "0"},
    };
    // Unselected features are written too, with option -1 and weight 0, so the saved form lists
    // every feature.
    for (const auto &e : expected) {
        const xml::Node f = features[static_cast<size_t>(e.position)];
        EXPECT_EQ(f.name(), "feature");
        EXPECT_EQ(f.attribute("name"), e.name);
        EXPECT_EQ(f.attribute("option"), e.option) << e.name;
        EXPECT_EQ(f.attribute("weight"), e.weight) << e.name;
    }

    // a missing element is created
    auto fresh = ParseInput("");
    // Without an existing element, SaveToXML creates one and writes the same slice.
    pf.SaveToXML(Input(fresh));
    EXPECT_EQ(Input(fresh).firstChildElement("performancefeatures").attribute("slice"), "13");
}

TEST(PerformanceFeatures, LoadReadsFeatureElementsThenPlainFields) {
    const auto doc = ParseInput(R"(
        <FIELD fieldname="pfBackstay" value="1"/>
        <FIELD fieldname="pfForestay" value="2"/>
        <FIELD fieldname="pfCheckstays" value="x"/>
        <FIELD fieldname="pfNMP_sheets"/>
        <performancefeatures cake="59" slice="0">
          <feature name="pfBackstay" option="7"/>
          <feature name="pfRunning_backstays" option=" 2 "/>
          <feature name="pfInner_forestay" option="abc"/>
          <feature name="pfBase_of_mast"/>
          <feature name="pfNMP_boomvang" option="1"/>
        </performancefeatures>
        <SAILS><SAIL SailCode="main"><RECORD><FIELD fieldname="SailId" value="M1"/></RECORD></SAIL></SAILS>)");
    // Every feature starts at option 1, so the expectations can tell a feature reset to -1 from
    // one that was left untouched.
    TPerformanceFeatures pf;
    for (PF f : perffeatures::AllFeatures())
        pf.SetSelected(f, 1);
    // any node of the document will do: the paths start at the root
    pf.LoadFromXML(doc.root().selectSingleNode("//RECORD"));

    const struct {
        PF feature;
        int selected;
    } expected[] = {
        {PF::pfBackstay, -1},           // "7" is not among its four options; the plain field is not consulted
        {PF::pfForestay, 2},            // plain-field form
        {PF::pfRunning_backstays, 2},
        {PF::pfCheckstays, -1},         // plain field without a number
        {PF::pfInner_forestay, -1},     // option not a number
        {PF::pfBase_of_mast, -1},       // option missing
        {PF::pfNMP_boomvang, 1},
        {PF::pfNMP_sheets, -1},         // plain field without value
        {PF::pfNMP_halyards, 1},        // in neither form: left as it was
        {PF::pfNMP_jib_track, 1},
    };
    // A feature found in a feature element is decided there and is never looked up as a plain
    // FIELD. A feature found in neither form keeps its earlier option. Any entry that is present
    // but unreadable stores -1.
    for (const auto &e : expected)
        EXPECT_EQ(pf.Selected(e.feature), e.selected) << perffeatures::FeatureName(e.feature).toStdString();
}

TEST(PerformanceFeatures, SelectionRoundTripsThroughFileAndPrintForms) {
    const TPerformanceFeatures saved = Selected({{PF::pfBackstay, 0},
                                                 {PF::pfForestay, 3},
                                                 {PF::pfCheckstays, 2},
                                                 {PF::pfBase_of_mast, 1},
                                                 {PF::pfSpinnaker_retriever, 2},
                                                 {PF::pfNMP_jib_track, 0}});
    // the data-file form, through the saved text
    {
        // The selection is saved, serialised to bytes, reparsed and loaded into a selection that
        // starts with halyards at 1. The equality needs halyards back at -1, which works because
        // the data-file form writes unselected features too.
        auto doc = ParseInput("");
        saved.SaveToXML(Input(doc));
        const auto reread = xml::Document::parseText(doc.toBytes(), "saved");
        TPerformanceFeatures loaded = Selected({{PF::pfNMP_halyards, 1}});
        loaded.LoadFromXML(reread.root());
        EXPECT_TRUE(loaded == saved);
    }
    // plain FIELD elements (as the print form writes them)
    {
        // The print form, with option children but without dropping unselected features, is read
        // back as plain FIELD elements. An unselected feature is written with an empty value, and
        // loading that turns halyards back to -1.
        auto doc = xml::Document::create("ZAN");
        saved.SaveToPrintXML(doc.root(), true, false);
        TPerformanceFeatures loaded = Selected({{PF::pfNMP_halyards, 1}});
        loaded.LoadFromXML(doc.root());
        EXPECT_TRUE(loaded == saved);
    }
}

// ---------------------------------------------------------------- print form

TEST(PerformanceFeatures, PrintFormOptionsAndExcludedNulls) {
    // With both flags on, only the two selected features are written. Halyards at option 0 is
    // still written, because 0 is a choice and only -1 counts as null.
    const TPerformanceFeatures pf = Selected({{PF::pfForestay, 1}, {PF::pfNMP_halyards, 0}});
    auto doc = xml::Document::create("PRINT");
    pf.SaveToPrintXML(doc.root(), true, true);

    const auto fields = doc.root().childElements();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].attribute("fieldname"), "pfForestay");
    EXPECT_EQ(fields[0].attribute("value"), "1");
    const auto options = fields[0].childElements("option");
    // The forestay has four options; each one becomes an option child carrying its index as value
    // and its name as text.
    ASSERT_EQ(options.size(), 4u);
    for (size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].attribute("value"), QString::number(i));
        EXPECT_EQ(options[i].text(), perffeatures::Options(PF::pfForestay)[i].Name);
    }
    EXPECT_EQ(fields[1].attribute("fieldname"), "pfNMP_halyards");
    EXPECT_EQ(fields[1].attribute("displaylabel"), "Halyards");
    EXPECT_EQ(fields[1].attribute("value"), "0");
    EXPECT_EQ(fields[1].childElements("option").size(), 2u);

    // the element's own text is the selected option's name
    auto plain = xml::Document::create("PRINT");
    pf.SaveToPrintXML(plain.root(), false, true);
    // With the first flag off, no option children are written; the element's text is the name of
    // the chosen option, here forestay option 1.
    EXPECT_EQ(plain.root().firstChildElement().text(), "Adjustable (turnbuckle)");
}

// ---------------------------------------------------------------- legacy rig fields

class PerformanceFeaturesLegacy : public ::testing::Test {
protected:
    // The shipped definitions: FSTA, IB, IC, INF, PowerWinch are ui2, NOBS and MastFoot boolean.
    static void SetUpTestSuite() { defs = TFieldDefinitions::Current(); }
    // Loaded once for the whole suite by SetUpTestSuite and shared by its tests.
    static std::shared_ptr<const TFieldDefinitions> defs;
};
std::shared_ptr<const TFieldDefinitions> PerformanceFeaturesLegacy::defs;

TEST_F(PerformanceFeaturesLegacy, EightStepsSetTheRigFields) {
    constexpr int kNull = -1;
    const struct {
        const char *what;
        Selection selection;
        int NOBS, FSTA, IB, IC, INF, MastFoot, PowerWinch;
    } cases[] = {
        {"nothing selected", {}, kNull, 2, 0, 0, 2, 0, 0},
        {"powered backstay, turnbuckle forestay", {{PF::pfBackstay, 3}, {PF::pfForestay, 1}}, kNull, 3, 0, 0, 2, 0, 2},
        {"... and powered sheets",
         {{PF::pfBackstay, 3}, {PF::pfForestay, 1}, {PF::pfNMP_sheets, 1}},
         kNull, 3, 0, 0, 2, 0, 1},
        {"no backstay choice, adjustable forestay", {{PF::pfForestay, 2}}, kNull, 1, 0, 0, 2, 0, 0},
        {"fixed backstay, adjustable forestay", {{PF::pfBackstay, 1}, {PF::pfForestay, 2}}, kNull, 1, 0, 0, 2, 0, 0},
        {"fixed backstay, fixed forestay", {{PF::pfBackstay, 1}, {PF::pfForestay, 0}}, kNull, 2, 0, 0, 2, 0, 0},
        {"adjustable backstay only", {{PF::pfBackstay, 2}}, kNull, 0, 0, 0, 2, 0, 0},
        {"adjustable backstay, fixed forestay", {{PF::pfBackstay, 2}, {PF::pfForestay, 0}}, kNull, 0, 0, 0, 2, 0, 0},
        {"backstay not installed", {{PF::pfBackstay, 0}}, 1, 2, 0, 0, 2, 0, 0},
        {"stays and mast foot",
         {{PF::pfRunning_backstays, 1}, {PF::pfCheckstays, 0}, {PF::pfInner_forestay, 1}, {PF::pfBase_of_mast, 1}},
         kNull, 2, 1, 0, 1, 1, 0},
        {"powered rig items",
         {{PF::pfRunning_backstays, 2}, {PF::pfCheckstays, 2}, {PF::pfInner_forestay, 3}, {PF::pfBase_of_mast, 2}},
         kNull, 2, 1, 1, 0, 1, 2},
        {"inner forestay adjustable, fixed mast", {{PF::pfInner_forestay, 2}, {PF::pfBase_of_mast, 0}}, kNull, 2, 0, 0,
         0, 0, 0},
        {"inner forestay not installed, powered boomvang", {{PF::pfInner_forestay, 0}, {PF::pfNMP_boomvang, 1}}, kNull,
         2, 0, 0, 2, 0, 3},
        {"unpowered choices of powered features",
         {{PF::pfNMP_boomvang, 0}, {PF::pfSpinnaker_retriever, 1}, {PF::pfNMP_halyards, 0}},
         kNull, 2, 0, 0, 2, 0, 0},
        {"powered halyards", {{PF::pfNMP_halyards, 1}}, kNull, 2, 0, 0, 2, 0, 2},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh record, so NOBS begins null.
        TCustomZanRecord record(defs);
        // stale values of an older conversion must be overwritten
        for (const char *name : {"FSTA", "IB", "IC", "INF", "PowerWinch"})
            record.GetDatField(name)->SetAsInteger(9);
        record.GetDatField("MastFoot")->SetAsBoolean(true);

        Selected(c.selection).PerformanceFeaturesToLegacy(record, 0);
        SCOPED_TRACE(c.what);
        // NOBS is set to true only when the backstay is "Not installed" (option 0). In every other
        // case it is not written and stays null.
        if (c.NOBS == kNull)
            EXPECT_TRUE(record.GetDatField("NOBS")->IsNull());
        else
            EXPECT_EQ(record.GetDatField("NOBS")->Value(), TFieldValue::Boolean(true));
        // From the cases, FSTA is 0 for an adjustable backstay and 1 for an adjustable forestay
        // without one. It is 3 for a powered backstay with a turnbuckle forestay and 2 in the
        // other cases, including an empty selection. The stale 9 is replaced every time.
        EXPECT_EQ(record.GetDatField("FSTA")->AsInteger(), c.FSTA);
        EXPECT_EQ(record.GetDatField("IB")->AsInteger(), c.IB);
        EXPECT_EQ(record.GetDatField("IC")->AsInteger(), c.IC);
        // From the cases: IB is 1 for running backstays at option 1 or 2. IC is 1 for checkstays
        // at option 2 and 0 at option 0. INF is 1 for a fixed inner forestay, 0 for an adjustable
        // or powered one, and 2 when it is not installed or not chosen.
        EXPECT_EQ(record.GetDatField("INF")->AsInteger(), c.INF);
        EXPECT_EQ(record.GetDatField("MastFoot")->Value(), TFieldValue::Boolean(c.MastFoot == 1));
        // MastFoot is true for base-of-mast option 1 or 2. PowerWinch is 2 for a powered backstay,
        // powered rig items or powered halyards, and 1 once powered sheets are added. It is 3 for
        // a powered boomvang and 0 when no chosen option is powered.
        EXPECT_EQ(record.GetDatField("PowerWinch")->AsInteger(), c.PowerWinch);
    }
}

TEST_F(PerformanceFeaturesLegacy, NoBackstayIsOnlyEverSwitchedOn) {
    TCustomZanRecord record(defs);
    TZanDatField *nobs = record.GetDatField("NOBS");
    nobs->SetAsBoolean(true);
    // With an adjustable backstay NOBS keeps its true value, so the conversion never clears it.
    Selected({{PF::pfBackstay, 2}}).PerformanceFeaturesToLegacy(record, 0);
    EXPECT_EQ(nobs->Value(), TFieldValue::Boolean(true));
    nobs->SetAsBoolean(false);
    // A "Not installed" backstay turns a false NOBS back to true.
    Selected({{PF::pfBackstay, 0}}).PerformanceFeaturesToLegacy(record, 0);
    EXPECT_EQ(nobs->Value(), TFieldValue::Boolean(true));
}

TEST(PerformanceFeaturesLegacyFields, FieldsTheRecordLacksAreSkipped) {
    const auto defs = TFieldDefinitions::Parse(xml::Document::parseText(
        R"(<DATFIELDDEFS version="2026.0"><METADATA><FIELDS>
             <FIELD fieldname="FSTA" fieldtype="ui2" width="1"/>
           </FIELDS></METADATA></DATFIELDDEFS>)"));
    TCustomZanRecord record(defs);
    // The record defines only FSTA. The other legacy fields are skipped without error, and FSTA
    // still gets 1 for the adjustable forestay.
    Selected({{PF::pfBackstay, 0}, {PF::pfForestay, 2}, {PF::pfNMP_sheets, 1}}).PerformanceFeaturesToLegacy(record, 0);
    EXPECT_EQ(record.GetDatField("FSTA")->AsInteger(), 1);
}

// ---------------------------------------------------------------- dataset columns

TEST(PerformanceFeatures, ColumnValuesBothWays) {
    const TPerformanceFeatures pf = Selected({{PF::pfBackstay, 0}, {PF::pfForestay, 2}});
    // Without the flag, ColumnValue gives the option index as an Integer. With the flag it gives a
    // Boolean that is false only for option 0. An unselected feature gives null either way.
    EXPECT_EQ(pf.ColumnValue(PF::pfBackstay, false), TFieldValue::Integer(0));
    EXPECT_EQ(pf.ColumnValue(PF::pfBackstay, true), TFieldValue::Boolean(false));
    EXPECT_EQ(pf.ColumnValue(PF::pfForestay, false), TFieldValue::Integer(2));
    EXPECT_EQ(pf.ColumnValue(PF::pfForestay, true), TFieldValue::Boolean(true));
    EXPECT_TRUE(pf.ColumnValue(PF::pfCheckstays, false).isNull());
    EXPECT_TRUE(pf.ColumnValue(PF::pfCheckstays, true).isNull());

    const struct {
        TFieldValue column;
        int stored;
    } cases[] = {
        {TFieldValue::Null(), -1},          {TFieldValue::Integer(2), 2},     {TFieldValue::Integer(4), -1},
        {TFieldValue::Integer(1LL << 40), -1}, {TFieldValue::Boolean(true), 1}, {TFieldValue::Boolean(false), 0},
        {TFieldValue::Real(3.0), 3},        {TFieldValue::Text(" 1 "), 1},    {TFieldValue::Text("Fixed"), -1},
    };
    // SetFromColumnValue accepts integers, booleans as 1 and 0, reals and numeric text with spaces
    // around it. It stores -1 for null, for numbers past the last index (backstay's last index is
    // 3, so 4 fails, as does 2^40) and for text that names an option instead of a number.
    for (const auto &c : cases) {
        TPerformanceFeatures target = Selected({{PF::pfBackstay, 2}});
        target.SetFromColumnValue(PF::pfBackstay, c.column);
        EXPECT_EQ(target.Selected(PF::pfBackstay), c.stored) << c.column.debugText().toStdString();
    }
}

TEST(PerformanceFeatures, ColumnTexts) {
    const struct {
        PF feature;
        TFieldValue value;
        const char *display, *plain;
    } cases[] = {
        {PF::pfBackstay, TFieldValue::Integer(3), "Adjustable (NMP)", "3"},
        {PF::pfForestay, TFieldValue::Integer(0), "Fixed", "0"},
        {PF::pfForestay, TFieldValue::Integer(7), "No", "7"},
        {PF::pfSpinnaker_retriever, TFieldValue::Integer(1), "Yes (manual)", "1"},
        {PF::pfCheckstays, TFieldValue::Null(), "", ""},
    };
    // The display form gives the option's name and the plain form the bare number; a null value
    // gives empty text in both.
    for (const auto &c : cases) {
        EXPECT_EQ(perffeatures::ColumnText(c.feature, c.value, true), c.display) << c.display;
        EXPECT_EQ(perffeatures::ColumnText(c.feature, c.value, false), c.plain) << c.plain;
    }
}

} // namespace
