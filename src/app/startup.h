#pragma once
// What the desktop program does between its launch and its main window: the
// command line, the path of the document it names, how long hints stay up, and
// the ways it ends without a user at the keyboard (after the first paint, for
// scripts and the start-up benchmark; on SIGTERM, SIGINT and SIGHUP).
//
// The command line:
//
//   raveditor [FILE]                          open FILE (further plain arguments are ignored)
//   raveditor FILE --sheet|--sail-list        open FILE and show that report
//   raveditor FILE --sheet|--sail-list -o OUT write the report to OUT (.html, .htm or .pdf),
//                                             show nothing, contact no running instance
//   raveditor --quit-after-paint [FILE]       close as a user would once the main window
//                                             and FILE's window have been painted
//   raveditor --version | --help
//
// "--" ends the options (a file whose name starts with "-" follows it).
// "--webEngineArgs" and everything after it belong to the browser engine and
// are left to it. The toolkit's own options (-platform, -style, ...) are taken
// out by QApplication before the command line is read.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMainWindow;
class QSocketNotifier;
class QWidget;

namespace app {

enum class TStartupReport { srNone, srSheet, srSailList };

struct TCommandLine {
    enum class TAction {
        caRun,      // start the program (File may be empty)
        caWrite,    // write Report of File to Output and end, showing nothing
        caVersion,  // print VersionText() and end
        caHelp,     // print UsageText() and end
        caError,    // print Error (and the usage hint) on standard error, exit code 2
    };
    TAction Action = TAction::caRun;
    QString File;     // as given on the command line; empty: none
    TStartupReport Report = TStartupReport::srNone;
    QString Output;   // the -o file, as given
    bool QuitAfterPaint = false;
    QString Error;    // set for caError
};

// Reads the command line (`arguments` without the program's own name).
TCommandLine ParseCommandLine(const QStringList &arguments);

// `arguments` without the toolkit's own options ("-platform NAME", "-style
// NAME", "-reverse", ... also written with two dashes), as QApplication takes
// them out. The command line has to be read before the application object
// exists (to pick the platform), so it is read from the raw arguments.
QStringList WithoutToolkitOptions(const QStringList &arguments);

// "RAV Editor " + ProgramVersion.
QString VersionText();
// The usage text printed by --help (ends with a line feed).
QString UsageText();

// `argument` made absolute against `launchFolder` (the folder the program was
// started from; the program never changes its current folder) and cleaned.
// Empty stays empty.
QString AbsoluteStartupPath(const QString &argument, const QString &launchFolder);

// True when a report is to be written without a window and no display is at
// hand (neither DISPLAY nor WAYLAND_DISPLAY set, and no platform chosen through
// QT_QPA_PLATFORM): the program then picks the offscreen platform itself.
bool NeedsOffscreenPlatform(const TCommandLine &line);

// Keeps every hint (tooltip) of the application visible for `milliseconds`.
// Install it on the application object.
class TToolTipDuration : public QObject {
    Q_OBJECT
public:
    explicit TToolTipDuration(int milliseconds = 10000, QObject *parent = nullptr);
    int Duration() const { return FDuration; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int FDuration;
};

// Ends the program as a user would: open message boxes and dialogs are
// dismissed (as by Escape), then the main window is closed, which closes every
// document and writes the settings. When the main window refuses (a question
// about unsaved changes was dismissed, which cancels the close), a second round
// answers such questions with "No" and closes again: a request to end from the
// session or a script must end the program. Runs through the event loop, so it
// may be started from anywhere, also from inside a modal dialog's loop.
class TUserClose : public QObject {
    Q_OBJECT
public:
    explicit TUserClose(QMainWindow *window, QObject *parent = nullptr);
    void Start();
    bool Running() const { return FRound > 0; }

private:
    void Step();
    QPointer<QMainWindow> FWindow;
    QTimer FTimer;
    int FRound = 0;
    bool FClosing = false;
};

// Watches paint events; once the main window and the window of `file` (its
// document window, or a message box or dialog shown while it was opened —
// that is what the user sees of a file that failed) have both been painted,
// emits Painted() once. An empty `file` waits for the main window alone.
class TPaintWatcher : public QObject {
    Q_OBJECT
public:
    // `documentWindow` tells the sub-window that shows `file`, or nullptr.
    using TDocumentLookup = std::function<QWidget *(const QString &file)>;
    TPaintWatcher(QMainWindow *window, const QString &file, TDocumentLookup documentWindow,
                  QObject *parent = nullptr);

signals:
    void Painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QMainWindow> FWindow;
    QString FFile;
    TDocumentLookup FDocumentWindow;
    bool FMainPainted = false;
    bool FFilePainted = false;
    bool FDone = false;
};

// Turns SIGTERM, SIGINT and SIGHUP into the Requested() signal on the event
// loop (the handler only writes a byte into a socket pair). One per process.
class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;
    bool Installed() const { return FNotifier != nullptr; }

signals:
    void Requested(int signalNumber);

private:
    void OnReadable();
    QSocketNotifier *FNotifier = nullptr;
};

} // namespace app
