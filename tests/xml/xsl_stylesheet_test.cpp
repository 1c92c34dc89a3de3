// Compiling and applying XSLT stylesheets through xml::Stylesheet.

#include "../qt_printers.h"

#include "xml/xsl_stylesheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

std::string S(const QString &s) { return s.toStdString(); }
std::string S(const QByteArray &b) { return b.toStdString(); }

// Wraps a template body in an XSLT 1.0 stylesheet that declares the EXSLT common, strings and math
// namespaces. exsl is an extension-element prefix, and str and math are excluded from result
// prefixes, so literal result elements carry no extra namespace declarations. The default output
// is UTF-8 text, so templates yield bare strings. The header takes four lines and the output
// element a fifth, so the body always starts on the sixth line.
QByteArray sheet(const char *body, const char *output = "<xsl:output method=\"text\" encoding=\"UTF-8\"/>") {
    return QByteArray("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
                      "    xmlns:exsl=\"http://exslt.org/common\" xmlns:str=\"http://exslt.org/strings\"\n"
                      "    xmlns:math=\"http://exslt.org/math\" extension-element-prefixes=\"exsl\"\n"
                      "    exclude-result-prefixes=\"str math\">\n") +
           output + "\n" + body + "\n</xsl:stylesheet>\n";
}

const xml::Document &input() {
    // A function-local static, parsed on first use and shared by every test. Its three SAIL areas
    // give count 3 and maximum 30, and the non-ASCII boat name checks that UTF-8 survives a
    // transform.
    static const xml::Document doc = xml::Document::parseText(
        "<BOAT name='Ægir'><SAIL area='12.5'/><SAIL area='30'/><SAIL area='7'/></BOAT>");
    return doc;
}

} // namespace

// One compiled stylesheet is applied several times, and each run gets its own parameter set.
TEST(Xslt, CompiledOnceAppliedManyTimesWithParameters) {
    const xml::Stylesheet style = xml::Stylesheet::compile(
        sheet("<xsl:param name='who' select=\"'nobody'\"/><xsl:param name='n'/>"
              "<xsl:template match='/'>[<xsl:value-of select='$who'/>|<xsl:value-of select='$n'/>|"
              "<xsl:value-of select='count(//SAIL)'/>]</xsl:template>"),
        "params.xsl");
    // $n has no select, so its default is the empty string and the middle field stays empty.
    EXPECT_EQ(S(style.applyToBytes(input())), "[nobody||3]");
    EXPECT_EQ(S(style.applyToBytes(input(), {{"who", "Ann"}})), "[Ann||3]");
    // The order of the parameter list does not matter; each value binds by name.
    EXPECT_EQ(S(style.applyToBytes(input(), {{"n", "2"}, {"who", "Bob"}})), "[Bob|2|3]");
    // parameters of one run do not stick to the next
    EXPECT_EQ(S(style.applyToBytes(input())), "[nobody||3]");
    // A parameter the stylesheet does not declare is ignored and raises no error.
    EXPECT_EQ(S(style.applyToBytes(input(), {{"unknown", "x"}})), "[nobody||3]");
}

// Each value must reach $p as a plain string and never be evaluated as XPath. For example, "1+1"
// stays three characters rather than becoming 2, and "$p" does not refer to itself.
TEST(Xslt, ParameterValuesArriveVerbatimAsStrings) {
    const xml::Stylesheet style = xml::Stylesheet::compile(
        sheet("<xsl:param name='p' select=\"'default'\"/>"
              "<xsl:template match='/'><xsl:value-of select='$p'/>|<xsl:value-of select='string-length($p)'/>"
              "</xsl:template>"),
        "verbatim.xsl");
    const QString values[] = {
        QStringLiteral("O'Brien \"x\""), QStringLiteral("1+1"), QStringLiteral("/BOAT/@name"),
        QStringLiteral("concat('a', \"b\")"), QStringLiteral("$p"), QStringLiteral("''"),
        QString::fromUtf8("\u00C6gir \u00FC"), QStringLiteral("<tag/> & more"), QStringLiteral(" spaced "),
        QStringLiteral(""),
    };
    for (const QString &v : values) {
        SCOPED_TRACE(S(v));
        // Value, a bar, then its length. For example, "1+1" expects "1+1|3", and the empty value
        // expects "|0" rather than the default. QString::size counts UTF-16 units, which match
        // XPath characters here because every value stays in the Basic Multilingual Plane.
        const QString expected = v + '|' + QString::number(v.size());
        // The output is decoded as UTF-8 because several values hold non-ASCII characters.
        EXPECT_EQ(QString::fromUtf8(style.applyToBytes(input(), {{"p", v}})), expected);
    }
}

// exsl:node-set turns the variable's result tree fragment into nodes that can be sorted and
// counted. math:max over 12.5, 30 and 7 gives 30, and str:tokenize splits 'x-y-z' into three
// tokens.
TEST(Xslt, ExsltFunctionsAreAvailable) {
    const xml::Stylesheet style = xml::Stylesheet::compile(
        sheet("<xsl:template match='/'>"
              "<xsl:variable name='v'><item>b</item><item>a</item><item>c</item></xsl:variable>"
              "<xsl:for-each select='exsl:node-set($v)/item'><xsl:sort/><xsl:value-of select='.'/>,</xsl:for-each>"
              "<xsl:value-of select='count(exsl:node-set($v)/item)'/>;"
              "<xsl:value-of select='math:max(//SAIL/@area)'/>;"
              "<xsl:for-each select=\"str:tokenize('x-y-z', '-')\"><xsl:value-of select='.'/></xsl:for-each>"
              "</xsl:template>"),
        "exslt.xsl");
    EXPECT_EQ(S(style.applyToBytes(input())), "a,b,c,3;30;xyz");
}

// apply returns the result as a parsed Document rather than as serialized bytes.
TEST(Xslt, ApplyGivesDocument) {
    const xml::Stylesheet style = xml::Stylesheet::compile(
        sheet("<xsl:template match='/BOAT'><AREAS boat='{@name}'><xsl:for-each select='SAIL'>"
              "<A v='{@area}'/></xsl:for-each></AREAS></xsl:template>",
              "<xsl:output method='xml'/>"),
        "doc.xsl");
    // The attribute value templates {@name} and {@area} copy input attributes into the new
    // elements.
    const xml::Document out = style.apply(input());
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(S(out.root().name()), "AREAS");
    EXPECT_EQ(S(out.root().attribute("boat")), "\u00C6gir");
    ASSERT_EQ(out.root().childElements("A").size(), 3u);
    // XPath positions start at 1, so A[2] comes from the second SAIL, whose area is 30.
    EXPECT_EQ(S(out.selectSingleNode("/AREAS/A[2]").attribute("v")), "30");
}

// The same body is serialized once per output method. The html method writes br unclosed and adds
// line breaks, text drops all markup and unescapes &amp;, and xml adds a declaration unless it is
// omitted.
TEST(Xslt, ApplyToBytesFollowsOutputMethod) {
    struct Case {
        const char *method;
        const char *output;
        const char *expected;
    };
    const char *body = "<xsl:template match='/'><html><body><p>x &amp; y</p><br/><p>\u00C6</p></body></html>"
                       "</xsl:template>";
    const Case cases[] = {
        {"html", "<xsl:output method='html' encoding='UTF-8'/>",
         "<html><body>\n<p>x &amp; y</p>\n<br><p>\xC3\x86</p>\n</body></html>\n"},
        {"text", "<xsl:output method='text' encoding='UTF-8'/>", "x & y\xC3\x86"},
        {"xml", "<xsl:output method='xml' encoding='UTF-8'/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><body><p>x &amp; y</p><br/><p>\xC3\x86</p></body></html>\n"},
        {"xml without declaration", "<xsl:output method='xml' omit-xml-declaration='yes'/>",
         "<html><body><p>x &amp; y</p><br/><p>\xC3\x86</p></body></html>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // The output method is part of the stylesheet, so each case compiles its own.
        const xml::Stylesheet style = xml::Stylesheet::compile(sheet(body, c.output), "method.xsl");
        EXPECT_EQ(S(style.applyToBytes(input())), c.expected);
    }
}

// Comparing the source's serialized bytes before and after compiling shows that compile leaves the
// caller's Document as it was.
TEST(Xslt, CompileFromDocumentLeavesItUntouched) {
    const xml::Document source = xml::Document::parseText(
        sheet("<xsl:template match='/'>one</xsl:template>"), "doc.xsl", xml::Document::Blanks::Keep);
    const QByteArray before = source.toBytes();
    const xml::Stylesheet style = xml::Stylesheet::compile(source, "doc.xsl");
    EXPECT_EQ(source.toBytes(), before);
    EXPECT_EQ(S(style.applyToBytes(input())), "one");

    // a failed compile must not take the caller's document with it
    const xml::Document broken = xml::Document::parseText(sheet("<xsl:frobnicate/>"));
    const QByteArray brokenBefore = broken.toBytes();
    EXPECT_THROW(xml::Stylesheet::compile(broken, "broken.xsl"), xml::EXmlError);
    EXPECT_EQ(broken.toBytes(), brokenBefore);
    // A null Document is refused with EXmlError.
    EXPECT_THROW(xml::Stylesheet::compile(xml::Document(), "null.xsl"), xml::EXmlError);
}

// Every kind of failure, from ill-formed XML through bad XPath and patterns to a root that is not
// a stylesheet, must mention the name given to compile.
TEST(Xslt, CompileErrorsNameTheSource) {
    struct Case {
        const char *what;
        QByteArray text;
    };
    const Case cases[] = {
        {"ill-formed", QByteArray("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>\n"
                                  "<xsl:template match='/'>\n</xsl:stylesheet>")},
        {"unknown top-level xsl element", sheet("<xsl:frobnicate/>")},
        {"unknown xsl element in a template", sheet("<xsl:template match='/'><xsl:frobnicate/></xsl:template>")},
        {"bad select expression", sheet("<xsl:template match='/'><xsl:value-of select='//['/></xsl:template>")},
        {"bad match pattern", sheet("<xsl:template match='BOAT[['>x</xsl:template>")},
        {"not a stylesheet", QByteArray("<BOAT/>")},
        {"template without match or name", sheet("<xsl:template>x</xsl:template>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // msg holds the text of the EXmlError that compile raises for this case.
        const QString msg = ErrorOf<xml::EXmlError>([&] { xml::Stylesheet::compile(c.text, "report-7.xsl"); });
        EXPECT_TRUE(msg.contains("report-7.xsl")) << S(msg);
    }
}

TEST(Xslt, UnknownXslElementIsReportedWhereItIs) {
    const QByteArray text = sheet("<xsl:template match='/'>\n"
                                  "  <out>\n"
                                  "    <xsl:if test='true()'><xsl:valueof select='.'/></xsl:if>\n"
                                  "  </out>\n"
                                  "</xsl:template>");
    // The misspelled element sits inside a literal result element and an xsl:if. The message must
    // still give its name and its own line, not the template's.
    const QString msg = ErrorOf<xml::EXmlError>([&] { xml::Stylesheet::compile(text, "deep.xsl"); });
    EXPECT_TRUE(msg.contains("deep.xsl")) << S(msg);
    EXPECT_TRUE(msg.contains("xsl:valueof")) << S(msg);
    EXPECT_TRUE(msg.contains("line 8")) << S(msg); // four header lines, output, template, out
}

// Under version 3.0 the unknown xsl:iterate is accepted at compile time, and its xsl:fallback
// child runs in its place.
TEST(Xslt, LaterVersionsMayUseUnknownElements) {
    // Forwards-compatible processing: an element newer than 1.0 falls back.
    const char *later =
        "<xsl:stylesheet version='3.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text'/>"
        "<xsl:template match='/'><xsl:iterate select='x'><xsl:fallback>fallback</xsl:fallback></xsl:iterate>"
        "</xsl:template></xsl:stylesheet>";
    EXPECT_EQ(S(xml::Stylesheet::compile(QByteArray(later), "later.xsl").applyToBytes(input())), "fallback");

    // A literal result element used as the whole stylesheet, with xsl:version 2.0, is
    // forwards-compatible in the same way.
    const char *literal = "<out xsl:version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                          "<xsl:future><xsl:fallback>ok</xsl:fallback></xsl:future></out>";
    const xml::Document out = xml::Stylesheet::compile(QByteArray(literal), "literal.xsl").apply(input());
    EXPECT_EQ(S(out.root().text()), "ok");

    // the version of an HTML output is not the stylesheet's
    const char *html = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                       "<xsl:output method='html' version='4.0'/>"
                       "<xsl:template match='/'><p><xsl:frobnicate/></p></xsl:template></xsl:stylesheet>";
    // version='4.0' on xsl:output is the HTML version, so the stylesheet stays at 1.0 and the
    // unknown element is a compile error.
    EXPECT_THROW(xml::Stylesheet::compile(QByteArray(html), "html.xsl"), xml::EXmlError);
}

// A plain xsl:message does not stop the run. terminate='yes' and a call to an unknown function
// fail only at run time, and only when $mode selects their branch.
TEST(Xslt, RuntimeErrorsRaiseAndLeaveStylesheetUsable) {
    const xml::Stylesheet style = xml::Stylesheet::compile(
        sheet("<xsl:param name='mode'/>"
              "<xsl:template match='/'>"
              "<xsl:message>just a note</xsl:message>"
              "<xsl:if test=\"$mode = 'stop'\"><xsl:message terminate='yes'>stopped by request</xsl:message></xsl:if>"
              "<xsl:if test=\"$mode = 'fn'\"><xsl:value-of select='no-such-function()'/></xsl:if>"
              "done</xsl:template>"),
        "runtime.xsl");
    EXPECT_EQ(S(style.applyToBytes(input())), "done");

    // The run-time error carries both the source name and the message text.
    QString msg = ErrorOf<xml::EXmlError>([&] { style.applyToBytes(input(), {{"mode", "stop"}}); });
    EXPECT_TRUE(msg.contains("runtime.xsl")) << S(msg);
    EXPECT_TRUE(msg.contains("stopped by request")) << S(msg);
    msg = ErrorOf<xml::EXmlError>([&] { style.apply(input(), {{"mode", "stop"}}); });
    EXPECT_TRUE(msg.contains("stopped by request")) << S(msg);

    msg = ErrorOf<xml::EXmlError>([&] { style.apply(input(), {{"mode", "fn"}}); });
    EXPECT_TRUE(msg.contains("runtime.xsl")) << S(msg);

    // The failed runs leave the compiled stylesheet able to produce "done" again.
    EXPECT_EQ(S(style.applyToBytes(input())), "done");
    EXPECT_THROW(style.apply(xml::Document()), xml::EXmlError);
    // A default-constructed Stylesheet is null, and applying it raises EXmlError.
    EXPECT_THROW(xml::Stylesheet().apply(input()), xml::EXmlError);
}

TEST(Xslt, StylesheetFileFindsItsNeighbours) {
    // xsl:include and document() resolve against the stylesheet's own folder,
    // wherever the program runs from.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder name with a space makes relative references pass through path-to-URI conversion.
    const QString folder = dir.filePath("with space");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const char *name, const QByteArray &text) {
        QFile f(folder + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("part.xsl", "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                      "<xsl:template name='part'>part,</xsl:template></xsl:stylesheet>");
    write("data.xml", "<DATA v='neighbour'/>");
    write("main.xsl", sheet("<xsl:include href='part.xsl'/><xsl:template match='/'><xsl:call-template name='part'/>"
                            "<xsl:value-of select=\"document('data.xml')/DATA/@v\"/></xsl:template>"));
    const xml::Stylesheet style =
        xml::Stylesheet::compile(xml::Document::parseFile(folder + "/main.xsl", xml::Document::Blanks::Keep), "main.xsl");
    EXPECT_EQ(S(style.applyToBytes(input())), "part,neighbour");
}

TEST(Xslt, MovedStylesheetStillApplies) {
    xml::Stylesheet first = xml::Stylesheet::compile(sheet("<xsl:template match='/'>moved</xsl:template>"), "m.xsl");
    xml::Stylesheet second(std::move(first));
    // A moved-from Stylesheet reports isNull, for move construction and move assignment alike.
    EXPECT_TRUE(first.isNull());
    xml::Stylesheet third;
    third = std::move(second);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(S(third.applyToBytes(input())), "moved");
    // Assigning a newly compiled stylesheet replaces the old one, and later runs use the new
    // template.
    third = xml::Stylesheet::compile(sheet("<xsl:template match='/'>again</xsl:template>"), "n.xsl");
    EXPECT_EQ(S(third.applyToBytes(input())), "again");
}
