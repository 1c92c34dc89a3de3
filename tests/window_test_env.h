#pragma once
// What a test program that makes windows sets up before its QApplication:
// the offscreen platform (unless one is chosen), the report windows' browser
// without sandbox and GPU (the tests run as root, without a graphics card),
// and the user's folders in a folder of the test's own, so that no test sees
// or touches the user's settings, data or a running instance.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <initializer_list>

namespace windowtest {

// Each of `variables` (XDG_CONFIG_HOME, ...) is pointed at a new folder of
// that name under `home`, private to the user (as XDG_RUNTIME_DIR must be).
inline void PointUserFolders(const QString &home, std::initializer_list<const char *> variables) {
    for (const char *name : variables) {
        const QString folder = home + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(folder));
    }
}

// The platform, the browser's switches, and contexts shared as the program shares them.
inline void PrepareWindowApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-gpu --disable-logging --no-first-run";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace windowtest
