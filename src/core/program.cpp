/*
 * Keeps the program-wide values of namespace program in file-scope state: the product id, the
 * executable folder and the document named at start-up. The folder is detected on its first read
 * unless SetExecutableFolder ran before that. SysInfo builds its record once, on its first call,
 * from the host name, the effective user and the build's version macros, so a folder set after
 * that call no longer reaches VersionInfo.Path.
 */
#include "core/program.h"

#include "version_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <unistd.h>
#include <pwd.h>

namespace program {

namespace {

TZANProduct gProductId = TZANProduct::zpRAVEditor;
QString gExecutableFolder;
QString gStartupFileName;

// cleanPath drops a trailing slash except on the root, so "/opt/app/" and "/opt/app" both give
// "/opt/app/", and "/" stays "/".
QString WithTrailingSeparator(const QString &folder) {
    QString f = QDir::cleanPath(folder);
    if (!f.endsWith('/'))
        f += '/';
    return f;
}

// Qt's answer when an application object exists, else the target of /proc/self/exe, else the
// current folder.
QString DetectExecutableFolder() {
    if (QCoreApplication::instance())
        return WithTrailingSeparator(QCoreApplication::applicationDirPath());
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return WithTrailingSeparator(QFileInfo(self.symLinkTarget()).absolutePath());
    return WithTrailingSeparator(QDir::currentPath());
}

// The effective user's name from the password database, else the USER variable, else "?".
QString DetectUserName() {
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QByteArray env = qgetenv("USER");
    return env.isEmpty() ? QStringLiteral("?") : QString::fromLocal8Bit(env);
}

TSysInfo BuildSysInfo() {
    TSysInfo info;
    const QString host = QSysInfo::machineHostName();
    if (!host.isEmpty())
        info.ComputerName = host;
    info.UserName = DetectUserName();
    info.VersionInfo.FileVersion = QStringLiteral(RAV_PROGRAM_VERSION);
    info.VersionInfo.ProductVersion = QStringLiteral(RAV_PROGRAM_VERSION);
    info.VersionInfo.FileDescription = QStringLiteral(RAV_FILE_DESCRIPTION);
    info.VersionInfo.ProductName = QStringLiteral(RAV_PRODUCT_NAME);
    info.VersionInfo.Path = ExecutableFolder();
#ifndef NDEBUG
    info.VersionInfo.Debug = true;
#endif
    return info;
}

} // namespace

TZANProduct ProductId() { return gProductId; }
void SetProductId(TZANProduct id) { gProductId = id; }

QString ProductCode() {
    return gProductId == TZANProduct::zpRAVEditor ? QStringLiteral("ZAN_RAVEditor") : QString();
}

QString ProductTitle() {
    return gProductId == TZANProduct::zpRAVEditor ? QStringLiteral("RAV Editor") : QString();
}

QString ProgramVersion() { return SysInfo().VersionInfo.FileVersion; }

const TSysInfo &SysInfo() {
    static const TSysInfo info = BuildSysInfo();
    return info;
}

QString ExecutableFolder() {
    if (gExecutableFolder.isEmpty())
        gExecutableFolder = DetectExecutableFolder();
    return gExecutableFolder;
}

void SetExecutableFolder(const QString &folder) { gExecutableFolder = WithTrailingSeparator(folder); }

QString StartupFileName() { return gStartupFileName; }

void SetStartupFileName(const QString &path) {
    // An empty path stays empty rather than being made absolute.
    gStartupFileName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace program
