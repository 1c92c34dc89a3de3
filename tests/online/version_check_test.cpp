// The version check against a local server: the answers a data service may
// give, the addresses it may be given, time-outs, TLS and the rav command.

#include "online/version_check.h"
#include "online_support.h"
#include "../qt_printers.h"

#include "core/program.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace online;
using namespace onlinetest;

namespace {

const QString kRunning = QStringLiteral("2026.1.0.3");

TVersionCheckResult Check(const QString &base, int timeoutMs = 10000, const QString &caFile = QString()) {
    EnsureApplication();
    TVersionCheckOptions options;
    options.BaseURL = base;
    options.CAFile = caFile;
    options.TimeoutMs = timeoutMs;
    options.RunningVersion = kRunning;
    return CheckVersion(options);
}

// What a check reported through Finished().
struct TReports {
    explicit TReports(TVersionCheck &check) {
        QObject::connect(&check, &TVersionCheck::Finished, &check,
                         [this](const TVersionCheckResult &r) { Results.push_back(r); });
    }
    std::vector<TVersionCheckResult> Results;
};

bool IsConnectionMessage(const QString &message) {
    return message.startsWith(kConnectionMessage) && message.size() > kConnectionMessage.size();
}

// ------------------------------------------------------------ the answers

struct TAnswerCase {
    const char *name;
    QByteArray answer;
    TVersionCheckOutcome outcome;
    QString published;   // when read
    QString message;     // exact, or empty: checked by outcome rules below
};

QByteArray Doc(const QByteArray &inner) { return "<?xml version=\"1.0\"?>\n<VERSIONS>" + inner + "</VERSIONS>"; }

TEST(VersionCheckAnswers, EachAnswerGivesItsOutcomeAndMessage) {
    const QByteArray html404 =
        "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>\n<body><h1>Not Found</h1><p>No such page<br>"
        "</body></html>";
    const std::vector<TAnswerCase> cases = {
        {"equal", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2026.1.0.3\"/>")), TVersionCheckOutcome::vcoLatest,
         kRunning, kLatestVersionMessage},
        {"equal among other products",
         HttpAnswer(200, "OK", Doc("<OFFSETVIEWER version=\"9\"/><RAVEDITOR version=\"2026.1.0.3\"/><X/>")),
         TVersionCheckOutcome::vcoLatest, kRunning, kLatestVersionMessage},
        {"newer", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2027.0.0.1\"/>")), TVersionCheckOutcome::vcoAvailable,
         "2027.0.0.1", "Version \"2027.0.0.1\" is available. Please visit Tidewell website to download it."},
        {"older is announced too", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2025.9\"/>")),
         TVersionCheckOutcome::vcoAvailable, "2025.9",
         "Version \"2025.9\" is available. Please visit Tidewell website to download it."},
        {"suffix added", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2026.1.0.3-RC\"/>")),
         TVersionCheckOutcome::vcoAvailable, "2026.1.0.3-RC",
         "Version \"2026.1.0.3-RC\" is available. Please visit Tidewell website to download it."},
        {"no version attribute", HttpAnswer(200, "OK", Doc("<RAVEDITOR/>")), TVersionCheckOutcome::vcoAvailable, "",
         "Version \"\" is available. Please visit Tidewell website to download it."},
        {"version with spaces kept", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\" 2026.1.0.3\"/>")),
         TVersionCheckOutcome::vcoAvailable, " 2026.1.0.3",
         "Version \" 2026.1.0.3\" is available. Please visit Tidewell website to download it."},
        {"status is not examined", HttpAnswer(503, "Service Unavailable", Doc("<RAVEDITOR version=\"2026.1.0.3\"/>")),
         TVersionCheckOutcome::vcoLatest, kRunning, kLatestVersionMessage},
        {"404 page", HttpAnswer(404, "Not Found", html404, "text/html"), TVersionCheckOutcome::vcoDocumentError, "", ""},
        {"404 page that is XML", HttpAnswer(404, "Not Found", "<html><body>Not found</body></html>", "text/html"),
         TVersionCheckOutcome::vcoDocumentError, "", ""},
        {"not XML", HttpAnswer(200, "OK", "RAVEDITOR 2027.0", "text/plain"), TVersionCheckOutcome::vcoDocumentError, "", ""},
        {"empty body", HttpAnswer(200, "OK", ""), TVersionCheckOutcome::vcoDocumentError, "", ""},
        {"no RAVEDITOR", HttpAnswer(200, "OK", Doc("<OFFSETVIEWER version=\"2026.1.0.3\"/>")),
         TVersionCheckOutcome::vcoDocumentError, "", ""},
        {"RAVEDITOR only deeper down", HttpAnswer(200, "OK", Doc("<G><RAVEDITOR version=\"2026.1.0.3\"/></G>")),
         TVersionCheckOutcome::vcoDocumentError, "", ""},
        {"RAVEDITOR as the root", HttpAnswer(200, "OK", "<RAVEDITOR version=\"2026.1.0.3\"/>"),
         TVersionCheckOutcome::vcoDocumentError, "", ""},
        {"declared entity", HttpAnswer(200, "OK", "<!DOCTYPE V [<!ENTITY v \"2026.1.0.3\">]><V><RAVEDITOR version=\"&v;\"/></V>"),
         TVersionCheckOutcome::vcoDocumentError, "", ""},
    };
    for (const TAnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        TCannedServer server;
        ASSERT_TRUE(server.Listen());
        server.Serve("/Version.xml", c.answer);
        const TVersionCheckResult r = Check(server.BaseURL());
        EXPECT_EQ(r.Outcome, c.outcome) << r.Message.toStdString();
        EXPECT_EQ(r.URL, server.BaseURL() + "Version.xml");
        EXPECT_EQ(r.Running, kRunning);
        EXPECT_EQ(r.Published, c.published);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.Message, c.message);
        }
        if (c.outcome == TVersionCheckOutcome::vcoDocumentError) {
            // the reader's error naming the address, never the connection message
            EXPECT_TRUE(r.Message.contains(r.URL)) << r.Message.toStdString();
            EXPECT_FALSE(r.Message.startsWith(kConnectionMessage)) << r.Message.toStdString();
        }
        ASSERT_EQ(server.Requests().size(), 1);
        EXPECT_EQ(server.Requests()[0].Method, "GET");
        EXPECT_EQ(server.Requests()[0].Path, "/Version.xml");
    }
}

TEST(VersionCheckAnswers, LetterCaseOfTheVersionCounts) {
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    server.Serve("/svc/Version.xml", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2026.1-RC\"/>")));
    TVersionCheckOptions options;
    options.BaseURL = server.BaseURL("/svc/");
    options.RunningVersion = QStringLiteral("2026.1-rc");
    const TVersionCheckResult r = CheckVersion(options);
    EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoAvailable);
    EXPECT_EQ(r.Message, kVersionAvailableMessage.arg("2026.1-RC"));
    options.RunningVersion = QStringLiteral("2026.1-RC");
    EXPECT_EQ(CheckVersion(options).Outcome, TVersionCheckOutcome::vcoLatest);
}

TEST(VersionCheckAnswers, WithoutOwnVersionTheProgramsVersionIsCompared) {
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    server.Serve("/Version.xml",
                 HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"" + program::ProgramVersion().toUtf8() + "\"/>")));
    TVersionCheckOptions options;
    options.BaseURL = server.BaseURL();
    const TVersionCheckResult r = CheckVersion(options);
    EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoLatest) << r.Message.toStdString();
    EXPECT_EQ(r.Running, program::ProgramVersion());
}

TEST(VersionCheckAnswers, BodyIsReadUpToOneMebibyte) {
    // a valid document padded to exactly the limit is read; one byte more is refused
    const QByteArray head = "<V><RAVEDITOR version=\"2026.1.0.3\"/><!--";
    const QByteArray tail = "--></V>";
    QByteArray atLimit = head + QByteArray(kMaxVersionDocumentBytes - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(atLimit.size(), kMaxVersionDocumentBytes);
    QByteArray overLimit = atLimit;
    overLimit.insert(head.size(), 'y');
    const QByteArray twoMiB = head + QByteArray(2 * kMaxVersionDocumentBytes, 'x') + tail;

    struct {
        const char *name;
        QByteArray answer;
        TVersionCheckOutcome outcome;
    } cases[] = {
        {"at the limit", HttpAnswer(200, "OK", atLimit), TVersionCheckOutcome::vcoLatest},
        {"one byte over", HttpAnswer(200, "OK", overLimit), TVersionCheckOutcome::vcoDocumentError},
        {"two MiB", HttpAnswer(200, "OK", twoMiB), TVersionCheckOutcome::vcoDocumentError},
        // without a length the size is only known while reading
        {"two MiB, no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + twoMiB,
         TVersionCheckOutcome::vcoDocumentError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCannedServer server;
        ASSERT_TRUE(server.Listen());
        server.Serve("/Version.xml", c.answer);
        const TVersionCheckResult r = Check(server.BaseURL());
        EXPECT_EQ(r.Outcome, c.outcome) << r.Message.toStdString();
        if (c.outcome == TVersionCheckOutcome::vcoDocumentError) {
            EXPECT_EQ(r.Message, QStringLiteral("The version document \"%1\" is larger than 1048576 bytes").arg(r.URL));
            EXPECT_TRUE(r.Published.isEmpty());
        }
    }
}

TEST(VersionCheckAnswers, RedirectIsNotFollowed) {
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    const QByteArray target = server.BaseURL("/moved/").toUtf8() + "Version.xml";
    server.Serve("/Version.xml", HttpAnswer(301, "Moved Permanently", "<html><body>Moved</body></html>", "text/html",
                                            "Location: " + target + "\r\n"));
    server.Serve("/moved/Version.xml", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2026.1.0.3\"/>")));
    const TVersionCheckResult r = Check(server.BaseURL());
    EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoDocumentError) << r.Message.toStdString();
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Path, "/Version.xml");
}

TEST(VersionCheckAnswers, RequestCarriesNoCredentialsOrCookies) {
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    server.Serve("/Version.xml", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2026.1.0.3\"/>"), "application/xml",
                                            "Set-Cookie: session=abc\r\n"));
    ASSERT_EQ(Check(server.BaseURL()).Outcome, TVersionCheckOutcome::vcoLatest);
    ASSERT_EQ(Check(server.BaseURL()).Outcome, TVersionCheckOutcome::vcoLatest);
    ASSERT_EQ(server.Requests().size(), 2);
    for (const TRequest &request : server.Requests()) {
        const QByteArray head = request.Head.toLower();
        EXPECT_FALSE(head.contains("\r\nauthorization:")) << head.toStdString();
        EXPECT_FALSE(head.contains("\r\ncookie:")) << head.toStdString();
        EXPECT_TRUE(head.contains("\r\nuser-agent: rav editor/")) << head.toStdString();
    }
}

// ------------------------------------------------------------ failures to connect

TEST(VersionCheckConnection, SilentServerEndsWithTheTimeout) {
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    server.SetSilent(true);
    QElapsedTimer clock;
    clock.start();
    const TVersionCheckResult r = Check(server.BaseURL(), 300);
    EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoConnectionError);
    EXPECT_EQ(r.Message, kConnectionMessage + "The server did not answer within 0.3 seconds");
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_LT(clock.elapsed(), 10000);   // it ended at all, long before the default 30 s
}

TEST(VersionCheckConnection, TransportFailuresGiveTheConnectionMessage) {
    struct {
        const char *name;
        QByteArray answer;   // empty: nobody listens
    } cases[] = {
        {"nobody listens", QByteArray()},
        {"body cut off", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n<V><RAVEDITOR"},
        {"no HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCannedServer server;
        ASSERT_TRUE(server.Listen());
        const QString base = server.BaseURL();
        if (c.answer.isEmpty())
            server.Close();
        else
            server.Serve("/Version.xml", c.answer);
        const TVersionCheckResult r = Check(base);
        EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoConnectionError) << r.Message.toStdString();
        EXPECT_TRUE(IsConnectionMessage(r.Message)) << r.Message.toStdString();
        EXPECT_TRUE(r.Failed());
        EXPECT_FALSE(r.Available());
    }
}

// ------------------------------------------------------------ addresses

TEST(VersionCheckAddress, ServiceURLsAppendToTheBase) {
    EXPECT_EQ(VersionDocumentURL("https://data.example.org/rav/").toString(),
              "https://data.example.org/rav/Version.xml");
    EXPECT_EQ(MeasurementFormURL("https://data.example.org/").toString(), "https://data.example.org/MeasurementForm");
    // the scheme in any letter case, sent in lower case
    EXPECT_EQ(VersionDocumentURL("HTTPS://data.example.org/").scheme(), "https");
    EXPECT_EQ(VersionDocumentURL("HttP://127.0.0.1:8080/a/").toString(), "http://127.0.0.1:8080/a/Version.xml");
    EXPECT_EQ(VersionDocumentURL("  https://h.example/  ").toString(), "https://h.example/Version.xml");
    EXPECT_TRUE(DefaultDataServiceURL().startsWith("https://"));
    EXPECT_NO_THROW(VersionDocumentURL(DefaultDataServiceURL()));
}

TEST(VersionCheckAddress, UnusableBasesAreRefusedNamingThem) {
    struct {
        QString base;
        QString message;
    } cases[] = {
        {"https://data.example.org/rav", "The data service address \"https://data.example.org/rav\" does not end with \"/\""},
        {"https://data.example.org", "The data service address \"https://data.example.org\" does not end with \"/\""},
        {"https://data.example.org/?a=/", "The data service address \"https://data.example.org/?a=/\" does not end with \"/\""},
        {"ftp://data.example.org/", "The data service address \"ftp://data.example.org/\" is neither an https nor an http URL"},
        {"file:///srv/rav/", "The data service address \"file:///srv/rav/\" is not an absolute URL"},
        {"data/rav/", "The data service address \"data/rav/\" is not an absolute URL"},
        {"", "The data service address \"\" is not an absolute URL"},
        {"https://user:secret@data.example.org/",
         "The data service address \"https://data.example.org/\" must not carry a user name or password"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        try {
            VersionDocumentURL(c.base);
            ADD_FAILURE() << "accepted";
        } catch (const EOnlineError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // the check reports it without touching the network
        const TVersionCheckResult r = Check(c.base);
        EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoSetupError);
        EXPECT_EQ(r.Message, c.message);
    }
}

TEST(VersionCheckAddress, SettingOverridesTheCompiledBase) {
    EnsureApplication();
    QSettings settings(QStringLiteral("ZAN"), QStringLiteral("RAV Editor 2"));
    settings.remove(QStringLiteral("DataService/BaseURL"));
    EXPECT_EQ(DataServiceBaseURL(), DefaultDataServiceURL());
    settings.setValue(QStringLiteral("DataService/BaseURL"), QStringLiteral("   "));
    EXPECT_EQ(DataServiceBaseURL(), DefaultDataServiceURL());

    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    server.Serve("/mirror/Version.xml", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"2026.1.0.3\"/>")));
    settings.setValue(QStringLiteral("DataService/BaseURL"), server.BaseURL("/mirror/"));
    settings.sync();
    EXPECT_EQ(DataServiceBaseURL(), server.BaseURL("/mirror/"));
    EXPECT_TRUE(QFile::exists(ConfigFolder().filePath("ZAN/RAV Editor 2.conf")));
    TVersionCheckOptions options;   // no base given: the setting's
    options.RunningVersion = kRunning;
    const TVersionCheckResult r = CheckVersion(options);
    EXPECT_EQ(r.Outcome, TVersionCheckOutcome::vcoLatest) << r.Message.toStdString();
    EXPECT_EQ(r.URL, server.BaseURL("/mirror/") + "Version.xml");
    settings.remove(QStringLiteral("DataService/BaseURL"));
}

// ------------------------------------------------------------ the asynchronous check

TEST(VersionCheckAsync, FinishedComesOnceFromTheEventLoop) {
    EnsureApplication();
    TVersionCheck check;
    TReports reports(check);
    const std::vector<TVersionCheckResult> &finished = reports.Results;
    TVersionCheckOptions options;
    options.BaseURL = QStringLiteral("https://data.example.org/no-slash");
    check.Start(options);
    EXPECT_TRUE(check.IsRunning());
    EXPECT_EQ(finished.size(), 0);   // not from inside Start()
    ASSERT_TRUE(SpinUntil([&] { return finished.size() > 0; }));
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(check.IsRunning());
    EXPECT_EQ(finished[0].Outcome, TVersionCheckOutcome::vcoSetupError);
}

TEST(VersionCheckAsync, CancelledCheckReportsNothingAndCanStartAgain) {
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    server.SetSilent(true);
    TVersionCheck check;
    TReports reports(check);
    const std::vector<TVersionCheckResult> &finished = reports.Results;
    TVersionCheckOptions options;
    options.BaseURL = server.BaseURL();
    options.TimeoutMs = 200;
    check.Start(options);
    EXPECT_THROW(check.Start(options), EOnlineError);   // one at a time
    ASSERT_TRUE(SpinUntil([&] { return server.Requests().size() == 1; }));
    check.Cancel();
    EXPECT_FALSE(check.IsRunning());
    SpinUntil([] { return false; }, 500);   // past the time-out
    EXPECT_EQ(finished.size(), 0);

    server.SetSilent(false);
    server.Serve("/Version.xml", HttpAnswer(200, "OK", Doc("<RAVEDITOR version=\"x\"/>")));
    options.TimeoutMs = 10000;
    check.Start(options);
    ASSERT_TRUE(SpinUntil([&] { return finished.size() > 0; }));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].Published, "x");
}

} // namespace
