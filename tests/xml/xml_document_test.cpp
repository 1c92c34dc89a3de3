// Parsing, navigating, building, querying and saving documents through the
// xml::Document / xml::Node layer.

#include "../qt_printers.h"

#include "core/safe_write.h"
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The macro supplies the data folder at compile time. The trailing slash lets file names be
// appended directly.
const QString kDataDir = QStringLiteral(RAV_TEST_DATA_DIR "/xml/");

// Converts to std::string so that gtest prints readable values when a comparison fails.
std::string S(const QString &s) { return s.toStdString(); }

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content rather than failing here.
QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Produces "name:value" for each node, with an empty value when the attribute is absent. For
// example, a GROUP without a fieldname gives "GROUP:", which lets the tests check order and
// element names together.
std::vector<QString> attributeValues(const std::vector<xml::Node> &nodes, const char *name) {
    std::vector<QString> result;
    for (const xml::Node &n : nodes)
        result.push_back(n.name() + ':' + n.attribute(name));
    return result;
}

// Parses the file again on each call, so every test gets its own document and none sees another's
// changes.
xml::Document navigationFixture() { return xml::Document::parseFile(kDataDir + "navigation.xml"); }

} // namespace

// ------------------------------------------------------------------ parsing

TEST(XmlParse, ReadsFileWithLineNumbers) {
    const xml::Document doc = navigationFixture();
    const xml::Node root = doc.root();
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(S(root.name()), "ROOT");
    EXPECT_EQ(root.line(), 3);
    EXPECT_EQ(root.firstChildElement().line(), 4);
    EXPECT_EQ(S(root.attribute("version")), "2026.0");
}

TEST(XmlParse, IllFormedTextNamesSourceAndLine) {
    struct Case {
        const char *what;
        const char *text;
    };
    // The first fault is on line 3; where later lines are faulty too, the
    // message still points at line 3, not at a later symptom.
    const Case cases[] = {
        {"unquoted attribute", "<A>\n  <B/>\n  <C x=1/>\n</A>"},
        {"mismatched end tag", "<A>\n  <B>\n  </C>\n</A>"},
        {"undefined entity", "<A>\n  <B/>\n  <C>&nope;</C>\n</A>"},
        {"second root", "<A>\n</A>\n<B/>"},
        {"stray ampersand", "<?xml version=\"1.0\"?>\n<A>\n fish & chips\n</A>"},
        {"not UTF-8", "<A>\n  <B/>\n  <C>\xFF</C>\n</A>"},
        {"later faults too", "<A>\n  <B/>\n  <C x=1/>\n  <D y=2/>\n  <E z=3/>\n</A>"},
        {"later undefined entities", "<A>\n  <B/>\n  <C>&one;</C>\n  <D/>\n  <E>&two;</E>\n</A>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString msg = ErrorOf<xml::EXmlError>([&] { xml::Document::parseText(QByteArray(c.text), "menu.xml"); });
        EXPECT_TRUE(msg.contains("\"menu.xml\", line 3:")) << S(msg);
        EXPECT_FALSE(msg.contains("line 5")) << S(msg);
    }
}

// The same holds for files: the message must name the full path it was given and the faulty line.
TEST(XmlParse, IllFormedFileNamesPathAndLine) {
    const QString path = kDataDir + "ill_formed_line4.xml";
    const QString msg = ErrorOf<xml::EXmlError>([&] { xml::Document::parseFile(path); });
    EXPECT_TRUE(msg.contains(path)) << S(msg);
    EXPECT_TRUE(msg.contains("line 4")) << S(msg);
}

// A file that does not exist raises EXmlError, and the message carries the path.
TEST(XmlParse, MissingFileNamesPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("absent.xml");
    const QString msg = ErrorOf<xml::EXmlError>([&] { xml::Document::parseFile(path); });
    EXPECT_TRUE(msg.contains(path)) << S(msg);
}

// Each of the five inputs has no root element: null, empty, whitespace only, a declaration alone,
// or a comment alone. Each must raise an error that names the source given. A zero-byte file must
// name its path the same way.
TEST(XmlParse, EmptyOrRootlessInputIsAnError) {
    const QByteArray inputs[] = {QByteArray(), QByteArray(""), QByteArray("  \n\t "),
                                 QByteArray("<?xml version=\"1.0\"?>\n"), QByteArray("<!-- only a comment -->")};
    for (const QByteArray &in : inputs) {
        SCOPED_TRACE(in.toStdString());
        const QString msg = ErrorOf<xml::EXmlError>([&] { xml::Document::parseText(in, "blank.xml"); });
        EXPECT_TRUE(msg.contains("blank.xml")) << S(msg);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("empty.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString msg = ErrorOf<xml::EXmlError>([&] { xml::Document::parseFile(path); });
    EXPECT_TRUE(msg.contains(path)) << S(msg);
}

// By default, whitespace-only text between elements is dropped, but C's lone blank is kept, so the
// root text is "x" + " " = "x ". Keep also retains the newlines and indentation: "\n  " + "x" +
// "\n  " + " " + "\n".
TEST(XmlParse, BlanksDroppedOrKept) {
    const QByteArray text("<A>\n  <B>x</B>\n  <C> </C>\n</A>");
    const xml::Document dropped = xml::Document::parseText(text);
    const xml::Document kept = xml::Document::parseText(text, "(text)", xml::Document::Blanks::Keep);
    EXPECT_EQ(S(dropped.root().text()), "x ");
    EXPECT_EQ(S(kept.root().text()), "\n  x\n   \n");
}

// --------------------------------------------------------------- navigation

TEST(XmlNavigate, ChildrenInDocumentOrderSkipOtherNodes) {
    const xml::Document doc = navigationFixture();
    const xml::Node root = doc.root();

    std::vector<xml::Node> iterated;
    for (xml::Node n : xml::Children(root))
        iterated.push_back(n);
    const std::vector<QString> all = {"FIELD:A", "GROUP:", "FIELD:P", "FIELD:C", "GROUP:"};
    EXPECT_EQ(attributeValues(iterated, "fieldname"), all);
    EXPECT_EQ(attributeValues(root.childElements(), "fieldname"), all);

    std::vector<xml::Node> fields;
    for (xml::Node n : xml::Children(root, "FIELD"))
        fields.push_back(n);
    const std::vector<QString> direct = {"FIELD:A", "FIELD:P", "FIELD:C"};
    EXPECT_EQ(attributeValues(fields, "fieldname"), direct);
    EXPECT_EQ(attributeValues(root.childElements("FIELD"), "fieldname"), direct);
    EXPECT_EQ(attributeValues(root.childElements("GROUP"), "name"),
              (std::vector<QString>{"GROUP:g1", "GROUP:g2"}));
    EXPECT_TRUE(root.childElements("MISSING").empty());
    // FIELD A, the root's first child, has no child elements.
    EXPECT_TRUE(root.firstChildElement().firstChildElement().isNull());
}

// nextSiblingElement(name) skips siblings with other names, so from g1 it reaches P. Without a
// name it returns the very next element. The root's parent is null rather than the document.
TEST(XmlNavigate, FirstAndNextSiblingByName) {
    const xml::Document doc = navigationFixture();
    const xml::Node root = doc.root();

    const xml::Node group = root.firstChildElement("GROUP");
    EXPECT_EQ(S(group.attribute("name")), "g1");
    const xml::Node p = group.nextSiblingElement("FIELD");
    EXPECT_EQ(S(p.attribute("fieldname")), "P");
    EXPECT_EQ(S(p.nextSiblingElement().attribute("fieldname")), "C");
    EXPECT_EQ(S(p.nextSiblingElement("GROUP").attribute("name")), "g2");
    EXPECT_TRUE(p.nextSiblingElement("GROUP").nextSiblingElement().isNull());
    EXPECT_TRUE(root.firstChildElement("NOPE").isNull());

    EXPECT_TRUE(root.parent().isNull());
    EXPECT_EQ(p.parent(), root);
    // The nested FIELD is found through g2, and its parent is g2 rather than the root.
    const xml::Node inner = p.nextSiblingElement("GROUP").firstChildElement("FIELD");
    EXPECT_EQ(S(inner.attribute("inner")), "yes");
    EXPECT_EQ(S(inner.parent().attribute("name")), "g2");
    EXPECT_EQ(S(p.text()), "text of P");
}

// attributes() keeps document order (z, a, m), not sorted order. Entities in values are decoded,
// and attribute, attributeUtf8 and attributes() all return the same caption.
TEST(XmlNavigate, AttributesInDocumentOrderWithEntitiesDecoded) {
    const xml::Document doc = navigationFixture();
    const xml::Node a = doc.root().firstChildElement("FIELD");
    const std::vector<std::pair<QString, QString>> expected = {
        {"fieldname", "A"}, {"z", "1"}, {"a", "2"}, {"m", "3"}};
    EXPECT_EQ(a.attributes(), expected);

    const xml::Node p = a.nextSiblingElement("FIELD");
    const QString caption = QStringLiteral("Tom & Jerry say \"hi\"");
    EXPECT_EQ(p.attribute("caption"), caption);
    ASSERT_NE(p.attributeUtf8("caption"), nullptr);
    EXPECT_EQ(QString::fromUtf8(p.attributeUtf8("caption")), caption);
    EXPECT_EQ(p.attributes()[1], std::make_pair(QStringLiteral("caption"), caption));
}

// Tells a present but empty attribute apart from an absent one. The fallback and nullptr are used
// only when the attribute is absent. Values are returned untrimmed, and character references are
// decoded.
TEST(XmlNavigate, PresentAbsentAndEmptyAttributes) {
    const xml::Document doc = xml::Document::parseText(
        "<A full='x&lt;y&#198;&#x2764;' empty='' spaced=' 1 '><B/></A>");
    const xml::Node a = doc.root();

    EXPECT_TRUE(a.hasAttribute("full"));
    EXPECT_TRUE(a.hasAttribute("empty"));
    EXPECT_FALSE(a.hasAttribute("absent"));

    // The character references &#198; and &#x2764; come back as U+00C6 and U+2764.
    EXPECT_EQ(a.attribute("full", "fb"), QString::fromUtf8("x<y\u00C6\u2764"));
    EXPECT_EQ(S(a.attribute("empty", "fb")), "");
    EXPECT_FALSE(a.attribute("empty", "fb").isNull());
    EXPECT_EQ(S(a.attribute("absent", "fb")), "fb");
    EXPECT_TRUE(a.attribute("absent").isNull());
    EXPECT_EQ(S(a.attribute(QStringLiteral("spaced"))), " 1 ");

    ASSERT_NE(a.attributeUtf8("full"), nullptr);
    EXPECT_STREQ(a.attributeUtf8("full"), "x<y\u00C6\u2764");
    ASSERT_NE(a.attributeUtf8("empty"), nullptr);
    EXPECT_STREQ(a.attributeUtf8("empty"), "");
    EXPECT_EQ(a.attributeUtf8("absent"), nullptr);
    // B has no attributes at all, so attributeUtf8 returns nullptr for it.
    EXPECT_EQ(a.firstChildElement().attributeUtf8("full"), nullptr);
}

TEST(XmlNavigate, AttributesReferringToDeclaredEntitiesAreNotRead) {
    // No document read here declares entities: one that does is refused, so no
    // attribute is ever left as a list of text and entity references.
    EXPECT_THROW(xml::Document::parseText("<!DOCTYPE A [<!ENTITY who \"World\"><!ENTITY amp2 \"&#38;#38;\">]>"
                                          "<A v=\"Hello &who;!\" w=\"&amp2;\" x=\"plain\"><B>&who;</B></A>"),
                 xml::EXmlError);
    // The predefined &amp; and the character reference &#87; decode to "&" and "W". Serializing
    // and parsing again gives the same decoded attribute list.
    const xml::Document doc = xml::Document::parseText("<A v=\"Hello &amp; &#87;orld!\" x=\"plain\"/>");
    ASSERT_NE(doc.root().attributeUtf8("v"), nullptr);
    EXPECT_STREQ(doc.root().attributeUtf8("v"), "Hello & World!");
    const std::vector<std::pair<QString, QString>> expected = {{"v", "Hello & World!"}, {"x", "plain"}};
    EXPECT_EQ(doc.root().attributes(), expected);
    const xml::Document back = xml::Document::parseText(doc.toBytes());
    EXPECT_EQ(back.root().attributes(), expected);
}

// A default-constructed Node or Document answers every query with null, empty or the fallback
// value, and none of these calls fails.
TEST(XmlNavigate, NullNodeIsHarmless) {
    const xml::Node n;
    EXPECT_TRUE(n.isNull());
    EXPECT_FALSE(n.isElement());
    EXPECT_FALSE(n.hasAttribute("a"));
    EXPECT_EQ(S(n.attribute("a", "fb")), "fb");
    EXPECT_EQ(n.attributeUtf8("a"), nullptr);
    EXPECT_TRUE(n.attributes().empty());
    EXPECT_TRUE(n.childElements().empty());
    EXPECT_TRUE(n.firstChildElement().isNull());
    EXPECT_TRUE(n.nextSiblingElement().isNull());
    EXPECT_TRUE(n.parent().isNull());
    EXPECT_TRUE(n.selectSingleNode("*").isNull());
    EXPECT_TRUE(xml::Document().root().isNull());
    EXPECT_TRUE(xml::Document().selectSingleNode("/*").isNull());
}

// ----------------------------------------------------------------- building

TEST(XmlBuild, AttributesKeepCreationOrder) {
    // Setting an existing attribute replaces its value in place, so alpha stays second. Once alpha
    // is removed and set again, it becomes the last attribute.
    xml::Document doc = xml::Document::create("DATA");
    xml::Node root = doc.root();
    root.setAttribute("zeta", "1");
    root.setAttribute("alpha", "2");
    root.setAttribute(QStringLiteral("mid"), "3");
    root.setAttribute("alpha", "changed");
    const std::vector<std::pair<QString, QString>> expected = {{"zeta", "1"}, {"alpha", "changed"}, {"mid", "3"}};
    EXPECT_EQ(root.attributes(), expected);
    EXPECT_STREQ(root.attributeUtf8("alpha"), "changed");
    EXPECT_TRUE(doc.toBytes().contains("<DATA zeta=\"1\" alpha=\"changed\" mid=\"3\"/>")) << doc.toBytes().toStdString();

    root.removeAttribute("alpha");
    EXPECT_FALSE(root.hasAttribute("alpha"));
    EXPECT_EQ(root.attributes().size(), 2u);
    root.setAttribute("alpha", "again");
    EXPECT_EQ(root.attributes().back().first.toStdString(), "alpha");
}

// Values are stored as given, with no entity interpretation on the way in: "&amp;" stays five
// characters. Serializing escapes them, so parsing back returns the same text. The null QString is
// read back as empty rather than as "fb", because the attribute exists.
TEST(XmlBuild, AttributeValuesAreStoredVerbatim) {
    const QString values[] = {QStringLiteral("a & b"), QStringLiteral("&amp;"), QStringLiteral("<x> \"q\" 'a'"),
                              QStringLiteral("&#65;"), QString::fromUtf8("\u00C6gir \u00FC"), QString()};
    for (const QString &v : values) {
        SCOPED_TRACE(S(v));
        xml::Document doc = xml::Document::create("R");
        doc.root().setAttribute("v", v);
        doc.root().setAttribute("v", v); // replacing keeps it verbatim too
        EXPECT_EQ(doc.root().attribute("v", "fb"), v);
        const xml::Document back = xml::Document::parseText(doc.toBytes());
        EXPECT_EQ(back.root().attribute("v", "fb"), v);
    }
}

// setText removes every existing child (OLD here) and stores the text literally. Each text,
// including one containing "]]>", must survive a serialize-and-parse round trip.
TEST(XmlBuild, SetTextEscapesAndReplacesContent) {
    const QString texts[] = {QStringLiteral("a < b & c > d"), QStringLiteral("&amp; stays literal"),
                             QStringLiteral("&#65;&lt;"), QStringLiteral("\"quoted\" 'single'"),
                             QString::fromUtf8("\u00C6gir \u00FC"), QStringLiteral("]]>")};
    for (const QString &t : texts) {
        SCOPED_TRACE(S(t));
        xml::Document doc = xml::Document::create("R");
        xml::Node item = doc.root().appendChild("ITEM");
        item.appendChild("OLD");
        item.setText(t);
        EXPECT_EQ(item.text(), t);
        EXPECT_TRUE(item.firstChildElement().isNull());
        const xml::Document back = xml::Document::parseText(doc.toBytes());
        EXPECT_EQ(back.root().firstChildElement("ITEM").text(), t);
    }
    xml::Document doc = xml::Document::create("R");
    doc.root().setText("a < b & c");
    // In the saved text, < and & inside content appear as &lt; and &amp;.
    EXPECT_TRUE(doc.toBytes().contains("<R>a &lt; b &amp; c</R>")) << doc.toBytes().toStdString();
}

// appendCopy makes a deep copy of the node inside the target document. After copying, the source
// is changed and then destroyed, yet the copy must keep the original attributes, child and text,
// and must sit after FIRST. Reparsing the target must give identical bytes.
TEST(XmlBuild, AppendCopyIsDeepAndIndependent) {
    xml::Document target = xml::Document::create("TARGET");
    xml::Node existing = target.root().appendChild("FIRST");
    xml::Node copy;
    {
        xml::Document source = xml::Document::parseText(
            "<SRC><ITEM b='2' a='1'>text<SUB c='3'/></ITEM><OTHER/></SRC>");
        xml::Node item = source.root().firstChildElement("ITEM");
        copy = target.root().appendCopy(item);
        item.setAttribute("a", "changed in source");
        item.firstChildElement().remove();
    } // the source document is gone; the copy must not depend on it
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(S(copy.name()), "ITEM");
    EXPECT_EQ(copy.parent(), target.root());
    EXPECT_EQ(existing.nextSiblingElement(), copy);
    const std::vector<std::pair<QString, QString>> attrs = {{"b", "2"}, {"a", "1"}};
    EXPECT_EQ(copy.attributes(), attrs);
    EXPECT_EQ(S(copy.firstChildElement("SUB").attribute("c")), "3");
    EXPECT_EQ(S(copy.text()), "text");
    EXPECT_EQ(target.toBytes(), xml::Document::parseText(target.toBytes()).toBytes());
    EXPECT_TRUE(target.toBytes().contains("<ITEM b=\"2\" a=\"1\">text<SUB c=\"3\"/></ITEM>"))
        << target.toBytes().toStdString();
}

// Removing B unlinks it together with its child X and nulls the handle. A and C stay in order.
// Elements without an n attribute show as "A:" and "C:".
TEST(XmlBuild, RemoveUnlinksOnlyThatNode) {
    xml::Document doc = xml::Document::parseText("<R><A/><B><X/></B><C/></R>");
    xml::Node b = doc.root().firstChildElement("B");
    b.remove();
    EXPECT_TRUE(b.isNull());
    const std::vector<QString> names = {"A:", "C:"};
    EXPECT_EQ(attributeValues(doc.root().childElements(), "n"), names);
    EXPECT_TRUE(doc.selectSingleNode("//X").isNull());
    xml::Node().remove(); // harmless on a null handle
}

// setRoot discards the old root and all its children. clone makes an independent deep copy. An
// empty document clones to a null document, and setRoot on it creates the root.
TEST(XmlBuild, SetRootReplacesAndCloneIsIndependent) {
    xml::Document doc = xml::Document::parseText("<OLD><A/></OLD>");
    xml::Node root = doc.setRoot("NEW");
    EXPECT_EQ(doc.root(), root);
    EXPECT_EQ(S(doc.root().name()), "NEW");
    EXPECT_TRUE(doc.root().firstChildElement().isNull());

    root.appendChild(QStringLiteral("CHILD")).setAttribute("k", "v");
    xml::Document copy = doc.clone();
    doc.root().firstChildElement().setAttribute("k", "changed");
    EXPECT_EQ(S(copy.root().firstChildElement("CHILD").attribute("k")), "v");

    xml::Document empty;
    EXPECT_TRUE(empty.clone().isNull());
    empty.setRoot("FRESH");
    EXPECT_EQ(S(empty.root().name()), "FRESH");
}

// -------------------------------------------------------------------- XPath

TEST(XmlXPath, SelectsFirstMatchInDocumentOrder) {
    const xml::Document doc = navigationFixture();
    const xml::Node root = doc.root();
    const xml::Node c = root.selectSingleNode("FIELD[@fieldname='C']");
    const xml::Node g2 = root.selectSingleNode("GROUP[2]");
    ASSERT_FALSE(c.isNull());
    ASSERT_FALSE(g2.isNull());

    struct Case {
        xml::Node context; // null: the document
        const char *xpath;
        const char *expected; // "name:fieldname/name" of the node found
    };
    const Case cases[] = {
        {xml::Node(), "/ROOT/FIELD[@fieldname='P']", "FIELD:P/"},
        {xml::Node(), "//FIELD[@fieldname='P']", "FIELD:P/"},
        {xml::Node(), "//GROUP/FIELD[@fieldname='P']", "FIELD:P/"},
        {xml::Node(), "//FIELD[@inner]", "FIELD:P/"},
        {xml::Node(), "//GROUP", "GROUP:/g1"},
        {xml::Node(), "//FIELD[@fieldname='C'] | //GROUP", "GROUP:/g1"},
        {xml::Node(), "(//FIELD)[last()]", "FIELD:P/"},
        {root, "FIELD[@fieldname='P']", "FIELD:P/"},
        {root, "FIELD[3]", "FIELD:C/"},
        {root, "GROUP[@name='g2']", "GROUP:/g2"},
        {c, "preceding-sibling::*", "FIELD:A/"},
        {c, "preceding-sibling::*[1]", "FIELD:P/"},
        {c, "following-sibling::GROUP", "GROUP:/g2"},
        {c, "..", "ROOT:/"},
        {g2, "FIELD", "FIELD:P/"},
        {g2, "/ROOT/*", "FIELD:A/"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.xpath);
        const xml::Node found = t.context.isNull() ? doc.selectSingleNode(t.xpath) : t.context.selectSingleNode(t.xpath);
        ASSERT_FALSE(found.isNull());
        // Builds "name:fieldname/name" with blanks for absent attributes, so an element with
        // neither attribute shows as "ROOT:/".
        EXPECT_EQ(S(found.name() + ':' + found.attribute("fieldname") + '/' + found.attribute("name")), t.expected);
    }
    // the two FIELD P elements are told apart by where the search starts
    EXPECT_TRUE(root.selectSingleNode("FIELD[@fieldname='P']").hasAttribute("caption"));
    EXPECT_TRUE(g2.selectSingleNode("FIELD[@fieldname='P']").hasAttribute("inner"));
}

// An attribute node or a text node can be returned. It is not an element, and its text() is the
// decoded value.
TEST(XmlXPath, AttributeAndTextResults) {
    const xml::Document doc = navigationFixture();
    const xml::Node attr = doc.selectSingleNode("//FIELD[@fieldname='P']/@caption");
    ASSERT_FALSE(attr.isNull());
    EXPECT_FALSE(attr.isElement());
    EXPECT_EQ(S(attr.text()), "Tom & Jerry say \"hi\"");
    const xml::Node text = doc.selectSingleNode("//FIELD[@fieldname='P']/text()");
    ASSERT_FALSE(text.isNull());
    EXPECT_EQ(S(text.text()), "text of P");
}

// Expressions that give a number, string or boolean return null rather than raising. "GROUP" from
// the document finds nothing because the document's only child is ROOT. FIELD A has no FIELD
// child.
TEST(XmlXPath, NothingSelectedGivesNull) {
    const xml::Document doc = navigationFixture();
    const char *none[] = {"//FIELD[@fieldname='Q']", "/OTHER", "GROUP", "count(//FIELD)", "'a string'",
                          "1 = 1", "//FIELD[@fieldname='P']/NOPE"};
    for (const char *xpath : none) {
        SCOPED_TRACE(xpath);
        EXPECT_TRUE(doc.selectSingleNode(xpath).isNull());
    }
    EXPECT_TRUE(doc.root().firstChildElement().selectSingleNode("FIELD").isNull());
}

TEST(XmlXPath, NamespaceNodesAreNotReturned) {
    // A namespace node is a temporary the evaluator frees with its result; a
    // handle to it would dangle.
    const xml::Document doc = xml::Document::parseText("<R xmlns:p='urn:p'><p:A/></R>");
    EXPECT_TRUE(doc.root().selectSingleNode("namespace::*[name()='p']").isNull());
    EXPECT_FALSE(doc.root().selectSingleNode("*").isNull());
}

// Each malformed expression raises EXmlError with the expression text in the message. A later
// valid query on the same document must still succeed.
TEST(XmlXPath, InvalidExpressionRaises) {
    const xml::Document doc = navigationFixture();
    const char *bad[] = {"//FIELD[", "/ROOT/", "FIELD[@fieldname='P'", "unknown-function()", "//*[", "@@a", ""};
    for (const char *xpath : bad) {
        SCOPED_TRACE(xpath);
        const QString msg = ErrorOf<xml::EXmlError>([&] { doc.root().selectSingleNode(xpath); });
        EXPECT_TRUE(msg.contains(QString::fromUtf8(xpath))) << S(msg);
    }
    // a failed expression leaves later evaluations working
    EXPECT_FALSE(doc.selectSingleNode("//GROUP").isNull());
}

// ------------------------------------------------------------------- saving

TEST(XmlSave, BuiltDocumentExactText) {
    xml::Document doc = xml::Document::create("DATA");
    xml::Node root = doc.root();
    root.setAttribute("version", "1");
    xml::Node item = root.appendChild("ITEM");
    item.setAttribute("name", QString::fromUtf8("\u00C6gir \u00FC"));
    item.setText(QString::fromUtf8("\u00C6gir \u00FC & co"));
    root.appendChild("EMPTY");
    root.appendChild("GROUP").appendChild("ITEM").setAttribute("name", "x");

    const QByteArray expected = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<DATA version=\"1\">\n"
                                           "  <ITEM name=\"\xC3\x86gir \xC3\xBC\">\xC3\x86gir \xC3\xBC &amp; co</ITEM>\n"
                                           "  <EMPTY/>\n"
                                           "  <GROUP>\n"
                                           "    <ITEM name=\"x\"/>\n"
                                           "  </GROUP>\n"
                                           "</DATA>\n");
    EXPECT_EQ(doc.toBytes().toStdString(), expected.toStdString());
}

TEST(XmlSave, ParsedDocumentIsReindentedAsUtf8) {
    // Latin-1 input with tab indentation comes out as UTF-8, two blanks deep.
    const QByteArray latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                            "<R>\n\t<A n=\"\xC6\">\n\t\t\t<B>\xFC</B>\n\t</A>\n<!-- note -->\n</R>\n");
    const xml::Document doc = xml::Document::parseText(latin1);
    const QByteArray expected("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<R>\n"
                              "  <A n=\"\xC3\x86\">\n"
                              "    <B>\xC3\xBC</B>\n"
                              "  </A>\n"
                              "  <!-- note -->\n"
                              "</R>\n");
    EXPECT_EQ(doc.toBytes().toStdString(), expected.toStdString());
    // The Latin-1 byte decodes to U+00C6 when read back through the API.
    EXPECT_EQ(doc.root().firstChildElement().attribute("n"), QString::fromUtf8("\u00C6"));
}

// Saving a parsed save gives identical bytes. The caption, the empty attribute, the text and the
// order of children all survive the round trip.
TEST(XmlSave, RoundTripKeepsContent) {
    const xml::Document doc = navigationFixture();
    const QByteArray once = doc.toBytes();
    const xml::Document back = xml::Document::parseText(once);
    EXPECT_EQ(back.toBytes(), once);

    const xml::Node p = back.selectSingleNode("/ROOT/FIELD[@fieldname='P']");
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(S(p.attribute("caption")), "Tom & Jerry say \"hi\"");
    ASSERT_NE(p.attributeUtf8("empty"), nullptr);
    EXPECT_STREQ(p.attributeUtf8("empty"), "");
    EXPECT_EQ(S(p.text()), "text of P");
    EXPECT_EQ(attributeValues(back.root().childElements(), "fieldname"),
              attributeValues(doc.root().childElements(), "fieldname"));
    EXPECT_EQ(back.root().firstChildElement().attributes(), doc.root().firstChildElement().attributes());
}

// The new save fully replaces a longer old file, so no old bytes remain. Only out.xml is left in
// the folder; the Hidden flag would reveal any temporary file.
TEST(XmlSave, SaveReplacesTargetAndLeavesNoTemporary) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.xml");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content that is longer than the new document, to show nothing of it survives "
                "old content that is longer than the new document, to show nothing of it survives");
    }
    xml::Document doc = xml::Document::create("SAVED");
    doc.root().setAttribute("n", QString::fromUtf8("\u00FC"));
    doc.save(path);

    EXPECT_EQ(readAll(path), doc.toBytes());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xml"});
    EXPECT_EQ(S(xml::Document::parseFile(path).root().attribute("n")), "\u00FC");
}

// Saving into a missing folder raises EFileError naming the path. It neither creates the folder
// nor leaves any file behind.
TEST(XmlSave, MissingFolderRaisesAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("not-there");
    const QString path = folder + "/out.xml";
    const xml::Document doc = xml::Document::create("SAVED");
    try {
        doc.save(path);
        ADD_FAILURE() << "save into a missing folder succeeded";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(path)) << S(e.Message());
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// TInjectFailures makes the write step fail with ENOSPC until the end of its block. The message
// must name the path and the system's reason, and the file behind the link must keep "<OLD/>".
TEST(XmlSave, SaveGoesThroughTheSafeWriter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath("real.xml");
    const QString link = dir.filePath("link.xml");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<OLD/>");
    }
    ASSERT_TRUE(QFile::link(real, link));
    const xml::Document doc = xml::Document::create("SAVED");

    // a full disk names the file and the system's reason; the old text stays
    {
        safewrite::TInjectFailures inject(
            [](safewrite::TWriteStep step) { return step == safewrite::TWriteStep::wsWrite ? ENOSPC : 0; });
        EXPECT_EQ(ErrorOf([&] { doc.save(link); }),
                  QStringLiteral("Cannot write \"%1\": %2").arg(link, QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }
    EXPECT_EQ(readAll(real), "<OLD/>");

    // through a link the linked file is replaced and the link stays; no backup
    doc.save(link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), doc.toBytes());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"link.xml", "real.xml"}));
    // a folder is not replaced
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
    EXPECT_EQ(ErrorOf([&] { doc.save(dir.filePath("folder.xml")); }),
              QStringLiteral("Cannot write \"%1\": it is a folder").arg(dir.filePath("folder.xml")));
}
