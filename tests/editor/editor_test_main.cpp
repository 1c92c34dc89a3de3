// The editor's widget tests need a QApplication before any test runs; it is
// made here on the offscreen platform, with the user's folders in a temporary
// folder so that nothing the tests do touches the real ones.

#include <gtest/gtest.h>

#include "../window_test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    windowtest::PointUserFolders(home.path(),
                                 {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"});
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
