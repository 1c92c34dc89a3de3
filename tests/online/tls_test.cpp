// The version check over TLS: a certificate the system does not trust is
// refused, and trusted once its CA file is named. The certificates are made
// for the test run by openssl and served from the loopback interface.

#include "online/version_check.h"
#include "online_support.h"
#include "../qt_printers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace online;
using namespace onlinetest;

namespace {

// A self-signed certificate for 127.0.0.1 with its key, as PEM files.
struct TSelfSigned {
    QString CertificateFile;
    QString KeyFile;
    QSslCertificate Certificate;
    QSslKey Key;
};

TSelfSigned MakeSelfSigned(const QTemporaryDir &folder, const QString &name) {
    TSelfSigned made;
    made.CertificateFile = folder.filePath(name + ".crt");
    made.KeyFile = folder.filePath(name + ".key");
    QProcess openssl;
    openssl.start(QStandardPaths::findExecutable("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                   "2", "-subj", "/CN=RAV test " + name, "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                   made.KeyFile, "-out", made.CertificateFile});
    // Waits at most 60 seconds, and a nonzero exit status also counts as failure.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        ADD_FAILURE() << "openssl failed: " << openssl.readAllStandardError().toStdString();
        return made;
    }
    QFile cert(made.CertificateFile), key(made.KeyFile);
    if (cert.open(QIODevice::ReadOnly))
        made.Certificate = QSslCertificate(&cert, QSsl::Pem);
    if (key.open(QIODevice::ReadOnly))
        made.Key = QSslKey(&key, QSsl::Ec, QSsl::Pem);
    return made;
}

class VersionCheckTls : public ::testing::Test {
protected:
    // Runs once for the suite, so both certificates are shared by every test. "other" is an
    // unrelated self-signed certificate, used as a CA that did not sign the server's certificate.
    static void SetUpTestSuite() {
        EnsureApplication();
        ASSERT_FALSE(QStandardPaths::findExecutable("openssl").isEmpty()) << "openssl is not installed";
        ASSERT_TRUE(QSslSocket::supportsSsl()) << "no TLS backend";
        // Raw static pointers keep these alive across tests until `TearDownTestSuite`. Deleting
        // `Folder` removes the PEM files.
        Folder = new QTemporaryDir;
        Server = new TSelfSigned(MakeSelfSigned(*Folder, "server"));
        Other = new TSelfSigned(MakeSelfSigned(*Folder, "other"));
    }
    static void TearDownTestSuite() {
        delete Server;
        delete Other;
        delete Folder;
    }

    // The running version equals the one the server publishes, so a successful check gives
    // `vcoLatest`.
    TVersionCheckResult Check(TCannedServer &server, const QString &caFile) {
        TVersionCheckOptions options;
        options.BaseURL = server.BaseURL();
        options.CAFile = caFile;
        options.RunningVersion = QStringLiteral("2026.1");
        options.TimeoutMs = 20000;
        return CheckVersion(options);
    }

    static QTemporaryDir *Folder;
    static TSelfSigned *Server;
    static TSelfSigned *Other;
};

QTemporaryDir *VersionCheckTls::Folder = nullptr;
TSelfSigned *VersionCheckTls::Server = nullptr;
TSelfSigned *VersionCheckTls::Other = nullptr;

TEST_F(VersionCheckTls, UntrustedCertificateIsRefusedTrustedOneAccepted) {
    ASSERT_FALSE(Server->Certificate.isNull());
    ASSERT_FALSE(Server->Key.isNull());
    TCannedServer server(Server->Certificate, Server->Key);
    ASSERT_TRUE(server.Listen());
    // The root element is not `ZAN`, yet the trusted case expects `vcoLatest`.
    server.Serve("/Version.xml", HttpAnswer(200, "OK", "<V><RAVEDITOR version=\"2026.1\"/></V>"));
    ASSERT_TRUE(server.BaseURL().startsWith("https://127.0.0.1:"));

    struct {
        const char *name;
        QString caFile;
        TVersionCheckOutcome outcome;
    } cases[] = {
        {"the server's CA", Server->CertificateFile, TVersionCheckOutcome::vcoLatest},
        {"system store only", QString(), TVersionCheckOutcome::vcoConnectionError},
        {"another CA", Other->CertificateFile, TVersionCheckOutcome::vcoConnectionError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TVersionCheckResult r = Check(server, c.caFile);
        EXPECT_EQ(r.Outcome, c.outcome) << r.Message.toStdString();
        if (c.outcome == TVersionCheckOutcome::vcoConnectionError) {
            EXPECT_TRUE(r.Message.startsWith(kConnectionMessage));
            // The message is longer than `kConnectionMessage`, so the TLS error's own text was
            // appended.
            EXPECT_GT(r.Message.size(), kConnectionMessage.size());   // the TLS error's own text follows
        } else {
            EXPECT_EQ(r.Message, kLatestVersionMessage);
        }
    }
    // the refused handshakes never got as far as a request
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(VersionCheckTls, UnusableCAFileIsNamed) {
    const QString missing = Folder->filePath("missing.pem");
    const QString notPem = Folder->filePath("not.pem");
    QFile file(notPem);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a certificate\n");
    file.close();
    TCannedServer server(Server->Certificate, Server->Key);
    ASSERT_TRUE(server.Listen());
    // A missing file, text that is not PEM, and a PEM key that is not a certificate must each give
    // a setup error that quotes the path.
    for (const QString &ca : {missing, notPem, Server->KeyFile}) {
        SCOPED_TRACE(ca.toStdString());
        const TVersionCheckResult r = Check(server, ca);
        EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoSetupError);
        EXPECT_TRUE(r.Message.contains("\"" + ca + "\"")) << r.Message.toStdString();
    }
    // Setup errors come before any connection, so the server records no request.
    EXPECT_EQ(server.Requests().size(), 0);
}

} // namespace
