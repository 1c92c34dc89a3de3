#pragma once
// Running the built rav tool from a test: exit code and both output streams.

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

namespace ravprocess {

struct TRun {
    int ExitCode = -1;   // -1: it crashed, did not end or did not start
    QByteArray Out;
    QByteArray Err;
};

// rav with `arguments`; a tool that is not built or does not end within two
// minutes fails the test.
inline TRun RunRav(const QStringList &arguments,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    const QString rav = QStringLiteral(RAV_BINARY_DIR "/rav");
    TRun run;
    if (!QFileInfo(rav).isExecutable()) {
        ADD_FAILURE() << "rav is not built: " << rav.toStdString();
        return run;
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(rav, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "rav did not end";
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

} // namespace ravprocess
