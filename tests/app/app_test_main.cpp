// The window tests need a QApplication; it is made here (before any test runs)
// with OpenGL contexts shared, as the program itself makes it, so report
// windows could be created too. The platform is the offscreen one and the
// settings live in a temporary folder (app_test_support.cpp).

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
