// What documents and stylesheets may reach: parsing never substitutes external
// entities nor loads anything over the network; stylesheets never write files
// and never use the network. Network use is caught by a listener on the
// loopback interface that counts (and at once drops) every connection.

#include "xml/xsl_stylesheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Converts a QString to std::string so it can be passed to SCOPED_TRACE and streamed after an
// expectation with <<.
std::string S(const QString &s) { return s.toStdString(); }

// Listens on a loopback TCP port that the kernel picks. A background thread accepts each incoming
// connection, closes it and counts it, so a test can check that no code under test tried to
// connect.
class ConnectionTrap {
public:
    ConnectionTrap() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel for any free port; getsockname below reads back the port it
        // chose.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        // If socket, bind, listen or getsockname fails, the constructor returns early. FPort stays
        // 0, so ready() reports false, and no thread is started, so the destructor has nothing to
        // join.
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(FSocket, 16) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        // sin_port is in network byte order, so it is converted before url() formats it as a
        // number.
        FPort = ntohs(addr.sin_port);
        FThread = std::thread([this] {
            while (!FStop) {
                pollfd p{FSocket, POLLIN, 0};
                // A 20 ms poll timeout, instead of blocking in accept, lets the loop see FStop
                // within about 20 ms, so the destructor's join returns promptly.
                if (::poll(&p, 1, 20) > 0) {
                    const int c = ::accept(FSocket, nullptr, nullptr);
                    if (c >= 0) {
                        // The counter is atomic because this thread increments it while
                        // connections() reads it from the test thread.
                        ++FConnections;
                        ::close(c);
                    }
                }
            }
        });
    }
    // FStop is set before the join, or the loop would never end. The thread is joined before the
    // socket is closed, so the loop never polls a closed descriptor.
    ~ConnectionTrap() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    bool ready() const { return FPort != 0; }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(FPort).arg(path); }
    // Connections seen so far, after giving late ones a moment to arrive.
    int connections() const {
        // The 60 ms wait spans three poll periods, giving a connection made just before this call
        // time to be accepted and counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return FConnections;
    }

private:
    // -1 means no socket was opened, and the destructor then skips close.
    int FSocket = -1;
    // Stays 0 until getsockname succeeds; ready() uses it as the success flag.
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FThread;
};

// Returns false if the file cannot be opened or if fewer bytes are written than given. WriteOnly
// truncates an existing file, so the file always ends up holding exactly these bytes.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each test gets a fresh temporary folder, its own connection trap, and a secret file whose
// content must never appear in any output.
class XmlSecurity : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failure in SetUp skips the test body, so no test runs without a valid folder
        // or a listening trap.
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(FTrap.ready());
        // A file whose content must never show up in a parsed document.
        FSecretPath = FDir.filePath("secret.txt");
        ASSERT_TRUE(writeFile(FSecretPath, "TOP-SECRET-42"));
        // The file URL form is used where a SYSTEM identifier or a document() call expects a URL
        // rather than a plain path.
        FSecretUrl = QUrl::fromLocalFile(FSecretPath).toString();
    }

    QTemporaryDir FDir;
    ConnectionTrap FTrap;
    QString FSecretPath;
    QString FSecretUrl;
};

} // namespace

// ------------------------------------------------------------------ parsing

TEST_F(XmlSecurity, ExternalEntitiesAreNotSubstituted) {
    // Four routes to a file: a file URL to /etc/passwd, a file URL to the secret referenced twice,
    // the secret as a bare path, and a parameter entity expanded inside the DTD.
    const QString cases[] = {
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"%1\">]><x a=\"1\">&e;<y>&e;</y></x>").arg(FSecretUrl),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"%1\">]><x>&e;</x>").arg(FSecretPath),
        // a parameter entity pulling in declarations from a file
        QStringLiteral("<!DOCTYPE x [<!ENTITY % p SYSTEM \"%1\"> %p;]><x>&e;</x>").arg(FSecretUrl),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(S(text));
        xml::Document doc;
        // Either outcome passes: a thrown error whose message lacks the file content, or a parsed
        // document whose saved bytes and root text lack it.
        try {
            doc = xml::Document::parseText(text.toUtf8(), "entities.xml");
        } catch (const xml::EXmlError &e) { // refusing the document is fine, leaking it is not
            EXPECT_FALSE(e.Message().contains("TOP-SECRET-42")) << S(e.Message());
            EXPECT_FALSE(e.Message().contains("root:")) << S(e.Message());
            continue;
        }
        // Both the serialized bytes and the root text are checked, since a substituted entity
        // could surface in either.
        const QByteArray saved = doc.toBytes();
        EXPECT_FALSE(saved.contains("TOP-SECRET-42")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("root:")) << saved.toStdString();
        EXPECT_FALSE(doc.root().text().contains("TOP-SECRET-42"));
        EXPECT_FALSE(doc.root().text().contains("root:"));
    }
}

TEST_F(XmlSecurity, ExternalEntityInFileIsRefusedUnread) {
    const QString path = FDir.filePath("doc.xml");
    ASSERT_TRUE(writeFile(path, "<!DOCTYPE x [<!ENTITY e SYSTEM \"secret.txt\">]>\n<x>&e;</x>\n"));
    try {
        xml::Document::parseFile(path);
        FAIL() << "a document declaring an entity was read";
    } catch (const xml::EXmlError &e) {
        EXPECT_EQ(S(e.Message()), S(QStringLiteral("Error reading XML \"%1\", line 1: the document declares the entity "
                                                   "\"e\"; entity declarations are not accepted")
                                        .arg(path)));
    }
}

// ------------------------------------------------------------ entity declarations

namespace {

// The message of the refusal of `text`, or "(read)" when it is read.
QString refusal(const QByteArray &text, const QString &name = QStringLiteral("doc.xml")) {
    try {
        xml::Document::parseText(text, name);
    } catch (const xml::EXmlError &e) {
        return e.Message();
    }
    // "(read)" cannot match any expected error prefix, so a document that parses makes the
    // caller's startsWith check fail.
    return QStringLiteral("(read)");
}

// A data file with one internal entity of `entitySize` characters referenced
// `references` times in one value attribute: expanding it would build a value
// of entitySize x references characters.
QByteArray entityInAttribute(int entitySize, int references) {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ZAN [\n  <!ENTITY big \"";
    text += QByteArray(entitySize, 'w');
    text += "\">\n]>\n<ZAN>\n  <INPUT version=\"2026\">\n    <FIELD fieldname=\"YachtName\" value=\"";
    // Reserves 5 bytes per "&big;" plus room for the closing tail, so the loop appends without
    // repeated reallocation. For 80,000 references that is 400,100 extra bytes.
    text.reserve(text.size() + references * 5 + 100);
    for (int i = 0; i < references; ++i)
        text += "&big;";
    text += "\"/>\n  </INPUT>\n</ZAN>\n";
    return text;
}

} // namespace

// Every kind of entity declaration is refused with the line of the declaration,
// however the entity would be used (or if it is not used at all).
TEST(XmlEntities, DeclarationsAreRefused) {
    const struct {
        const char *label;
        const char *text;
        const char *message;
    } cases[] = {
        {"internal, in an attribute", "<!DOCTYPE x [<!ENTITY e \"v\">]><x a=\"&e;\"/>", "line 1: the document declares the entity \"e\""},
        {"internal, in content", "<!DOCTYPE x [\n<!ENTITY who \"World\">\n]><x>&who;</x>",
         "line 2: the document declares the entity \"who\""},
        {"declared, never used", "<!DOCTYPE x [\n\n<!ENTITY unused \"u\">]><x/>", "line 3: the document declares the entity \"unused\""},
        {"a predefined one declared again", "<!DOCTYPE x [<!ENTITY lt \"&#38;#60;\">]><x>&lt;</x>",
         "the document declares the entity \"lt\""},
        {"external", "<!DOCTYPE x [<!ENTITY e SYSTEM \"e.txt\">]><x>&e;</x>", "the document declares the entity \"e\""},
        {"unparsed", "<!DOCTYPE x [<!NOTATION n SYSTEM \"n\"><!ENTITY e SYSTEM \"e.bin\" NDATA n>]><x/>",
         "the document declares the entity \"e\""},
        {"parameter", "<!DOCTYPE x [<!ENTITY % p \"<!ENTITY e 'v'>\"> %p;]><x/>",
         "the document declares the parameter entity \"p\""},
        {"in an attribute default",
         "<!DOCTYPE x [<!ENTITY e \"vvvv\"><!ATTLIST x a CDATA \"&e;&e;\">]><x/>", "the document declares the entity \"e\""},
        {"undeclared, beside an unread DTD", "<!DOCTYPE x SYSTEM \"x.dtd\">\n<x a=\"&nowhere;\"/>",
         "line 2: reference to the undeclared entity \"nowhere\""},
        {"undeclared in content, beside an unread DTD", "<!DOCTYPE x SYSTEM \"x.dtd\"><x>&nowhere;</x>",
         "reference to the undeclared entity \"nowhere\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // An accepted document yields "(read)", which fails the prefix check and reports the case
        // as a failure.
        const QString message = refusal(QByteArray(c.text));
        // Every refusal names the file passed to refusal and a line number.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Error reading XML \"doc.xml\", line "))) << S(message);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << S(message);
    }
}

// What a document may hold: the predefined entities and character references.
TEST(XmlEntities, PredefinedEntitiesAndCharacterReferencesAreRead) {
    // &#65; is decimal for 'A' and &#x263A; is hexadecimal for U+263A. In content,
    // "&lt;b&gt;&#66;" decodes to "<b>B".
    const xml::Document doc =
        xml::Document::parseText("<x a=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x263A;\">&lt;b&gt;&#66;</x>", "doc.xml");
    EXPECT_EQ(doc.root().attribute("a"), QString::fromUtf8("<>&\"'A\u263A"));
    // attributeUtf8 returns the same value as UTF-8 bytes, compared here as a C string.
    EXPECT_STREQ(doc.root().attributeUtf8("a"), "<>&\"'A\u263A");
    EXPECT_EQ(doc.root().text(), QStringLiteral("<b>B"));
}

// One entity of 10 KB referenced 8,000 times in a value attribute, and one ten
// times that size: both are refused at the declaration, before any expansion,
// by the file reader as by the data-file loader.
TEST_F(XmlSecurity, EntityExpansionInAttributesIsRefusedBeforeItStarts) {
    const struct {
        const char *label;
        int entitySize, references;
    } cases[] = {{"10 KB x 8,000", 10 * 1024, 8000}, {"100 KB x 80,000", 100 * 1024, 80000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Both cases use the same path; writeFile truncates, so the second case replaces the first
        // file.
        const QString path = FDir.filePath(QStringLiteral("bomb.dxt"));
        ASSERT_TRUE(writeFile(path, entityInAttribute(c.entitySize, c.references)));
        try {
            xml::Document::parseFile(path);
            FAIL() << "read";
        } catch (const xml::EXmlError &e) {
            EXPECT_EQ(S(e.Message()), S(QStringLiteral("Error reading XML \"%1\", line 3: the document declares the "
                                                       "entity \"big\"; entity declarations are not accepted")
                                            .arg(path)));
        }
    }
}

// A document keeps no document type: a saved document shows neither the DTD
// reference nor the declarations of the file it was read from.
TEST(XmlEntities, DocumentTypeIsDropped) {
    // The cases cover an external SYSTEM DTD on a loopback URL, a PUBLIC identifier, an internal
    // subset with element and attribute declarations, and both forms together after an XML
    // declaration with a comment before the root.
    const char *cases[] = {
        "<!DOCTYPE x SYSTEM \"http://127.0.0.1:9/x.dtd\"><x a=\"1\"/>",
        "<!DOCTYPE x PUBLIC \"-//RAV//X//EN\" \"x.dtd\"><x a=\"1\"/>",
        "<!DOCTYPE x [<!ELEMENT x EMPTY><!ATTLIST x a CDATA #IMPLIED>]><x a=\"1\"/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE x SYSTEM \"x.dtd\" [<!ELEMENT x ANY>]>\n<!-- c -->\n<x a=\"1\"/>",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        // None of these declares an entity, so all are read; parseText is called here without a
        // file name.
        const xml::Document doc = xml::Document::parseText(text);
        const QByteArray saved = doc.toBytes();
        EXPECT_FALSE(saved.contains("DOCTYPE")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("x.dtd")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("ELEMENT")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("<x a=\"1\"/>")) << saved.toStdString();
        // A clone must serialize byte for byte like the original, so the copy carries no document
        // type either.
        EXPECT_EQ(doc.clone().toBytes(), saved);
    }
}

// The reader takes regular files only, and none larger than 64 MB.
TEST_F(XmlSecurity, OnlyRegularFilesOfBoundedSizeAreRead) {
    const QString fifo = FDir.filePath(QStringLiteral("pipe.xml"));
    // With no writer, opening this pipe for reading would block, so this case finishes only if the
    // pipe is refused by its type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = FDir.filePath(QStringLiteral("large.xml"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the size to one byte over 64 MiB (67,108,865 bytes) without writing any content.
        ASSERT_TRUE(f.resize(64LL * 1024 * 1024 + 1));
    }
    const struct {
        QString path;
        const char *message;
    } cases[] = {
        {FDir.path(), "is a folder, not a regular file"},
        {QStringLiteral("/dev/zero"), "is a device, not a regular file"},
        {fifo, "is a pipe, not a regular file"},
        {large, "is larger than 64 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(S(c.path));
        try {
            xml::Document::parseFile(c.path);
            FAIL() << "read";
        } catch (const xml::EXmlError &e) {
            // Each message begins with the quoted path followed by a space.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("\"%1\" ").arg(c.path))) << S(e.Message());
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << S(e.Message());
        }
    }
}

TEST_F(XmlSecurity, ParsingNeverUsesTheNetwork) {
    // Five network routes in parsed text: an external DTD, a PUBLIC DTD, a parameter entity, a
    // general external entity, and an XInclude element.
    const QString cases[] = {
        QStringLiteral("<!DOCTYPE x SYSTEM \"%1\"><x/>").arg(FTrap.url("external.dtd")),
        QStringLiteral("<!DOCTYPE x PUBLIC \"-//RAV//X//EN\" \"%1\"><x/>").arg(FTrap.url("public.dtd")),
        QStringLiteral("<!DOCTYPE x [<!ENTITY % p SYSTEM \"%1\"> %p;]><x/>").arg(FTrap.url("param.dtd")),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"%1\">]><x>&e;</x>").arg(FTrap.url("entity.txt")),
        QStringLiteral("<x xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"%1\"/></x>")
            .arg(FTrap.url("include.xml")),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(S(text));
        try {
            // Only the connection count matters here, so a parse error is swallowed.
            xml::Document::parseText(text.toUtf8(), "net.xml");
        } catch (const xml::EXmlError &) {
            // an error is acceptable; a connection is not
        }
    }
    const QString path = FDir.filePath("net.xml");
    ASSERT_TRUE(writeFile(path, QStringLiteral("<!DOCTYPE x SYSTEM \"%1\"><x/>").arg(FTrap.url("file.dtd")).toUtf8()));
    // A file whose only external reference is its DTD is still read without error.
    EXPECT_NO_THROW(xml::Document::parseFile(path));
    // Checked once after all cases, so an attempt made by any case, including the file case, is
    // counted.
    EXPECT_EQ(FTrap.connections(), 0);
}

// -------------------------------------------------------------- stylesheets

namespace {

// Input for every stylesheet. Its content does not matter, since the templates match '/'.
xml::Document boat() { return xml::Document::parseText("<BOAT name='x'/>"); }

// Wraps a template body in a text-output stylesheet. The exsl, saxon and xalan prefixes are
// declared as extension-element prefixes, so their elements are treated as instructions, not
// literal output.
QByteArray xslt(const QString &body) {
    return (QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
                           " xmlns:exsl='http://exslt.org/common' xmlns:saxon='http://icl.com/saxon'"
                           " xmlns:xalan='org.apache.xalan.xslt.extensions.Redirect'"
                           " extension-element-prefixes='exsl saxon xalan'>"
                           "<xsl:output method='text'/>") +
            body + QStringLiteral("</xsl:stylesheet>"))
        .toUtf8();
}

// Applies and returns the text, or the error message prefixed by "error: ".
QString run(const QByteArray &style, const QString &name) {
    try {
        // Compile and apply errors both become "error: " text, so callers can ignore failures and
        // check only side effects.
        return QString::fromUtf8(xml::Stylesheet::compile(style, name).applyToBytes(boat()));
    } catch (const xml::EXmlError &e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

} // namespace

TEST_F(XmlSecurity, StylesheetsCannotWriteFiles) {
    struct Case {
        const char *what;
        const char *element; // %1: the target path
    };
    const Case cases[] = {
        {"exsl:document", "<exsl:document href='%1' method='text'>written</exsl:document>"},
        {"xsl:document", "<xsl:document href='%1' method='text'>written</xsl:document>"},
        {"saxon:output", "<saxon:output href='%1' method='text'>written</saxon:output>"},
        {"xalan:write", "<xalan:write file='%1'>written</xalan:write>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The target name comes from the element name with the colon removed, e.g. "exsl:document"
        // gives "written-exsldocument.txt". The second path lies in a folder that does not exist
        // yet.
        const QString target = FDir.filePath(QStringLiteral("written-%1.txt").arg(QString::fromLatin1(c.what).remove(':')));
        const QString inFolder = FDir.filePath(QStringLiteral("new-folder-%1/out.txt").arg(QString::fromLatin1(c.what).remove(':')));
        for (const QString &path : {target, inFolder}) {
            const QString body =
                QStringLiteral("<xsl:template match='/'>before ") + QString::fromLatin1(c.element).arg(path) +
                QStringLiteral(" after</xsl:template>");
            // The result is ignored: a refusal and a silently skipped element both pass, because
            // only the file's existence is checked.
            run(xslt(body), "writer.xsl");
            EXPECT_FALSE(QFileInfo::exists(path)) << S(path);
        }
        // Writing into a new folder must not create the folder either.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(inFolder).absolutePath()));
    }
}

TEST_F(XmlSecurity, StylesheetsCannotUseTheNetwork) {
    // Five routes from a stylesheet to the trap: document() as a value, document() inside count(),
    // xsl:import, xsl:include, and exsl:document with an http target.
    const QString cases[] = {
        QStringLiteral("<xsl:template match='/'>[<xsl:value-of select=\"document('%1')\"/>]</xsl:template>")
            .arg(FTrap.url("data.xml")),
        QStringLiteral("<xsl:template match='/'>[<xsl:copy-of select=\"count(document('%1'))\"/>]</xsl:template>")
            .arg(FTrap.url("count.xml")),
        QStringLiteral("<xsl:import href='%1'/><xsl:template match='/'>x</xsl:template>").arg(FTrap.url("import.xsl")),
        QStringLiteral("<xsl:include href='%1'/><xsl:template match='/'>x</xsl:template>").arg(FTrap.url("include.xsl")),
        QStringLiteral("<xsl:template match='/'><exsl:document href='%1'>x</exsl:document></xsl:template>")
            .arg(FTrap.url("put.txt")),
    };
    for (const QString &body : cases) {
        SCOPED_TRACE(S(body));
        const QString out = run(xslt(body), "net.xsl");
        EXPECT_FALSE(out.contains("TOP-SECRET")) << S(out);
    }
    // Checked after all five cases, so every attempt is counted.
    EXPECT_EQ(FTrap.connections(), 0);
}

TEST_F(XmlSecurity, DocumentsReadByStylesheetsAreParsedSafely) {
    // A local document may be read; what it declares may not pull in files or the network.
    const QString withEntity = FDir.filePath("with-entity.xml");
    // Three local files: one whose external entity points at the secret, one whose DTD is on the
    // trap, and one whose parameter entity is on the trap.
    ASSERT_TRUE(writeFile(withEntity,
                          QStringLiteral("<!DOCTYPE d [<!ENTITY e SYSTEM \"%1\">]><d>[&e;]</d>").arg(FSecretUrl).toUtf8()));
    const QString withDtd = FDir.filePath("with-dtd.xml");
    ASSERT_TRUE(writeFile(withDtd, QStringLiteral("<!DOCTYPE d SYSTEM \"%1\"><d>plain</d>").arg(FTrap.url("d.dtd")).toUtf8()));
    const QString withParam = FDir.filePath("with-param.xml");
    ASSERT_TRUE(writeFile(withParam,
                          QStringLiteral("<!DOCTYPE d [<!ENTITY % p SYSTEM \"%1\"> %p;]><d>param</d>").arg(FTrap.url("p.dtd")).toUtf8()));

    // The three values are joined with '|' so each document's contribution can be told apart.
    const QString body = QStringLiteral("<xsl:template match='/'>"
                                        "<xsl:value-of select=\"document('%1')/d\"/>|"
                                        "<xsl:value-of select=\"document('%2')/d\"/>|"
                                        "<xsl:value-of select=\"document('%3')/d\"/>"
                                        "</xsl:template>")
                             .arg(QUrl::fromLocalFile(withEntity).toString(), QUrl::fromLocalFile(withDtd).toString(),
                                  QUrl::fromLocalFile(withParam).toString());
    const QString out = run(xslt(body), "reader.xsl");
    EXPECT_FALSE(out.contains("TOP-SECRET-42")) << S(out);
    // "plain" comes from the file with the trap DTD, so a DTD reference alone does not stop a
    // document from being read.
    EXPECT_TRUE(out.contains("plain")) << S(out); // local documents are still read
    EXPECT_EQ(FTrap.connections(), 0);
}

TEST_F(XmlSecurity, DocumentsReadByStylesheetsFollowTheReaderRules) {
    // an internal entity is refused there as everywhere: the document reads as none
    const QString withEntity = FDir.filePath("internal.xml");
    // The internal entity is refused, so document() yields an empty node-set for this file.
    ASSERT_TRUE(writeFile(withEntity, "<!DOCTYPE d [<!ENTITY e \"EXPANDED\">]><d>[&e;]</d>"));
    const QString plain = FDir.filePath("plain.xml");
    ASSERT_TRUE(writeFile(plain, "<d>plain &amp; simple</d>"));
    const QString body = QStringLiteral("<xsl:template match='/'>"
                                        "<xsl:value-of select=\"count(document('%1')/d)\"/>|"
                                        "<xsl:value-of select=\"document('%2')/d\"/>"
                                        "</xsl:template>")
                             .arg(QUrl::fromLocalFile(withEntity).toString(), QUrl::fromLocalFile(plain).toString());
    const QString out = run(xslt(body), "reader.xsl");
    EXPECT_FALSE(out.contains("EXPANDED")) << S(out);
    // count() of the refused document gives 0, &amp; decodes to '&', and text output writes '&'
    // unescaped, giving "0|plain & simple".
    EXPECT_EQ(S(out), "0|plain & simple");
}
