// Standalone SVG 1.1 files of sail figures, read back with libxml2.

#include "sails/sail_output.h"
#include "sails/sail_svg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

using namespace sails;

namespace {

// A small mainsail-like figure: rig, sail, a multi-line label and a label
// turned up the mast that reaches past the figure.
xml::Document Figure() {
    // In SVG units this figure is an outline at (5000,4900), (5000,3100) and (4400,4900), a rig
    // line from (5000,5000) to (5000,3100), and labels at (4700,4000) and (5000,3200). Each world
    // unit becomes 100 SVG units, mirrored about 5000.
    xml::Document doc = xml::Document::create(QStringLiteral("svg"));
    TSvgSailOutput out(doc.root());
    // Each SetGroup before drawing produces one of the three groups the tests count: sail, rig and
    // dimensions.
    out.SetGroup(TSailGroup::sgSail);
    TSailPath outline;
    outline.MoveTo({0, 1});
    outline.LineTo({0, 19});
    outline.LineTo({6, 1});
    outline.Close();
    out.Path(outline, kOutlineClass);
    out.SetGroup(TSailGroup::sgRig);
    out.SetPen(TSailPen::spRig);
    out.Line({0, 0}, {0, 19});
    out.SetGroup(TSailGroup::sgDimensions);
    // The \r splits this label into two lines, which SvgDocument turns into tspans.
    out.TextOut({3, 10}, QStringLiteral("MUW\r2.50"));
    out.TextOutA(std::numbers::pi / 2, {0, 18}, QStringLiteral("P 18.000 and a long tail"));
    // Finish names the sail and sets the tight viewBox 4400 3100 600 1900 from the coordinates
    // written.
    out.Finish("mainsail");
    return doc;
}

struct TParsed {
    // Members are destroyed in reverse order, so the XPath context is freed before the document it
    // refers to.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc{nullptr, xmlFreeDoc};
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx{nullptr, xmlXPathFreeContext};

    explicit TParsed(const QByteArray &bytes) {
        // XML_PARSE_NONET stops the parser from fetching anything over the network. doc stays null
        // when the bytes are not well-formed, which every test asserts against.
        doc.reset(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "figure.svg", nullptr,
                                XML_PARSE_NONET));
        if (doc) {
            ctx.reset(xmlXPathNewContext(doc.get()));
            // XPath 1.0 has no default namespace, so elements in the SVG namespace can only be
            // reached through a prefix, here s.
            xmlXPathRegisterNs(ctx.get(), BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
        }
    }
    // Returns the node count of a node-set expression, or -1 when evaluation fails or gives no
    // node set.
    int Count(const char *xpath) const {
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath, ctx.get());
        const int n = r && r->nodesetval ? r->nodesetval->nodeNr : -1;
        xmlXPathFreeObject(r);
        return n;
    }
    // Returns the text of a string() expression, or an empty string when the result holds none.
    std::string String(const char *xpath) const {
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath, ctx.get());
        std::string s = r && r->stringval ? reinterpret_cast<const char *>(r->stringval) : "";
        xmlXPathFreeObject(r);
        return s;
    }
};

TEST(SvgDocument, NamespaceStyleAndTheFigure) {
    const xml::Document figure = Figure();
    // SvgDocument wraps the figure as a standalone document, and its bytes are parsed back here
    // the way any reader would parse them.
    const TParsed p(SvgDocument(figure.root()).toBytes());
    ASSERT_TRUE(p.doc);
    const xmlNode *root = xmlDocGetRootElement(p.doc.get());
    ASSERT_TRUE(root->ns);
    EXPECT_STREQ(reinterpret_cast<const char *>(root->ns->href), "http://www.w3.org/2000/svg");
    EXPECT_EQ(p.String("string(/s:svg/@version)"), "1.1");
    EXPECT_EQ(p.String("string(/s:svg/@sail)"), "mainsail");
    EXPECT_EQ(p.Count("/s:svg/@error"), 0);
    // every element of the figure is in the namespace: nothing is left outside it
    EXPECT_EQ(p.Count("//*[namespace-uri() != 'http://www.w3.org/2000/svg']"), 0);
    EXPECT_EQ(p.Count("/s:svg/s:g[@class='sail']/s:path[@class='outline']"), 1);
    EXPECT_EQ(p.Count("/s:svg/s:g[@class='rig']/s:path"), 1);
    // The two texts are the two-line label and the turned mast label.
    EXPECT_EQ(p.Count("/s:svg/s:g[@class='dimensions']/s:text"), 2);

    const std::string css = p.String("string(/s:svg/s:style)");
    EXPECT_EQ(p.String("string(/s:svg/s:style/@type)"), "text/css");
    for (const char *rule : {"g.sail path, g.sail polyline { fill: none; stroke: #0000ff;",
                             "g.rig path, g.rig polyline { fill: none; stroke: #808080;", "stroke-dasharray",
                             "path.outline { fill: #0000ff; fill-opacity: 0.08; }", "text.error { fill: #ff0000; }",
                             "font-family: Tahoma"})
        EXPECT_NE(css.find(rule), std::string::npos) << rule;
    // labels scaled to the figure: 1.8 % of its 1900 units
    EXPECT_NE(css.find("font-size: 34px"), std::string::npos) << css;
}

TEST(SvgDocument, LabelsOfSeveralLinesBecomeOneSpanPerLine) {
    const xml::Document figure = Figure();
    const TParsed p(SvgDocument(figure.root()).toBytes());
    ASSERT_TRUE(p.doc);
    // Only the two-line label gets spans; the one-line mast label stays plain text.
    EXPECT_EQ(p.Count("//s:text[s:tspan]"), 1);
    EXPECT_EQ(p.Count("//s:tspan"), 2);
    EXPECT_EQ(p.String("string(//s:tspan[1])"), "MUW");
    EXPECT_EQ(p.String("string(//s:tspan[2])"), "2.50");
    // The second span moves down one line height and back to the label's x of 4700, so the second
    // line starts directly under the first.
    EXPECT_EQ(p.String("string(//s:tspan[2]/@dy)"), "1.2em");
    EXPECT_EQ(p.String("string(//s:tspan[2]/@x)"), "4700");
    // The angle pi/2 becomes rotate(-90) about the label's own point, (5000, 3200).
    EXPECT_EQ(p.String("string(//s:text[@transform]/@transform)"), "rotate(-90 5000 3200)");
}

TEST(SvgDocument, ViewBoxIsPaddedSoLabelsAreNotCut) {
    const xml::Document figure = Figure();
    // Before SvgDocument, the figure carries the tight box. The left 4400 and top 3100 come from
    // the outline, and the right and bottom of 5000 come from the foot of the rig line.
    EXPECT_EQ(figure.root().attribute("viewBox"), "4400 3100 600 1900");
    const TParsed p(SvgDocument(figure.root()).toBytes());
    ASSERT_TRUE(p.doc);
    double x = 0, y = 0, w = 0, h = 0;
    // sscanf returns how many of the four numbers it read, so anything other than 4 means a
    // malformed viewBox.
    ASSERT_EQ(std::sscanf(p.String("string(/s:svg/@viewBox)").c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h), 4);
    // contains the figure with room around it
    EXPECT_LT(x, 4400);
    EXPECT_LT(y, 3100);
    EXPECT_GT(x + w, 5000);
    EXPECT_GT(y + h, 5000);
    // the mast label runs up from (5000, 3200): 24 characters of 34 units
    // need about 500 units above it
    EXPECT_LT(y, 3200 - 24 * 0.55 * 34);
    // and the two-line label at (4700, 4000) has room below and to its right
    EXPECT_GT(y + h, 4000 + 2 * 34);
}

TEST(SvgDocument, AFailedFigureCarriesItsMessage) {
    xml::Document figure = Figure();
    // An error set on a figure that drew something passes through to the document's root.
    figure.root().setAttribute("error", QStringLiteral("Error computing girth height, check mainsail girths (xa=xb)"));
    {
        const TParsed p(SvgDocument(figure.root()).toBytes());
        ASSERT_TRUE(p.doc);
        EXPECT_EQ(p.String("string(/s:svg/@error)"), "Error computing girth height, check mainsail girths (xa=xb)");
        // The outline and the rig line are both still there.
        EXPECT_EQ(p.Count("//s:path"), 2);   // what was drawn stays
    }
    // an empty figure that failed before it drew anything is still a document
    xml::Document empty = xml::Document::create(QStringLiteral("svg"));
    // For a figure with nothing drawn, the message comes in as the second argument. The document
    // still gets a non-empty viewBox and its style element.
    const TParsed p(SvgDocument(empty.root(), QStringLiteral("not finite")).toBytes());
    ASSERT_TRUE(p.doc);
    EXPECT_EQ(p.String("string(/s:svg/@error)"), "not finite");
    EXPECT_FALSE(p.String("string(/s:svg/@viewBox)").empty());
    EXPECT_EQ(p.Count("/s:svg/s:style"), 1);
}

TEST(SvgDocument, SavedThroughTheSafeWriter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("01_main_M1.svg"));
    const xml::Document figure = Figure();
    // SaveSvgDocument writes the same document to a file that begins with the UTF-8 XML
    // declaration.
    SaveSvgDocument(figure.root(), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const TParsed p(bytes);
    ASSERT_TRUE(p.doc);
    // These are the figure's three groups: sail, rig and dimensions.
    EXPECT_EQ(p.Count("/s:svg/s:g"), 3);
    // a folder that cannot be written gives an error naming the file
    const QString bad = dir.filePath(QStringLiteral("missing/sub/x.svg"));
    try {
        // The missing subfolders are not created, so saving throws ERavError; if nothing is
        // thrown, the test fails.
        SaveSvgDocument(figure.root(), bad);
        FAIL() << "no error";
    } catch (const ERavError &e) {
        // The message must contain the file name x.svg.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("x.svg"))) << e.Message().toStdString();
    }
}

} // namespace
