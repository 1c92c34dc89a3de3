/*
 * Provides the start-up pieces of the desktop program: command-line filtering and parsing, the
 * help and version texts, and Qt objects that hook into the event system. WithoutToolkitOptions
 * strips the options Qt itself consumes, and ParseCommandLine turns the remaining arguments into a
 * TCommandLine with one action. TToolTipDuration and TPaintWatcher are event filters. TUserClose
 * closes the main window in timer-driven rounds that dismiss the dialogs in its way.
 * TTerminationSignals turns SIGTERM, SIGINT and SIGHUP into a Qt signal through a socket pair.
 */
#include "app/startup.h"

#include "core/program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

// Everything after this argument is taken as a file, never as an option.
const QString kEndOfOptions = QStringLiteral("--");
// Everything from here on is the browser engine's (Qt WebEngine reads it).
const QString kBrowserArguments = QStringLiteral("--webEngineArgs");

} // namespace

// Returns the arguments without the toolkit's own options and their values, keeping the order and
// every other argument, the program name included.
QStringList WithoutToolkitOptions(const QStringList &arguments) {
    // The options QGuiApplication, QApplication and the X11 platform take.
    static const QStringList withValue = {
        QStringLiteral("platform"),    QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),      QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"),             QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),        QStringLiteral("session"),            QStringLiteral("display"),
        QStringLiteral("name"),        QStringLiteral("visual"),             QStringLiteral("style"),
        QStringLiteral("stylesheet"),  QStringLiteral("qmljsdebugger"),
    };
    static const QStringList flags = {
        QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
        QStringLiteral("nograb"),  QStringLiteral("dograb"),      QStringLiteral("sync"),
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // From "--" or the browser-argument marker on, the rest passes through untouched.
        if (arg == kEndOfOptions || arg == kBrowserArguments) {
            kept += arguments.mid(i);
            break;
        }
        // A lone "-" and any word without a leading dash are kept.
        if (!arg.startsWith('-') || arg.size() < 2) {
            kept += arg;
            continue;
        }
        // One or two dashes both work: -style and --style name the same option.
        QString name = arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf('=');
        if (equals >= 0) {
            // Only a toolkit option with its value joined by "=" is dropped; an unknown name=value
            // stays.
            if (withValue.contains(name.left(equals)))
                continue;  // -style=fusion
            kept += arg;
            continue;
        }
        if (flags.contains(name))
            continue;
        // Example: "-style fusion" drops both words, while "-stylefusion" is no known name and
        // stays.
        if (withValue.contains(name)) {
            ++i;  // its value goes with it
            continue;
        }
        kept += arg;
    }
    return kept;
}

TCommandLine ParseCommandLine(const QStringList &arguments) {
    TCommandLine line;
    // Marks the line as an error and returns it, so each failing check ends the parse at once.
    auto fail = [&line](const QString &message) {
        line.Action = TCommandLine::TAction::caError;
        line.Error = message;
        return line;
    };
    bool help = false;
    bool version = false;
    bool outputGiven = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // The browser engine's arguments follow and are not the program's.
        if (!optionsEnded && arg == kBrowserArguments)
            break;
        // A lone dash, any word after "--" and any word without a leading dash are plain
        // arguments; an empty one never becomes the document.
        if (optionsEnded || !arg.startsWith('-') || arg == QStringLiteral("-")) {
            // The first plain argument is the document; the program ignores
            // any further ones.
            if (line.File.isEmpty() && !arg.isEmpty())
                line.File = arg;
            continue;
        }
        if (arg == kEndOfOptions) {
            optionsEnded = true;
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h") || arg == QStringLiteral("-?")) {
            help = true;
        } else if (arg == QStringLiteral("--version")) {
            version = true;
        } else if (arg == QStringLiteral("--quit-after-paint")) {
            line.QuitAfterPaint = true;
        } else if (arg == QStringLiteral("--sheet") || arg == QStringLiteral("--sail-list")) {
            const TStartupReport report =
                arg == QStringLiteral("--sheet") ? TStartupReport::srSheet : TStartupReport::srSailList;
            if (line.Report != TStartupReport::srNone && line.Report != report)
                return fail(QStringLiteral("--sheet and --sail-list exclude each other"));
            line.Report = report;
        } else if (arg == QStringLiteral("-o") || arg == QStringLiteral("--output") ||
                   arg.startsWith(QStringLiteral("--output=")) || arg.startsWith(QStringLiteral("-o"))) {
            // The value comes separate (-o out.pdf) or joined (-oout.pdf, --output=out.pdf, the
            // prefix being nine characters).
            QString value;
            if (arg == QStringLiteral("-o") || arg == QStringLiteral("--output")) {
                if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                    return fail(QStringLiteral("%1 needs the name of the file to write").arg(arg));
                value = arguments[++i];
            } else {
                value = arg.startsWith(QStringLiteral("--output=")) ? arg.mid(9) : arg.mid(2);
                if (value.isEmpty())
                    return fail(QStringLiteral("%1 needs the name of the file to write").arg(arg));
            }
            if (outputGiven)
                return fail(QStringLiteral("-o is given more than once"));
            outputGiven = true;
            line.Output = value;
        } else {
            // Any other dashed word ends the parse with an error, even when --help was given too.
            return fail(QStringLiteral("unknown option \"%1\"").arg(arg));
        }
    }
    // Help wins over version, and both win over the report and output checks below.
    if (help) {
        line.Action = TCommandLine::TAction::caHelp;
        return line;
    }
    if (version) {
        line.Action = TCommandLine::TAction::caVersion;
        return line;
    }
    if (outputGiven && line.Report == TStartupReport::srNone)
        return fail(QStringLiteral("-o \"%1\": say which report to write, --sheet or --sail-list").arg(line.Output));
    if (line.Report != TStartupReport::srNone && line.File.isEmpty())
        return fail(QStringLiteral("%1 needs a data file")
                        .arg(line.Report == TStartupReport::srSheet ? QStringLiteral("--sheet")
                                                                    : QStringLiteral("--sail-list")));
    if (outputGiven) {
        line.Action = TCommandLine::TAction::caWrite;
        // Example: "f.dxt --sheet -o f.pdf" gives caWrite with File f.dxt, Report srSheet and
        // Output f.pdf.
        line.QuitAfterPaint = false;  // nothing is shown
    }
    return line;
}

QString VersionText() { return program::ProductTitle() + ' ' + program::ProgramVersion(); }

QString UsageText() {
    return QStringLiteral(
        "Usage: raveditor [FILE]\n"
        "       raveditor FILE --sheet|--sail-list [-o OUT]\n"
        "       raveditor --version | --help\n"
        "\n"
        "Opens FILE, a RAV data file (.dxt) or a legacy data file (.dat), in RAV Editor.\n"
        "When the program already runs for this user, FILE is handed to that window\n"
        "and this launch ends.\n"
        "\n"
        "  --sheet              show the measurement sheet of FILE\n"
        "  --sail-list          show the sail list of FILE\n"
        "  -o OUT               write that report to OUT instead, showing nothing:\n"
        "                       .html or .htm (the bytes the report window saves) or\n"
        "                       .pdf (A4); no running instance is contacted and no\n"
        "                       setting is written; exit code 2 on an error\n"
        "  --quit-after-paint   close as a user would once the main window and FILE's\n"
        "                       window have been painted (for scripts and timings)\n"
        "  --version            print the program's name and version\n"
        "  --help               print this text\n"
        "\n"
        "A relative FILE is taken from the folder the program is started in.\n"
        "SIGTERM, SIGINT and SIGHUP close the program as a user would (settings kept).\n");
}

QString AbsoluteStartupPath(const QString &argument, const QString &launchFolder) {
    if (argument.isEmpty())
        return {};
    QString path = argument;
    // A local file: URL becomes a plain path; any other URL stays as text.
    if (path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(path);
        if (url.isLocalFile())
            path = url.toLocalFile();
    }
    // Example: "../a.dxt" started in /home/u/x gives /home/u/a.dxt; an absolute argument ignores
    // the folder.
    return QDir::cleanPath(QDir(launchFolder).absoluteFilePath(path));
}

bool NeedsOffscreenPlatform(const TCommandLine &line) {
    if (line.Action != TCommandLine::TAction::caWrite)
        return false;
    // A write run needs the offscreen platform only when no display is reachable and no platform
    // was chosen explicitly.
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// ---------------------------------------------------------------- hints

TToolTipDuration::TToolTipDuration(int milliseconds, QObject *parent) : QObject(parent), FDuration(milliseconds) {}

// Shows a widget's own tooltip for FDuration milliseconds and consumes the event; every other
// event passes on to the usual handling.
bool TToolTipDuration::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const QString text = widget->toolTip();
    if (text.isEmpty())
        return false;  // item views, menus: their own hints, shown the usual way
    const auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), text, widget, QRect(), FDuration);
    return true;
}

// ---------------------------------------------------------------- ending as a user would

TUserClose::TUserClose(QMainWindow *window, QObject *parent) : QObject(parent), FWindow(window) {
    // Single-shot and restarted by hand, so each step decides whether and when the next one runs.
    FTimer.setSingleShot(true);
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, &TUserClose::Step);
}

void TUserClose::Start() {
    if (FRound > 0)
        return;  // already on its way
    FRound = 1;
    FTimer.start();
}

namespace {

// Dismisses every open dialog the way the user would with Escape; in `answerNo`
// rounds a question is answered with its "No" button. True when one was open.
bool DismissDialogs(QWidget *keep, bool answerNo) {
    bool any = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The main window and hidden top-level widgets are left alone.
        if (top == keep || !top->isVisible())
            continue;
        auto *dialog = qobject_cast<QDialog *>(top);
        if (!dialog)
            continue;
        any = true;
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            if (answerNo) {
                for (QAbstractButton *button : box->buttons()) {
                    const auto role = box->buttonRole(button);
                    // The first No or destructive button, such as Discard, answers the question.
                    if (role == QMessageBox::NoRole || role == QMessageBox::DestructiveRole) {
                        button->click();
                        break;
                    }
                }
                if (!box->isVisible())
                    continue;
            }
            box->close();  // its escape button (OK, Cancel or No)
            if (!box->isVisible())
                continue;
        }
        // Any dialog still visible, including a box that did not close, is rejected.
        dialog->reject();
    }
    return any;
}

} // namespace

// Runs one step: dismiss open dialogs and wait, or close the window, or quit. Questions are
// answered No from round 2. A refused close raises FRound from 1 to 2, then to 3, then to 4, which
// is above 3, so there are at most three close attempts before the program quits.
void TUserClose::Step() {
    if (DismissDialogs(FWindow, FRound >= 2)) {
        FTimer.start();  // again once their loops have unwound
        return;
    }
    if (FClosing) {
        FTimer.start();  // the close below is still running: watch for its questions
        return;
    }
    // The window is gone or hidden, so nothing is left to close.
    if (!FWindow || !FWindow->isVisible()) {
        QCoreApplication::quit();
        return;
    }
    FClosing = true;
    FTimer.start();  // fires inside the loops of the questions the close asks
    // close may ask questions in nested event loops; the timer started above lets later steps
    // answer them, while FClosing keeps those steps from closing again.
    const bool closed = FWindow->close();
    FClosing = false;
    if (closed || ++FRound > 3) {
        // Closed, or the window keeps refusing: end anyway, the request came from outside.
        FTimer.stop();
        QCoreApplication::quit();
        return;
    }
    FTimer.start();
}

// ---------------------------------------------------------------- the first paint

TPaintWatcher::TPaintWatcher(QMainWindow *window, const QString &file, TDocumentLookup documentWindow,
                             QObject *parent)
    : QObject(parent), FWindow(window), FFile(file), FDocumentWindow(std::move(documentWindow)),
      FFilePainted(file.isEmpty()) {}

// Watches the paints of every filtered widget and queues Painted once, after the main window and
// the start-up file's window (or a dialog about that file) have painted. Without a file, the file
// counts as painted from the start.
bool TPaintWatcher::eventFilter(QObject *watched, QEvent *event) {
    if (FDone || event->type() != QEvent::Paint || !watched->isWidgetType() || !FWindow)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *top = widget->window();
    if (top == FWindow) {
        FMainPainted = true;
        if (!FFilePainted && FDocumentWindow) {
            // Asked on each main-window paint until it yields the file's window, which may not
            // exist yet.
            QWidget *document = FDocumentWindow(FFile);
            if (document && (document == widget || document->isAncestorOf(widget)))
                FFilePainted = true;
        }
    } else if (!FFilePainted && qobject_cast<QDialog *>(top)) {
        // A message about the file (it is missing or damaged) is its window.
        FFilePainted = true;
    }
    if (FMainPainted && FFilePainted) {
        FDone = true;
        // Not from inside the paint event.
        QTimer::singleShot(0, this, &TPaintWatcher::Painted);
    }
    // Never consumes the paint, so the widgets still draw.
    return false;
}

// ---------------------------------------------------------------- signals

namespace {

// The signal handler writes to [0] and the notifier reads [1]; a socket pair carries bytes both
// ways.
int gSignalPipe[2] = {-1, -1};

// Runs in signal context, so it only writes the signal number as one byte; errno is restored
// because write may change it under the interrupted code.
extern "C" void OnTerminationSignal(int number) {
    const char byte = static_cast<char>(number);
    const int saved = errno;
    [[maybe_unused]] const auto written = ::write(gSignalPipe[0], &byte, 1);
    errno = saved;
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

TTerminationSignals::TTerminationSignals(QObject *parent) : QObject(parent) {
    if (gSignalPipe[0] >= 0)
        return;  // one per process
    // Close-on-exec keeps the pair out of child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;
    }
    // The notifier wakes the event loop when a byte arrives, so the signal is acted on outside the
    // handler.
    FNotifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls the signal interrupts continue instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : kTerminationSignals)
        ::sigaction(number, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
    // Only the instance that installed the handlers undoes them; a second or failed instance has
    // no notifier.
    if (!FNotifier)
        return;
    struct sigaction action {};
    // The default actions come back before the pair is closed, so no late signal writes to a
    // closed descriptor.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kTerminationSignals)
        ::sigaction(number, &action, nullptr);
    delete FNotifier;
    FNotifier = nullptr;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

void TTerminationSignals::OnReadable() {
    char byte = 0;
    // One byte per signal, so each read reports the number of one signal.
    if (::read(gSignalPipe[1], &byte, 1) == 1)
        emit Requested(static_cast<unsigned char>(byte));
}

} // namespace app
