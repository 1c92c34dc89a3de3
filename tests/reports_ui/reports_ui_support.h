#pragma once
// Shared by the report window tests: an event loop that runs until a
// condition holds, a main window with an MDI area, page scripts run to their
// result, and a catcher for the addresses the program hands to the desktop.

#include <QMainWindow>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <QPoint>

#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

class QMdiArea;
class QWebEnginePage;

namespace reportsuitest {

// Runs the event loop until `done` holds or `ms` have passed; returns done().
bool SpinUntil(const std::function<bool()> &done, int ms = 20000);
// Runs the event loop for `ms`.
void Spin(int ms);

// The result of a script in the page (an invalid QVariant when none came).
QVariant RunScript(QWebEnginePage *page, const QString &script);

// Records every emission of a signal (with its arguments) while it lives.
template <class... Args>
class TSpy {
public:
    template <class TSender, class TSignal>
    TSpy(TSender *sender, TSignal signal) {
        FConnection = QObject::connect(sender, signal, [this](Args... args) { Calls.emplace_back(args...); });
    }
    ~TSpy() { QObject::disconnect(FConnection); }
    TSpy(const TSpy &) = delete;
    TSpy &operator=(const TSpy &) = delete;
    int Count() const { return static_cast<int>(Calls.size()); }
    std::vector<std::tuple<std::decay_t<Args>...>> Calls;

private:
    QMetaObject::Connection FConnection;
};

// A key pressed and released on `target`, sent as the window system would
// (a non-spontaneous press is offered to the shortcuts first).
void KeyClick(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left click of the mouse at `at` in `target`.
void MouseClick(QWidget *target, const QPoint &at);

// A shown main window whose central widget is an MDI area.
class THost : public QMainWindow {
public:
    THost();
    QMdiArea *Area() const { return FArea; }

private:
    QMdiArea *FArea;
};

// Receives what QDesktopServices::openUrl is asked to open for a scheme,
// while it lives.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit TUrlCatcher(const QStringList &schemes);
    ~TUrlCatcher() override;
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl &url);

private:
    QStringList FSchemes;
};

// The whole content of a file (empty when it cannot be read).
QByteArray FileBytes(const QString &path);
// Writes a file, making its folder.
void WriteBytes(const QString &path, const QByteArray &bytes);

// The example data file the reports are made from.
QString ExampleDataFile();

} // namespace reportsuitest
