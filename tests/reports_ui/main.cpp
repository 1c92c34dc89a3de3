// The report window tests run with a widget application on the offscreen
// platform, the browser without sandbox and GPU, and the user's folders in a
// temporary folder of their own.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../window_test_env.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    windowtest::PrepareWindowApplication();
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    windowtest::PointUserFolders(home.path(), {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                               "XDG_RUNTIME_DIR"});
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
