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
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

std::string S(const QString &s) { return s.toStdString(); }

class ConnectionTrap {
public:
    ConnectionTrap() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(FSocket, 16) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        FPort = ntohs(addr.sin_port);
        FThread = std::thread([this] {
            while (!FStop) {
                pollfd p{FSocket, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    const int c = ::accept(FSocket, nullptr, nullptr);
                    if (c >= 0) {
                        ++FConnections;
                        ::close(c);
                    }
                }
            }
        });
    }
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
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return FConnections;
    }

private:
    int FSocket = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FThread;
};

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class XmlSecurity : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(FTrap.ready());
        // A file whose content must never show up in a parsed document.
        FSecretPath = FDir.filePath("secret.txt");
        ASSERT_TRUE(writeFile(FSecretPath, "TOP-SECRET-42"));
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
        try {
            doc = xml::Document::parseText(text.toUtf8(), "entities.xml");
        } catch (const xml::EXmlError &e) { // refusing the document is fine, leaking it is not
            EXPECT_FALSE(e.Message().contains("TOP-SECRET-42")) << S(e.Message());
            EXPECT_FALSE(e.Message().contains("root:")) << S(e.Message());
            continue;
        }
        const QByteArray saved = doc.toBytes();
        EXPECT_FALSE(saved.contains("TOP-SECRET-42")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("root:")) << saved.toStdString();
        EXPECT_FALSE(doc.root().text().contains("TOP-SECRET-42"));
        EXPECT_FALSE(doc.root().text().contains("root:"));
    }
}

TEST_F(XmlSecurity, ExternalEntityInFileIsNotSubstituted) {
    const QString path = FDir.filePath("doc.xml");
    ASSERT_TRUE(writeFile(path, "<!DOCTYPE x [<!ENTITY e SYSTEM \"secret.txt\">]>\n<x>&e;</x>\n"));
    const xml::Document doc = xml::Document::parseFile(path);
    EXPECT_FALSE(doc.toBytes().contains("TOP-SECRET-42")) << doc.toBytes().toStdString();
    EXPECT_FALSE(doc.root().text().contains("TOP-SECRET-42"));
}

TEST_F(XmlSecurity, ParsingNeverUsesTheNetwork) {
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
            xml::Document::parseText(text.toUtf8(), "net.xml");
        } catch (const xml::EXmlError &) {
            // an error is acceptable; a connection is not
        }
    }
    const QString path = FDir.filePath("net.xml");
    ASSERT_TRUE(writeFile(path, QStringLiteral("<!DOCTYPE x SYSTEM \"%1\"><x/>").arg(FTrap.url("file.dtd")).toUtf8()));
    EXPECT_NO_THROW(xml::Document::parseFile(path));
    EXPECT_EQ(FTrap.connections(), 0);
}

// -------------------------------------------------------------- stylesheets

namespace {

xml::Document boat() { return xml::Document::parseText("<BOAT name='x'/>"); }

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
        const QString target = FDir.filePath(QStringLiteral("written-%1.txt").arg(QString::fromLatin1(c.what).remove(':')));
        const QString inFolder = FDir.filePath(QStringLiteral("new-folder-%1/out.txt").arg(QString::fromLatin1(c.what).remove(':')));
        for (const QString &path : {target, inFolder}) {
            const QString body =
                QStringLiteral("<xsl:template match='/'>before ") + QString::fromLatin1(c.element).arg(path) +
                QStringLiteral(" after</xsl:template>");
            run(xslt(body), "writer.xsl");
            EXPECT_FALSE(QFileInfo::exists(path)) << S(path);
        }
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(inFolder).absolutePath()));
    }
}

TEST_F(XmlSecurity, StylesheetsCannotUseTheNetwork) {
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
    EXPECT_EQ(FTrap.connections(), 0);
}

TEST_F(XmlSecurity, DocumentsReadByStylesheetsAreParsedSafely) {
    // A local document may be read; what it declares may not pull in files or the network.
    const QString withEntity = FDir.filePath("with-entity.xml");
    ASSERT_TRUE(writeFile(withEntity,
                          QStringLiteral("<!DOCTYPE d [<!ENTITY e SYSTEM \"%1\">]><d>[&e;]</d>").arg(FSecretUrl).toUtf8()));
    const QString withDtd = FDir.filePath("with-dtd.xml");
    ASSERT_TRUE(writeFile(withDtd, QStringLiteral("<!DOCTYPE d SYSTEM \"%1\"><d>plain</d>").arg(FTrap.url("d.dtd")).toUtf8()));
    const QString withParam = FDir.filePath("with-param.xml");
    ASSERT_TRUE(writeFile(withParam,
                          QStringLiteral("<!DOCTYPE d [<!ENTITY % p SYSTEM \"%1\"> %p;]><d>param</d>").arg(FTrap.url("p.dtd")).toUtf8()));

    const QString body = QStringLiteral("<xsl:template match='/'>"
                                        "<xsl:value-of select=\"document('%1')/d\"/>|"
                                        "<xsl:value-of select=\"document('%2')/d\"/>|"
                                        "<xsl:value-of select=\"document('%3')/d\"/>"
                                        "</xsl:template>")
                             .arg(QUrl::fromLocalFile(withEntity).toString(), QUrl::fromLocalFile(withDtd).toString(),
                                  QUrl::fromLocalFile(withParam).toString());
    const QString out = run(xslt(body), "reader.xsl");
    EXPECT_FALSE(out.contains("TOP-SECRET-42")) << S(out);
    EXPECT_TRUE(out.contains("plain")) << S(out); // local documents are still read
    EXPECT_EQ(FTrap.connections(), 0);
}
