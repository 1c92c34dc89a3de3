/*
 * Helpers for the report window tests that drive Qt without a running application loop. SpinUntil
 * and Spin pump short nested event loops so timers, queued signals and web page callbacks get
 * delivered, and RunScript uses SpinUntil to turn the asynchronous runJavaScript into a blocking
 * call. KeyClick and MouseClick deliver input synchronously through sendEvent. THost gives a shown
 * MDI main window, and TUrlCatcher records openUrl requests for its schemes while it exists.
 */
#include "reports_ui_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTimer>
#include <QWebEnginePage>

#include <stdexcept>

namespace reportsuitest {

// done() is checked before each 10 ms slice and once more at the end, so a condition that turns
// true in the last slice is still reported. The wait can overshoot ms by up to one slice, and with
// ms of 0 or less no slice runs.
bool SpinUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariant RunScript(QWebEnginePage *page, const QString &script) {
    bool done = false;
    QVariant result;
    // If the callback has not run within 10000 ms, the default-constructed, invalid QVariant is
    // returned.
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    SpinUntil([&] { return done; }, 10000);
    return result;
}

void KeyClick(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Every press has a time of its own, as the window system's have.
    static quint64 clock = 1000;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    press.setTimestamp(++clock);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    release.setTimestamp(++clock);
    QApplication::sendEvent(target, &release);
}

// The move comes first so the target sees the pointer arrive before the press. The release reports
// no buttons still held.
void MouseClick(QWidget *target, const QPoint &at) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

THost::THost() : FArea(new QMdiArea(this)) {
    setObjectName(QStringLiteral("TestHost"));
    FArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(FArea);
    resize(1100, 820);
    show();
}

// The destructor unregisters the same list, so a catcher sees only openUrl calls made while it
// lives.
TUrlCatcher::TUrlCatcher(const QStringList &schemes) : FSchemes(schemes) {
    for (const QString &scheme : FSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

TUrlCatcher::~TUrlCatcher() {
    for (const QString &scheme : FSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void TUrlCatcher::Open(const QUrl &url) { Urls << url; }

QByteArray FileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Unlike FileBytes, a failed open or a short write throws, naming the path.
void WriteBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString ExampleDataFile() { return QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"); }

} // namespace reportsuitest
