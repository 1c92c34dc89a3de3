// raveditor: the desktop program. Reads the command line, hands a file to a
// running instance or becomes the instance, shows the splash, builds the main
// window and runs until it closes. The browser engine is not started here: the
// first report window starts it.

#include "app/main_window.h"
#include "app/settings.h"
#include "app/splash.h"
#include "app/startup.h"
#include "core/errors.h"
#include "core/program.h"
#include "core/text_format.h"
#include "online/hand_off.h"
#include "app/report_windows_module.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void Print(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Messages keep their line breaks as carriage returns (as the windows show
// them); a terminal gets line feeds.
void PrintError(const QString &text) {
    Print(stderr, QStringLiteral("raveditor: ") + textformat::ToLineFeeds(text) + '\n');
}

// The report written without a window (-o). Exit code 0, or 2 with the cause.
int WriteReport(const app::TCommandLine &line) {
    const QString file = app::AbsoluteStartupPath(line.File, QDir::currentPath());
    const QString out = app::AbsoluteStartupPath(line.Output, QDir::currentPath());
    const auto kind = line.Report == app::TStartupReport::srSheet ? app::TReportWindowKind::rkSheet
                                                                   : app::TReportWindowKind::rkSailList;
    try {
        app::WriteReportFile(file, kind, out);
        return 0;
    } catch (const ERavError &e) {
        PrintError(e.Message());
    } catch (const std::exception &e) {
        PrintError(QStringLiteral("\"%1\": %2").arg(file, QString::fromLocal8Bit(e.what())));
    }
    return 2;
}

// Shows the report asked for on the command line once the document's window
// is open and the report command may run (its enabling rule is evaluated when
// the application is idle). Gives up quietly when the file never opens (its
// error has been reported by the main window).
void ShowReportWhenOpen(app::TRAVEditorMainForm *window, const QString &file, app::TStartupReport report) {
    const QString actionName = report == app::TStartupReport::srSheet ? QStringLiteral("aMeasurementPrint")
                                                                       : QStringLiteral("aPrintSails");
    auto *timer = new QTimer(window);
    timer->setInterval(50);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, window, [=] {
        if (++*tries > 1200) {  // a minute
            timer->deleteLater();
            return;
        }
        if (QApplication::activeModalWidget())
            return;  // a message about the file is open
        QMdiSubWindow *sub = window->DocumentWindow(file);
        if (!sub)
            return;
        if (window->MdiArea()->activeSubWindow() != sub)
            window->MdiArea()->setActiveSubWindow(sub);
        auto *action = window->findChild<QAction *>(actionName);
        if (!action) {
            PrintError(QStringLiteral("the command %1 is missing").arg(actionName));
            timer->deleteLater();
            return;
        }
        if (!action->isEnabled())
            return;  // the next idle update enables it
        timer->deleteLater();
        action->trigger();
    });
    timer->start();
}

} // namespace

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);
    const app::TCommandLine line = app::ParseCommandLine(app::WithoutToolkitOptions(arguments));
    using TAction = app::TCommandLine::TAction;
    switch (line.Action) {
    case TAction::caError:
        PrintError(line.Error);
        Print(stderr, QStringLiteral("Try \"raveditor --help\".\n"));
        return 2;
    case TAction::caVersion:
        Print(stdout, app::VersionText() + '\n');
        return 0;
    case TAction::caHelp:
        Print(stdout, app::UsageText());
        return 0;
    case TAction::caRun:
    case TAction::caWrite:
        break;
    }

    // A report written from a console or a script needs no display; the
    // windows do.
    if (app::NeedsOffscreenPlatform(line)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (line.Action == TAction::caRun && qEnvironmentVariableIsEmpty("DISPLAY") &&
               qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        PrintError(QStringLiteral("no display to show the windows on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                  "\"raveditor FILE --sheet -o OUT\" writes a report without one"));
        return 2;
    }
    // The browser engine shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(app::kOrganisationName);
    QCoreApplication::setApplicationName(program::ProductTitle());
    QCoreApplication::setApplicationVersion(program::ProgramVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("raveditor"));
    QApplication application(argc, argv);
    program::SetProductId(TZANProduct::zpRAVEditor);

    if (line.Action == TAction::caWrite)
        return WriteReport(line);

    // The program never changes its current folder: a relative name is taken
    // from where it was started.
    program::SetStartupFileName(app::AbsoluteStartupPath(line.File, QDir::currentPath()));

    // One instance per user: a later launch hands its file over and ends.
    handoff::TStartDecision link = handoff::HandOffOrServe(program::StartupFileName());
    if (link.Role == handoff::TStartRole::srHandedOff)
        return 0;
    if (link.Role == handoff::TStartRole::srAlone)
        PrintError(link.Message + QStringLiteral(" - going on without the single-instance link"));

    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 9));

    auto splash = std::make_unique<app::TSplash>();
    splash->ShowNow();

    app::TToolTipDuration hints(10000);
    application.installEventFilter(&hints);

    std::unique_ptr<app::TRAVEditorMainForm> window;
    try {
        window = std::make_unique<app::TRAVEditorMainForm>();
    } catch (const ERavError &e) {
        splash.reset();
        QMessageBox::critical(nullptr, program::ProductTitle(), e.Message());
        return 1;
    } catch (const std::exception &e) {
        splash.reset();
        QMessageBox::critical(nullptr, program::ProductTitle(), QString::fromLocal8Bit(e.what()));
        return 1;
    }
    splash.reset();

    if (link.Server)
        window->AttachHandOff(link.Server.get());

    // SIGTERM, SIGINT and SIGHUP end the program the way the user would.
    app::TUserClose userClose(window.get());
    app::TTerminationSignals termination;
    QObject::connect(&termination, &app::TTerminationSignals::Requested, &userClose, &app::TUserClose::Start);

    int exitCode = 0;
    std::unique_ptr<app::TPaintWatcher> painted;
    QTimer paintDeadline;
    if (line.QuitAfterPaint) {
        const QString file = program::StartupFileName();
        QPointer<app::TRAVEditorMainForm> form(window.get());
        painted = std::make_unique<app::TPaintWatcher>(window.get(), file, [form](const QString &name) -> QWidget * {
            return form ? form->DocumentWindow(name) : nullptr;
        });
        application.installEventFilter(painted.get());
        QObject::connect(painted.get(), &app::TPaintWatcher::Painted, &userClose, &app::TUserClose::Start);
        paintDeadline.setSingleShot(true);
        paintDeadline.setInterval(60000);
        QObject::connect(&paintDeadline, &QTimer::timeout, &userClose, [&] {
            PrintError(QStringLiteral("no paint of the windows within a minute; closing"));
            exitCode = 1;
            userClose.Start();
        });
        paintDeadline.start();
    }

    window->show();
    if (line.Report != app::TStartupReport::srNone && !program::StartupFileName().isEmpty())
        ShowReportWhenOpen(window.get(), program::StartupFileName(), line.Report);

    const int loopCode = application.exec();
    if (painted)
        application.removeEventFilter(painted.get());
    application.removeEventFilter(&hints);
    window.reset();
    return exitCode != 0 ? exitCode : loopCode;
}
