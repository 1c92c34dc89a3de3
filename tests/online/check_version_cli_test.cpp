// rav check-version as a script runs it: its output, JSON and exit status,
// against a local server.

#include "online/version_check.h"
#include "online_support.h"
#include "../qt_printers.h"

#include "core/program.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace online;
using namespace onlinetest;

namespace {

// `ExitCode` stays -1 when rav is not built, does not finish within the limit, or ends abnormally,
// which keeps these cases apart from the real exit codes 0 to 2.
struct TRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs rav with the arguments while this thread's event loop serves the requests.
TRun RunRav(const QStringList &arguments) {
    // The canned server lives in this process and answers only while this thread's event loop
    // runs.
    EnsureApplication();
    const QString rav = QStringLiteral(RAV_BINARY_DIR "/rav");
    TRun run;
    if (!QFileInfo(rav).isExecutable()) {
        ADD_FAILURE() << "rav is not built: " << rav.toStdString();
        return run;
    }
    QProcess process;
    process.start(rav, arguments);
    // Polls with `SpinUntil` instead of `waitForFinished`. Blocking would stop the event loop, the
    // server would never answer, and rav would wait on it.
    if (!SpinUntil([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        // Kills and reaps the process so the `QProcess` is not destroyed while rav still runs.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "rav did not end";
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read after the process ends, so each buffer holds the whole stream.
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// Builds the smallest document that carries a version attribute on a `RAVEDITOR` element inside
// `ZAN`.
QByteArray VersionDoc(const QString &version) {
    return "<ZAN><RAVEDITOR version=\"" + version.toUtf8() + "\"/></ZAN>";
}

// Exit status 0 means the served version matches the running one, 1 means a different one is
// published, and 2 means an error.
TEST(CheckVersionCommand, TextOutputAndExitStatus) {
    const QString running = program::ProgramVersion();
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    server.Serve("/same/Version.xml", HttpAnswer(200, "OK", VersionDoc(running)));
    server.Serve("/new/Version.xml", HttpAnswer(200, "OK", VersionDoc(running + "-NEW")));
    // A `RAVEDITOR` with no version attribute still counts as available, with an empty version in
    // the message.
    server.Serve("/quiet/Version.xml", HttpAnswer(200, "OK", "<ZAN><RAVEDITOR/></ZAN>"));
    server.Serve("/broken/Version.xml", HttpAnswer(200, "OK", "<ZAN><OTHER/></ZAN>"));
    // The body is twice `kMaxVersionDocumentBytes`, and the expected error text quotes the limit
    // as 1048576 bytes.
    server.Serve("/big/Version.xml", HttpAnswer(200, "OK", QByteArray(2 * kMaxVersionDocumentBytes, ' ')));

    struct {
        const char *folder;
        int exitCode;
        QByteArray out;    // exact standard output
        QByteArray err;    // part of standard error
    } cases[] = {
        {"/same/", 0, "You already have the latest version of the product\n", ""},
        {"/new/", 1,
         "Version \"" + running.toUtf8() + "-NEW\" is available. Please visit Tidewell website to download it.\n", ""},
        {"/quiet/", 1, "Version \"\" is available. Please visit Tidewell website to download it.\n", ""},
        {"/broken/", 2, "", "has no \"RAVEDITOR\" element"},
        {"/big/", 2, "", "is larger than 1048576 bytes"},
        {"/missing/", 2, "", "Error reading XML"},
    };
    // Nothing is served under `/missing/`, so the server answers 404 and the check reports "Error
    // reading XML".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString base = server.BaseURL(c.folder);
        const TRun run = RunRav({"check-version", "--url", base});
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err.toStdString();
        EXPECT_EQ(run.Out, c.out);
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.Err.contains(c.err)) << run.Err.toStdString();
            // Every error also names the full document URL, which is the base plus `Version.xml`.
            EXPECT_TRUE(run.Err.contains((base + "Version.xml").toUtf8())) << run.Err.toStdString();
        } else {
            EXPECT_EQ(run.Err, "");
        }
    }
}

TEST(CheckVersionCommand, ConnectionFailureAndTimeout) {
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    // The silent server reads the request and never answers, so only the 0.5 second timeout can
    // end the check.
    server.SetSilent(true);
    const TRun run = RunRav({"check-version", "--url", server.BaseURL(), "--timeout", "0.5"});
    EXPECT_EQ(run.ExitCode, 2);
    // the check's own message on standard output, carriage returns as line
    // feeds, and as the error on standard error
    const QByteArray message = "It was not possible to connect to the ZAN server. It is possible that there is no "
                               "Internet connectivity.\nError message was: \nThe server did not answer within 0.5 "
                               "seconds\n";
    // The same text goes to both streams, with a "rav: " prefix only on standard error.
    EXPECT_EQ(run.Out, message);
    EXPECT_EQ(run.Err, "rav: " + message);
}

TEST(CheckVersionCommand, JsonObject) {
    const QString running = program::ProgramVersion();
    TCannedServer server;
    ASSERT_TRUE(server.Listen());
    // "2099.1" differs from the running version, so the expected exit status is 1.
    server.Serve("/Version.xml", HttpAnswer(200, "OK", VersionDoc("2099.1")));
    TRun run = RunRav({"check-version", "--json", "--url", server.BaseURL()});
    EXPECT_EQ(run.ExitCode, 1);
    QJsonObject o = QJsonDocument::fromJson(run.Out).object();
    // `QJsonObject` keys come back sorted, so this exact list also rules out any extra key.
    EXPECT_EQ(o.keys(), (QStringList{"available", "message", "published", "running", "url"}));
    EXPECT_EQ(o["url"].toString(), server.BaseURL() + "Version.xml");
    EXPECT_EQ(o["running"].toString(), running);
    EXPECT_EQ(o["published"].toString(), "2099.1");
    EXPECT_EQ(o["available"], QJsonValue(true));
    EXPECT_EQ(o["message"].toString(), kVersionAvailableMessage.arg("2099.1"));

    // an error still gives the object, with nothing published
    run = RunRav({"check-version", "--json", "--url", server.BaseURL("/none/")});
    EXPECT_EQ(run.ExitCode, 2);
    o = QJsonDocument::fromJson(run.Out).object();
    EXPECT_EQ(o["url"].toString(), server.BaseURL("/none/") + "Version.xml");
    // Null, not missing and not false, when the check failed before reading a version.
    EXPECT_TRUE(o["published"].isNull());
    EXPECT_TRUE(o["available"].isNull());
    EXPECT_TRUE(o["message"].toString().contains("Error reading XML")) << run.Out.toStdString();
}

TEST(CheckVersionCommand, BadArgumentsExitWithTwo) {
    // Each argument set must be refused with exit status 2, nothing on standard output and some
    // message on standard error.
    for (const QStringList &args : {QStringList{"check-version", "--url", "https://data.example.org/rav"},
                                    QStringList{"check-version", "--url", ""},
                                    QStringList{"check-version", "--url", "http://127.0.0.1:9/", "--timeout", "0"},
                                    QStringList{"check-version", "--url", "http://127.0.0.1:9/", "--timeout", "x"},
                                    QStringList{"check-version", "--url", "https://127.0.0.1:9/", "--ca-file",
                                                "/nonexistent/ca.pem"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun run = RunRav(args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_FALSE(run.Err.isEmpty());
    }
}

} // namespace
