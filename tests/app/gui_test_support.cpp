/*
 * Test helpers that drive the Qt event loop from test code and answer modal dialogs as they
 * appear. WaitFor and ProcessEvents pump events, deferred deletions included, until a condition
 * holds or a time is up. TModalAnswerer polls for the active modal widget and gives each new one
 * to the next queued handler, recording captions, texts and anything unexpected; TModalWatchdog
 * closes a modal that stays up past its patience and records it. CopyFile and Example set up the
 * input files.
 */
#include "gui_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QFileDialog>
#include <QThread>

#include <stdexcept>

namespace apptest {

// The condition is checked before every pass; true as soon as it holds, false once the timeout has
// passed with it still false. Example: timeoutMs 0 with a false condition returns false at once.
bool WaitFor(const std::function<bool()> &done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // windows closed with WA_DeleteOnClose go as they would in the event loop
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A short sleep between passes keeps the loop from spinning at full speed.
        QThread::msleep(2);
    }
    return true;
}

void ProcessEvents(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // After time is up, events posted during the last pass and pending deferred deletions are
    // delivered once more.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TModalAnswerer::TModalAnswerer() {
    // Every 10 ms the next modal widget is looked for.
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, [this]() { Tick(); });
    FTimer.start();
}

TModalAnswerer &TModalAnswerer::Then(THandler handler) {
    FHandlers.push_back(std::move(handler));
    return *this;
}

TModalAnswerer &TModalAnswerer::Answer(QMessageBox::StandardButton button) {
    return Then([this, button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // A widget that is not a message box is recorded and closed, so the test goes on instead
        // of blocking on it.
        if (!box) {
            Unexpected << QStringLiteral("not a message box: ") + w->metaObject()->className() + QLatin1Char(' ') +
                              w->windowTitle();
            w->close();
            return;
        }
        Captions << box->windowTitle();
        Texts << box->text();
        QAbstractButton *b = box->button(button);
        if (!b) {
            Unexpected << QStringLiteral("no such button on: ") + box->text();
            // Rejected so that the box does not stay open and modal.
            box->reject();
            return;
        }
        b->click();
    });
}

TModalAnswerer &TModalAnswerer::ChooseFile(const QString &path, QString *title) {
    return Then([this, path, title](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            Unexpected << QStringLiteral("not a file dialog: ") + w->metaObject()->className();
            w->close();
            return;
        }
        if (title)
            *title = dialog->windowTitle();
        // An empty path answers the dialog by cancelling it.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // a dialog shown before still has its former choice selected in its views
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            view->clearSelection();
        dialog->selectFile(path);
        // When the dialog has that line edit, it gets the path as its typed text too.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);   // as typed
        // A mismatch is only recorded; the dialog is still accepted below.
        if (dialog->selectedFiles().value(0) != path)
            Unexpected << QStringLiteral("the dialog chose ") + dialog->selectedFiles().join(',') +
                              QStringLiteral(" instead of ") + path;
        // OK, after this handler returned: the dialog may ask about replacing the
        // file, and that question is the next handler's
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
}

void TModalAnswerer::Tick() {
    if (FHandlers.empty())
        return;   // what comes later belongs to another answerer or to the watchdog
    QWidget *w = QApplication::activeModalWidget();
    // FLast keeps a modal that stays open across ticks from taking a second handler; each handler
    // gets a different widget.
    if (!w || !w->isVisible() || w == FLast)
        return;
    FLast = w;
    // The handler is taken off the queue before it runs, so the queue has already moved on when
    // its actions let events run.
    THandler handler = std::move(FHandlers.front());
    FHandlers.pop_front();
    handler(w);
}

TModalWatchdog::TModalWatchdog(int patienceMs) : FPatienceMs(patienceMs) {
    FTimer.setInterval(100);
    // The first tick that sees a widget only notes the time; the same widget is closed once it has
    // been active for the patience, up to one 100 ms interval late.
    connect(&FTimer, &QTimer::timeout, this, [this]() {
        QWidget *w = QApplication::activeModalWidget();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!w || !w->isVisible()) {
            FSeen = nullptr;
            return;
        }
        if (w != FSeen) {
            FSeen = w;
            FSince = now;
            return;
        }
        if (now - FSince < FPatienceMs)
            return;
        const auto *box = qobject_cast<QMessageBox *>(w);
        Closed << QStringLiteral("%1 \"%2\": %3")
                      .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
                           box ? box->text() : QString());
        // Cleared so that whatever modal comes next is timed from scratch.
        FSeen = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    });
    FTimer.start();
}

void CopyFile(const QString &source, const QString &target) {
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot copy " + source.toStdString() + " to " + target.toStdString());
    // Owner read and write, so a test can change or replace the copy even when the source is
    // read-only.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// RAV_SOURCE_DIR is a compile-time string literal joined with the folder by literal concatenation.
QString Example(const QString &name) { return QStringLiteral(RAV_SOURCE_DIR "/examples/") + name; }

} // namespace apptest
