/*
 * Builds a standalone SVG document from a figure's `svg` element: a root in the SVG namespace, a
 * viewBox, a CSS style block, and copies of the figure's `g` groups. The viewBox starts from the
 * element's own viewBox and is widened by the estimated extent of every label, then padded by one
 * em. Font size and stroke width are derived from that first box, so the look scales with the
 * figure. Labels of several lines are split into one `tspan` per line, because SVG text does not
 * break lines by itself.
 */
#include "sails/sail_svg.h"

#include <QStringList>

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace sails {

namespace {

// Casts a plain string to libxml's unsigned `xmlChar` pointer type.
const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

// The first Include sets all four edges to its point, and later calls only widen the box. Because
// y grows downward, `top` is the minimum.
struct TBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    void Include(double x, double y) {
        if (empty) {
            left = right = x;
            top = bottom = y;
            empty = false;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// CRLF is replaced before lone CR, so "a\r\nb" splits into two lines, not three. Empty text still
// gives one empty line.
QStringList TextLines(const QString &text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Average advance of a label character in ems, and the line height; enough
// to keep a label inside the view.
constexpr double kCharWidth = 0.62;
constexpr double kLineHeight = 1.2;

// Widens `box` by the estimated extent of a label at (x, y) turned by
// `degrees` (SVG rotation, clockwise on screen) with the given lines.
// A centred label (class "along") stands about its point instead.
void IncludeLabel(TBox &box, double x, double y, double degrees, const QStringList &lines, double fontSize,
                  bool centred) {
    qsizetype longest = 0;
    for (const QString &l : lines)
        longest = std::max(longest, l.size());
    // For example, a longest line of 10 characters at fontSize 18 gives w = 10 * 0.62 * 18 =
    // 111.6, and 2 lines give h = 2 * 1.2 * 18 = 43.2.
    const double w = static_cast<double>(longest) * kCharWidth * fontSize;
    const double h = static_cast<double>(lines.size()) * kLineHeight * fontSize;
    // the text hangs below its point (as on the canvas); one em above it too,
    // for a viewer that puts the baseline at the point
    const double l = centred ? -w / 2 : 0, r = centred ? w / 2 : w;
    const double t = centred ? -h / 2 - fontSize : -fontSize, b = centred ? h / 2 + fontSize : h;
    const double corners[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
    // Each corner is rotated about the label's point (x, y). With y pointing down, positive
    // degrees turn clockwise, as SVG rotation does.
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    for (const auto &p : corners)
        box.Include(x + p[0] * c - p[1] * s, y + p[0] * s + p[1] * c);
}

// Walks `node` and its following siblings, recursing into children and skipping non-element nodes.
void SetNamespace(xmlNodePtr node, xmlNsPtr ns) {
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        xmlSetNs(n, ns);
        SetNamespace(n->children, ns);
    }
}

std::string Number(double v) {
    char tmp[48];
    std::snprintf(tmp, sizeof tmp, "%.0f", v);
    return tmp;
}

} // namespace

xml::Document SvgDocument(const xml::Node &svg, const QString &error) {
    xml::ensureInitialised();
    xml::Document doc = xml::Document::create(QStringLiteral("svg"));
    xmlNodePtr root = doc.root().raw();
    // The namespace is the default one (no prefix), so the copied groups need no prefixes.
    xmlNsPtr ns = xmlNewNs(root, X(kSvgNamespace), nullptr);
    xmlSetNs(root, ns);
    xmlNewProp(root, X("version"), X("1.1"));

    // the figure's own bounds
    TBox box;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    const QByteArray viewBox = svg.attribute("viewBox").toLatin1();
    // Fewer than four integers, or a negative width or height, falls back to the single point
    // (5000, 5000). The size then comes from the 100 floor.
    if (std::sscanf(viewBox.constData(), "%d %d %d %d", &vx, &vy, &vw, &vh) == 4 && vw >= 0 && vh >= 0) {
        box.Include(vx, vy);
        box.Include(static_cast<double>(vx) + vw, static_cast<double>(vy) + vh);
    } else {
        box.Include(5000, 5000);
    }
    // For example, size 1000 gives fontSize round(18) = 18 and stroke max(1, round(1.43)) = 1.
    // Size 7000 gives fontSize 126 and stroke 10.
    const double size = std::max({box.right - box.left, box.bottom - box.top, 100.0});
    const double fontSize = std::max(1.0, std::round(size * 0.018));
    const double stroke = std::max(1.0, std::round(size / 700.0));

    // the labels, widening the view
    for (xml::Node g : xml::Children(svg, "g"))
        for (xml::Node t : xml::Children(g, "text")) {
            double x = 0, y = 0, degrees = 0;
            bool ok = false;
            // A label whose x or y is not a number is left out of the extent.
            x = t.attribute("x").toDouble(&ok);
            if (!ok)
                continue;
            y = t.attribute("y").toDouble(&ok);
            if (!ok)
                continue;
            const QByteArray transform = t.attribute("transform").toLatin1();
            double rx = 0, ry = 0;
            // Only a rotate with three numbers counts. Any other transform is measured as
            // unrotated.
            if (!transform.isEmpty() &&
                std::sscanf(transform.constData(), "rotate(%lf %lf %lf)", &degrees, &rx, &ry) != 3)
                degrees = 0;
            const bool centred = t.attribute("class").split(QLatin1Char(' ')).contains(QLatin1String("along"));
            IncludeLabel(box, x, y, degrees, TextLines(t.text()), fontSize, centred);
        }
    const double pad = fontSize;
    // floor and ceil round the edges outward. For example, box.left 12.3 with pad 18 gives
    // floor(-5.7) = -6.
    const double left = std::floor(box.left - pad), top = std::floor(box.top - pad);
    const double width = std::ceil(box.right + pad) - left, height = std::ceil(box.bottom + pad) - top;

    const QString sail = svg.attribute("sail");
    if (!sail.isEmpty())
        doc.root().setAttribute("sail", sail);
    const std::string vb = Number(left) + ' ' + Number(top) + ' ' + Number(width) + ' ' + Number(height);
    xmlNewProp(root, X("viewBox"), X(vb.c_str()));
    // An explicit `error` wins. An `error` attribute present on the source is copied even when
    // empty, so the output still marks the figure as failed.
    const QString message = error.isEmpty() ? svg.attribute("error") : error;
    if (!message.isEmpty() || svg.hasAttribute("error"))
        doc.root().setAttribute("error", message);

    // the window's look
    const std::string sw = Number(stroke);
    // Stroke widths and dash lengths are all multiples of `stroke`, so the 6:3 dash keeps its
    // proportion at any size.
    const std::string css =
        "\n"
        "g.sail path, g.sail polyline { fill: none; stroke: #0000ff; stroke-width: " + sw + "; }\n"
        "g.rig path, g.rig polyline { fill: none; stroke: #808080; stroke-width: " + sw +
        "; stroke-dasharray: " + Number(6 * stroke) + ' ' + Number(3 * stroke) + "; }\n"
        "g.dimensions path, g.dimensions polyline { fill: none; stroke: #000000; stroke-width: " + sw + "; }\n"
        "g.sail path.outline { fill: #0000ff; fill-opacity: 0.08; }\n"
        "g.sail path.silver { stroke: #c0c0c0; }\n"
        "g.rig path.sprit { stroke: #000000; stroke-width: " + Number(3 * stroke) + "; stroke-dasharray: none; }\n"
        "text { font-family: Tahoma, Verdana, \"DejaVu Sans\", sans-serif; font-size: " + Number(fontSize) +
        "px; fill: #000000; stroke: none; dominant-baseline: text-before-edge; }\n"
        "text.error { fill: #ff0000; }\n"
        "text.along { text-anchor: middle; dominant-baseline: central; }\n";
    xmlNodePtr style = xmlNewChild(root, ns, X("style"), nullptr);
    xmlNewProp(style, X("type"), X("text/css"));
    // A CDATA block keeps the quotes in the CSS unescaped.
    xmlAddChild(style, xmlNewCDataBlock(doc.raw(), X(css.c_str()), static_cast<int>(css.size())));

    // the figure; labels of several lines become one tspan per line
    for (xml::Node g : xml::Children(svg, "g")) {
        // Only `g` children of the source are copied, deep, into the new document. They then take
        // the SVG namespace.
        xmlNodePtr copy = xmlDocCopyNode(g.raw(), doc.raw(), 1);
        xmlAddChild(root, copy);
        SetNamespace(copy, ns);
        for (xml::Node t : xml::Children(xml::Node(copy), "text")) {
            const QString text = t.text();
            if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
                continue;
            const QByteArray x = t.attribute("x").toUtf8();
            // Clears the original text before the `tspan` children are added.
            t.setText(QString());
            bool first = true;
            for (const QString &line : TextLines(text)) {
                const QByteArray utf8 = line.toUtf8();
                xmlNodePtr span = xmlNewTextChild(t.raw(), ns, X("tspan"), X(utf8.constData()));
                // Each line restarts at the label's x. The 1.2em step matches kLineHeight used
                // when measuring.
                xmlNewProp(span, X("x"), X(x.constData()));
                xmlNewProp(span, X("dy"), X(first ? "0" : "1.2em"));
                first = false;
            }
        }
    }
    return doc;
}

void SaveSvgDocument(const xml::Node &svg, const QString &path, const QString &error) {
    SvgDocument(svg, error).save(path);
}

} // namespace sails
