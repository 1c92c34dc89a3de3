// The report window driven as a user drives it: pages loaded through private
// temporary files, links that must not lead away, the commands from the tool
// bar and from the keyboard while the page has the focus.

#include "reports/ui/chrome.h"
#include "reports/ui/report_windows.h"
#include "reports_ui_support.h"
#include "../qt_printers.h"

#include "core/errors.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace reports;
using namespace reportsuitest;

namespace {

// Text outside ASCII checks that the page is decoded as UTF-8, and there is one link for each case
// the link tests click: plain http, an upper-case scheme, https, file, mailto, a target=_blank
// link and a jump to a fragment inside the page. The style makes every link a block in a large
// font, so the centre of each one is easy to hit with the mouse.
const QString kPage = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Report</title>"
    "<style>a{display:block;margin:12px;font-size:20px}</style></head><body>"
    "<p id=\"text\">Ærø – 5 m² · Ωmega</p>"
    "<a id=\"web\" href=\"http://example.invalid/page\">web</a>"
    "<a id=\"upper\" href=\"HTTP://EXAMPLE.INVALID/UPPER\">upper</a>"
    "<a id=\"secure\" href=\"https://example.invalid/secure\">secure</a>"
    "<a id=\"file\" href=\"file:///etc/hostname\">file</a>"
    "<a id=\"mail\" href=\"mailto:measurer@example.invalid\">mail</a>"
    "<a id=\"blank\" target=\"_blank\" href=\"https://example.invalid/new\">new window</a>"
    "<a id=\"jump\" href=\"#text\">jump</a>"
    "</body></html>");

// Leaves the window's dialogs and messages to the test while it lives.
struct TDialogs {
    // Read from the dialog's first selected file when the runner is called, so it holds the name
    // the window proposed before Answer replaces it; value(0) gives an empty name when nothing is
    // selected.
    QStringList Proposals;          // the file name each save dialog proposed
    // When this is empty the runner returns false, which the tests treat as the user cancelling;
    // otherwise the path is put into the dialog and true is returned.
    QString Answer;                 // the file chosen; empty: cancelled
    // The text of each message the window tried to show; the parent widget passed with it is
    // ignored.
    QStringList Messages;
    // Both hooks are static on TChrome and capture this, so only one TDialogs should live at a
    // time, and it must outlive every dialog or message the window raises while the test runs.
    TDialogs() {
        TChrome::SetSaveDialogRunner([this](QFileDialog &dialog) {
            Proposals << QFileInfo(dialog.selectedFiles().value(0)).fileName();
            if (Answer.isEmpty())
                return false;
            // The window reads the chosen path back from the dialog, so selecting it here is what
            // turns Answer into the file written.
            dialog.selectFile(Answer);
            return true;
        });
        TChrome::SetMessageShower([this](QWidget *, const QString &text) { Messages << text; });
    }
    // Putting empty functions back means later tests no longer call into this destroyed object.
    ~TDialogs() {
        TChrome::SetSaveDialogRunner({});
        TChrome::SetMessageShower({});
    }
};

// Waits for the next end of loading of `window`; true when the page was shown.
bool WaitLoaded(TChrome *, TSpy<bool> &spy, int before) {
    // Waits up to 30 s for more than `before` calls. A caller that has already seen n loads passes
    // n and waits for load n+1. The window argument is not used.
    if (!SpinUntil([&] { return spy.Count() > before; }, 30000))
        return false;
    // This is the flag of the most recent LoadFinished. If several loads ended during the wait, it
    // is the last one, not the first after `before`.
    return std::get<0>(spy.Calls.back());
}

// A report window in the host's area with `html` shown.
struct TShownReport {
    // The destructor deletes Window explicitly, which happens before this host is destroyed.
    THost Host;
    // A QPointer turns null when the window is deleted elsewhere, for example by the closing
    // tests, so the destructor and those tests can tell.
    QPointer<TChrome> Window;
    // With measurements set, the sheet variant is built, so the Send tests can cast to it and set
    // AttachDxt.
    explicit TShownReport(const QString &html = kPage, const QString &caption = QStringLiteral("Sail Inventory of Aurora.dxt"),
                          bool measurements = false) {
        TChrome *window;
        if (measurements) {
            window = new TChromeMeasurements();
            window->PlaceIn(Host.Area());
        } else {
            window = new TChrome();
            window->PlaceIn(Host.Area());
        }
        Window = window;
        // The spy is made before Navigate, so a load that ends at once is still counted.
        TSpy<bool> loaded(window, &TChrome::LoadFinished);
        window->Navigate(html, caption);
        // Shown stays false on a timeout or a failed load; every test asserts it before it relies
        // on the page.
        Shown = WaitLoaded(window, loaded, 0);
    }
    // If the window is already gone, data() is null and deleting null does nothing.
    ~TShownReport() { delete Window.data(); }
    bool Shown = false;
    QWebEnginePage *Page() const { return Window->View()->page(); }
    QUrl Url() const { return Window->URL(); }
};

// The centre of an element of the page, in the view's coordinates.
QPoint ElementCentre(TChrome *window, const QString &id) {
    // getBoundingClientRect gives CSS pixels relative to the viewport. The script returns the
    // centre as a two-element list.
    const QVariantList box =
        RunScript(window->View()->page(),
                  QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                 "return [r.left + r.width / 2, r.top + r.height / 2];})()")
                      .arg(id))
            .toList();
    // A missing element makes the script throw, so the result is not a two-element list and a null
    // point comes back, which ClickElement reports as no element.
    if (box.size() != 2)
        return {};
    // CSS pixels are scaled by the zoom into widget pixels; for example, a centre at x = 100 at
    // zoom 1.25 becomes 125.
    const double zoom = window->View()->zoomFactor();
    return QPoint(qRound(box[0].toDouble() * zoom), qRound(box[1].toDouble() * zoom));
}

// A real click of the mouse on an element (a user's gesture, as links need).
void ClickElement(TChrome *window, const QString &id) {
    // Mouse events go to the focus proxy, the child widget that renders the page, when the view
    // has one; otherwise they go to the view itself.
    QWidget *target = window->View()->focusProxy() ? window->View()->focusProxy() : window->View();
    const QPoint at = ElementCentre(window, id);
    // ASSERT inside a void helper returns only from the helper; the calling test goes on and fails
    // on its own later checks.
    ASSERT_FALSE(at.isNull()) << "no element " << id.toStdString();
    MouseClick(target, at);
}

QFile::Permissions Mode(const QString &path) { return QFileInfo(path).permissions(); }

// The user flags describe the current user, who owns these files, so they mirror the owner flags,
// and an exact comparison needs both sets.
constexpr QFile::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser;

// ------------------------------------------------------------------ finding windows

TEST(ChromeWindows, BrowseWithoutCaptionAlwaysMakesANewWindowCalledChrome) {
    THost host;
    // An empty caption never matches an existing window, so each call adds a sub-window of its own
    // with the default title.
    TChrome *first = TChrome::Browse(host.Area(), QString(), QString());
    TChrome *second = TChrome::Browse(host.Area(), QString(), QString());
    EXPECT_NE(first, second);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Chrome"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Chrome"));
    ASSERT_EQ(host.Area()->subWindowList().size(), 2);
    EXPECT_EQ(host.Area()->subWindowList().at(0)->windowTitle(), QStringLiteral("Chrome"));
    // A caption-less search finds no window of that default caption either: Browse("", …) never reuses.
    EXPECT_EQ(host.Area()->activeSubWindow()->widget(), second);
}

TEST(ChromeWindows, CaptionsDifferingInCaseAreTheSameWindow) {
    THost host;
    TChrome *first = TChrome::Browse(host.Area(), QString(), QStringLiteral("Sail Inventory of Aurora.dxt"));
    // Captions are compared without regard to case. The reused window takes the spelling of the
    // latest call, as the title check below shows.
    TChrome *again = TChrome::Browse(host.Area(), QString(), QStringLiteral("SAIL INVENTORY OF aurora.DXT"));
    EXPECT_EQ(first, again);
    EXPECT_EQ(host.Area()->subWindowList().size(), 1);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("SAIL INVENTORY OF aurora.DXT"));
    EXPECT_EQ(TChrome::FindSelf(host.Area(), QStringLiteral("Sail inventory of AURORA.dxt")), first);
    EXPECT_EQ(TChrome::FindSelf(host.Area(), QStringLiteral("Sail Inventory of Other.dxt")), nullptr);
    // A null area is allowed and finds nothing.
    EXPECT_EQ(TChrome::FindSelf(nullptr, QStringLiteral("Sail Inventory of Aurora.dxt")), nullptr);
}

TEST(ChromeWindows, FindSelfTakesTheLastOfSeveralMatchesAndSeesTheSheetVariant) {
    THost host;
    auto *plain = new TChrome();
    plain->PlaceIn(host.Area());
    plain->setWindowTitle(QStringLiteral("Report"));
    auto *sheet = new TChromeMeasurements();
    sheet->PlaceIn(host.Area());
    sheet->setWindowTitle(QStringLiteral("REPORT"));
    auto *other = new TChrome();
    other->PlaceIn(host.Area());
    other->setWindowTitle(QStringLiteral("Something else"));
    // "report" matches both "Report" and "REPORT". The sheet was placed later, so it is returned.
    // The window placed after it does not match, so the result is the last match, not the last
    // window.
    EXPECT_EQ(TChrome::FindSelf(host.Area(), QStringLiteral("report")), sheet);
}

// ------------------------------------------------------------------ loading

TEST(ChromeLoading, TheTextGoesThroughAPrivateTemporaryFileThatIsDeletedWhenShown) {
    THost host;
    auto *window = new TChrome();
    window->PlaceIn(host.Area());
    TSpy<bool> loaded(window, &TChrome::LoadFinished);
    // LoadHTML writes the temporary file and starts the load before it returns, so the file can be
    // checked straight away.
    window->LoadHTML(kPage);

    const QString temp = window->TempFile();
    ASSERT_FALSE(temp.isEmpty());
    // The name is a GUID in braces (32 hex digits and 4 hyphens, so 36 characters) with a .html
    // extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}\\.html$"))
                    .match(QFileInfo(temp).fileName())
                    .hasMatch())
        << temp.toStdString();
    EXPECT_TRUE(temp.startsWith(QDir::tempPath() + QStringLiteral("/ZAN_RAVEditor"))) << temp.toStdString();
    // Only the owner may read and write the file. The folder at the next check also has the
    // owner's execute bit, so the owner can enter it.
    EXPECT_EQ(Mode(temp), kOwnerReadWrite);
    EXPECT_EQ(Mode(QFileInfo(temp).absolutePath()),
              kOwnerReadWrite | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // The file holds the UTF-8 byte-order mark followed by the text encoded as UTF-8.
    EXPECT_EQ(FileBytes(temp), QByteArray("\xEF\xBB\xBF") + kPage.toUtf8());
    // While the load runs, the status reads "Loading..." and the cursor is busy; both are set back
    // once it ends.
    EXPECT_EQ(window->StatusText(), QStringLiteral("Loading..."));
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);

    ASSERT_TRUE(WaitLoaded(window, loaded, 0));
    // When the page is shown, the file is deleted and TempFile is cleared.
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(window->TempFile().isEmpty());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Ready"));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    // The byte-order mark made the browser read the text as UTF-8.
    EXPECT_EQ(RunScript(window->View()->page(), QStringLiteral("document.getElementById('text').textContent")).toString(),
              QStringLiteral("Ærø – 5 m² · Ωmega"));

    // A second load writes a new file of its own.
    window->LoadHTML(kPage + QStringLiteral("<p>again</p>"));
    // The GUID naming gives each load a different path.
    const QString second = window->TempFile();
    EXPECT_NE(second, temp);
    // One load has already been counted, so the wait starts from 1.
    ASSERT_TRUE(WaitLoaded(window, loaded, 1));
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST(ChromeLoading, AnEmptyTextReloadsTheShownAddressAndWritesNoFile) {
    THost host;
    // The page lives outside the private folder, so any file a reload might write there would show
    // up in the comparison below.
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    WriteBytes(page, "<html><body><p id=\"n\">kept</p></body></html>");

    auto *window = new TChrome();
    window->PlaceIn(host.Area());
    TSpy<bool> loaded(window, &TChrome::LoadFinished);
    window->SetURL(QUrl::fromLocalFile(page));
    ASSERT_TRUE(WaitLoaded(window, loaded, 0));
    // Changing the text makes a real reload visible: only a fresh load brings "kept" back.
    RunScript(window->View()->page(), QStringLiteral("document.getElementById('n').textContent = 'changed'"));

    // The file list taken before the call is compared with the one after it, so the test checks
    // that no file was added.
    const QStringList before = QDir(PrivateTempFolder()).entryList(QDir::Files);
    window->LoadHTML(QString());
    EXPECT_TRUE(window->TempFile().isEmpty());
    ASSERT_TRUE(WaitLoaded(window, loaded, 1));
    EXPECT_EQ(QDir(PrivateTempFolder()).entryList(QDir::Files), before);
    EXPECT_EQ(window->URL(), QUrl::fromLocalFile(page));
    // Reloaded: the page's own text is back.
    EXPECT_EQ(RunScript(window->View()->page(), QStringLiteral("document.getElementById('n').textContent")).toString(),
              QStringLiteral("kept"));
    // An empty text reloads the address; the window keeps no report text for it.
    EXPECT_TRUE(window->HTML().isEmpty());
}

TEST(ChromeLoading, AnEmptyTextInANewWindowDoesNothing) {
    THost host;
    TChrome *window = TChrome::Browse(host.Area(), QString(), QString());
    // The spy is made after Browse, so it counts only loads that start later; waiting 300 ms gives
    // any such load time to appear.
    TSpy<bool> loaded(window, &TChrome::LoadFinished);
    Spin(300);
    EXPECT_TRUE(window->TempFile().isEmpty());
    EXPECT_TRUE(window->URL().isEmpty());
    EXPECT_EQ(loaded.Count(), 0);
}

TEST(ChromeSave, SaveToHTMLWritesByteOrderMarkAndUTF8) {
    THost host;
    auto *window = new TChrome();
    window->PlaceIn(host.Area());
    // The emoji lies outside the Basic Multilingual Plane, so it checks that a surrogate pair is
    // written as one four-byte UTF-8 sequence.
    const QString html = QStringLiteral("<p>Ærø – 5 m² · Ωmega 🌊</p>");
    window->LoadHTML(html);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.html"));
    // The load is not awaited: SaveToHTML writes the text the window keeps, not the rendered page.
    window->SaveToHTML(file);
    EXPECT_EQ(FileBytes(file), QByteArray("\xEF\xBB\xBF") + html.toUtf8());
    EXPECT_EQ(window->HTML(), html);
    // A folder that does not exist: an error naming the file.
    const QString bad = dir.filePath(QStringLiteral("missing/out.html"));
    // ErrorOf returns the message of the thrown error, and the test requires that message to name
    // the file.
    EXPECT_TRUE(ErrorOf([&] { window->SaveToHTML(bad); }).contains(bad));
}

// ------------------------------------------------------------------ links

TEST(ChromeLinks, LinksAwayFromTheReportDoNothingInTheWindow) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    // The catcher takes the schemes of the links clicked below, and it must end with no URL, so
    // these links are neither followed in the window nor handed on.
    TUrlCatcher catcher({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")});
    const QUrl shown = report.Url();
    for (const char *id : {"web", "upper", "secure", "file"}) {
        SCOPED_TRACE(id);
        ClickElement(report.Window, QString::fromLatin1(id));
        // The wait gives a navigation time to start. The address, status and Shown are then
        // checked unchanged.
        Spin(400);
        EXPECT_EQ(report.Url(), shown);
        EXPECT_EQ(report.Window->StatusText(), QStringLiteral("Ready"));
        EXPECT_TRUE(report.Window->Shown());
    }
    EXPECT_TRUE(catcher.Urls.isEmpty()) << catcher.Urls.value(0).toString().toStdString();
    // A jump inside the report stays allowed.
    ClickElement(report.Window, QStringLiteral("jump"));
    Spin(300);
    // The fragment is dropped from both addresses because the jump may add #text to the shown one.
    EXPECT_EQ(report.Url().adjusted(QUrl::RemoveFragment), shown.adjusted(QUrl::RemoveFragment));
    // The view also offers no context menu, so no menu can open a link either.
    EXPECT_EQ(report.Window->View()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(ChromeLinks, MailAndNewWindowLinksGoToTheUsersPrograms) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    TUrlCatcher catcher({QStringLiteral("mailto"), QStringLiteral("https")});
    const QUrl shown = report.Url();
    struct {
        const char *id;
        const char *url;
    } cases[] = {
        {"mail", "mailto:measurer@example.invalid"},
        {"blank", "https://example.invalid/new"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // The list is cleared for each case, so the checks below see only this click.
        catcher.Urls.clear();
        ClickElement(report.Window, QString::fromLatin1(c.id));
        ASSERT_TRUE(SpinUntil([&] { return !catcher.Urls.isEmpty(); }, 5000));
        EXPECT_EQ(catcher.Urls.value(0), QUrl(QString::fromLatin1(c.url)));
        // The extra wait makes sure the click handed out its URL once and not twice.
        Spin(200);
        EXPECT_EQ(catcher.Urls.size(), 1);
        EXPECT_EQ(report.Url(), shown);
    }
}

TEST(ChromeLinks, ADownloadGoesWhereTheSaveDialogSays) {
    // A data: URL with a download attribute. Its text, after %20 is decoded, is the expected file
    // content, and the attribute gives the name the dialog should propose.
    const QString page = kPage + QStringLiteral(
        "<a id=\"download\" download=\"notes.txt\" href=\"data:text/plain;charset=utf-8,measured%20afloat\">notes</a>");
    TShownReport report(page);
    ASSERT_TRUE(report.Shown);
    TDialogs dialogs;
    TUrlCatcher opened({QStringLiteral("file")});
    QTemporaryDir dir;
    // Answer points into a subfolder, which is made at the next line; the window is then expected
    // to open that folder, not the file.
    dialogs.Answer = dir.filePath(QStringLiteral("kept/notes-copy.txt"));
    QDir().mkpath(dir.filePath(QStringLiteral("kept")));
    ClickElement(report.Window, QStringLiteral("download"));
    // The wait ends when the folder is opened, so by then the file has been written.
    ASSERT_TRUE(SpinUntil([&] { return !opened.Urls.isEmpty(); }, 15000));
    EXPECT_EQ(dialogs.Proposals, QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(FileBytes(dialogs.Answer), QByteArray("measured afloat"));
    EXPECT_EQ(opened.Urls.value(0), QUrl::fromLocalFile(dir.filePath(QStringLiteral("kept"))));
    EXPECT_EQ(report.Window->StatusText(), QStringLiteral("Ready"));
}

// ------------------------------------------------------------------ commands

TEST(ChromeCommands, ToolBarShowsTheButtonsWithIconsAndCaptions) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    // The bar is found by its object name.
    auto *bar = report.Window->findChild<QToolBar *>(QStringLiteral("ToolBar"));
    ASSERT_NE(bar, nullptr);
    const QStringList expected = {QStringLiteral("Reset Zoom"), QStringLiteral("Zoom In"), QStringLiteral("Zoom Out"),
                                  QStringLiteral("Save"), QStringLiteral("Send"), QStringLiteral("PDF")};
    QStringList captions;
    // The order of the bar's actions must match `expected`, because captions is compared as a
    // list.
    for (QAction *action : bar->actions()) {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        // Each button must be at least 60 pixels wide and wide enough for its whole caption.
        EXPECT_GE(button->width(), 60);
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(action->text()));
        captions << action->text();
    }
    EXPECT_EQ(captions, expected);
    // Print has a key but no button on the bar.
    EXPECT_FALSE(bar->actions().contains(report.Window->aPrint));
    EXPECT_EQ(report.Window->aSave->toolTip(), QStringLiteral("Save to file"));
    EXPECT_EQ(report.Window->aSend->toolTip(),
              QStringLiteral("Save to file and send as attachment in an e-mail message"));

    // A screenshot is saved only when RAV_SHOT_DIR is set.
    const QString shots = qEnvironmentVariable("RAV_SHOT_DIR");
    if (!shots.isEmpty())
        report.Host.grab().save(shots + QStringLiteral("/chrome_window.png"));
}

TEST(ChromeCommands, KeysWorkWhileThePageHasTheFocus) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    TChrome *window = report.Window;
    // Only which command a key reaches is looked at here: the commands' own work is left out.
    const QList<QAction *> actions = {window->aResetZoom, window->aZoomIn, window->aZoomOut, window->aSave,
                                      window->aSend,      window->aPrint,  window->aRefresh, window->aExportPdf};
    // Removing every receiver of triggered turns each command into a plain signal; the spy below
    // connects afterwards, so it still counts.
    for (QAction *action : actions)
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    // Shortcuts are only delivered to an active window, so the host is activated before focus is
    // given to the page.
    report.Host.activateWindow();
    QWidget *page = window->View()->focusProxy();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    // Focus arrives through the event loop, so the loop is spun until the page widget has it.
    ASSERT_TRUE(SpinUntil([&] { return page->hasFocus(); }, 3000));

    struct {
        QAction *action;
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {window->aSave, Qt::Key_S, Qt::ControlModifier},
        {window->aSend, Qt::Key_F11, Qt::ControlModifier},
        {window->aPrint, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier},
        {window->aRefresh, Qt::Key_F5, Qt::NoModifier},
        {window->aExportPdf, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier},
        {window->aResetZoom, Qt::Key_0, Qt::ControlModifier},
        {window->aZoomIn, Qt::Key_Plus, Qt::ControlModifier},
        {window->aZoomOut, Qt::Key_Minus, Qt::ControlModifier},
        {window->aZoomIn, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier},
        {window->aZoomOut, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        TSpy<> triggered(c.action, &QAction::triggered);
        // KeyClick sends a press and a release to the page widget, not to the window.
        KeyClick(page, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(triggered.Count(), 1);
        // The page hands the key back unused: it runs nothing a second time.
        Spin(150);
        // A second trigger would show up in the count after the wait.
        EXPECT_EQ(triggered.Count(), 1);
    }
}

TEST(ChromeCommands, KeysReachTheReportBeforeTheMainWindowsCommandsOfTheSameKeys) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    TChrome *window = report.Window;
    // With its receivers gone, the report's Save does no work when triggered; only the spy notices
    // it.
    QObject::disconnect(window->aSave, &QAction::triggered, nullptr, nullptr);
    auto *mainSave = new QAction(QStringLiteral("Save"), &report.Host);
    mainSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The host holds an action with the same Ctrl+S key, which competes with the report's one.
    report.Host.addAction(mainSave);
    report.Host.activateWindow();
    QWidget *page = window->View()->focusProxy();
    page->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return page->hasFocus(); }, 3000));
    TSpy<> ours(window->aSave, &QAction::triggered);
    TSpy<> theirs(mainSave, &QAction::triggered);
    // The key must reach the report's Save and leave the main window's one untriggered.
    KeyClick(page, Qt::Key_S, Qt::ControlModifier);
    Spin(100);
    EXPECT_EQ(ours.Count(), 1);
    EXPECT_EQ(theirs.Count(), 0);
}

TEST(ChromeCommands, ZoomMovesBetweenTheBrowserSteps) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    TChrome *window = report.Window;
    struct {
        QAction *action;
        double factor;
    } steps[] = {
        {window->aZoomIn, 1.1},  {window->aZoomIn, 1.25},   {window->aZoomOut, 1.1}, {window->aResetZoom, 1.0},
        {window->aZoomOut, 0.9}, {window->aZoomOut, 0.8},   {window->aResetZoom, 1.0},
    };
    for (const auto &s : steps) {
        s.action->trigger();
        EXPECT_NEAR(window->View()->zoomFactor(), s.factor, 1e-6) << s.action->objectName().toStdString();
    }
    // Beyond the last step the zoom stays.
    window->View()->setZoomFactor(5.0);
    // At 5.0 there is no higher step, so Zoom In leaves the factor as it was; at 0.25 Zoom Out
    // does the same.
    window->aZoomIn->trigger();
    EXPECT_NEAR(window->View()->zoomFactor(), 5.0, 1e-6);
    window->View()->setZoomFactor(0.25);
    window->aZoomOut->trigger();
    EXPECT_NEAR(window->View()->zoomFactor(), 0.25, 1e-6);
}

TEST(ChromeCommands, SaveProposesTheCaptionWritesTheFileAndOpensIt) {
    TShownReport report(kPage, QStringLiteral("Sail Inventory of Aurora.dxt"));
    ASSERT_TRUE(report.Shown);
    TDialogs dialogs;
    TUrlCatcher opened({QStringLiteral("file")});
    QTemporaryDir dir;
    dialogs.Answer = dir.filePath(QStringLiteral("chosen.html"));

    report.Window->aSave->trigger();
    // The caption's extension is replaced: "…Aurora.dxt" becomes "…Aurora.html".
    EXPECT_EQ(dialogs.Proposals, QStringList{QStringLiteral("Sail Inventory of Aurora.html")});
    EXPECT_EQ(FileBytes(dialogs.Answer), QByteArray("\xEF\xBB\xBF") + kPage.toUtf8());
    // The saved file is opened exactly once.
    EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(dialogs.Answer)});

    // Cancelled: nothing written, nothing opened.
    dialogs.Answer.clear();
    opened.Urls.clear();
    report.Window->aSave->trigger();
    EXPECT_TRUE(opened.Urls.isEmpty());
    // Cancelling writes nothing, opens nothing and shows no message.
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.value(0).toStdString();
}

TEST(ChromeCommands, ProposedFileNames) {
    struct {
        const char *caption;
        const char *extension;
        const char *proposal;
    } cases[] = {
        {"Sail Inventory of Aurora.dxt", ".html", "Sail Inventory of Aurora.html"},
        {"Chrome", ".html", "Chrome.html"},
        {"Data sheet of Aurora (Aurora.dxt)", ".pdf", "Data sheet of Aurora (Aurora.pdf"},
        {"Data sheet of A/B (ab.dxt)", ".html", "Data sheet of A-B (ab.html"},
        {"Sail Inventory of Aurora.dxt", "", "Sail Inventory of Aurora"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProposedFileName(QString::fromUtf8(c.caption), QString::fromLatin1(c.extension)),
                  QString::fromUtf8(c.proposal));
}

// A folder holding a fake xdg-email that writes its arguments, one a line, to `log`.
QString FakeMailProgram(const QTemporaryDir &dir, const QString &log) {
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString program = bin + QStringLiteral("/xdg-email");
    // The script prints each argument on a line of its own into the log. The log path is
    // single-quoted, so a path with spaces still works.
    WriteBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.toUtf8() + "'\n");
    // The owner gets the execute bit, which the shell needs to run the script as a program.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return bin;
}

struct TPathGuard {
    // This member is initialised before the constructor body runs, so the old PATH is saved before
    // it is overwritten.
    QByteArray Saved = qgetenv("PATH");
    explicit TPathGuard(const QString &path) { qputenv("PATH", QFile::encodeName(path)); }
    ~TPathGuard() { qputenv("PATH", Saved); }
};

TEST(ChromeCommands, SendHandsTheSavedReportAndTheDataFileToTheMailProgram) {
    TShownReport report(kPage, QStringLiteral("Data sheet of Aurora (Aurora.dxt)"), true);
    ASSERT_TRUE(report.Shown);
    auto *sheet = qobject_cast<TChromeMeasurements *>(report.Window.data());
    ASSERT_NE(sheet, nullptr);
    sheet->AttachDxt = ExampleDataFile();
    TDialogs dialogs;
    QTemporaryDir dir;
    dialogs.Answer = dir.filePath(QStringLiteral("sheet.html"));
    const QString log = dir.filePath(QStringLiteral("arguments.txt"));
    // PATH holds only the folder with the fake program, so the send must find xdg-email there.
    TPathGuard path(FakeMailProgram(dir, log));

    sheet->aSend->trigger();
    // The script runs in a separate process, so the test waits until the log has content.
    ASSERT_TRUE(SpinUntil([&] { return !FileBytes(log).isEmpty(); }, 10000));
    // The expected arguments are the full caption, with .dxt, as the subject, then the saved
    // report and then the data file, each after --attach.
    EXPECT_EQ(QString::fromUtf8(FileBytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("--subject"), QStringLiteral("Data sheet of Aurora (Aurora.dxt)"),
                           QStringLiteral("--attach"), dialogs.Answer, QStringLiteral("--attach"), ExampleDataFile()}));
    EXPECT_EQ(FileBytes(dialogs.Answer), QByteArray("\xEF\xBB\xBF") + kPage.toUtf8());
    // The short wait gives a late error message time to arrive before the check that there is
    // none.
    Spin(100);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.value(0).toStdString();
}

TEST(ChromeCommands, SendWithoutAMailProgramSaysSoAndKeepsTheSavedFile) {
    TShownReport report(kPage, QStringLiteral("Sail Inventory of Aurora.dxt"));
    ASSERT_TRUE(report.Shown);
    TDialogs dialogs;
    QTemporaryDir dir;
    dialogs.Answer = dir.filePath(QStringLiteral("list.html"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // The empty folder is the whole PATH, so xdg-email cannot be found.
    TPathGuard path(empty);

    report.Window->aSend->trigger();
    // Exactly one message must be shown. It names the missing program and the saved file, and the
    // file stays on disk.
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains(QStringLiteral("xdg-email"))) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains(dialogs.Answer)) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(dialogs.Answer));
}

TEST(ChromeCommands, PdfExportWritesAnA4Document) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    TDialogs dialogs;
    QTemporaryDir dir;
    dialogs.Answer = dir.filePath(QStringLiteral("report.pdf"));
    // The spy records the path and the success flag of each export.
    TSpy<QString, bool> exported(report.Window.data(), &TChrome::PdfExported);

    report.Window->aExportPdf->trigger();
    EXPECT_EQ(dialogs.Proposals, QStringList{QStringLiteral("Sail Inventory of Aurora.pdf")});
    // The export finishes asynchronously, so the test waits for the signal.
    ASSERT_TRUE(SpinUntil([&] { return exported.Count() > 0; }, 30000));
    EXPECT_TRUE(std::get<1>(exported.Calls.back()));
    const QByteArray pdf = FileBytes(dialogs.Answer);
    EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(20).toStdString();
    // A4 portrait: 595 × 842 points.
    const qsizetype box = pdf.indexOf("/MediaBox");
    ASSERT_GE(box, 0);
    const QByteArray mediaBox = pdf.mid(box, 60);
    // The pattern captures the width and the height that follow "0 0" in the first MediaBox.
    const auto size = QRegularExpression(QStringLiteral("^/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"))
                          .match(QString::fromLatin1(mediaBox));
    ASSERT_TRUE(size.hasMatch()) << mediaBox.toStdString();
    // An A4 page is 210 × 297 mm. At 72 points per inch, 210 / 25.4 × 72 ≈ 595.3 and 297 / 25.4 ×
    // 72 ≈ 841.9.
    EXPECT_NEAR(size.captured(1).toDouble(), 595.3, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), 841.9, 1.0);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.value(0).toStdString();
}

TEST(ChromeCommands, PdfOfAPageNotShownIsAnErrorNamingTheFile) {
    THost host;
    auto *window = new TChrome();
    window->PlaceIn(host.Area());
    const QString file = QDir::tempPath() + QStringLiteral("/never-written.pdf");
    // The window has never loaded a page, so ExportPdf must throw an error naming the path and
    // must not create the file.
    EXPECT_TRUE(ErrorOf([&] { window->ExportPdf(file); }).contains(file));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(ChromeCommands, PrintsOnAPrinter) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    // A high-resolution PDF printer writes to a file, so printing can be checked without a real
    // device. The window takes ownership of it through the unique_ptr.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    TSpy<bool> finished(report.Window.data(), &TChrome::PrintFinished);
    report.Window->Print(std::move(printer));
    ASSERT_TRUE(SpinUntil([&] { return finished.Count() > 0; }, 30000));
    EXPECT_TRUE(std::get<0>(finished.Calls.back()));
    EXPECT_TRUE(FileBytes(file).startsWith("%PDF"));
}

TEST(ChromeFailure, AWindowWhoseBrowserStoppedStillSavesAndShowsTheReportAgain) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    TChrome *window = report.Window;
    TSpy<bool> loaded(window, &TChrome::LoadFinished);
    window->SetURL(QUrl(QStringLiteral("chrome://crash")));
    ASSERT_TRUE(SpinUntil([&] { return window->StatusText().contains(QStringLiteral("browser stopped")); }, 20000))
        << window->StatusText().toStdString();
    // After the crash the window shows nothing and is not loading, and the busy cursor has been
    // reset.
    EXPECT_FALSE(window->Shown());
    EXPECT_FALSE(window->Loading());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.html"));
    // Saving still writes the text the window keeps, although no page is shown.
    window->SaveToHTML(file);
    EXPECT_EQ(FileBytes(file), QByteArray("\xEF\xBB\xBF") + kPage.toUtf8());

    const int before = loaded.Count();
    window->aRefresh->trigger();
    // The wait requires a load that succeeded, so an earlier failed end of loading does not end
    // it.
    ASSERT_TRUE(SpinUntil([&] { return loaded.Count() > before && std::get<0>(loaded.Calls.back()); }, 20000));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Ready"));
    EXPECT_EQ(RunScript(window->View()->page(), QStringLiteral("document.getElementById('text').textContent")).toString(),
              QStringLiteral("Ærø – 5 m² · Ωmega"));
}

// ------------------------------------------------------------------ closing

TEST(ChromeClosing, CloseAndNotifyClosesTheSubWindowAndTellsTheMainWindow) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    // The report's parent widget is its MDI sub-window; the guarded pointer turns null when that
    // sub-window is deleted.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(report.Window->parentWidget());
    ASSERT_FALSE(sub.isNull());
    TSpy<> notified(report.Window.data(), &TChrome::CloseNotified);
    report.Window->CloseAndNotify();
    // The notification is emitted before CloseAndNotify returns.
    EXPECT_EQ(notified.Count(), 1);
    // The sub-window and the report are deleted later through the event loop, so the loop is spun
    // until both pointers are null.
    ASSERT_TRUE(SpinUntil([&] { return sub.isNull() && report.Window.isNull(); }, 5000));
    EXPECT_TRUE(report.Host.Area()->subWindowList().isEmpty());
}

TEST(ChromeClosing, AnOrdinaryCloseDoesNotNotify) {
    TShownReport report;
    ASSERT_TRUE(report.Shown);
    TSpy<> notified(report.Window.data(), &TChrome::CloseNotified);
    // An ordinary close of the sub-window must not emit CloseNotified.
    report.Host.Area()->closeAllSubWindows();
    ASSERT_TRUE(SpinUntil([&] { return report.Window.isNull(); }, 5000));
    EXPECT_EQ(notified.Count(), 0);
}

// ------------------------------------------------------------------ profile

TEST(ChromeProfile, OneOffTheRecordProfileAskingForEnglish) {
    QWebEngineProfile *profile = ReportProfile();
    ASSERT_NE(profile, nullptr);
    // Each call returns the same profile instance.
    EXPECT_EQ(profile, ReportProfile());
    EXPECT_TRUE(profile->isOffTheRecord());
    // An empty storage name goes with the off-the-record profile, so it keeps no storage on disk.
    EXPECT_TRUE(profile->storageName().isEmpty());
    EXPECT_EQ(profile->httpAcceptLanguage(), QStringLiteral("en-US"));
    THost host;
    TChrome *window = TChrome::Browse(host.Area(), QString(), QString());
    // Windows made by Browse use this shared profile.
    EXPECT_EQ(window->View()->page()->profile(), profile);
}

} // namespace
