#pragma once
// Driving the windows in the tests: waiting for something to happen while the
// event loop runs, answering the modal boxes and dialogs the windows show,
// and data files to open.

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QFileDialog;

namespace apptest {

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it held.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000);
// Runs the event loop for a while (posted events, queued signals).
void ProcessEvents(int ms = 20);

// Answers the modal windows that come up, in order, each with the next handler.
// Once its handlers are used up it leaves further windows alone (a watchdog
// closes what nobody answers). Unexpected keeps what a handler did not expect.
class TModalAnswerer : public QObject {
public:
    using THandler = std::function<void(QWidget *)>;
    TModalAnswerer();

    TModalAnswerer &Then(THandler handler);
    // A message box answered with `button`; its caption and text are kept.
    TModalAnswerer &Answer(QMessageBox::StandardButton button);
    // A file dialog answered with `path` (accepted), or cancelled for an empty path.
    TModalAnswerer &ChooseFile(const QString &path, QString *title = nullptr);

    bool Done() const { return FHandlers.empty(); }
    QStringList Captions;    // of the message boxes answered
    QStringList Texts;
    QStringList Unexpected;

private:
    void Tick();
    std::deque<THandler> FHandlers;
    QPointer<QWidget> FLast;
    QTimer FTimer;
};

// Closes a modal window that nobody answered within `patienceMs` and keeps its
// text, so a test that did not expect a box fails instead of hanging.
class TModalWatchdog : public QObject {
public:
    explicit TModalWatchdog(int patienceMs = 3000);
    QStringList Closed;

private:
    QPointer<QWidget> FSeen;
    qint64 FSince = 0;
    int FPatienceMs;
    QTimer FTimer;
};

// Copies `source` to `target` (replacing it); throws when that fails.
void CopyFile(const QString &source, const QString &target);
// An example data file of the repository (examples/NAME).
QString Example(const QString &name);

} // namespace apptest
