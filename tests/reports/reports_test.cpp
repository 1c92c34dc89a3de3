// The measurement sheet and the sail list: structure per example yacht, number
// formats, escaping, overrides next to the executable, stylesheet security,
// and the HTML file written by SaveToHTML.

#include "core/program.h"
#include "core/safe_write.h"
#include "record/dat_record.h"
#include "reports/report_builder.h"
#include "resources/resource_catalogue.h"
#include "xml/xsl_stylesheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// Example yachts come from the source tree and hand-made report inputs from the test data folder;
// both paths end in a slash so file names can be appended directly.
const QString kExamples = QStringLiteral(RAV_SOURCE_DIR "/examples/");
const QString kData = QStringLiteral(RAV_TEST_DATA_DIR "/reports/");

// Holds the loaded record on the heap so tests pass *r to the report functions.
std::unique_ptr<TZanDatRecord> Load(const QString &path) {
    auto r = std::make_unique<TZanDatRecord>();
    r->LoadDat(path);
    return r;
}

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    // A file that cannot be opened yields an empty array, so content checks fail instead of
    // throwing.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // ASSERT_TRUE in a void helper only returns from the helper on failure; the calling test
    // carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// The rows of the table with id `tableId` (the text between its tags).
QStringList TableRows(const QString &html, const QString &tableId) {
    // Only the text from the id attribute to the first following </table> is searched, so rows of
    // other tables are not mixed in.
    const int start = html.indexOf(QStringLiteral("id=\"%1\"").arg(tableId));
    if (start < 0)
        return {};
    const int end = html.indexOf(QStringLiteral("</table>"), start);
    const QString table = html.mid(start, end - start);
    QStringList rows;
    // Only rows with class sail are captured, leaving header rows out; the lazy .*? with
    // DotMatchesEverythingOption ends each match at its own </tr> even across line breaks.
    static const QRegularExpression row(QStringLiteral("<tr class=\"sail\">(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = row.globalMatch(table); it.hasNext();)
        rows << it.next().captured(1);
    return rows;
}

// The cells of a row, as text.
QStringList Cells(const QString &row) {
    QStringList cells;
    // Attributes on td are allowed; each cell's inner text is trimmed, with any tags inside kept
    // as they are.
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto it = cell.globalMatch(row); it.hasNext();)
        cells << it.next().captured(1).trimmed();
    return cells;
}

// The printed value of the sheet's field row labelled `label`.
QString SheetValue(const QString &html, const QString &label) {
    // The label is regex-escaped so labels with parentheses match literally, as in Dome frontal
    // areas (m²); a missing row gives <missing> so EXPECT_EQ shows a readable mismatch.
    const QRegularExpression re(QStringLiteral("<td class=\"label\">%1</td><td class=\"value\">(.*?)</td>")
                                    .arg(QRegularExpression::escape(label)));
    const auto m = re.match(html);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<missing>");
}

} // namespace

// ------------------------------------------------------------------ examples

struct ExampleCase {
    const char *file;
    bool metric;
    bool superyacht;
    const char *yacht;          // as it appears (escaped) in the page
    // Unit shown in the Area column header, m² or ft².
    const char *areaUnit;
    std::vector<const char *> sheetKinds;     // sail kinds with a sheet group
    std::vector<const char *> listKinds;      // sail kinds with a sail-list table
};

class ExampleReports : public ::testing::TestWithParam<ExampleCase> {};

// For each example the sheet must carry the title, the fixed headings, the two superyacht sections
// only when superyacht is set, the unit-system line, and a sails-<kind> group for exactly the
// listed kinds.
TEST_P(ExampleReports, SheetShowsSectionsUnitsAndVariant) {
    const ExampleCase &c = GetParam();
    auto r = Load(QString::fromLatin1(c.file));
    const QString html = reports::MeasurementSheetHTML(*r, QLocale::c());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Measurement sheet for %1</title>").arg(QString::fromUtf8(c.yacht))))
        << html.left(600).toStdString();
    // The two spaces in the heading are part of the expected text.
    EXPECT_TRUE(html.contains(QStringLiteral("Measurement  datasheet")));
    // Only the start of the embedded image data URL is compared, not the whole image.
    EXPECT_TRUE(html.contains(QStringLiteral("data:image/png;base64,iVBORw0KGgo"))) << "logo missing";
    EXPECT_TRUE(html.contains(QStringLiteral("2026")));
    for (const char *heading : {"INVENTORY", "FLOTATION AND STABILITY", "RIG", "PROPELLER", "HULL / BOAT", "Comments"})
        EXPECT_TRUE(html.contains(QStringLiteral("<h2>%1</h2>").arg(QLatin1String(heading)))) << heading;
    // Absence is checked as well: a plain yacht must not show either superyacht section.
    EXPECT_EQ(html.contains(QStringLiteral("<h2>POWERED WINCHES</h2>")), c.superyacht);
    EXPECT_EQ(html.contains(QStringLiteral("<h2>SUPERSTRUCTURES</h2>")), c.superyacht);
    EXPECT_TRUE(html.contains(QString::fromUtf8(c.metric ? "Metric (m, kg, kg/mm, m², L, kg·m)"
                                                          : "Imperial (ft, lbs, lbs/in, ft², gal, lbs·ft)")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Area (%1)</th>").arg(QString::fromUtf8(c.areaUnit))));
    // All seven kinds are probed, so a group for a kind outside sheetKinds fails just as a missing
    // one does.
    for (const char *kind : {"main", "jib", "sym_spin", "asym_spin", "quad", "mizzen", "mizss"}) {
        const bool expected = std::find_if(c.sheetKinds.begin(), c.sheetKinds.end(), [&](const char *k) {
                                  return QLatin1String(k) == QLatin1String(kind);
                              }) != c.sheetKinds.end();
        EXPECT_EQ(html.contains(QStringLiteral("id=\"sails-%1\"").arg(QLatin1String(kind))), expected) << kind;
    }
    // no printed number is "NaN"
    EXPECT_FALSE(html.contains(QStringLiteral("NaN")));
}

// The sail list must have a sails-<kind> table for exactly the listed kinds and the area unit of
// the yacht's system.
TEST_P(ExampleReports, SailListHasOneTablePerKindWithSails) {
    const ExampleCase &c = GetParam();
    auto r = Load(QString::fromLatin1(c.file));
    const QString html = reports::SailListHTML(*r, QLocale::c());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Sail Inventory</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Sail No</td><td>")));
    for (const char *kind : {"main", "jib", "sym_spin", "asym_spin", "quad", "mizzen", "mizss"}) {
        const bool expected = std::find_if(c.listKinds.begin(), c.listKinds.end(), [&](const char *k) {
                                  return QLatin1String(k) == QLatin1String(kind);
                              }) != c.listKinds.end();
        EXPECT_EQ(html.contains(QStringLiteral("id=\"sails-%1\"").arg(QLatin1String(kind))), expected) << kind;
    }
    EXPECT_TRUE(html.contains(QStringLiteral("Area (%1)").arg(QString::fromUtf8(c.areaUnit))));
    EXPECT_FALSE(html.contains(QStringLiteral("NaN")));
    // the record's own document is left as it was: no "temp" in it
    EXPECT_TRUE(r->xmlDat.root().firstChildElement("temp").isNull());
}

// The third case has an already escaped yacht name, so the title check also shows that markup in
// the record is escaped once, not twice.
INSTANTIATE_TEST_SUITE_P(
    Reports, ExampleReports,
    ::testing::Values(
        ExampleCase{RAV_SOURCE_DIR "/examples/Aurora.dxt", true, false, "Aurora", "m²",
                    {"main", "jib", "sym_spin", "asym_spin"}, {"main", "jib", "sym_spin", "asym_spin"}},
        ExampleCase{RAV_SOURCE_DIR "/examples/Kittiwake.dxt", false, false, "Kittiwake", "ft²", {"main", "jib", "sym_spin"},
                    {"main", "jib", "sym_spin"}},
        ExampleCase{RAV_TEST_DATA_DIR "/reports/superyacht.dxt", true, true, "Halcyon &lt;b&gt;II&lt;/b&gt;", "m²",
                    {"main", "jib"}, {"main", "jib"}}));

// Values are compared as printed text, so each field's display format and print rules are part of
// the expectation.
TEST(SheetVariant, SuperyachtSectionsShowTheirFields) {
    auto r = Load(kData + "superyacht.dxt");
    const QString html = reports::MeasurementSheetHTML(*r, QLocale::c());
    EXPECT_EQ(SheetValue(html, "Rig Type"), "2");
    EXPECT_EQ(SheetValue(html, "CPW"), "7.400");   // the field's format: three decimals
    EXPECT_EQ(SheetValue(html, "Halyard Winch Speed"), "N/A");   // print rule for -1
    EXPECT_EQ(SheetValue(html, "Sheet Winch Speed"), "32.5");
    // A list field prints its entries joined by a comma and a space.
    EXPECT_EQ(SheetValue(html, "Dome frontal areas (m²)"), "1.2, 0.8");
    EXPECT_EQ(SheetValue(html, "Main Area"), "512.40");
    // the plain rig's own fields are not in the superyacht rig
    EXPECT_FALSE(html.contains(QStringLiteral(">pfBackstay<")));
}

// ------------------------------------------------------------------ numbers

// Number formats on a hand-made print document: field value, display format
// and separators in, printed text out.
struct NumberCase {
    const char *fieldtype;
    const char *value;     // nullptr: no value attribute
    const char *format;    // nullptr: no display format
    const char *text;      // the print text
    // Decimal and thousand separators are set as attributes on the ZAN root, where the print
    // stylesheet reads them.
    const char *decimal;
    const char *thousand;
    const char *expected;
};

class SheetNumbers : public ::testing::TestWithParam<NumberCase> {};

// Builds the smallest document the print stylesheet needs: a ZAN root with separators and one
// INPUT/FIELD named W1, labelled Probe so SheetValue can find its row.
TEST_P(SheetNumbers, PrintAsFormatted) {
    const NumberCase &c = GetParam();
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node root = doc.root();
    root.setAttribute("decimalseparator", QString::fromLatin1(c.decimal));
    root.setAttribute("thousandseparator", QString::fromLatin1(c.thousand));
    xml::Node f = root.appendChild("INPUT").appendChild("FIELD");
    f.setAttribute("fieldname", QStringLiteral("W1"));
    f.setAttribute("fieldtype", QString::fromLatin1(c.fieldtype));
    if (c.format)
        f.setAttribute("displayformat", QString::fromLatin1(c.format));
    if (c.value)
        f.setAttribute("value", QString::fromLatin1(c.value));
    // The printed result follows this text rather than the value attribute: text 1234.50 with
    // decimal , and thousand . prints 1.234,50, and text abc1 prints unchanged.
    f.setText(QString::fromUtf8(c.text));
    f.setAttribute("displaylabel", QStringLiteral("Probe"));
    const QString html = QString::fromUtf8(reports::TransformReport(TZANXMLResourceEnum::xsl_PrintDxt, doc));
    EXPECT_EQ(SheetValue(html, "Probe"), QString::fromUtf8(c.expected));
}

// Each row gives fieldtype, value, displayformat, print text, decimal, thousand and expected; with
// an empty thousand separator no grouping is added, as in 1234567.89.
INSTANTIATE_TEST_SUITE_P(
    Formats, SheetNumbers,
    ::testing::Values(
        NumberCase{"Float", "1234.5", nullptr, "1234.50", ",", ".", "1.234,50"},
        NumberCase{"Float", "1234.5", nullptr, "1234.50", ".", ",", "1,234.50"},
        NumberCase{"Float", "1234567.891", nullptr, "1234567.89", ".", "", "1234567.89"},
        NumberCase{"Float", "-0.125", nullptr, "-0.13", ",", ".", "-0,13"},
        NumberCase{"Float", "148", "#0%", "148", ".", ",", "148%"},               // a literal sign, no ×100
        NumberCase{"Float", "1234.567", "#####0.", "1235", ",", ".", "1235"},     // no trailing separator
        NumberCase{"Float", "12345.6", "###,##0", "12346", ",", ".", "12.346"},
        NumberCase{"Float", "NaN", nullptr, "", ".", ",", ""},                    // never "NaN"
        NumberCase{"Float", "abc", nullptr, "abc1", ".", ",", "abc1"},             // words print as they are
        NumberCase{"Float", nullptr, nullptr, "", ".", ",", ""},
        NumberCase{"Float", "-3", nullptr, "Foil", ".", ",", "Foil"},              // print rule text
        NumberCase{"Float", "0.12", nullptr, "12.0%", ".", ",", "12.0%"},
        NumberCase{"Integer", "7", nullptr, "7", ".", ",", "7"},
        NumberCase{"Date", "2024-05-01T00:00:00.000Z", "dd/mm/yyyy", "01/05/2024", ".", ",", "01/05/2024"},
        NumberCase{"String", "1234.5", nullptr, "1234.5", ",", ".", "1234.5"}));

TEST(SailListNumbers, OverlapIsAPercentAndSeparatorsFollowTheLocale) {
    auto r = Load(kExamples + "Aurora.dxt");
    // A German locale makes decimals print with a comma; the G1 jib row is found by its first
    // cell.
    const QString html = reports::SailListHTML(*r, QLocale(QLocale::German, QLocale::Germany));
    const QStringList rows = TableRows(html, "sails-jib");
    QStringList first;
    for (const QString &row : rows)
        if (Cells(row).value(0) == "G1")
            first = Cells(row);
    // Id, Active, HHB, HUW, HTW, HHW, HQW, HLP, HLU, Overlap, Area, Fly, Btn, ...
    ASSERT_GE(first.size(), 13);
    EXPECT_EQ(first[0], "G1");
    // 0,06 shows the comma decimal from the locale, and the overlap column shows 145% as a whole
    // percent.
    EXPECT_EQ(first[2], "0,06");
    EXPECT_EQ(first[8], "15,25");
    EXPECT_EQ(first[9], "145%");
    EXPECT_EQ(first[11], "No");
    EXPECT_TRUE(html.contains(QStringLiteral("Kevlar")));
}

// Within each kind, active rows must come before inactive ones, and area must not grow within
// either block.
TEST(SailListRows, ActiveFirstThenLargestArea) {
    auto r = Load(kExamples + "Aurora.dxt");
    const QString html = reports::SailListHTML(*r, QLocale::c());
    for (const char *kind : {"main", "jib", "sym_spin", "asym_spin"}) {
        const QStringList rows = TableRows(html, QStringLiteral("sails-%1").arg(QLatin1String(kind)));
        ASSERT_FALSE(rows.isEmpty()) << kind;
        bool seenInactive = false;
        // 1e300 starts above any real area, so the first row always passes.
        double lastArea = 1e300;
        for (const QString &row : rows) {
            const QStringList cells = Cells(row);
            // A row counts as active when its Active cell holds any text.
            const bool active = !cells[1].isEmpty();
            // the Area column is the one before the Measurer column: find it by the header order
            const int areaColumn = std::string(kind) == "jib" ? 10 : std::string(kind) == "main" ? 8
                                   : std::string(kind) == "sym_spin" ? 7 : 8;
            // Commas are removed before parsing because the C locale groups thousands with a
            // comma, so 1,234.50 reads as 1234.5.
            const double area = QString(cells[areaColumn]).remove(',').toDouble();
            if (!active) {
                if (!seenInactive)
                    lastArea = 1e300;
                seenInactive = true;
            } else {
                EXPECT_FALSE(seenInactive) << kind << ": active row after an inactive one";
            }
            EXPECT_LE(area, lastArea) << kind;
            lastArea = area;
        }
    }
}

// A stored area that is wrong is not what the list shows: it lists the record
// as it would be written now.
TEST(SailListRows, AreasAreTheRecordsNotTheStoredOnes) {
    // The stored SailArea text is replaced byte for byte; the ASSERT first makes sure that text
    // exists, so the replace cannot silently do nothing.
    QByteArray text = ReadAll(kExamples + "Aurora.dxt");
    ASSERT_TRUE(text.contains("<FIELD fieldname=\"SailArea\" value=\"48.41112452343749\"/>"));
    text.replace("<FIELD fieldname=\"SailArea\" value=\"48.41112452343749\"/>",
                 "<FIELD fieldname=\"SailArea\" value=\"999.5\"/>");
    TZanDatRecord r;
    r.LoadDatFromBytes(text, QStringLiteral("stale.dxt"));
    // Version is read before the list is built and compared afterwards, so building the list must
    // leave the record unchanged.
    const double version = r.Version;
    const QString html = reports::SailListHTML(r, QLocale::c());
    // The altered 999.5 would print as 999.50; 48.41 is the area the record itself gives, to two
    // decimals.
    EXPECT_FALSE(html.contains(QStringLiteral("999.50")));
    EXPECT_TRUE(html.contains(QStringLiteral("48.41")));
    EXPECT_EQ(r.Version, version);
}

// ------------------------------------------------------------------ escaping

TEST(ReportEscaping, RecordTextShowsAsText) {
    // The superyacht data holds text with <b> tags; both reports must print it escaped and never
    // pass a raw <b> through.
    auto r = Load(kData + "superyacht.dxt");
    const QString sheet = reports::MeasurementSheetHTML(*r, QLocale::c());
    EXPECT_TRUE(sheet.contains(QStringLiteral("&lt;b&gt;N/A&lt;/b&gt;")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<b>")));
    const QString list = reports::SailListHTML(*r, QLocale::c());
    EXPECT_TRUE(list.contains(QStringLiteral("Halcyon &lt;b&gt;II&lt;/b&gt;")));
    EXPECT_FALSE(list.contains(QStringLiteral("<b>")));
}

// A figure in a sail row shows in the sheet, rebuilt from its drawing
// elements; script and event attributes do not pass.
TEST(ReportFigures, SailFigureShowsInTheSheet) {
    auto r = Load(kData + "superyacht.dxt");
    // The document is taken before the transform so the test can add parts the stylesheet must
    // drop or escape.
    xml::Document doc = reports::MeasurementSheetDocument(*r, reports::TReportSeparators{});
    // Picks the first RECORD row of the main sail's table.
    xml::Node row = doc.selectSingleNode(QStringLiteral("/ZAN/INPUT/SAILS/SAIL[@SailCode='main']/RECORD"));
    ASSERT_FALSE(row.isNull());
    // the sail's own figure, with a few things added that must not pass or must show as text
    xml::Node svg = row.firstChildElement("svg");
    ASSERT_FALSE(svg.isNull());
    EXPECT_EQ(svg.attribute("sail"), "mainsail");
    svg.setAttribute("onload", QStringLiteral("alert(1)"));
    xml::Node path = svg.appendChild("g").appendChild("path");
    // Path data, trailing space included, must come through the transform unchanged.
    path.setAttribute("d", QStringLiteral("M4990,4900 L4900,4000 "));
    svg.appendChild("script").setText(QStringLiteral("alert(2)"));
    svg.appendChild("text").setText(QStringLiteral("<P>"));
    const QString html = QString::fromUtf8(reports::TransformReport(TZANXMLResourceEnum::xsl_PrintDxt, doc));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Figure</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<svg class=\"sail\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("d=\"M4990,4900 L4900,4000 \"")));
    EXPECT_FALSE(html.contains(QStringLiteral("onload")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;P&gt;")));
}

// ------------------------------------------------------------------ overrides

class ReportOverride : public ::testing::Test {
protected:
    // Points the executable folder at a fresh temporary folder so stylesheet overrides written
    // there are found, and keeps the previous folder to restore it.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FPrevious = program::ExecutableFolder();
        program::SetExecutableFolder(FDir.path() + '/');
    }
    // Restores the folder and resets the resource singleton so nothing loaded from the temporary
    // folder carries into later tests.
    void TearDown() override {
        program::SetExecutableFolder(FPrevious);
        TResourceDM::Instance().Reset();
    }
    // Full path of a file in the override folder.
    QString Path(const char *name) const { return FDir.path() + '/' + QLatin1String(name); }
    QTemporaryDir FDir;
    QString FPrevious;
};

// An old override that uses msxsl:node-set.
const char *const kOldOverride = R"XSL(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:msxsl="urn:schemas-microsoft-com:xslt">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:variable name="tmp"><a>%1</a><a>2</a></xsl:variable>
  <xsl:template match="/">
    <html><body><p id="override"><xsl:value-of select="count(msxsl:node-set($tmp)/a)"/>:<xsl:value-of
      select="msxsl:node-set($tmp)/a[1]"/>:<xsl:value-of select="/ZAN/INPUT/FIELD[@fieldname='YachtName']"/></p></body></html>
  </xsl:template>
</xsl:stylesheet>
)XSL";

// ReportCompileCount counts stylesheet compilations: a repeated call without a change must reuse
// the compiled sheet, writing PrintDxt1.xsl must cause exactly one compile, and removing it brings
// back the embedded sheet.
TEST_F(ReportOverride, OverrideTakesOverWithoutRestartAndUsesMsxslNodeSet) {
    auto r = Load(kExamples + "Aurora.dxt");
    const QString embedded = reports::MeasurementSheetHTML(*r, QLocale::c());
    ASSERT_TRUE(embedded.contains(QStringLiteral("Measurement  datasheet")));
    const int compiled = reports::ReportCompileCount();
    reports::MeasurementSheetHTML(*r, QLocale::c());
    EXPECT_EQ(reports::ReportCompileCount(), compiled) << "compiled again without a change";

    WriteAll(Path("PrintDxt1.xsl"), QString::fromLatin1(kOldOverride).arg("first").toUtf8());
    QString html = reports::MeasurementSheetHTML(*r, QLocale::c());
    // 2:first:Aurora is the count of a elements in $tmp, the text of the first one, and the yacht
    // name from the input.
    EXPECT_TRUE(html.contains(QStringLiteral("<p id=\"override\">2:first:Aurora</p>"))) << html.toStdString();
    EXPECT_EQ(reports::ReportCompileCount(), compiled + 1);

    WriteAll(Path("PrintDxt1.xsl"), QString::fromLatin1(kOldOverride).arg("second").toUtf8());
    html = reports::MeasurementSheetHTML(*r, QLocale::c());
    // Rewriting the override with new content is picked up on the next call, with no restart.
    EXPECT_TRUE(html.contains(QStringLiteral("2:second:Aurora"))) << html.toStdString();

    // the sail list keeps its own stylesheet
    EXPECT_TRUE(reports::SailListHTML(*r, QLocale::c()).contains(QStringLiteral("<title>Sail Inventory</title>")));

    ASSERT_TRUE(QFile::remove(Path("PrintDxt1.xsl")));
    html = reports::MeasurementSheetHTML(*r, QLocale::c());
    EXPECT_TRUE(html.contains(QStringLiteral("Measurement  datasheet")));
}

TEST_F(ReportOverride, TransformErrorNamesStylesheetAndLine) {
    WriteAll(Path("PrintSails1.xsl"), QByteArray(R"XSL(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <html>
      <xsl:value-of select="nosuch:fn()" xmlns:nosuch="urn:example:none"/>
    </html>
  </xsl:template>
</xsl:stylesheet>
)XSL"));
    auto r = Load(kExamples + "Aurora.dxt");
    try {
        reports::SailListHTML(*r, QLocale::c());
        // FAIL() is reached only when no exception is thrown.
        FAIL() << "no error";
    } catch (const ERavError &e) {
        EXPECT_TRUE(e.Message().contains(Path("PrintSails1.xsl") + QStringLiteral(" line 5"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("runtime error"))) << e.Message().toStdString();
    }
    // Even after the failed transform, the record's document has no temp child.
    EXPECT_TRUE(r->xmlDat.root().firstChildElement("temp").isNull());
}

// ------------------------------------------------------------------ security

struct UnsafeCase {
    const char *name;
    const char *body;   // inside the template for "/"
};

class UnsafeStylesheet : public ::testing::TestWithParam<UnsafeCase> {};

// Each body goes inside the template with the target path filled in; compiling must succeed but
// applying must throw, and neither the file nor its written folder may appear.
TEST_P(UnsafeStylesheet, IsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.path() + QStringLiteral("/written/out.html");
    // The outer %1 receives the body after the body's own %1 has been replaced by the target; in
    // the network case the path simply follows as text.
    const QString text = QStringLiteral(R"XSL(<?xml version="1.0"?>
<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:template match="/"><r>%1</r></xsl:template>
</xsl:stylesheet>
)XSL")
                             .arg(QString::fromLatin1(GetParam().body).arg(target));
    const xml::Stylesheet sheet = xml::Stylesheet::compile(text.toUtf8(), QStringLiteral("unsafe.xsl"));
    const xml::Document input = xml::Document::parseText("<ZAN/>");
    EXPECT_THROW(sheet.applyToBytes(input), ERavError);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/written")));
}

// The name generator turns each case's name field into its test name.
INSTANTIATE_TEST_SUITE_P(
    Security, UnsafeStylesheet,
    ::testing::Values(UnsafeCase{"exsl", "<exsl:document href=\"%1\" method=\"text\">x</exsl:document>"},
                      UnsafeCase{"xsl11", "<xsl:document href=\"%1\" method=\"text\">x</xsl:document>"},
                      UnsafeCase{"network", "<xsl:copy-of select=\"document('http://127.0.0.1:9/x.xml')\"/>%1"}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ SaveToHTML

TEST(SaveToHTML, WritesUtf8WithByteOrderMark) {
    // SaveToHTML must write UTF-8 prefixed by the three bytes EF BB BF, with the rest decoding
    // back to the same string, non-ASCII letters included.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/sheet.html");
    const QString html = QString::fromUtf8("<html><body>Größe 1.234,50 m²</body></html>");
    reports::SaveToHTML(path, html);
    const QByteArray bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 3);
    EXPECT_EQ(bytes.left(3), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), html);
    // replacing keeps one file, the new one
    reports::SaveToHTML(path, QStringLiteral("<html/>"));
    EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF<html/>"));
    // Hidden files are counted too, so a temporary file left behind by the replace would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SaveToHTML, FailedWriteKeepsTheOldFileAndLeavesNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/sheet.html");
    reports::SaveToHTML(path, QStringLiteral("<html>old</html>"));
    const QByteArray old = ReadAll(path);
    // Failures are injected at the write step and then at the rename step; each must throw
    // EFileError, keep the old bytes and leave no second file.
    for (const safewrite::TWriteStep step : {safewrite::TWriteStep::wsWrite, safewrite::TWriteStep::wsRename}) {
        // The function maps each step to an errno value, and 0 lets the step pass; the object
        // lives for one loop pass.
        safewrite::TInjectFailures fail([step](safewrite::TWriteStep s) { return s == step ? ENOSPC : 0; });
        EXPECT_THROW(reports::SaveToHTML(path, QStringLiteral("<html>new</html>")), EFileError);
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    // A failed rename for a path that did not exist yet must leave no file at all.
    const QString fresh = dir.path() + QStringLiteral("/fresh.html");
    {
        // The braces end the injection before the existence check below.
        safewrite::TInjectFailures fail([](safewrite::TWriteStep s) { return s == safewrite::TWriteStep::wsRename ? EIO : 0; });
        EXPECT_THROW(reports::SaveToHTML(fresh, QStringLiteral("<html/>")), EFileError);
    }
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST(ReportSeparators, FromLocale) {
    // German separators are a comma for decimals and a dot for thousands; for the C locale only
    // the decimal is checked.
    const auto de = reports::TReportSeparators::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.decimal, ",");
    EXPECT_EQ(de.thousand, ".");
    const auto c = reports::TReportSeparators::FromLocale(QLocale::c());
    EXPECT_EQ(c.decimal, ".");
}
