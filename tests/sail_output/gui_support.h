#pragma once
// Text drawing needs a QGuiApplication; the tests make one on first use, on the
// offscreen platform unless another one is asked for.

#include <QGuiApplication>

namespace sailtest {

inline void EnsureGuiApplication() {
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_sail_output";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

} // namespace sailtest
