// rav_screenshots OUTDIR FILE [FILE2]: drives the real windows of the desktop
// program and saves pictures of them for the documentation: the main window
// with FILE open, the about box, the validation list, both report windows, and
// every page of the data editor's window: "editor-<page>.png" for FILE and
// "editor-<name>-<page>.png" for FILE2 (<page> is the page's name without
// "ts", <name> the file's name without extension), the pages the file shows
// and the rating office page that "Show additional data" adds. Meant to
// run under a virtual X server (scripts/screenshots.sh starts it that way);
// on the offscreen platform the windows are rendered through QWidget::grab.
//
// Everything waits for a state rather than a fixed time where it can: a
// report window is pictured once its page has finished loading, plus a short
// settle for the browser to put it on screen.

#include "app/main_window.h"
#include "app/report_windows_module.h"
#include "app/settings.h"
#include "core/program.h"
#include "editor/dat_editor.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QMetaObject>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

QString gOut;
int gFailures = 0;

bool WaitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Settle(int ms) {
    WaitFor([] { return false; }, ms);
}

// A picture of the top-level window `widget`: what the X server shows (the
// browser's output included), or the widget's own rendering where the
// platform cannot grab the screen.
void Save(QWidget *widget, const QString &name) {
    QPixmap picture;
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        if (QScreen *screen = widget->screen()) {
            const QRect frame = widget->frameGeometry();
            picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        }
    }
    if (picture.isNull())
        picture = widget->grab();
    const QString path = QDir(gOut).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "rav_screenshots: could not save %s\n", qPrintable(path));
        ++gFailures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Triggers `action`, which shows a modal window, and pictures that window
// before closing it again.
void SaveModal(QAction *action, const QString &name) {
    bool saved = false;
    QTimer::singleShot(0, [&] {
        if (!WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000)) {
            std::fprintf(stderr, "rav_screenshots: %s showed no window\n", qPrintable(action->objectName()));
            ++gFailures;
            return;
        }
        QWidget *dialog = QApplication::activeModalWidget();
        Settle(500);
        Save(dialog, name);
        saved = true;
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->accept();
        else
            dialog->close();
    });
    action->trigger();
    if (!saved)
        WaitFor([&] { return saved; }, 2000);
}

// Triggers a report command and pictures the main window once the report's
// page has loaded.
void SaveReport(app::TRAVEditorMainForm &window, QAction *action, const QString &name) {
    const int before = window.MdiArea()->subWindowList().size();
    action->trigger();
    QWidget *report = nullptr;
    const bool shown = WaitFor(
        [&] {
            QMdiSubWindow *active = window.MdiArea()->activeSubWindow();
            if (!active || window.MdiArea()->subWindowList().size() <= before)
                return false;
            report = app::IsReportWindow(active->widget()) ? active->widget() : nullptr;
            return report != nullptr;
        },
        20000);
    if (!shown) {
        std::fprintf(stderr, "rav_screenshots: %s opened no report window\n", qPrintable(action->objectName()));
        ++gFailures;
        return;
    }
    // the report window lives in a module loaded on the first report: asked by name
    WaitFor(
        [&] {
            bool pageShown = false;
            QMetaObject::invokeMethod(report, "Shown", Qt::DirectConnection, Q_RETURN_ARG(bool, pageShown));
            return pageShown;
        },
        20000);
    window.MdiArea()->activeSubWindow()->showMaximized();
    Settle(1500);  // the browser puts the page on screen in its own time
    Save(&window, name);
    window.MdiArea()->activeSubWindow()->close();
    Settle(200);
}

QAction *Command(app::TRAVEditorMainForm &window, const char *name) {
    auto *action = window.findChild<QAction *>(QString::fromLatin1(name));
    if (!action) {
        std::fprintf(stderr, "rav_screenshots: the main window has no command %s\n", name);
        ++gFailures;
    }
    return action;
}

// Pictures every page of the data editor of `file`'s window, the rating office
// page (added by "Show additional data") included, as "<prefix><page>.png".
void SaveEditorPages(app::TRAVEditorMainForm &window, const QString &file, const QString &prefix) {
    if (!window.DocumentWindow(file)) {
        if (!window.OpenDatReported(file) ||
            !WaitFor([&] { return window.DocumentWindow(file) != nullptr; }, 10000)) {
            std::fprintf(stderr, "rav_screenshots: %s did not open\n", qPrintable(file));
            ++gFailures;
            return;
        }
    }
    QMdiSubWindow *sub = window.DocumentWindow(file);
    window.MdiArea()->setActiveSubWindow(sub);
    auto *editor = sub->widget()->findChild<editor::TCustomDatEditor *>();
    if (!editor) {
        std::fprintf(stderr, "rav_screenshots: the window of %s has no data editor\n", qPrintable(file));
        ++gFailures;
        return;
    }
    // the window at the size that shows its widest page whole (the program caps
    // it to the screen; a picture need not be)
    sub->showNormal();
    Settle(100);
    const QSize frame = sub->size() - sub->widget()->size();
    const QSize full = editor->PreferredSize() + QSize(0, sub->widget()->height() - editor->height());
    sub->resize(full + frame);
    QTabWidget *tabs = editor->Tabs();
    tabs->setCurrentIndex(0);
    // the rating office page is a tab only on request
    if (auto *more = editor->findChild<QToolButton *>(QStringLiteral("ShowAdditionalData")); more && more->menu())
        for (QAction *a : more->menu()->actions())
            if (a->text().contains(QStringLiteral("Rating Office")) && !a->isChecked())
                a->trigger();
    Settle(300);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        Settle(300);
        QString page = tabs->widget(i)->objectName();
        if (page.startsWith(QStringLiteral("ts")))
            page = page.mid(2);
        const QString name = prefix + page;
        const QString path = QDir(gOut).filePath(name + QStringLiteral(".png"));
        const QPixmap picture = sub->grab();
        if (picture.isNull() || !picture.save(path)) {
            std::fprintf(stderr, "rav_screenshots: could not save %s\n", qPrintable(path));
            ++gFailures;
            continue;
        }
        std::printf("%s\n", qPrintable(path));
    }
    tabs->setCurrentIndex(0);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(app::kOrganisationName);
    QCoreApplication::setApplicationName(program::ProductTitle());
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: rav_screenshots OUTDIR FILE [FILE2]\n");
        return 2;
    }
    gOut = args[1];
    QDir().mkpath(gOut);
    const QString file = QFileInfo(args[2]).absoluteFilePath();
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 9));

    app::TRAVEditorMainForm window;
    window.resize(1200, 800);
    window.move(20, 20);
    window.show();
    if (!window.OpenDatReported(file))
        return 2;
    if (!WaitFor([&] { return window.DocumentWindow(file) != nullptr; }, 10000)) {
        std::fprintf(stderr, "rav_screenshots: %s did not open\n", qPrintable(file));
        return 2;
    }
    window.DocumentWindow(file)->showMaximized();
    window.UpdateActions();
    Settle(800);
    Save(&window, QStringLiteral("main-window"));

    if (QAction *about = Command(window, "aAbout"))
        SaveModal(about, QStringLiteral("about-box"));
    window.UpdateActions();
    if (QAction *validate = Command(window, "aValidate"))
        SaveModal(validate, QStringLiteral("validation-list"));
    window.UpdateActions();
    if (QAction *sheet = Command(window, "aMeasurementPrint"))
        SaveReport(window, sheet, QStringLiteral("measurement-sheet"));
    window.MdiArea()->setActiveSubWindow(window.DocumentWindow(file));
    window.UpdateActions();
    if (QAction *sails = Command(window, "aPrintSails"))
        SaveReport(window, sails, QStringLiteral("sail-list"));

    SaveEditorPages(window, file, QStringLiteral("editor-"));
    if (args.size() == 4) {
        const QString second = QFileInfo(args[3]).absoluteFilePath();
        SaveEditorPages(window, second, QStringLiteral("editor-%1-").arg(QFileInfo(second).completeBaseName()));
    }

    window.close();
    return gFailures == 0 ? 0 : 1;
}
