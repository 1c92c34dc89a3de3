#pragma once
// Program-wide values, fixed at start-up and read everywhere afterwards.

#include <QString>
#include <cstdint>

enum class TZANProduct : std::uint8_t {
    zpUnknown = 0,
    zpRAVEditor = 1,
};

struct TVersionInfo {
    QString FileVersion;
    QString FileDescription;
    QString ProductVersion;
    QString ProductName;
    QString Path;           // the executable's folder, with trailing separator
    bool Debug = false;
    bool PreRelease = false;
    bool SpecialBuild = false;
};

struct TSysInfo {
    QString ComputerName = QStringLiteral("?");
    QString UserName = QStringLiteral("?");
    TVersionInfo VersionInfo;
};

namespace program {

constexpr std::int32_t RatingYear = 2026;

TZANProduct ProductId();
void SetProductId(TZANProduct id);
QString ProductCode();   // "ZAN_RAVEditor" for this program
QString ProductTitle();  // "RAV Editor"
QString ProgramVersion();
const TSysInfo &SysInfo();

// The program's folder (with trailing separator): next to the executable, where
// override documents are looked for. Tests may point it elsewhere.
QString ExecutableFolder();
void SetExecutableFolder(const QString &folder);

// The document named on the command line, made absolute; empty when none.
QString StartupFileName();
void SetStartupFileName(const QString &path);

} // namespace program
