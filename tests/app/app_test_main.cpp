// The window tests need a QApplication; it is made here (before any test runs)
// with OpenGL contexts shared, as the program itself makes it, so that report
// windows can be opened too. The platform is the offscreen one, the browser
// runs without sandbox and GPU (the tests run as root), and the user's folders
// lie in the temporary folder of app_test_support.cpp.

#include "app_test_support.h"
#include "../window_test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    windowtest::PrepareWindowApplication();
    windowtest::PointUserFolders(apptest::ConfigHome(), {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"});
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
