/*
 * Checks the values the program holds about itself: the product id and code, the product title,
 * the rating year, and the version string taken from the build configuration. It also checks the
 * system information and the startup file name. SetStartupFileName makes that name absolute
 * against the current folder, and an empty name clears it.
 */
#include "../qt_printers.h"

#include "core/program.h"
#include "version_config.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramValues, IdentityOfThisProduct) {
    EXPECT_EQ(program::ProductId(), TZANProduct::zpRAVEditor);
    EXPECT_EQ(static_cast<int>(program::ProductId()), 1);
    EXPECT_EQ(program::ProductCode(), "ZAN_RAVEditor");
    EXPECT_EQ(program::ProductTitle(), "RAV Editor");
    EXPECT_EQ(program::RatingYear, 2026);
    // the version comes from the build's project version
    EXPECT_EQ(program::ProgramVersion(), QStringLiteral(RAV_PROGRAM_VERSION));
    EXPECT_FALSE(program::ProgramVersion().isEmpty());
}

TEST(ProgramValues, SysInfoNamesMachineUserAndFolder) {
    const TSysInfo &info = program::SysInfo();
    EXPECT_FALSE(info.ComputerName.isEmpty());
    EXPECT_FALSE(info.UserName.isEmpty());
    EXPECT_EQ(info.VersionInfo.ProductName, "RAV Editor");
    // The folder path ends in a slash, so a file name appended to it needs no separator.
    EXPECT_TRUE(info.VersionInfo.Path.endsWith('/'));
    EXPECT_TRUE(QDir(info.VersionInfo.Path).exists());
}

TEST(ProgramValues, StartupFileIsMadeAbsolute) {
    program::SetStartupFileName(QStringLiteral("boats/alpha.dxt"));
    EXPECT_EQ(program::StartupFileName(), QDir::current().absoluteFilePath(QStringLiteral("boats/alpha.dxt")));
    // Resetting to empty checks that an empty name stays empty, and it leaves the shared startup
    // name cleared for other tests.
    program::SetStartupFileName(QString());
    EXPECT_TRUE(program::StartupFileName().isEmpty());
}

} // namespace
