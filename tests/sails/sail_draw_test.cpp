// The sails drawing themselves: the figure of every kind written into an `svg`
// element and read back, its outline against the sail's points, the labels
// and groups each kind must show, the printed leech, a figure that fails
// half-way, and pictures.

#include "../qt_printers.h"
#include "sail_fixtures.h"
#include "../sail_output/gui_support.h"
#include "every_kind.h"

#include "core/errors.h"
#include "record/dat_record.h"
#include "sails/sail_draw.h"
#include "sails/sail_geometry.h"
#include "sails/sail_output.h"
#include "xml/xml_document.h"

#include <QDir>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using sailtest::Boat;
using sailtest::RigOf;

// ------------------------------------------------------------------ support

struct TSvgPoint {
    // Holds a vertex in rounded SVG integers; the defaulted == lets EXPECT_EQ compare single
    // points and vectors of them.
    int x = 0, y = 0;
    bool operator==(const TSvgPoint &) const = default;
};

// gtest finds this function by argument-dependent lookup and uses it to print failing points as
// x,y.
void PrintTo(const TSvgPoint &p, std::ostream *os) { *os << p.x << "," << p.y; }

// Converts a sail point's x and z the way the writer does. A point that ToSvg rejects fails the
// test without stopping it and comes back as 0,0.
TSvgPoint ToSvg(const TSailPoint &p) {
    int x = 0, y = 0;
    EXPECT_TRUE(sails::TSvgSailOutput::ToSvg({p.x, p.z}, x, y));
    return {x, y};
}

// The figure of `sail` drawn without a canvas, serialised and read back.
struct TFigure {
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc{nullptr, xmlFreeDoc};
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx{nullptr, xmlXPathFreeContext};
    QString error;

    // Draws into a fresh svg root through sail.SVG. An ERavError from Draw is kept in error, so
    // tests can still look at what was drawn before it; other exceptions still end the test.
    explicit TFigure(TCustomSail &sail) {
        xml::Document element = xml::Document::create(QStringLiteral("svg"));
        sail.SVG = element.root();
        try {
            sail.Draw();
        } catch (const ERavError &e) {
            error = e.Message();
        }
        // Clears sail.SVG so the sail does not keep a node of the local document, which is
        // destroyed when the constructor returns.
        sail.SVG = xml::Node();
        const QByteArray bytes = element.toBytes();
        // No namespace is registered, so the XPath expressions use bare element names such as
        // /svg/g against the figure as serialised here.
        doc.reset(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "figure.svg", nullptr, XML_PARSE_NONET));
        if (doc)
            ctx.reset(xmlXPathNewContext(doc.get()));
    }
    // The temporary UTF-8 array lives until the end of the full expression, so its data is still
    // valid while libxml2 evaluates it. The result is freed by xmlXPathFreeObject.
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> Eval(const QString &xpath) const {
        return {xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), ctx.get()), xmlXPathFreeObject};
    }
    int Count(const QString &xpath) const {
        // Wraps the path in count(), so the result is a number; returns -1 when evaluation fails.
        auto r = Eval(QStringLiteral("count(%1)").arg(xpath));
        return r ? static_cast<int>(r->floatval) : -1;
    }
    QString String(const QString &xpath) const {
        // Wraps the path in string(), which gives the text of the first matching node or an empty
        // string; returns a null QString when evaluation fails.
        auto r = Eval(QStringLiteral("string(%1)").arg(xpath));
        return r ? QString::fromUtf8(reinterpret_cast<const char *>(r->stringval)) : QString();
    }
    std::vector<QString> Strings(const QString &xpath) const {
        // Collects the text content of each node in a node set, in document order; the list is
        // empty when the expression gives no node set.
        std::vector<QString> out;
        auto r = Eval(xpath);
        if (r && r->nodesetval)
            for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
                // xmlNodeGetContent returns a newly allocated copy, which must be released with
                // xmlFree.
                xmlChar *c = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
                out.push_back(QString::fromUtf8(reinterpret_cast<const char *>(c)));
                xmlFree(c);
            }
        return out;
    }
};

// The on-curve vertices of a path's `d` ("M", "L", "C", "Z"), and whether it closes.
struct TPathVertices {
    std::vector<TSvgPoint> points;
    bool closed = false;
    bool curved = false;
};

// Each token is either a command letter or an x,y integer pair. After C, every third pair is an
// on-curve end and the two control points before it are skipped. The count restarts at each
// letter, so one C with several segments yields each segment's end. For example, "M5000,5000
// C4900,5000 4900,4900 5000,4900 Z" gives 5000,5000 and 5000,4900, with closed set.
TPathVertices ParsePath(const QString &d) {
    TPathVertices v;
    static const QRegularExpression token(QStringLiteral("([MLCZ])|(-?\\d+),(-?\\d+)"));
    QChar op;
    int inCubic = 0;
    for (auto it = token.globalMatch(d); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            op = m.captured(1)[0];
            inCubic = 0;
            if (op == QLatin1Char('Z'))
                v.closed = true;
            if (op == QLatin1Char('C'))
                v.curved = true;
            continue;
        }
        const TSvgPoint p{m.captured(2).toInt(), m.captured(3).toInt()};
        if (op == QLatin1Char('C')) {
            if (++inCubic % 3 == 0)
                v.points.push_back(p);
        } else {
            v.points.push_back(p);
        }
    }
    return v;
}

std::vector<TSvgPoint> ParsePoints(const QString &points) {
    std::vector<TSvgPoint> out;
    // Each pair must end with a space, as every pair the writer puts in points does.
    static const QRegularExpression pair(QStringLiteral("(-?\\d+),(-?\\d+) "));
    for (auto it = pair.globalMatch(points); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.push_back({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return out;
}

// The index of `p` in `list` at or after `from`; -1 when it is not there.
int Find(const std::vector<TSvgPoint> &list, const TSvgPoint &p, size_t from) {
    for (size_t i = from; i < list.size(); ++i)
        if (list[i] == p)
            return static_cast<int>(i);
    return -1;
}

// Checks the figure's first element of "sail": the closed outline through the
// sail's outline vertices in their order; with `exact`, through nothing else.
void ExpectOutline(const TFigure &f, const TCustomSail &sail, bool exact) {
    SCOPED_TRACE(sail.SvgName().toStdString());
    // The outline must be the first element of the first sail group, and it must be the only
    // outline.
    EXPECT_EQ(f.String(QStringLiteral("/svg/g[@class='sail'][1]/*[1]/@class")), "outline");
    EXPECT_EQ(f.Count(QStringLiteral("//path[@class='outline']")), 1);
    TPathVertices path = ParsePath(f.String(QStringLiteral("//path[@class='outline']/@d")));
    EXPECT_TRUE(path.closed);
    // a closing curve ends where the outline began
    if (path.points.size() > 1 && path.points.back() == path.points.front())
        path.points.pop_back();
    // The expected vertices are the sail's outline in SVG units, with consecutive points that
    // round to the same vertex merged into one.
    std::vector<TSvgPoint> expected;
    for (const TSailPoint &p : sail.Outline())
        if (expected.empty() || !(ToSvg(p) == expected.back()))
            expected.push_back(ToSvg(p));
    ASSERT_GE(path.points.size(), 3u);
    EXPECT_EQ(path.points.front(), expected.front());
    // With exact, the path must pass through these vertices and no others. Otherwise they must
    // appear in order, with extra points such as leech samples allowed between them.
    if (exact) {
        EXPECT_EQ(path.points, expected);
        return;
    }
    // from moves past each match, so a vertex found only before the previous match counts as
    // missing.
    size_t from = 0;
    for (const TSvgPoint &p : expected) {
        const int at = Find(path.points, p, from);
        EXPECT_GE(at, 0) << "vertex " << p.x << "," << p.y << " missing or out of order";
        if (at >= 0)
            from = static_cast<size_t>(at) + 1;
    }
}

// ------------------------------------------------------------------ sails in code

TJibRec JibRec(const TSailBoat &boat, sailcalc::THeadsail data) {
    // Builds a headsail record on the test boat's rig; _FJ takes the boat's J.
    TJibRec r;
    r.Data = data;
    r.Rig = RigOf(boat);
    r._FJ = boat.J;
    return r;
}

TMainsailRec MainRec(const TSailBoat &boat, sailcalc::TMainsailGirths g) {
    TMainsailRec r;
    r.Rig = RigOf(boat);
    r.Data = g;
    return r;
}

TAsymRec AsymRec(const TSailBoat &boat, double amg, double asf) {
    TAsymRec r;
    r.Rig = RigOf(boat);
    // SLU of 16 and SLE of 14.5 are fixed, while AMG and ASF vary per case.
    r.SLU = 16;
    r.SLE = 14.5;
    r.AMG = amg;
    r.ASF = asf;
    return r;
}

// ------------------------------------------------------------------ every kind of the example yacht

class ExampleSails : public ::testing::Test {
protected:
    // Runs once for the whole suite. It starts the GUI application that SailImage needs and loads
    // one record from the example file with every other kind added; all tests here share that
    // record and only read it.
    static void SetUpTestSuite() {
        sailtest::EnsureGuiApplication();
        record = new TZanDatRecord;
        record->LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
        sailtest::AddEveryOtherKind(*record);
    }
    static void TearDownTestSuite() {
        // Frees the shared record after the suite's last test.
        delete record;
        record = nullptr;
    }
    static std::vector<std::unique_ptr<TCustomSail>> Sails() {
        // Creates one sail per view row of each kind's table, with the kinds in a fixed order. A
        // kind whose table is missing adds nothing, since the loop condition checks table first.
        std::vector<std::unique_ptr<TCustomSail>> out;
        for (TSailKind kind : {TSailKind::skJib, TSailKind::skSym, TSailKind::skAsym, TSailKind::skMain,
                               TSailKind::skMizzen, TSailKind::skMizss, TSailKind::skQuad}) {
            const TSailRecord *table = record->Sails().Sail(kind);
            for (int row = 0; table && row < table->DataSet.ViewCount(); ++row)
                out.push_back(CreateSail(*table, row));
        }
        return out;
    }
    static TZanDatRecord *record;
};
TZanDatRecord *ExampleSails::record = nullptr;

TEST_F(ExampleSails, EveryKindDrawsItsGroupsAndAClosedOutlineThroughItsPoints) {
    const auto sails = Sails();
    std::set<QString> kinds;
    for (const auto &sail : sails) {
        ASSERT_NE(sail, nullptr);
        SCOPED_TRACE(sail->SvgName().toStdString());
        const TFigure f(*sail);
        ASSERT_TRUE(f.doc);
        // The example sails must all draw without an error.
        EXPECT_EQ(f.error, QString());
        kinds.insert(f.String(QStringLiteral("/svg/@sail")));
        EXPECT_EQ(f.String(QStringLiteral("/svg/@sail")), sail->SvgName());
        // The viewBox must be four non-negative integers separated by single spaces.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ \\d+ \\d+ \\d+$"))
                        .match(f.String(QStringLiteral("/svg/@viewBox")))
                        .hasMatch());
        EXPECT_GE(f.Count(QStringLiteral("/svg/g[@class='sail']")), 1);
        EXPECT_GE(f.Count(QStringLiteral("/svg/g[@class='dimensions']/text")), 1);
        // the spinnakers have no rig; every other kind of this boat has one
        const bool spinnaker = sail->SailKind() == TSailKind::skSym || sail->SailKind() == TSailKind::skAsym;
        // A rig group exists exactly when the sail is not a spinnaker.
        EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='rig']")) > 0, !spinnaker);
        // No group may have a class other than the three known ones.
        EXPECT_EQ(f.Count(QStringLiteral("/svg/g[not(@class='rig' or @class='sail' or @class='dimensions')]")), 0);
        // the mainsail's and mizzen's outline also runs through the leech samples
        const bool sampled = sail->SailKind() == TSailKind::skMain || sail->SailKind() == TSailKind::skMizzen;
        // The outline must match exactly for every kind except mainsail and mizzen, whose outline
        // may hold extra points between the vertices.
        ExpectOutline(f, *sail, !sampled);
        // curves where the figure has curves
        const bool curved = spinnaker || sail->SailKind() == TSailKind::skJib;
        // The outline uses C exactly for the spinnakers and the jib.
        EXPECT_EQ(ParsePath(f.String(QStringLiteral("//path[@class='outline']/@d"))).curved, curved);
        // an area label in every figure
        bool area = false;
        for (const QString &t : f.Strings(QStringLiteral("//text")))
            area = area || t.contains(QStringLiteral("Area "));
        EXPECT_TRUE(area);
    }
    // Each of the seven kinds must be drawn at least once under its SvgName.
    EXPECT_EQ(kinds, (std::set<QString>{"jib", "symspin", "asymspin", "mainsail", "mizzen", "mizzenstaysail",
                                        "quadsail"}));
}

TEST_F(ExampleSails, PicturesShowTheSailInBlueAndTheLabelsInBlack) {
    const QString folder = qEnvironmentVariable("RAV_SAIL_PICTURES");   // to look at them
    int n = 0;
    for (const auto &sail : Sails()) {
        SCOPED_TRACE(sail->SvgName().toStdString());
        QString error;
        // SailImage renders the sail into a 600×600 image and reports any failure through error.
        const QImage image = sails::SailImage(*sail, QSize(600, 600), &error);
        EXPECT_EQ(error, QString());
        ASSERT_EQ(image.size(), QSize(600, 600));
        int blue = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Strong blue pixels count as sail, and very dark pixels as labels.
                if (c.blue() > 200 && c.red() < 100 && c.green() < 100)
                    ++blue;
                if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
                    ++dark;
            }
        EXPECT_GT(blue, 300);
        EXPECT_GT(dark, 100);
        // the margin stays clear of the outline: nothing blue on the picture's edge
        for (int i = 0; i < 600; ++i)
            for (const QPoint p : {QPoint(i, 0), QPoint(i, 599), QPoint(0, i), QPoint(599, i)})
                ASSERT_NE(image.pixelColor(p), QColor(0, 0, 255)) << p.x() << "," << p.y();
        // When RAV_SAIL_PICTURES is set, each picture is saved there as NN_<SvgName>.png, numbered
        // from 01.
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(++n, 2, 10, QLatin1Char('0')).arg(sail->SvgName())));
    }
}

// ------------------------------------------------------------------ what the figures must show

TEST(SailLabels, TheMainsailLuffTurnsUpWithItsOwnPoint) {
    const TSailBoat boat = Boat();
    // The five girth values come back in the labels as MTW 2.20, MHW 3.40, MUW 1.30, MQW 4.30 and
    // MHB 0.25.
    TMainsail main(boat, MainRec(boat, {2.2, 3.4, 1.3, 4.3, 0.25}));
    const TFigure f(main);
    ASSERT_EQ(f.Count(QStringLiteral("//text[.='P 14.000']")), 1);
    const QString x = f.String(QStringLiteral("//text[.='P 14.000']/@x"));
    const QString y = f.String(QStringLiteral("//text[.='P 14.000']/@y"));
    // The P label turns -90 about its own x and y.
    EXPECT_EQ(f.String(QStringLiteral("//text[.='P 14.000']/@transform")), QStringLiteral("rotate(-90 %1 %2)").arg(x, y));
    EXPECT_EQ(f.Count(QStringLiteral("//text[.='BAS 1.500']")), 1);
    // Labels must match exactly, including their leading and trailing spaces and the \r between a
    // name and its value.
    EXPECT_EQ(f.Count(QStringLiteral("//text[.='E 5.000 ']")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("//text[.=' MHB 0.25 ']")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("//text[.='MUW\r1.30']")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("//text[.='MTW\r2.20']")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("//text[.='MHW 3.40 ']")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("//text[.='MQW 4.30 ']")), 1);
    // mast and boom, then four girths, the head width and the leech
    EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='rig']/path")), 2);
    EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='sail']/path[not(@class)]")), 5);
    EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='sail']/polyline")), 1);
}

TEST(SailLabels, TheMizzenNamesItsValuesWithY) {
    const TSailBoat boat = Boat();
    // In the same order, the values mean MTW 1, MHW 1.8, MUW 0 and MQW 2.5. The labels carry a Y,
    // and the zero girth gets no label.
    TMainsailRec rec = MainRec(boat, {1, 1.8, 0, 2.5, 0});
    // The mizzen takes its P and E from the boat's PY and EY.
    rec.Rig.P = boat.PY;
    rec.Rig.E = boat.EY;
    TMizzen mizzen(boat, rec);
    const TFigure f(mizzen);
    for (const char *text : {"PY 9.000", "BASY 1.200", "EY 3.000 ", "MTWY\r1.00", "MHWY 1.80 ", "MQWY 2.50 "})
        EXPECT_EQ(f.Count(QStringLiteral("//text[.='%1']").arg(QString::fromLatin1(text))), 1) << text;
    EXPECT_EQ(f.Count(QStringLiteral("//text[starts-with(., 'MUWY')]")), 0);   // MGTY not measured
}

TEST(SailLabels, TheAsymmetricKindLine) {
    struct TCase {
        double amg, asf;
        const char *text;
        bool red;
    };
    // The kind line follows AMG over ASF. Ratios of 0.80 and 0.85 print their percentage, 0.90
    // prints the word alone, and 0.60 and 0.50 print the spaced error text with class error.
    const TCase cases[] = {
        {8, 10, "Asymmetric 80%", false},
        {8.5, 10, "Asymmetric 85%", false},
        {9, 10, "Asymmetric", false},
        {6, 10, "E r r o r", true},   // code 0
        {5, 10, "E r r o r", true},   // error
    };
    const TSailBoat boat = Boat();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.amg);
        TAsymSpin asym(boat, AsymRec(boat, c.amg, c.asf));
        const TFigure f(asym);
        const QString xpath = QStringLiteral("/svg/g[@class='dimensions']/text[.='%1']").arg(QString::fromLatin1(c.text));
        ASSERT_EQ(f.Count(xpath), 1);
        // A missing attribute reads as an empty string, so black labels compare equal to "".
        EXPECT_EQ(f.String(xpath + QStringLiteral("/@class")), c.red ? "error" : "");
        // the area below it, black
        const QString area = QStringLiteral("\rArea ") + QString::asprintf("%.2f", asym.Area());
        EXPECT_EQ(f.Count(QStringLiteral("//text[.='%1'][not(@class)]").arg(area)), 1);
    }
}

TEST(SailRig, AHeadsailWithoutJDrawsNoRig) {
    struct TCase {
        double J, IM;
        bool hideRig;
        int rigLines;
    };
    // Rig lines appear only when J and IM are both non-zero and HideRig is off, and then there are
    // three rig paths.
    const TCase cases[] = {{4.5, 15, false, 3}, {0, 15, false, 0}, {4.5, 0, false, 0}, {4.5, 15, true, 0}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.J << " " << c.IM << " " << c.hideRig);
        TSailBoat boat = Boat();
        boat.J = c.J;
        boat.IM = c.IM;
        // The first two values print as HLP 6.80 and HLU 16.20.
        TJib jib(boat, JibRec(boat, {6.8, 16.2, 0, 0, 0, 0, 0}));
        jib.HideRig = c.hideRig;
        const TFigure f(jib);
        EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='rig']")), c.rigLines ? 1 : 0);
        EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='rig']/path")), c.rigLines);
        // the sail and its labels are there either way
        EXPECT_EQ(f.Count(QStringLiteral("//path[@class='outline']")), 1);
        EXPECT_EQ(f.Count(QStringLiteral("//text[.='HLP 6.80 ']")), 1);
        EXPECT_EQ(f.Count(QStringLiteral("//text[.='HLU 16.20 ']")), 1);
        EXPECT_EQ(f.Count(QStringLiteral("//path[@class='silver']")), 1);
    }
}

TEST(SailRig, AFlyingHeadsailShowsItsSpritAndSpinnakerStay) {
    const TSailBoat boat = Boat();
    TJibRec rec = JibRec(boat, {7.5, 17, 0, 0, 0, 0, 0});
    rec.Flying = TFlyingKind::flyYes;
    TJib jib(boat, rec);
    const TFigure f(jib);
    // A flying headsail has five rig paths, and one of them is the sprit.
    EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='rig']/path")), 5);
    ASSERT_EQ(f.Count(QStringLiteral("/svg/g[@class='rig']/path[@class='sprit']")), 1);
    const std::vector<TSvgPoint> sprit =
        ParsePath(f.String(QStringLiteral("//path[@class='sprit']/@d"))).points;
    // The sprit runs from the tack to the sprit end, with just those two vertices.
    EXPECT_EQ(sprit, (std::vector<TSvgPoint>{ToSvg(jib.Tack()), ToSvg(jib.Sprit())}));
    ExpectOutline(f, jib, true);
}

// ------------------------------------------------------------------ the printed leech

TEST(PrintedLeech, IsCurvedThroughEveryGirthEndAtMostAFiftiethOfPApart) {
    const TSailBoat boat = Boat();
    TMainsail main(boat, MainRec(boat, {2.2, 3.4, 1.3, 4.3, 0.25}));
    const TFigure f(main);
    ASSERT_EQ(f.Count(QStringLiteral("/svg/g[@class='sail']/polyline")), 1);
    const std::vector<TSvgPoint> leech = ParsePoints(f.String(QStringLiteral("/svg/g[@class='sail']/polyline/@points")));
    // The leech must have at least 50 samples.
    ASSERT_GE(leech.size(), 50u);
    // from the clew up to the head's width, every girth end among the samples
    const std::vector<TSailPoint> outline = main.Outline();   // Tack, Head, Head+HB, MGT, MGU, MGM, MGL, Clew
    ASSERT_EQ(outline.size(), 8u);
    EXPECT_EQ(leech.front(), ToSvg(main.Clew()));
    EXPECT_EQ(leech.back(), ToSvg(outline[2]));
    size_t from = 0;
    // Girth ends are searched from the bottom up, at outline indices 6 down to 3 (MGL, MGM, MGU,
    // MGT), each after the previous match. The loop ends when i drops to 2.
    for (size_t i = 6; i >= 3; --i) {
        const int at = Find(leech, ToSvg(outline[i]), from);
        ASSERT_GE(at, 0) << "girth end " << i;
        from = static_cast<size_t>(at) + 1;
    }
    // at most P/50 apart in height (in hundredths, plus the rounding)
    for (size_t i = 1; i < leech.size(); ++i)
        EXPECT_LE(leech[i - 1].y - leech[i].y, static_cast<int>(100 * boat.P / 50) + 1) << i;
    // not a straight line: between two girth ends the samples leave their chord
    const TSvgPoint a = ToSvg(outline[5]), b = ToSvg(outline[4]);   // MGM, MGU
    double most = 0;
    for (const TSvgPoint &p : leech) {
        // Only samples between the heights of MGM and MGU are kept. a is the lower point, so its y
        // is the larger one.
        if (p.y > a.y || p.y < b.y)
            continue;
        // The cross product divided by the chord length gives each sample's distance from the line
        // through a and b.
        const double cross = double(b.x - a.x) * (p.y - a.y) - double(b.y - a.y) * (p.x - a.x);
        most = std::max(most, std::fabs(cross) / std::hypot(b.x - a.x, b.y - a.y));
    }
    EXPECT_GT(most, 2.0);   // hundredths of a unit
}

// ------------------------------------------------------------------ failures

TEST(SailFailures, GirthsThatCannotBePlacedKeepTheCornersAndRig) {
    const TSailBoat boat = Boat();
    // These girths cannot be placed, so Draw throws, but only after the corners and rig have been
    // drawn.
    TMainsail main(boat, MainRec(boat, {0, boat.E, 0, 0, 0}));
    const TFigure f(main);
    EXPECT_EQ(f.error, QStringLiteral("Error computing girth height, check mainsail girths (xa=xb)"));
    EXPECT_EQ(f.String(QStringLiteral("/svg/@sail")), "mainsail");
    EXPECT_NE(f.String(QStringLiteral("/svg/@viewBox")), "");
    EXPECT_EQ(f.Count(QStringLiteral("/svg/g[@class='rig']/path")), 2);
    const TPathVertices corners = ParsePath(f.String(QStringLiteral("//path[@class='outline']/@d")));
    EXPECT_TRUE(corners.closed);
    // The outline falls back to the three corners, tack, head and clew, and is still closed.
    EXPECT_EQ(corners.points, (std::vector<TSvgPoint>{ToSvg(main.Tack()), ToSvg(main.Head()), ToSvg(main.Clew())}));
}

TEST(SailFailures, PointsThatAreNotFiniteAreLeftOut) {
    // a foot wider than two leeches: the head cannot be built
    TSymRec rec;
    rec.Rig = RigOf(Boat());
    rec.SLU = rec.SLE = 4;
    rec.SF = 10;
    rec.SMG = 9;
    TSymSpin sym(Boat(), rec);
    // The head is not finite, yet Draw does not throw.
    ASSERT_FALSE(sym.Head().IsFinite());
    const TFigure f(sym);
    EXPECT_EQ(f.error, QString());
    EXPECT_EQ(f.String(QStringLiteral("/svg/@sail")), "symspin");
    // the foot is left, alone and in the outline; nothing holds a huge or broken number
    for (const QString &d : f.Strings(QStringLiteral("//path/@d")))
        EXPECT_FALSE(d.contains(QStringLiteral("2147483"))) << d.toStdString();
    // At least two paths remain, with the foot drawn both alone and in the outline.
    EXPECT_GE(f.Count(QStringLiteral("//path")), 2);
    sailtest::EnsureGuiApplication();
    QString error;
    // Rendering the same sail to a picture also gives no error.
    const QImage image = sails::SailImage(sym, QSize(200, 200), &error);
    EXPECT_EQ(error, QString());
}

TEST(SailFailures, AbsurdValuesFailBeforeAnythingIsDrawn) {
    TSailBoat boat = Boat();
    boat.P = 1e300;
    TMainsail main(boat, MainRec(boat, {}));
    const TFigure f(main);
    // A P of 1e300 fails with a message naming P before any group is written, though the sail
    // attribute is still set.
    EXPECT_TRUE(f.error.contains(QStringLiteral("P"))) << f.error.toStdString();
    EXPECT_EQ(f.String(QStringLiteral("/svg/@sail")), "mainsail");
    EXPECT_EQ(f.Count(QStringLiteral("/svg/g")), 0);
}

} // namespace
