/*
 * Shows one HTML report in an embedded web browser, inside a sub-window of an MDI area or as a
 * top-level window, and gives it zoom, save, mail, print and PDF commands. Browse finds or makes a
 * window and Navigate shows it; LoadHTML keeps the text, and Refresh writes it to a private
 * temporary file whose local address becomes the only one the page may load. The page's load
 * reports drive OnLoadStarted and OnLoadFinished, which keep FLoading and FShown and delete the
 * temporary file. Print and PDF export need FShown. Every window shares one in-memory browser
 * profile and two replaceable hooks, for the save dialog and for warnings, held in function-local
 * statics.
 */
#include "reports/ui/chrome.h"

#include "core/errors.h"
#include "core/safe_write.h"
#include "reports/report_builder.h"
#include "reports/ui/report_windows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the "chrome" resources are registered from
// this free function, which ChromeIcon calls once.
static void InitChromeResources() { Q_INIT_RESOURCE(chrome); }

namespace reports {

namespace {

// A function-local static, so the hook exists on first use and every window shares it; an empty
// function means the real dialog runs.
TChrome::TSaveDialogRunner &SaveDialogRunner() {
    static TChrome::TSaveDialogRunner runner;
    return runner;
}

// Shared in the same way; an empty function means the standard warning box.
TChrome::TMessageShower &MessageShower() {
    static TChrome::TMessageShower shower;
    return shower;
}

// True only when the dialog, or the hook standing in for it, accepted; a cancelled dialog gives
// false.
bool ExecSaveDialog(QFileDialog &dialog) {
    if (SaveDialogRunner())
        return SaveDialogRunner()(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Every warning of every report window passes through here, so one replaced shower catches them
// all.
void Warn(QWidget *window, const QString &text) {
    if (MessageShower()) {
        MessageShower()(window, text);
        return;
    }
    QMessageBox::warning(window, QStringLiteral("Warning!"), text);
}

// A sharp icon at every size a tool bar asks for, drawn from the SVG picture.
QIcon ChromeIcon(const QString &name) {
    // The static initializer calls InitChromeResources exactly once, on the first icon asked for;
    // the comma expression only yields a value to store.
    static const bool resourcesReady = (InitChromeResources(), true);
    (void)resourcesReady;
    QSvgRenderer renderer(QStringLiteral(":/chrome/icons/%1.svg").arg(name));
    QIcon icon;
    // An unknown name gives an empty icon instead of an error, so the action keeps only its text.
    if (!renderer.isValid())
        return icon;
    // Each size is drawn separately, so the icon holds an exact pixmap for each and never scales
    // one; the picture is stretched to the square.
    for (const int size : {16, 20, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new QPixmap holds undefined pixels; the fill makes the parts the picture leaves out
        // transparent.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The address without its fragment: a jump inside the page is the same page.
QUrl PageAddress(const QUrl &url) { return url.adjusted(QUrl::RemoveFragment); }

// Asks where a download goes (the save dialog), then shows the finished file's folder.
void HandleDownload(QWebEngineDownloadRequest *download) {
    // Downloads come from the shared profile, not from one report window, so the dialog's parent
    // is whatever window is active.
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The folder the engine proposes, or else the user's download folder when it proposes none.
    QString folder = download->downloadDirectory();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog.setDirectory(folder);
    dialog.selectFile(download->downloadFileName());
    // A cancelled dialog or an empty choice cancels the download, so nothing is written.
    if (!ExecSaveDialog(dialog) || dialog.selectedFiles().value(0).isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(dialog.selectedFiles().value(0));
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    // The connection lives as long as the download object. Only a completed download opens its
    // folder; a cancelled or interrupted one finishes without it.
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download] {
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            QDesktopServices::openUrl(QUrl::fromLocalFile(download->downloadDirectory()));
    });
    // Accepted only after the folder and name are set to the user's choice.
    download->accept();
}

// The one profile of all report windows: made by ReportProfile on first use and deleted by its
// post routine.
QWebEngineProfile *gReportProfile = nullptr;

} // namespace

// ------------------------------------------------------------------ the page

// Keeps the page on the report: only the address the window loaded (and
// jumps inside it) is followed; a mail link goes to the user's mail program,
// a link asking for a new window to the user's web browser.
class TReportPage : public QWebEnginePage {
public:
    // A link or script asking for a new window hands the address to the desktop's default handler;
    // no page is made for it.
    TReportPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [](QWebEngineNewWindowRequest &request) { QDesktopServices::openUrl(request.requestedUrl()); });
    }
    // The fragment is dropped, and a new call replaces the old address: one address is allowed at
    // a time.
    void Allow(const QUrl &url) { FAllowed = PageAddress(url); }
    const QUrl &Allowed() const { return FAllowed; }
    bool IsAllowed(const QUrl &url) const {
        return url == QUrl(QStringLiteral("about:blank")) || (!FAllowed.isEmpty() && PageAddress(url) == FAllowed);
    }

protected:
    // The navigation type and main-frame flag are not looked at: frames follow the same rule as
    // the page.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override {
        if (IsAllowed(url))
            return true;
        // A mailto address, in any letter case, goes to the user's mail program; any other refused
        // address is simply dropped.
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
            QDesktopServices::openUrl(url);
        return false;
    }

private:
    QUrl FAllowed;
};

// Creates the shared profile on the first call; later calls return the same one.
QWebEngineProfile *ReportProfile() {
    if (!gReportProfile) {
        // The engine describes its graphics set-up each time it starts: a text
        // for its own developers, not for a measurer's terminal or an office's
        // batch log. A user's own logging rules stay in force.
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        // No storage name: the profile keeps everything in memory.
        gReportProfile = new QWebEngineProfile();
        // Every report page asks in US English, whatever the user's own settings.
        gReportProfile->setHttpAcceptLanguage(QStringLiteral("en-US"));
        gReportProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        gReportProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // Each download from any report window runs HandleDownload; the profile itself is the
        // connection's context.
        QObject::connect(gReportProfile, &QWebEngineProfile::downloadRequested, gReportProfile, &HandleDownload);
        // Post routines run last in first out: the profile goes before the browser engine it needs.
        qAddPostRoutine([] {
            // Reset to null, so ReportProfileMade answers false afterwards and a later call would
            // make a new profile.
            delete gReportProfile;
            gReportProfile = nullptr;
        });
    }
    return gReportProfile;
}

// True between the first ReportProfile call and the post routine.
bool ReportProfileMade() { return gReportProfile != nullptr; }

// A4 portrait with 10 mm margins on each side, used for both printing and PDF export.
QPageLayout ReportPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// ------------------------------------------------------------------ temporary files

QString PrivateTempFolder() {
    // One folder per process, reused by every window; the QTemporaryDir removes it with its
    // contents when destroyed.
    static std::unique_ptr<QTemporaryDir> folder;
    // Reused only while it still exists on disk; if it was removed, a new one is made.
    if (folder && folder->isValid() && QFileInfo(folder->path()).isDir())
        return folder->path();
    // A failed mkpath is not checked here: the QTemporaryDir below then fails and the fallback is
    // tried.
    const QString base = QDir::tempPath() + QStringLiteral("/ZAN_RAVEditor");
    QDir().mkpath(base);
    // A folder of mode 0700 of our own; when the shared folder belongs to
    // another user, one of our own beside it.
    folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/reports-XXXXXX"));
    // Fallback directly in the temp folder, named with the same prefix.
    if (!folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ZAN_RAVEditor-reports-XXXXXX"));
    // Both attempts failed; the message names the shared base folder.
    if (!folder->isValid())
        throw ERavError(QStringLiteral("Could not create directory \"%1\"").arg(base + QLatin1Char('/')));
    // Sets owner read, write and enter only (0700) on the folder explicitly.
    QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder->path();
}

QString WritePrivateTempFile(const QByteArray &bytes) {
    // A fresh UUID per file, so windows and refreshes never reuse a name.
    const QString path =
        PrivateTempFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithBraces) + QStringLiteral(".html");
    QFile file(path);
    // NewOnly makes the open fail when the file already exists instead of writing into it; the new
    // file gets owner read and write only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ERavError(QStringLiteral("Could not create the temporary file \"%1\": %2").arg(path, file.errorString()));
    // A short write or failed flush removes the partial file; the reason is taken before close and
    // remove can change errorString.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw ERavError(QStringLiteral("Could not write the temporary file \"%1\": %2").arg(path, reason));
    }
    return path;
}

// Example: "Sheet 1/2.v2" with ".html" becomes "Sheet 1-2.v2", then "Sheet 1-2", then "Sheet
// 1-2.html". Any dot cuts the rest, so "Report 1.5 cm" gives "Report 1.html"; an empty extension
// only strips.
QString ProposedFileName(const QString &caption, const QString &extension) {
    QString name = caption;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + extension;
}

// ------------------------------------------------------------------ the window

TChrome::TChrome(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Chrome"));
    setWindowTitle(QStringLiteral("Chrome"));
    // Closing destroys the window, and the destructor deletes its temporary file.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ChromeIcon(QStringLiteral("print")));

    FView = new QWebEngineView(this);
    FView->setObjectName(QStringLiteral("Browser"));
    // The page is a child of the view, so it is deleted with the view.
    FPage = new TReportPage(ReportProfile(), FView);
    FView->setPage(FPage);
    FView->setContextMenuPolicy(Qt::NoContextMenu);
    // Scripts cannot open windows either, besides the newWindowRequested handling of the page.
    FPage->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    setCentralWidget(FView);

    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("StatusText"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(FStatus, 1);
    statusBar()->setSizeGripEnabled(false);

    CreateActions();

    // Load reports drive the window's state; only those for the allowed address or about:blank
    // count.
    connect(FPage, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // A refused navigation reports its own start and stop: the report stays as it was.
        if (!FPage->IsAllowed(info.url()))
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            OnLoadStarted();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            OnLoadFinished(true);
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A stopped load and a failed one both end as not shown.
        case QWebEngineLoadingInfo::LoadFailedStatus:
            OnLoadFinished(false);
            break;
        }
    });
    // The status is passed on as an int; OnRenderProcessTerminated compares it with the enum
    // again.
    connect(FPage, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                OnRenderProcessTerminated(static_cast<int>(status), exitCode);
            });
    // The printer is released before PrintFinished, so a slot of that signal can already start the
    // next Print.
    connect(FView, &QWebEngineView::printFinished, this, [this](bool ok) {
        FPrinter.reset();
        if (!ok)
            ShowWarning(QStringLiteral("The report \"%1\" could not be printed.").arg(windowTitle()));
        emit PrintFinished(ok);
    });
}

TChrome::~TChrome() {
    // Deleted first, while FTempFile is still set.
    DeleteTempFile();
    // The page goes before the window's other parts: it may still call back while it stops.
    delete FView;
    // Cleared so nothing later in destruction uses the deleted view.
    FView = nullptr;
}

// An empty hint uses the caption as both tool tip and status tip.
QAction *TChrome::NewAction(const char *name, const QString &caption, const QString &hint, const QString &icon,
                            const QList<QKeySequence> &keys) {
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint.isEmpty() ? caption : hint);
    if (!icon.isEmpty())
        action->setIcon(ChromeIcon(icon));
    action->setShortcuts(keys);
    // Active while the focus is anywhere in this window, the page included,
    // and only there: other report windows have the same keys.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the window itself, so its keys work even for commands that have no tool bar button.
    addAction(action);
    return action;
}

void TChrome::CreateActions() {
    aResetZoom = NewAction("aResetZoom", QStringLiteral("Reset Zoom"), QString(), QStringLiteral("zoom_reset"),
                           {QKeySequence(Qt::CTRL | Qt::Key_0)});
    aZoomIn = NewAction("aZoomIn", QStringLiteral("Zoom In"), QString(), QStringLiteral("zoom_in"),
                        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    aZoomOut = NewAction("aZoomOut", QStringLiteral("Zoom Out"), QString(), QStringLiteral("zoom_out"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    aSave = NewAction("aSave", QStringLiteral("Save"), QStringLiteral("Save to file"), QStringLiteral("save"),
                      {QKeySequence(Qt::CTRL | Qt::Key_S)});
    aSend = NewAction("aSend", QStringLiteral("Send"),
                      QStringLiteral("Save to file and send as attachment in an e-mail message"),
                      QStringLiteral("send"), {QKeySequence(Qt::CTRL | Qt::Key_F11)});
    aPrint = NewAction("aPrint", QStringLiteral("Print"), QString(), QStringLiteral("print"),
                       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)});
    aRefresh = NewAction("aRefresh", QStringLiteral("Refresh"), QString(), QStringLiteral("refresh"),
                         {QKeySequence(Qt::Key_F5)});
    aExportPdf = NewAction("aExportPdf", QStringLiteral("PDF"), QStringLiteral("Save as a PDF file (A4)"),
                           QStringLiteral("pdf"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});

    // Reset goes straight to factor 1.0, which is also one of ZoomSteps.
    connect(aResetZoom, &QAction::triggered, this, [this] { FView->setZoomFactor(1.0); });
    connect(aZoomIn, &QAction::triggered, this, [this] { ZoomBy(1); });
    connect(aZoomOut, &QAction::triggered, this, [this] { ZoomBy(-1); });
    connect(aSave, &QAction::triggered, this, &TChrome::DoSave);
    connect(aSend, &QAction::triggered, this, &TChrome::DoSend);
    connect(aPrint, &QAction::triggered, this, &TChrome::DoPrint);
    connect(aRefresh, &QAction::triggered, this, [this] {
        try {
            Refresh();
        } catch (const ERavError &e) {
            ShowWarning(e.Message());
        }
    });
    connect(aExportPdf, &QAction::triggered, this, &TChrome::DoExportPdf);

    auto *bar = addToolBar(QStringLiteral("Report"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Print and Refresh get no button: they are reached only by their keys.
    for (QAction *action : {aResetZoom, aZoomIn, aZoomOut, aSave, aSend, aExportPdf}) {
        bar->addAction(action);
        // Buttons are named "Button_" plus the action's name, e.g. "Button_aSave", so they can be
        // found by name.
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
            button->setObjectName(QStringLiteral("Button_") + action->objectName());
            button->setMinimumWidth(60);
        }
    }
}

// Must stay in ascending order: ZoomBy searches it forwards for the next larger step and backwards
// for the next smaller one.
const QList<double> &TChrome::ZoomSteps() {
    static const QList<double> steps = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5,  1.75, 2.0, 2.5,  3.0, 4.0, 5.0};
    return steps;
}

// Only the sign counts: any positive value moves one step up, zero or negative one step down. The
// 1e-3 margin treats a factor read back as 1.0999 as 1.1. At 1.0 zoom in gives 1.1; at 1.05 zoom
// out gives 1.0; at 5.0 zoom in finds nothing and stays at 5.0.
void TChrome::ZoomBy(int steps) {
    const double current = FView->zoomFactor();
    const QList<double> &all = ZoomSteps();
    double next = current;
    if (steps > 0) {
        for (const double step : all)
            if (step > current + 1e-3) {
                next = step;
                break;
            }
    } else {
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (*it < current - 1e-3) {
                next = *it;
                break;
            }
    }
    FView->setZoomFactor(next);
}

// Does nothing without an area or when already in a sub-window, so a second call never nests
// windows.
void TChrome::PlaceIn(QMdiArea *area) {
    if (!area || qobject_cast<QMdiSubWindow *>(parentWidget()))
        return;
    QMdiSubWindow *sub = area->addSubWindow(this);
    // The sub-window is deleted on close as well, so it does not outlive its report.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(QStringLiteral("ChromeSubWindow"));
    const QSize room = area->viewport()->size();
    QSize size(900, 680);
    // A viewport not yet larger than 200 x 150, e.g. not laid out, leaves the full 900 x 680.
    if (room.width() > 200 && room.height() > 150)
        size = size.boundedTo(room);
    sub->resize(size);
}

TChrome *TChrome::FindSelf(QMdiArea *area, const QString &caption) {
    if (!area)
        return nullptr;
    TChrome *found = nullptr;
    // The loop does not stop at a match: of several equal captions, the last created wins.
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
        if (auto *chrome = qobject_cast<TChrome *>(sub->widget()))
            if (chrome->windowTitle().compare(caption, Qt::CaseInsensitive) == 0)
                found = chrome;
    return found;
}

TChrome *TChrome::Browse(QMdiArea *area, const QString &html, const QString &caption) {
    // An empty caption never reuses a window: each such call makes a new one.
    TChrome *window = caption.isEmpty() ? nullptr : FindSelf(area, caption);
    if (!window) {
        window = new TChrome();
        window->PlaceIn(area);
    }
    window->Navigate(html, caption);
    return window;
}

void TChrome::Navigate(const QString &html, const QString &caption) {
    if (!caption.isEmpty())
        setWindowTitle(caption);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // A minimized sub-window is restored; either way it becomes the area's active one.
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        // A top-level window is raised and given the focus instead.
        show();
        raise();
        activateWindow();
    }
    LoadHTML(html);
}

void TChrome::LoadHTML(const QString &html) {
    // Kept before loading, so Save and Send have the text even when the browser fails.
    FHTML = html;
    Refresh();
}

void TChrome::Refresh() {
    // With no text, the address the browser shows is reloaded; with no address nothing happens.
    if (FHTML.isEmpty()) {
        if (!FView->url().isEmpty())
            FView->reload();
        return;
    }
    DeleteTempFile();   // of a load that did not end
    // If writing fails, the previous file is already gone and no load starts; the ERavError goes
    // to the caller.
    FTempFile = WritePrivateTempFile(HTMLBytes(FHTML, true));
    SetURL(QUrl::fromLocalFile(FTempFile));
}

QUrl TChrome::URL() const { return FView->url(); }

void TChrome::SetURL(const QUrl &url) {
    // Allowed before the load starts, so both acceptNavigationRequest and the loadingChanged
    // filter let it through.
    FPage->Allow(url);
    OnLoadStarted();   // at once: the browser reports its start a moment later
    FView->load(url);
}

void TChrome::SaveToHTML(const QString &fileName) const { reports::SaveToHTML(fileName, FHTML); }

QString TChrome::StatusText() const { return FStatus->text(); }

void TChrome::SetStatus(const QString &text) { FStatus->setText(text); }

// The file is only needed until the browser has read it; it goes at every load end, crash,
// refresh, close and destruction.
void TChrome::DeleteTempFile() {
    if (FTempFile.isEmpty())
        return;
    QFile::remove(FTempFile);
    FTempFile.clear();
}

// May run twice per load, from SetURL and from the browser's own start; setting the same state
// again changes nothing.
void TChrome::OnLoadStarted() {
    FLoading = true;
    FShown = false;
    SetStatus(QStringLiteral("Loading..."));
    setCursor(Qt::BusyCursor);
}

void TChrome::OnLoadFinished(bool ok) {
    if (!FLoading && !ok)
        return;   // the stop after a failure already reported
    FLoading = false;
    // Print and PDF export are allowed only after a successful load.
    FShown = ok;
    unsetCursor();
    // Deleted whether the load succeeded or not.
    DeleteTempFile();
    if (ok) {
        FBrowserFailed = false;
        SetStatus(QStringLiteral("Ready"));
    } else {
        SetStatus(QStringLiteral("The report could not be shown; Save and Send still write it"));
    }
    emit LoadFinished(ok);
}

void TChrome::OnRenderProcessTerminated(int status, int exitCode) {
    // A normal end of the render process is no failure and changes nothing.
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const bool wasLoading = FLoading;
    FBrowserFailed = true;
    FLoading = false;
    // Print and PDF refuse until a Refresh succeeds.
    FShown = false;
    unsetCursor();
    DeleteTempFile();
    SetStatus(QStringLiteral("The browser stopped (exit code %1); Save and Send still write the report; "
                             "Refresh shows it again")
                  .arg(exitCode));
    // LoadFinished(false) only when a load was running; a crash of an idle page emits nothing.
    if (wasLoading)
        emit LoadFinished(false);
}

void TChrome::ShowWarning(const QString &text) { Warn(this, text); }

// Both setters replace the shared hook for every window; an empty function restores the default,
// since the helpers test it first.
void TChrome::SetSaveDialogRunner(TSaveDialogRunner runner) { SaveDialogRunner() = std::move(runner); }
void TChrome::SetMessageShower(TMessageShower shower) { MessageShower() = std::move(shower); }

bool TChrome::RunSaveDialog(QFileDialog &dialog) { return ExecSaveDialog(dialog); }

// With the first filter selected, ".html" replaces the caption's extension; with another filter
// the caption's extension is dropped and none is added.
void TChrome::PrepareSaveDialog(QFileDialog &dialog) {
    // The first filter is the HTML one: its extension replaces the caption's.
    const bool firstFilter = dialog.selectedNameFilter() == dialog.nameFilters().value(0);
    const QString extension = firstFilter ? QStringLiteral(".html") : QString();
    dialog.selectFile(ProposedFileName(windowTitle(), extension));
}

QString TChrome::SaveWithDialog() {
    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the typed name has no suffix of its own.
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.setNameFilters({QStringLiteral("html files (*.html *.htm)")});
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    PrepareSaveDialog(dialog);
    // Empty is returned on cancel, on an empty choice, or after a failed write has been warned
    // about.
    if (!RunSaveDialog(dialog))
        return {};
    const QString file = dialog.selectedFiles().value(0);
    if (file.isEmpty())
        return {};
    try {
        SaveToHTML(file);
    } catch (const ERavError &e) {
        ShowWarning(e.Message());
        return {};
    }
    // Only after a successful write.
    AfterSave();
    return file;
}

void TChrome::DoSave() {
    const QString file = SaveWithDialog();
    // Opens the saved file with the desktop's default program for it.
    if (!file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// The base window adds no attachment and never cancels.
void TChrome::BeforeSendMail(QStringList &, bool &) {}

void TChromeMeasurements::BeforeSendMail(QStringList &attachments, bool &cancel) {
    // Keeps what the base adds, then appends the data file when AttachDxt is set.
    TChrome::BeforeSendMail(attachments, cancel);
    if (!AttachDxt.isEmpty())
        attachments << AttachDxt;
}

void TChrome::DoSend() {
    const QString file = SaveWithDialog();
    if (file.isEmpty())
        return;
    // The saved report is always the first attachment, as an absolute path.
    QStringList attachments{QFileInfo(file).absoluteFilePath()};
    bool cancel = false;
    BeforeSendMail(attachments, cancel);
    if (cancel)
        return;
    // Searched in PATH; without it the report stays saved and only the mail is skipped.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        ShowWarning(QStringLiteral("The report was saved to \"%1\", but no mail could be prepared: the program "
                                   "\"xdg-email\" (package xdg-utils) was not found.")
                        .arg(file));
        return;
    }
    // The subject is the window title; one "--attach" precedes each file. QProcess passes the list
    // without a shell.
    QStringList arguments{QStringLiteral("--subject"), windowTitle()};
    for (const QString &attachment : attachments)
        arguments << QStringLiteral("--attach") << attachment;
    // A child of the window; deleted later, either after finishing or after failing to start.
    auto *process = new QProcess(this);
    FMailProcess = process;
    // Merged, so readAll in the finished handler also holds the error output.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || exitCode != 0) {
            const QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
            ShowWarning(QStringLiteral("The mail program \"xdg-email\" failed (exit code %1)%2")
                            .arg(exitCode)
                            .arg(output.isEmpty() ? QString() : QStringLiteral(":\n") + output));
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A process that fails to start never sends finished, so only FailedToStart is handled
        // here; other errors end in finished, which reports them.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        ShowWarning(QStringLiteral("The mail program \"%1\" could not be started: %2")
                        .arg(process->program(), process->errorString()));
    });
    process->start(program, arguments);
    // Emitted right after start is requested, before the program is known to have run.
    emit MailHandedOver(program, arguments);
}

void TChrome::DoPrint() {
    // Printing needs a shown page; the HTML is still there for Save.
    if (!FShown) {
        ShowWarning(QStringLiteral("The report is not shown, so it cannot be printed; Save still writes it."));
        return;
    }
    // Owned until handed to Print; a cancelled dialog destroys it on return.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(ReportPageLayout());
    QPrintDialog dialog(printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Print(std::move(printer));
}

void TChrome::Print(std::unique_ptr<QPrinter> printer) {
    // One print at a time: the refused printer is destroyed when this returns.
    if (FPrinter) {
        ShowWarning(QStringLiteral("The report is still being printed."));
        return;
    }
    FPrinter = std::move(printer);
    // The view prints asynchronously, so FPrinter must live until printFinished resets it.
    FView->print(FPrinter.get());
}

void TChrome::ExportPdf(const QString &fileName) {
    if (!FShown)
        throw ERavError(QStringLiteral("Cannot write \"%1\": the report is not shown, so there is no page to write "
                                       "as PDF (Save still writes its HTML)")
                            .arg(fileName));
    // The PDF arrives later; a window destroyed by then makes the callback do nothing.
    QPointer<TChrome> self(this);
    FPage->printToPdf(
        [self, fileName](const QByteArray &pdf) {
            if (!self)
                return;
            // An empty result means the browser made no PDF.
            bool ok = !pdf.isEmpty();
            if (!ok) {
                self->ShowWarning(QStringLiteral("Cannot write \"%1\": the browser made no PDF of the report")
                                      .arg(fileName));
            } else {
                try {
                    // Errors here are shown as warnings instead of thrown, since ExportPdf has
                    // long returned.
                    safewrite::WriteFile(fileName, pdf);
                } catch (const ERavError &e) {
                    ok = false;
                    self->ShowWarning(e.Message());
                }
            }
            // Emitted once per export while the window lives, with ok false on either kind of
            // failure.
            emit self->PdfExported(fileName, ok);
        },
        ReportPageLayout());
}

void TChrome::DoExportPdf() {
    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setObjectName(QStringLiteral("PdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setNameFilters({QStringLiteral("PDF files (*.pdf)")});
    dialog.setSizeGripEnabled(true);
    // The proposal always ends in ".pdf", whatever filter is selected.
    dialog.selectFile(ProposedFileName(windowTitle(), QStringLiteral(".pdf")));
    if (!RunSaveDialog(dialog))
        return;
    const QString file = dialog.selectedFiles().value(0);
    if (file.isEmpty())
        return;
    try {
        // The not-shown case raises synchronously and is shown here; later errors come from the
        // callback.
        ExportPdf(file);
    } catch (const ERavError &e) {
        ShowWarning(e.Message());
    }
}

void TChrome::CloseAndNotify() {
    // Set before the close, so closeEvent emits CloseNotified; when a close already ran, nothing
    // more starts.
    FNotifyMainForm = true;
    if (FClosing)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

QAction *TChrome::ActionForKey(const QKeyEvent *event) const {
    // The keypad flag is dropped, so keypad "+", "-" and "0" match the same commands as the main
    // keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    QList<QKeySequence> candidates{QKeySequence(QKeyCombination(modifiers, Qt::Key(key)))};
    // A symbol typed with Shift ("+" on most keyboards) also means the key without it.
    const bool symbol = key >= 0x21 && key <= 0x7e && !QChar(key).isLetterOrNumber();
    if (symbol && (modifiers & Qt::ShiftModifier))
        candidates << QKeySequence(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key)));
    // Every command is searched, Print and Refresh included; disabled ones are skipped, and the
    // first match in this order wins.
    for (QAction *action : {aResetZoom, aZoomIn, aZoomOut, aSave, aSend, aPrint, aRefresh, aExportPdf})
        if (action->isEnabled())
            for (const QKeySequence &keys : action->shortcuts())
                if (candidates.contains(keys))
                    return action;
    return nullptr;
}

bool TChrome::event(QEvent *event) {
    // A key of this window's commands, pressed anywhere in it (the page
    // included), is this window's: it runs here, before the main window's
    // commands with the same keys can claim it. The page hands a key it did
    // not use back to the window a moment later, as a copy with the same
    // time stamp: that copy is the same key press and runs nothing again.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (QAction *action = ActionForKey(key)) {
            event->accept();
            // A time stamp of 0 never counts as handed back, so keys without a time always run.
            // Ctrl+S at time 5000 runs Save; the page's copy with 5000, same key and modifiers,
            // runs nothing; the next press has a later time and runs.
            const bool handedBack = key->timestamp() != 0 && key->timestamp() == FLastKeyTime &&
                                    key->key() == FLastKey && key->modifiers() == FLastKeyModifiers;
            if (!handedBack) {
                FLastKeyTime = key->timestamp();
                FLastKey = key->key();
                FLastKeyModifiers = key->modifiers();
                action->trigger();
            }
            // Both the first press and the handed-back copy end here, so neither reaches the main
            // window.
            return true;
        }
    }
    return QMainWindow::event(event);
}

void TChrome::closeEvent(QCloseEvent *event) {
    // Marks the window as closing so a later CloseAndNotify starts no second close.
    FClosing = true;
    // Always accepted: nothing here can stop the window from closing.
    event->accept();
    DeleteTempFile();
    // Emitted only for a close started by CloseAndNotify.
    if (FNotifyMainForm)
        emit CloseNotified();
}

} // namespace reports
