// The sail figures in the print document: every sail row's `RECORD` carries
// its figure, a row whose figure fails names the error and the rest of the
// document and both reports still print.

#include "../qt_printers.h"
#include "../record/record_support.h"
#include "../sail_output/gui_support.h"
#include "every_kind.h"

#include "record/dat_record.h"
#include "reports/report_builder.h"
#include "sails/sail_print.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <map>
#include <set>

namespace {

using recordtest::AddSail;

// One RECORD row found under a SAIL element: `code` is that SAIL's SailCode attribute, `sailId` is
// the row's SailId field value, and `record` is the row's node inside the TPrinted document it was
// read from.
struct TPrintedRow {
    QString code;
    QString sailId;
    xml::Node record;
};

// Keeps the printed document and the rows found in it together, so the row nodes stay next to the
// document they belong to. Both tests read rows only through a TPrinted returned by Print.
struct TPrinted {
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    std::vector<TPrintedRow> rows;
};

// Scans the record's FIELD children in order and returns the value of the first one whose
// fieldname matches. When no field matches it returns a null QString, and that compares unequal to
// any real SailId such as "S2".
QString FieldText(const xml::Node &record, const char *name) {
    for (xml::Node f : xml::Children(record, "FIELD"))
        if (f.attribute("fieldname") == QLatin1String(name))
            return f.attribute("value");
    return QString();
}

// Has the record write its print XML into a fresh INPUT element under the ZAN root. It then walks
// INPUT/SAILS/SAIL/RECORD and collects every row in document order, each tagged with its SAIL's
// code.
TPrinted Print(TZanDatRecord &r) {
    TPrinted p;
    r.SaveToPrintXML(p.doc.root().appendChild("INPUT"), {});
    const xml::Node sails = p.doc.root().firstChildElement("INPUT").firstChildElement("SAILS");
    for (xml::Node sail : xml::Children(sails, "SAIL"))
        for (xml::Node row : xml::Children(sail, "RECORD"))
            p.rows.push_back({sail.attribute("SailCode"), FieldText(row, "SailId"), row});
    return p;
}

// Maps every SailCode to the `sail` attribute expected on its rows' svg. There are seven codes,
// matching the seven distinct classes the first test counts. `at()` throws for a code missing from
// the map, so an unknown code fails the test rather than matching an empty value.
const std::map<QString, QString> kClassOfCode = {
    {"jib", "jib"},         {"sym_spin", "symspin"}, {"asym_spin", "asymspin"}, {"main", "mainsail"},
    {"mizzen", "mizzen"},   {"mizss", "mizzenstaysail"}, {"quad", "quadsail"}};

class PrintedFigures : public ::testing::Test {
protected:
    // Loads the example boat and adds rows of the other kinds, so every sail kind has at least one
    // printed row. If the second hook install added a second figure, the one-svg-per-row assertion
    // in the first test would catch it.
    void SetUp() override {
        sailtest::EnsureGuiApplication();
        sails::InstallPrintHook();
        sails::InstallPrintHook();   // twice is once
        record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
        sailtest::AddEveryOtherKind(record);
    }
    TZanDatRecord record;
};

// Every printed row must carry exactly one svg, and it must be the record's last child element.
// The svg must have no error attribute, the class for its code, a four-part viewBox different from
// the literal checked below, and both a sail group and a dimensions group.
TEST_F(PrintedFigures, EverySailRowCarriesItsFigure) {
    const TPrinted p = Print(record);
    std::set<QString> classes;
    // Fewer than seven rows could not cover the seven sail classes that the final count expects.
    ASSERT_GE(p.rows.size(), 7u);
    for (const TPrintedRow &row : p.rows) {
        SCOPED_TRACE((row.code + "/" + row.sailId).toStdString());
        const std::vector<xml::Node> svgs = row.record.childElements("svg");
        ASSERT_EQ(svgs.size(), 1u);
        const xml::Node svg = svgs.front();
        EXPECT_EQ(row.record.childElements().back().name(), "svg");   // after the fields
        EXPECT_FALSE(svg.hasAttribute("error")) << svg.attribute("error").toStdString();
        EXPECT_EQ(svg.attribute("sail"), kClassOfCode.at(row.code));
        classes.insert(svg.attribute("sail"));
        // Splitting on single spaces must give exactly four parts; a missing or empty viewBox
        // gives one part.
        EXPECT_EQ(svg.attribute("viewBox").split(QLatin1Char(' ')).size(), 4);
        EXPECT_NE(svg.attribute("viewBox"), QStringLiteral("5000 5000 0 0"));
        std::set<QString> groups;
        for (xml::Node g : svg.childElements("g"))
            groups.insert(g.attribute("class"));
        EXPECT_TRUE(groups.count(QStringLiteral("sail")));
        EXPECT_TRUE(groups.count(QStringLiteral("dimensions")));
        // the print document's svg has no namespace
        EXPECT_EQ(svg.raw()->ns, nullptr);
    }
    // `classes` is a set, so seven here means seven different classes appeared, not merely seven
    // rows.
    EXPECT_EQ(classes.size(), 7u);
}

// Adds one mainsail whose MGM equals the boat's E, which makes its figure fail. Exactly that row
// must carry the named error, while every other row draws normally.
TEST_F(PrintedFigures, AFailingRowNamesItsErrorAndTheRestStillPrints) {
    const double e = record.GetDatField("E")->AsFloat();
    TSailRecord &mains = AddSail(record, TSailKind::skMain, {{"MGM", e}});   // girth as wide as the foot
    // The added row is the table's last, so its id is "S" followed by the row count; with three
    // main rows this gives "S3".
    const QString badId = QStringLiteral("S%1").arg(mains.RowCount());
    const TPrinted p = Print(record);
    int failed = 0;
    for (const TPrintedRow &row : p.rows) {
        const xml::Node svg = row.record.firstChildElement("svg");
        // Even the failing row must still have an svg element, so ASSERT stops before attributes
        // are read from a null node.
        ASSERT_FALSE(svg.isNull());
        if (row.code == QLatin1String("main") && row.sailId == badId) {
            ++failed;
            EXPECT_EQ(svg.attribute("error"),
                      QStringLiteral("Error computing girth height, check mainsail girths (xa=xb)"));
            EXPECT_EQ(svg.attribute("sail"), "mainsail");
            // In the failing row the first group is the rig, so the figure keeps its rig part
            // while the sail part is left out.
            EXPECT_EQ(svg.childElements("g").front().attribute("class"), "rig");   // the rig stays
        } else {
            EXPECT_FALSE(svg.hasAttribute("error")) << row.sailId.toStdString();
            EXPECT_FALSE(svg.childElements("g").empty());
        }
    }
    // Exactly one: zero would mean the bad row was not found or did not fail, and two would mean
    // the failure spread to another row.
    EXPECT_EQ(failed, 1);

    // both reports still print, the sheet with the figures of the sails
    const QString sheet = reports::MeasurementSheetHTML(record, QLocale::c());
    // Only the first 400 characters of the sheet are printed on failure, to keep the output
    // readable.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<svg"))) << sheet.left(400).toStdString();
    EXPECT_FALSE(reports::SailListHTML(record, QLocale::c()).isEmpty());
}

} // namespace
