/*
 * Builds and runs the program's main window: a multi-document area holding data-file editors and
 * report windows, a directory panel beside it in a splitter, and a scrolled document selector
 * below. The constructor creates the actions first, because the widgets and menus hook into them,
 * and only then reads settings into the finished widgets. Documents come in through OpenDat, which
 * reuses a window already showing the same file, and through AddDocumentWindow, which ties each
 * window to a selector button, its caption and the recent-file list. UpdateActions recomputes the
 * commands' enabled states whenever the event loop goes idle. Closing shuts each window, any of
 * which may cancel, before settings are written.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/app_icons.h"
#include "app/directory_panel.h"
#include "app/doc_selector.h"
#include "app/file_dialog.h"
#include "app/memo_form.h"
#include "app/messages.h"
#include "core/errors.h"
#include "core/program.h"
#include "editor/busy_cursor.h"
#include "editor/document_editor.h"
#include "editor/dat_document.h"
#include "online/desktop_association.h"
#include "online/hand_off.h"
#include "online/version_check.h"
#include "record/compare.h"
#include "record/dat_record.h"
#include "record/legacy_import.h"
#include "record/validation.h"
#include "app/report_windows_module.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace app {

using editor::TBusyCursor;

// The frame's client area: the tiled background with the rating year drawn
// large in its middle.
class TMdiClient : public QMdiArea {
public:
    // The background tile is rendered from an SVG resource; if that pixmap comes back null, a
    // plain colour fill is used instead.
    explicit TMdiClient(QWidget *parent) : QMdiArea(parent) {
        setObjectName(QStringLiteral("MdiArea"));
        const QPixmap tile = SvgPixmap(QStringLiteral(":/app/icons/background.svg"), QSize(120, 60));
        if (!tile.isNull())
            setBackground(QBrush(tile));
        else
            setBackground(QColor(0x1d, 0x3f, 0x66));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

protected:
    // The year is painted on the viewport after the base class has drawn the background, so sub
    // windows still cover it.
    void paintEvent(QPaintEvent *event) override {
        QMdiArea::paintEvent(event);
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRect area = viewport()->rect();
        const QString year = QString::number(program::RatingYear);
        QFont font = painter.font();
        font.setBold(true);
        // The font size is the smaller of two fifths of the height and a quarter of the width, but
        // at least 12 pixels: an 800x500 viewport gives min(200, 200) = 200.
        font.setPixelSize(std::max(12, std::min(area.height() * 2 / 5, area.width() / 4)));
        painter.setFont(font);
        // The shadow offset grows with the font, with a minimum of 2 pixels: a 200-pixel font
        // gives 200/30 = 6.
        const int offset = std::max(2, font.pixelSize() / 30);
        painter.setPen(QColor(0, 0, 0, 110));
        // The translucent dark copy is drawn first and shifted, so the light text drawn on top
        // reads as raised.
        painter.drawText(area.translated(offset, offset), Qt::AlignCenter, year);
        painter.setPen(QColor(0xc8, 0xd8, 0xeb, 150));
        painter.drawText(area, Qt::AlignCenter, year);
    }
};

namespace {

// Fixed dialog setups: the open and compare dialogs show the dxt filter, and the import dialog
// shows the dat filter.
const TFileDialogSetup kOpenDialog{QStringLiteral("Open RAV Data File"), QStringLiteral("RAV Data Files (*.dxt)"),
                                  QStringLiteral("dxt"), false};
const TFileDialogSetup kImportDialog{QStringLiteral("Import legacy data file"),
                                    QStringLiteral("Legacy data files (*.dat)"), QStringLiteral("dat"), false};
const TFileDialogSetup kMergeCompareDialog{QString(), QStringLiteral("ZAN Data Files (*.dxt)"), QStringLiteral("dxt"),
                                          false};

// The suffix is the part after the last dot, compared without regard to case: "boat.DXT" and
// "a.b.dxt" both count as dxt.
bool HasSuffix(const QString &path, const char *suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool IsLegacyFile(const QString &path) { return HasSuffix(path, "dat"); }
bool IsDataFile(const QString &path) { return HasSuffix(path, "dxt"); }

// A file name shown in a menu caption: "&" doubled, so it is no mnemonic.
QString MenuText(const QString &name) {
    // Working on a copy leaves the caller's string unchanged: "A&B" becomes "A&&B".
    QString text = name;
    return text.replace('&', QStringLiteral("&&"));
}

// The loader is chosen by suffix alone: dat goes through the legacy reader, and any other name,
// with or without a suffix, goes through LoadDat.
void LoadAnyDataFile(TZanDatRecord &record, const QString &path) {
    if (IsLegacyFile(path))
        record.LoadDat_Legacy(path);
    else
        record.LoadDat(path);
}

} // namespace

TRAVEditorMainForm::TRAVEditorMainForm(QWidget *parent) : QMainWindow(parent) {
    InitAppResources();
    setObjectName(QStringLiteral("RAVEditorMainForm"));
    setWindowTitle(program::ProductTitle() + QLatin1Char(' ') + program::ProgramVersion());
    setWindowIcon(ProgramIcon());
    // Message boxes take this window as their owner from here on; the destructor releases it
    // again.
    SetMessageOwner(this);

    // CreateWidgets connects to aFileView and aDocSelector and puts aOpenFromList into the file
    // popup, so the actions must exist first; the menus come next, and ReadSettings needs the
    // splitter, panel and scroller.
    CreateActions();
    CreateWidgets();
    CreateMenusAndToolBar();

    {
        // The braces end this settings handle before ReadSettings opens its own.
        const auto settings = OpenSettings();
        FRecent.Load(*settings);
    }
    RebuildRecentMenu();
    ReadSettings();
    // The check mark shows the desktop's current registration, not a stored setting.
    aRegister->setChecked(association::IsRegistered());

    setAcceptDrops(true);
    // the enabled states follow the active window whenever the event loop
    // runs out of work
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this]() { UpdateActions(); });
    // Called once directly, since aboutToBlock has not fired yet while the constructor runs.
    UpdateActions();
}

TRAVEditorMainForm::~TRAVEditorMainForm() {
    // the children go after this body: nothing may reach the actions any more
    FDestroying = true;
    // A running check is cancelled here, and the busy pointer set in DoCheckVersion is restored,
    // since OnVersionChecked is what normally restores it.
    if (FVersionCheck && FVersionCheck->IsRunning()) {
        FVersionCheck->Cancel();
        QApplication::restoreOverrideCursor();
    }
    // The owner is cleared only when it is still this window, so an owner set elsewhere is left
    // alone.
    if (MessageOwner() == this)
        SetMessageOwner(nullptr);
}

// -------------------------------------------------------------------- building

QAction *TRAVEditorMainForm::MakeAction(const char *name, const QString &caption, const QString &shortcut,
                                        const QString &hint, const char *icon) {
    // Each action is owned by the window and kept in FActions under its object name; a second
    // action with the same name would replace the first there.
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // Shortcuts are parsed in portable text form, so "Ctrl+Shift+S" reads the same on every
    // platform.
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    // the toolbar shows the caption as it is ("Save As..."), without mnemonic
    QString iconText = caption;
    iconText.remove('&');
    action->setIconText(iconText);
    // The hint serves as both status tip and tooltip; an empty hint leaves both unset.
    if (!hint.isEmpty()) {
        action->setStatusTip(hint);
        action->setToolTip(hint);
    }
    // A null icon name gives an action with no icon, as for the View, Options and Window menu
    // items.
    if (icon)
        action->setIcon(AppIcon(QString::fromLatin1(icon)));
    FActions[action->objectName()] = action;
    return action;
}

void TRAVEditorMainForm::CreateActions() {
    aNew = MakeAction("aNew", QStringLiteral("&New"), QStringLiteral("Ctrl+N"),
                      QStringLiteral("Create a new RAV Data File"), "new");
    aOpen = MakeAction("aOpen", QStringLiteral("&Open"), QStringLiteral("Ctrl+O"),
                       QStringLiteral("Open an existing RAV Data File"), "open");
    aImport = MakeAction("aImport", QStringLiteral("Import"), QStringLiteral("Ctrl+I"),
                         QStringLiteral("Import legacy data file"), "import");
    aSave = MakeAction("aSave", QStringLiteral("&Save"), QStringLiteral("Ctrl+S"),
                       QStringLiteral("Save the active data file"), "save");
    aSaveAs = MakeAction("aSaveAs", QStringLiteral("Save &As..."), QStringLiteral("Ctrl+Shift+S"),
                         QStringLiteral("Saves the active data file with a new name"), "save_as");
    aMeasurementPrint = MakeAction("aMeasurementPrint", QStringLiteral("Print"), QStringLiteral("Ctrl+P"),
                                   QStringLiteral("Print RAV Measurements Sheet"), "print");
    aMerge = MakeAction("aMerge", QStringLiteral("&Merge"), QStringLiteral("Ctrl+G"),
                        QStringLiteral("Merge data of current file with data from an existing DAT file"), "merge");
    // Ctrl+Z belongs to Undo; Revert keeps its question and loses the key
    aRevert = MakeAction("aRevert", QStringLiteral("&Revert"), QString(),
                         QStringLiteral("Undo all changes to the DAT file and revert all field values to the "
                                        "initial ones"),
                         "revert");
    aUndo = MakeAction("aUndo", QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"),
                       QStringLiteral("Undo the last change of the active data file"), "undo");
    aRedo = MakeAction("aRedo", QStringLiteral("&Redo"), QStringLiteral("Ctrl+Shift+Z"),
                       QStringLiteral("Redo the last undone change of the active data file"), "redo");
    aBoatDrawing = MakeAction("aBoatDrawing", QStringLiteral("Drawing"), QStringLiteral("Ctrl+W"),
                              QStringLiteral("Display boat drawing"), "drawing");
    aSailDrawing = MakeAction("aSailDrawing", QStringLiteral("Sails"), QStringLiteral("Ctrl+Alt+J"),
                              QStringLiteral("Draw sails"), "sails");
    aVisOffset = MakeAction("aVisOffset", QStringLiteral("Offset Viewer / Editor"), QStringLiteral("Ctrl+Alt+F12"),
                            QString(), "offset");
    aMeasurementForm = MakeAction("aMeasurementForm", QStringLiteral("RAV Measurements Input Form"), QString(),
                                  QString(), "form");
    aExit = MakeAction("aExit", QStringLiteral("E&xit"), QString(), QStringLiteral("Quit the application"), "exit");
    aValidate = MakeAction("aValidate", QStringLiteral("Validate"), QStringLiteral("F9"),
                           QStringLiteral("Perform validation checks to the active data file"), "validate");
    aCompare = MakeAction("aCompare", QStringLiteral("Compare"), QStringLiteral("Ctrl+K"),
                          QStringLiteral("Compare this datafile with another one"), "compare");
    aConvertUnits = MakeAction("aConvertUnits", QStringLiteral("Units"), QStringLiteral("Ctrl+Alt+U"),
                               QStringLiteral("Metric/Imperial units conversion"), "units");
    aPrintSails = MakeAction("aPrintSails", QStringLiteral("All Sails"), QString(),
                             QStringLiteral("Show a printable list of all sails"), "all_sails");
    aFileView = MakeAction("aFileView", QStringLiteral("&Directory Window"), QStringLiteral("F11"), QString());
    aDocSelector = MakeAction("aDocSelector", QStringLiteral("Document &Selector"), QString(), QString());
    aRegister = MakeAction("aRegister", QStringLiteral("&Registered as Editor"), QString(),
                           QStringLiteral("Register/Unregister RAV Editor as the default application for opening "
                                          "DAT files"));
    aCheckVer = MakeAction("aCheckVer", QStringLiteral("&Check for new version"), QString(),
                           QStringLiteral("Checks for a new version of the program over the Internet"));
    aOpenFromList = MakeAction("aOpenFromList", QStringLiteral("&Open"), QString(), QString());
    aRefreshList = MakeAction("aRefreshList", QStringLiteral("&Refresh"), QString(), QString());
    aTileHorizontally = MakeAction("aTileHorizontally", QStringLiteral("Tile &Horizontally"), QString(), QString());
    aTileVertically = MakeAction("aTileVertically", QStringLiteral("&Tile Vertically"), QString(), QString());
    aCascade = MakeAction("aCascade", QStringLiteral("&Cascade"), QString(), QString());
    aAbout = MakeAction("aAbout", QStringLiteral("About..."), QString(), QString(), "about");

    // These three carry a check mark: two show or hide panels, and one mirrors the desktop file
    // association.
    aFileView->setCheckable(true);
    aDocSelector->setCheckable(true);
    aRegister->setCheckable(true);
    // Menu roles let Qt move Exit and About into the platform's application menu where there is
    // one.
    aExit->setMenuRole(QAction::QuitRole);
    aAbout->setMenuRole(QAction::AboutRole);

    // the windows of these commands come with later parts of the program
    for (QAction *a : {aMerge, aBoatDrawing, aSailDrawing, aVisOffset, aConvertUnits})
        a->setEnabled(false);

    // New passes an empty name: OpenDat skips the existence check and DocumentWindow never matches
    // it, so each New opens a fresh window.
    connect(aNew, &QAction::triggered, this, [this]() { OpenDatReported(QString()); });
    connect(aOpen, &QAction::triggered, this, [this]() { DoOpen(); });
    connect(aImport, &QAction::triggered, this, [this]() { DoImport(); });
    connect(aSave, &QAction::triggered, this, [this]() { DoSave(); });
    connect(aSaveAs, &QAction::triggered, this, [this]() { DoSaveAs(); });
    connect(aMeasurementPrint, &QAction::triggered, this, [this]() { DoMeasurementPrint(); });
    connect(aRevert, &QAction::triggered, this, [this]() { DoRevert(); });
    connect(aUndo, &QAction::triggered, this, [this]() { DoUndoRedo(true); });
    connect(aRedo, &QAction::triggered, this, [this]() { DoUndoRedo(false); });
    connect(aMeasurementForm, &QAction::triggered, this, [this]() { DoMeasurementForm(); });
    // Exit goes through close(), and so through closeEvent and its questions.
    connect(aExit, &QAction::triggered, this, &QWidget::close);
    connect(aValidate, &QAction::triggered, this, [this]() { DoValidate(); });
    connect(aCompare, &QAction::triggered, this, [this]() { DoCompare(); });
    connect(aPrintSails, &QAction::triggered, this, [this]() { DoPrintSails(); });
    // The checked state from the click is ignored; DoRegister reads the real state itself.
    connect(aRegister, &QAction::triggered, this, [this](bool checked) { DoRegister(checked); });
    connect(aCheckVer, &QAction::triggered, this, [this]() { DoCheckVersion(); });
    // The popup's Open works on whatever the panel has selected at the moment it is triggered.
    connect(aOpenFromList, &QAction::triggered, this, [this]() { OpenOrImportFromList(FFileView->SelectedPath()); });
    connect(aRefreshList, &QAction::triggered, this, [this]() { FFileView->Refresh(); });
    connect(aTileHorizontally, &QAction::triggered, this, [this]() { TileWindows(Qt::Horizontal); });
    connect(aTileVertically, &QAction::triggered, this, [this]() { TileWindows(Qt::Vertical); });
    connect(aCascade, &QAction::triggered, this, [this]() { FMdiArea->cascadeSubWindows(); });
    connect(aAbout, &QAction::triggered, this, [this]() { DoAbout(); });
}

void TRAVEditorMainForm::CreateWidgets() {
    FMdiArea = new TMdiClient(this);
    FMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Only document editors press a selector button; a report window, or no active window at all,
    // passes nullptr and leaves every button unpressed.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        const bool document = sub && qobject_cast<editor::TDocumentEditor *>(sub->widget());
        FDocSelector->Press(document ? sub : nullptr);
        UpdateActions();
    });

    FFileView = new TDirectoryPanel(this);
    connect(FFileView, &TDirectoryPanel::FileDoubleClicked, this,
            [this](const QString &path) { FileListDoubleClicked(path); });
    connect(FFileView, &TDirectoryPanel::SelectionChanged, this, [this]() { UpdateOpenFromList(); });
    connect(FFileView, &TDirectoryPanel::ContextMenuRequested, this,
            [this](const QPoint &pos) { ShowFilePopup(pos); });
    FFilePopup = new QMenu(this);
    FFilePopup->setObjectName(QStringLiteral("FilePopup"));
    FFilePopup->addAction(aOpenFromList);
    FFilePopup->addAction(aRefreshList);

    FMainSplitter = new QSplitter(Qt::Horizontal, this);
    FMainSplitter->setObjectName(QStringLiteral("FileViewSplitterMain"));
    FMainSplitter->addWidget(FFileView);
    FMainSplitter->addWidget(FMdiArea);
    FMainSplitter->setStretchFactor(0, 0);
    FMainSplitter->setStretchFactor(1, 1);
    FMainSplitter->setCollapsible(1, false);
    // The width is remembered only while the panel shows and is not collapsed, so hiding or
    // collapsing it keeps the last real width for the next show.
    connect(FMainSplitter, &QSplitter::splitterMoved, this, [this]() {
        if (FFileView->isVisible() && FMainSplitter->sizes().value(0) > 0)
            FFileViewWidth = FMainSplitter->sizes().value(0);
    });

    // Created without a parent: the scroller's QScrollArea takes it over through setWidget.
    FDocSelector = new TDocSelector;
    FPgScroll = new TPageScroller(FDocSelector, this);
    FDocSelector->SetScroller(FPgScroll);
    // Each key is the QMdiSubWindow that AddDocumentWindow registered, so the cast holds.
    connect(FDocSelector, &TDocSelector::Activated, this, [this](QWidget *key) {
        auto *sub = static_cast<QMdiSubWindow *>(key);
        // A minimized window is restored first; it is then activated and its editor gets the
        // keyboard focus.
        if (sub->isMinimized())
            sub->showNormal();
        FMdiArea->setActiveSubWindow(sub);
        if (sub->widget())
            sub->widget()->setFocus();
    });

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainClient"));
    auto *layout = new QVBoxLayout(central);
    // There is no bottom margin, so the selector row sits directly on the status bar.
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(FMainSplitter, 1);
    layout->addWidget(FPgScroll);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    // Showing the panel restores its remembered width and gives the document area the rest, at
    // least 100: in a 1000-wide splitter, a width of 250 gives {250, 750} and one of 950 gives
    // {950, 100}.
    connect(aFileView, &QAction::toggled, this, [this](bool on) {
        FFileView->setVisible(on);
        if (on)
            FMainSplitter->setSizes({FFileViewWidth, std::max(100, FMainSplitter->width() - FFileViewWidth)});
    });
    // Hiding the selector only hides the scroller; its buttons are still kept up to date.
    connect(aDocSelector, &QAction::toggled, FPgScroll, &QWidget::setVisible);
}

void TRAVEditorMainForm::CreateMenusAndToolBar() {
    FFileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FFileMenu->setObjectName(QStringLiteral("FileMenu"));
    for (QAction *a : {aNew, aOpen, aImport, aSave, aSaveAs, aMeasurementPrint, aMerge, aRevert, aBoatDrawing,
                       aSailDrawing, aVisOffset})
        FFileMenu->addAction(a);
    FFileMenu->addSeparator();
    FFileMenu->addAction(aMeasurementForm);
    // The recent-file entries and their divider are inserted before this separator, so they always
    // sit just above Exit.
    FExitDivider = FFileMenu->addSeparator();
    FExitDivider->setObjectName(QStringLiteral("ExitDivider"));
    FFileMenu->addAction(aExit);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(aUndo);
    edit->addAction(aRedo);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->addAction(aFileView);
    view->addAction(aDocSelector);

    QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("OptionsMenu"));
    options->addAction(aRegister);
    options->addAction(aCheckVer);

    QMenu *window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("WindowMenu"));
    window->addAction(aTileHorizontally);
    window->addAction(aTileVertically);
    window->addAction(aCascade);
    window->addSeparator();
    window->addAction(aAbout);

    QToolBar *tools = addToolBar(QStringLiteral("Commands"));
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tools->setIconSize(QSize(24, 24));
    tools->setMovable(false);
    for (QAction *a : {aNew, aOpen, aImport, aSave, aSaveAs, aMeasurementPrint, aMerge, aRevert, aUndo, aRedo,
                       aBoatDrawing, aValidate, aSailDrawing, aCompare, aConvertUnits, aPrintSails})
        tools->addAction(a);
}

void TRAVEditorMainForm::ReadSettings() {
    const auto settings = OpenSettings();
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // The designed size is 1100x720, shrunk to the primary screen's free area and centred in it; a
    // 1024x700 free area gives a 1024x700 rectangle. It goes to ReadWindowSettings together with
    // the free area of each screen.
    QRect designed(0, 0, 1100, 720);
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        const QRect avail = primary->availableGeometry();
        designed.setSize(designed.size().boundedTo(avail.size()));
        designed.moveCenter(avail.center());
    }
    const TWindowSettings w = ReadWindowSettings(*settings, designed, screens);

    // A stored width of zero or less falls back to kDefaultFileViewWidth.
    FFileViewWidth = w.FileViewWidth > 0 ? w.FileViewWidth : kDefaultFileViewWidth;
    // The splitter is divided using the stored window width, keeping at least 100 for the document
    // area, before the window gets that geometry.
    FMainSplitter->setSizes({FFileViewWidth, std::max(100, w.Geometry.width() - FFileViewWidth)});
    aFileView->setChecked(w.FileViewVisible);
    FFileView->setVisible(w.FileViewVisible);
    aDocSelector->setChecked(w.DocSelectorVisible);
    FPgScroll->setVisible(w.DocSelectorVisible);
    FFileView->SetFilterIndex(w.FilterIndex);
    if (w.Directory.isEmpty())
        FFileView->ShowFolder(QDir::homePath());   // chosen only once the user picks it
    else
        FFileView->SetFolder(w.Directory);
    // Maximizing comes after setGeometry, so the stored rectangle stays the normal geometry to
    // return to; a stored minimized state opens as a normal window.
    setGeometry(w.Geometry);
    if (w.WindowState == TWindowState::wsMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TWindowSettings TRAVEditorMainForm::CurrentWindowSettings() const {
    TWindowSettings w;
    // Visibility is taken from the check marks rather than the widgets, so it is right even while
    // the main window itself is hidden.
    w.FileViewVisible = aFileView->isChecked();
    w.DocSelectorVisible = aDocSelector->isChecked();
    w.FileViewWidth = FFileViewWidth;
    // The live splitter width wins while the panel shows; otherwise the remembered width is kept.
    if (FFileView->isVisible() && FMainSplitter->sizes().value(0) > 0)
        w.FileViewWidth = FMainSplitter->sizes().value(0);
    w.Directory = FFileView->Folder();
    w.FilterIndex = FFileView->FilterIndex();
    w.WindowState = isMinimized()   ? TWindowState::wsMinimized
                    : isMaximized() ? TWindowState::wsMaximized
                                    : TWindowState::wsNormal;
    // normalGeometry keeps the restored rectangle of a maximized window, so that size is what gets
    // stored; until it is valid, the current geometry is stored instead.
    w.Geometry = normalGeometry().isValid() ? normalGeometry() : geometry();
    return w;
}

void TRAVEditorMainForm::WriteSettings() const {
    const auto settings = OpenSettings();
    FRecent.Save(*settings);
    WriteWindowSettings(*settings, CurrentWindowSettings());
    // sync writes the values out now rather than whenever QSettings would flush them on its own.
    settings->sync();
}

// -------------------------------------------------------------------- documents

QMdiArea *TRAVEditorMainForm::MdiArea() const { return FMdiArea; }

// Files are matched by DocumentIdentity, not by the path as typed, and windows that are closed but
// not yet deleted are skipped; an empty name, or an editor with an empty identity, never matches.
QMdiSubWindow *TRAVEditorMainForm::DocumentWindow(const QString &fileName) const {
    if (fileName.isEmpty())
        return nullptr;
    const QString identity = DocumentIdentity(fileName);
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList();
    for (QMdiSubWindow *sub : windows) {
        if (sub->isHidden())   // closed, waiting to be deleted
            continue;
        const auto *ed = qobject_cast<editor::TDocumentEditor *>(sub->widget());
        if (ed && !ed->Identity().isEmpty() && ed->Identity() == identity)
            return sub;
    }
    return nullptr;
}

editor::TDocumentEditor *TRAVEditorMainForm::ActiveEditor() const {
    // A hidden current window counts as none, and a report window gives nullptr through the failed
    // cast.
    QMdiSubWindow *sub = FMdiArea->currentSubWindow();
    if (!sub || sub->isHidden())
        return nullptr;
    return qobject_cast<editor::TDocumentEditor *>(sub->widget());
}

void TRAVEditorMainForm::OpenDat(const QString &fileName) {
    // A non-empty name of a missing file throws EFileError to the caller; an empty name means a
    // new document.
    if (!fileName.isEmpty() && !QFileInfo::exists(fileName))
        throw EFileError(QStringLiteral("File \"%1\" not Found").arg(fileName));
    editor::TDatEditor *view = nullptr;
    {
        // TBusyCursor lasts until the closing brace, covering both the lookup and the load.
        TBusyCursor busy;
        // A file already open is not loaded twice: its window is restored and activated instead.
        if (QMdiSubWindow *open = DocumentWindow(fileName)) {
            if (open->isMinimized())
                open->showNormal();
            FMdiArea->setActiveSubWindow(open);
            UpdateActions();
            return;
        }
        // If the editor's constructor throws, the exception leaves here and no window is added.
        view = new editor::TDatEditor(fileName);
        AddDocumentWindow(view);
    }
    // Load warnings are shown after the busy cursor has ended and the window is in place.
    view->ShowLoadWarnings();
}

bool TRAVEditorMainForm::OpenDatReported(const QString &fileName) {
    try {
        OpenDat(fileName);
        return true;
    } catch (const ERavError &e) {
        ErrorReport(e.Message());
    } catch (const std::exception &e) {
        ErrorReport(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TRAVEditorMainForm::AddDocumentWindow(editor::TDocumentEditor *view) {
    // The sub window deletes itself when closed, which emits destroyed and so removes its selector
    // button below.
    auto *sub = new QMdiSubWindow;
    sub->setWidget(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(AppIcon(QStringLiteral("doc_saved")));
    sub->setObjectName(QStringLiteral("DocumentWindow"));
    // a cascade from the top left corner, each window as large as its pages
    // want (capped to the screen), but no larger than the area
    int open = 0;
    // The count covers the visible windows before this one is added, so the first window starts at
    // the corner.
    for (const QMdiSubWindow *other : FMdiArea->subWindowList())
        open += other->isHidden() ? 0 : 1;
    FMdiArea->addSubWindow(sub);
    view->setWindowTitle(view->WindowCaption());
    // The sub window, not the editor, is the selector key, because the Activated handler treats it
    // as a QMdiSubWindow.
    FDocSelector->AddButton(sub);

    // refresh keeps the selector button and the window title in step with the document; it runs
    // now and on every DocumentChanged.
    const auto refresh = [this, sub, view]() {
        FDocSelector->SetTexts(sub, view->SelectorCaption(), view->SelectorHint(), view->Modified());
        view->setWindowTitle(view->WindowCaption());
    };
    refresh();
    connect(view, &editor::TDocumentEditor::DocumentChanged, this, refresh);
    // Queued: AddRecent, and any menu rebuild it causes, run after the load or save that emitted
    // the signal has returned.
    connect(view, &editor::TDocumentEditor::FileLoadedOrSaved, this, [this](const QString &path) { AddRecent(path); },
            Qt::QueuedConnection);
    connect(sub, &QObject::destroyed, this, [this, sub]() {
        // While the main window is being destroyed, FDestroying skips both the button removal and
        // the action update.
        if (FDestroying)
            return;
        FDocSelector->RemoveButton(sub);
        UpdateActions();
    });
    sub->show();
    // shown, the window knows its frame: placed before anything is painted
    const QSize area = FMdiArea->viewport()->size();
    // The size hint is capped to the area, then raised to at least 320x240, or to the area if that
    // is smaller: a 900x700 hint in an 800x500 area gives 800x500.
    const QSize size = sub->sizeHint().boundedTo(area).expandedTo(QSize(std::min(area.width(), 320),
                                                                        std::min(area.height(), 240)));
    // Each earlier window moves the start 28 pixels down and to the right, repeating after eight;
    // open = 3 gives (84, 84).
    QPoint position(28 * (open % 8), 28 * (open % 8));
    // A window that would stick out at its cascade place starts at (0, 0) instead, for example a
    // 600-wide window at x = 84 in a 650-wide area.
    if (position.x() + size.width() > area.width() || position.y() + size.height() > area.height())
        position = QPoint(0, 0);
    sub->setGeometry(QRect(position, size));
    FMdiArea->setActiveSubWindow(sub);
    // The button is pressed directly, not only through subWindowActivated, so it ends up checked
    // and scrolled into view either way.
    FDocSelector->Press(sub);
    UpdateActions();
}

bool TRAVEditorMainForm::ImportDat(const QString &fileName) {
    // The absolute path is used both for loading and for deriving the target name.
    const QString source = QFileInfo(fileName).absoluteFilePath();
    TZanDatRecord record;
    {
        TBusyCursor busy;
        record.LoadDat_Legacy(source);
    }
    // ImportTargetName gives the name the imported data is saved under; an existing file of that
    // name is replaced only after the user agrees.
    const QString target = ImportTargetName(source);
    if (QFileInfo::exists(target) &&
        !QuestionBox(QStringLiteral("Data file \"%1\" already exists\rOverwrite?").arg(target), kConfirmationCaption,
                     false))
        return false;
    {
        TBusyCursor busy;
        // Load and save errors propagate to the caller.
        record.SaveDat(target, false, false);
    }
    // The panel is refreshed so that the new file appears in its list.
    FFileView->Refresh();
    return true;
}

bool TRAVEditorMainForm::ImportAndOpen(const QString &file, bool ask) {
    // ask is true for drops and list picks, and false for the Import dialog, where choosing the
    // file already gave consent.
    if (ask && !QuestionBox(QStringLiteral("Import \"%1\"?").arg(file)))
        return false;
    try {
        if (!ImportDat(file))
            return false;
        // The target name is derived the same way ImportDat derived it, so the window opened shows
        // the file just written.
        OpenDat(ImportTargetName(QFileInfo(file).absoluteFilePath()));
        return true;
    } catch (const ERavError &e) {
        // Only ERavError is caught here; it is reported and gives false.
        ErrorReport(e.Message());
    }
    return false;
}

void TRAVEditorMainForm::AddRecent(const QString &path) {
    // The menu is rebuilt only when FRecent.Add reports a change.
    if (FRecent.Add(path))
        RebuildRecentMenu();
}

void TRAVEditorMainForm::RebuildRecentMenu() {
    for (QAction *item : std::as_const(FRecentItems)) {
        FFileMenu->removeAction(item);
        item->setParent(nullptr);   // out of findChild's sight now, deleted once its signal is done
        item->deleteLater();
    }
    FRecentItems.clear();
    // With no entries, no recent items are listed; the divider, once made, stays.
    if (FRecent.Count() == 0)
        return;
    // The divider is made only once, just before the first entries are inserted.
    if (!FRecentDivider) {
        FRecentDivider = new QAction(this);
        FRecentDivider->setSeparator(true);
        FRecentDivider->setObjectName(QStringLiteral("RecentDivider"));
        FFileMenu->insertAction(FExitDivider, FRecentDivider);
    }
    for (int i = 0; i < FRecent.Count(); ++i) {
        // The path is captured by value, so each entry keeps its file across later rebuilds;
        // object names start at Recent1.
        const QString path = FRecent.Entries().at(i);
        auto *item = new QAction(FRecent.Caption(i), this);
        item->setObjectName(QStringLiteral("Recent%1").arg(i + 1));
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, path]() {
            if (OpenDatReported(path))
                AddRecent(path);   // also when its window was open already
        });
        FFileMenu->insertAction(FExitDivider, item);
        FRecentItems << item;
    }
}

void TRAVEditorMainForm::AttachHandOff(handoff::THandOffServer *server) {
    connect(server, &handoff::THandOffServer::OpenRequested, this, [this](const QString &path) {
        // Paths are queued in arrival order and opened from the event loop.
        FPendingOpens << path;
        // one after another, also when an error box of an earlier one is open
        QTimer::singleShot(0, this, [this]() { OpenNext(); });
    });
    connect(server, &handoff::THandOffServer::ActivateRequested, this, [this]() { BringToFront(); });
}

void TRAVEditorMainForm::OpenNext() {
    // Reentry guard: an error box inside OpenDatReported runs its own event loop, where a later
    // singleShot may call OpenNext again. That call returns at once, and the outer loop below
    // picks up the newly queued path.
    if (FOpening)
        return;
    FOpening = true;
    while (!FPendingOpens.isEmpty())
        OpenDatReported(FPendingOpens.takeFirst());
    FOpening = false;
}

void TRAVEditorMainForm::BringToFront() {
    // Clearing the minimized flag restores the window; raise and activateWindow then bring it to
    // the front.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

bool TRAVEditorMainForm::CloseQuery() {
    // report windows close through their own close first; a data-file window
    // with unsaved changes asks, and Cancel there stops here
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList();
    // Visible report windows are closed first, each through CloseReportWindow.
    for (QMdiSubWindow *sub : windows)
        if (IsReportWindow(sub->widget()) && !sub->isHidden())
            CloseReportWindow(sub->widget());
    // The list is read again, since the first pass may have removed windows; a window that refuses
    // to close, such as an editor whose question was cancelled, stops the whole close.
    for (QMdiSubWindow *sub : FMdiArea->subWindowList()) {
        if (sub->isHidden())
            continue;
        if (!sub->close())
            return false;
    }
    return true;
}

// -------------------------------------------------------------------- events

void TRAVEditorMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Only the first show opens the startup file; later shows, such as after a restore, do
    // nothing.
    if (FShownOnce)
        return;
    FShownOnce = true;
    const QString startup = program::StartupFileName();
    // Deferred to the event loop, so the window finishes appearing before the file loads or an
    // error is shown.
    if (!startup.isEmpty())
        QTimer::singleShot(0, this, [this, startup]() { OpenDatReported(startup); });
}

void TRAVEditorMainForm::closeEvent(QCloseEvent *event) {
    // A refused close keeps the window open and writes nothing.
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    // Settings are written only for a close that goes ahead.
    WriteSettings();
    event->accept();
}

namespace {

QStringList DroppableFiles(const QMimeData *data) {
    QStringList files;
    // Only local files ending in dxt or dat are kept; remote URLs and other files are silently
    // left out.
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (IsDataFile(path) || IsLegacyFile(path))
            files << path;
    }
    return files;
}

} // namespace

void TRAVEditorMainForm::dragEnterEvent(QDragEnterEvent *event) {
    // A drag is accepted only when it brings at least one usable file.
    if (!DroppableFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TRAVEditorMainForm::dropEvent(QDropEvent *event) {
    const QStringList files = DroppableFiles(event->mimeData());
    if (files.isEmpty())
        return;
    // The list is copied into the lambda, so it outlives the drop event and its mime data.
    event->acceptProposedAction();
    // the drop ends before any question is asked
    QTimer::singleShot(0, this, [this, files]() { DropFiles(files); });
}

void TRAVEditorMainForm::DropFiles(const QStringList &files) {
    // Files are handled in drop order, and each legacy file asks before it is imported.
    for (const QString &file : files) {
        if (IsLegacyFile(file))
            ImportAndOpen(file, true);
        else if (IsDataFile(file))
            OpenDatReported(file);
    }
}

// -------------------------------------------------------------------- enabling

void TRAVEditorMainForm::UpdateActions() {
    // This also runs from aboutToBlock and from the sub windows' destroyed handler while the
    // window is being torn down; the flag stops it there.
    if (FDestroying)
        return;
    const editor::TDocumentEditor *ed = ActiveEditor();
    const bool anyEditor = ed != nullptr;
    // IsBound and Modified split the rules: Save and Revert need a bound, modified document, while
    // Save As and the measurement print need a bound one.
    const bool editorActive = ed && ed->IsBound();
    const bool modified = ed && ed->Modified();

    aSave->setEnabled(editorActive && modified);
    aSaveAs->setEnabled(editorActive);
    aRevert->setEnabled(editorActive && modified);
    // Undo and Redo name the step they take
    const QUndoStack *stack = ed ? ed->UndoStack() : nullptr;
    const bool canUndo = stack && stack->canUndo();
    const bool canRedo = stack && stack->canRedo();
    aUndo->setEnabled(canUndo);
    aRedo->setEnabled(canRedo);
    // The step name gets its ampersands doubled: "Change A&B" shows as "&Undo Change A&&B".
    const QString undoText = canUndo && !stack->undoText().isEmpty()
                                 ? QStringLiteral("&Undo ") + MenuText(stack->undoText())
                                 : QStringLiteral("&Undo");
    const QString redoText = canRedo && !stack->redoText().isEmpty()
                                 ? QStringLiteral("&Redo ") + MenuText(stack->redoText())
                                 : QStringLiteral("&Redo");
    // Texts are set only when they change, since this runs every time the loop goes idle.
    if (aUndo->text() != undoText)
        aUndo->setText(undoText);
    if (aRedo->text() != redoText)
        aRedo->setText(redoText);
    // Validate, Compare and both prints are disabled while the active document has unsaved
    // changes.
    aValidate->setEnabled(anyEditor && !modified);
    aCompare->setEnabled(anyEditor && !modified);
    aMeasurementPrint->setEnabled(editorActive && !modified);
    aPrintSails->setEnabled(anyEditor && !modified);
    // Disabled while a check is under way; the update in OnVersionChecked enables it again.
    aCheckVer->setEnabled(!(FVersionCheck && FVersionCheck->IsRunning()));

    const bool children = !FMdiArea->subWindowList().isEmpty();
    aTileHorizontally->setEnabled(children);
    aTileVertically->setEnabled(children);
    aCascade->setEnabled(children);
    // The directory list's Open entry is refreshed along with the rest.
    UpdateOpenFromList();
}

void TRAVEditorMainForm::UpdateOpenFromList() {
    const QString path = FFileView->SelectedPath();
    QString caption;
    bool enabled = false;
    // A folder or an empty selection gives no caption, which hides the entry.
    if (!path.isEmpty() && !FFileView->SelectedIsFolder()) {
        const QString name = MenuText(QFileInfo(path).fileName());
        if (IsDataFile(path)) {
            caption = QStringLiteral("&Open \"%1\"").arg(name);
            enabled = true;
        } else if (IsLegacyFile(path)) {
            caption = QStringLiteral("&Import \"%1\"").arg(name);
            enabled = true;
        } else if (HasSuffix(path, "bof") || HasSuffix(path, "off")) {
            // offered, but the offset viewer comes with a later part of the program
            caption = QStringLiteral("&Open offset \"%1\"").arg(name);
        }
    }
    // An empty caption keeps the old text, but the entry is hidden in that case anyway.
    if (!caption.isEmpty() && aOpenFromList->text() != caption)
        aOpenFromList->setText(caption);
    // Enabled for dxt and dat files only; an offset file shows a disabled entry.
    aOpenFromList->setEnabled(enabled);
    aOpenFromList->setVisible(!caption.isEmpty());
}

void TRAVEditorMainForm::ShowFilePopup(const QPoint &globalPos) {
    // Refreshed just before showing, so the popup matches the current selection.
    UpdateOpenFromList();
    FFilePopup->popup(globalPos);
}

void TRAVEditorMainForm::FileListDoubleClicked(const QString &path) {
    UpdateOpenFromList();
    // The open action runs only if the double-clicked path is still the selected one; otherwise a
    // folder becomes the panel's folder.
    if (aOpenFromList->isEnabled() && FFileView->SelectedPath() == path) {
        aOpenFromList->trigger();
        return;
    }
    if (QFileInfo(path).isDir())
        FFileView->SetFolder(path);
}

void TRAVEditorMainForm::OpenOrImportFromList(const QString &path) {
    // An empty path, or a file with any other suffix, does nothing.
    if (path.isEmpty())
        return;
    if (IsDataFile(path))
        OpenDatReported(path);
    else if (IsLegacyFile(path))
        ImportAndOpen(path, true);
}

// -------------------------------------------------------------------- commands

void TRAVEditorMainForm::Guarded(const std::function<void()> &command) {
    // Any ERavError or std::exception from the command becomes an error box, and the enabled
    // states are refreshed afterwards in every case.
    try {
        command();
    } catch (const ERavError &e) {
        ErrorReport(e.Message());
    } catch (const std::exception &e) {
        ErrorReport(QString::fromLocal8Bit(e.what()));
    }
    UpdateActions();
}

void TRAVEditorMainForm::DoOpen() {
    // The dialog starts in the folder of the last file opened; the first time, FOpenFolder is
    // empty and the dialog keeps its default.
    const QString file = ChooseFile(this, kOpenDialog, FOpenFolder);
    if (file.isEmpty())
        return;
    // The folder is remembered even if the open then fails.
    FOpenFolder = QFileInfo(file).absolutePath();
    OpenDatReported(file);
}

void TRAVEditorMainForm::DoImport() {
    const QString file = ChooseFile(this, kImportDialog, FImportFolder);
    if (file.isEmpty())
        return;
    // Import keeps its own folder, separate from Open's.
    FImportFolder = QFileInfo(file).absolutePath();
    ImportAndOpen(file, false);
}

void TRAVEditorMainForm::DoSave() {
    editor::TDocumentEditor *ed = ActiveEditor();
    // Checked again here, since enabled states are refreshed only when the loop goes idle.
    if (!ed || !ed->IsBound())
        return;
    Guarded([&]() {
        // A pending edit is committed first so that the save includes it.
        ed->CommitPendingEdit();
        ed->Save();
        // The file joins the recent list only when the save cleared the modified flag.
        if (!ed->Modified())
            AddRecent(ed->DatFile());
    });
}

void TRAVEditorMainForm::DoSaveAs() {
    editor::TDocumentEditor *ed = ActiveEditor();
    if (!ed || !ed->IsBound())
        return;
    Guarded([&]() {
        // An empty name is passed to SaveAs; the panel is refreshed only when SaveAs returns true.
        if (ed->SaveAs(QString()))
            FFileView->Refresh();
    });
}

void TRAVEditorMainForm::DoMeasurementPrint() {
    editor::TDocumentEditor *ed = ActiveEditor();
    // The same rule as for its enabled state, checked again when the command runs.
    if (!ed || !ed->IsBound() || ed->Modified())
        return;
    Guarded([&]() { ShowReportWindow(FMdiArea, ed->Record(), TReportWindowKind::rkSheet); });
}

void TRAVEditorMainForm::DoPrintSails() {
    editor::TDocumentEditor *ed = ActiveEditor();
    // Unlike the measurement sheet, the sail list does not need a bound editor.
    if (!ed || ed->Modified())
        return;
    Guarded([&]() { ShowReportWindow(FMdiArea, ed->Record(), TReportWindowKind::rkSailList); });
}

void TRAVEditorMainForm::DoRevert() {
    editor::TDocumentEditor *ed = ActiveEditor();
    if (!ed || !ed->IsBound())
        return;
    // The revert happens only after the user agrees.
    if (QuestionBox(QStringLiteral("Undo all changes?")))
        Guarded([&]() { ed->Revert(); });
}

void TRAVEditorMainForm::DoUndoRedo(bool undo) {
    editor::TDocumentEditor *ed = ActiveEditor();
    // With no editor or no undo stack there is nothing to do.
    QUndoStack *stack = ed ? ed->UndoStack() : nullptr;
    if (!stack)
        return;
    Guarded([&]() {
        if (undo)
            stack->undo();
        else
            stack->redo();
    });
}

void TRAVEditorMainForm::DoMeasurementForm() {
    // The measurement form opens through the desktop's URL handler; any exception while building
    // the address is reported.
    Guarded([]() { QDesktopServices::openUrl(online::MeasurementFormURL(online::DataServiceBaseURL())); });
}

void TRAVEditorMainForm::DoValidate() {
    editor::TDocumentEditor *ed = ActiveEditor();
    if (!ed)
        return;
    Guarded([&]() {
        TZanDatRecord &record = ed->Record();
        TZANValidation list;
        TMemoForm form(this);
        form.setWindowTitle(record.DatFileName());
        form.SetHeading(QStringLiteral("Data file validation messages"));
        bool valid = false;
        {
            // The busy cursor covers only the validation, so the message form appears with the
            // normal pointer.
            TBusyCursor busy;
            // The LOA field's metric value is passed when the field is present, and 0 when it is
            // null.
            valid = record.Validate(list, record.Field_LOA ? record.Field_LOA->GetAsMetric() : 0);
        }
        // A valid record shows a single line; otherwise the form is marked as an error and lists
        // the messages.
        if (valid) {
            form.SetLines({QStringLiteral("No errors detected in input data.")});
        } else {
            form.SetKind(TMsgDlgType::mtError);
            QStringList lines;
            list.Messages(lines);
            form.SetLines(lines);
        }
        form.exec();
    });
}

QFileDialog *TRAVEditorMainForm::MergeCompareDialog(TMergeCompareUse use) {
    // The dialog is made once and kept as a child, so it keeps its folder and selection between
    // merge and compare; only the title changes with each use.
    if (!FMergeDialog) {
        FMergeDialog = new QFileDialog(this);
        FMergeDialog->setObjectName(QStringLiteral("MergeCompareDialog"));
        ConfigureFileDialog(*FMergeDialog, kMergeCompareDialog);
    }
    FMergeDialog->setWindowTitle(use == TMergeCompareUse::mcMerge ? QStringLiteral("Merge from...")
                                                                  : QStringLiteral("Compare with..."));
    return FMergeDialog;
}

void TRAVEditorMainForm::DoCompare() {
    editor::TDocumentEditor *ed = ActiveEditor();
    if (!ed)
        return;
    // The file is chosen before Guarded runs; a cancelled dialog ends the command.
    const QString file = RunFileDialog(*MergeCompareDialog(TMergeCompareUse::mcCompare));
    if (file.isEmpty())
        return;
    Guarded([&]() {
        TZanDatRecord other;
        QStringList lines;
        bool equal = false;
        {
            TBusyCursor busy;
            // LoadAnyDataFile chooses the reader by suffix, so a dat name typed into the dialog is
            // read as legacy.
            LoadAnyDataFile(other, file);
            equal = CompareRecords(ed->Record(), other, lines);
        }
        // Equal records get a short box; otherwise the differences are listed under a heading
        // naming both files.
        if (equal) {
            InformationBox(QStringLiteral("No differences"));
            return;
        }
        TMemoForm form;
        form.setWindowTitle(QStringLiteral("Compare data files"));
        form.SetHeading(QStringLiteral("Differences %1 | %2").arg(ed->Record().DatFileName(), other.DatFileName()));
        form.SetLines(lines);
        form.exec();
    });
}

void TRAVEditorMainForm::DoRegister(bool) {
    // The real registration is read, not the check state the click toggled.
    const bool registered = association::IsRegistered();
    aRegister->setChecked(registered);   // the check mark follows the desktop, not the click
    // Declining leaves the mark at the real state set just above.
    if (!QuestionBox(registered ? association::UnregisterQuestion() : association::RegisterQuestion()))
        return;
    Guarded([registered]() {
        TBusyCursor busy;
        if (registered)
            association::Unregister();
        else
            association::Register(QCoreApplication::applicationFilePath());
    });
    // The mark is read again afterwards, so it shows the outcome even when the change failed.
    aRegister->setChecked(association::IsRegistered());
}

void TRAVEditorMainForm::DoCheckVersion() {
    // The checker is made on first use, and its Finished signal is connected then.
    if (!FVersionCheck) {
        FVersionCheck = new online::TVersionCheck(this);
        connect(FVersionCheck, &online::TVersionCheck::Finished, this,
                [this](const online::TVersionCheckResult &result) { OnVersionChecked(result); });
    }
    // A second request while a check is running is ignored.
    if (FVersionCheck->IsRunning())
        return;
    Guarded([this]() {
        // The cursor is set only after Start has returned, so a Start that throws leaves no busy
        // pointer behind.
        FVersionCheck->Start(online::TVersionCheckOptions{});
        // the window stays usable; the pointer tells that something is going on
        QApplication::setOverrideCursor(Qt::BusyCursor);
    });
}

void TRAVEditorMainForm::OnVersionChecked(const online::TVersionCheckResult &result) {
    // Undoes the busy pointer set in DoCheckVersion, then lets UpdateActions enable the command
    // again.
    QApplication::restoreOverrideCursor();
    UpdateActions();
    // A failure shows its message as an error, a success as information.
    if (result.Failed())
        ErrorReport(result.Message);
    else
        InformationBox(result.Message, kInformationCaption);
}

void TRAVEditorMainForm::DoAbout() {
    TfAboutBox box(this);
    box.exec();
}

void TRAVEditorMainForm::TileWindows(Qt::Orientation orientation) {
    QList<QMdiSubWindow *> windows;
    // Hidden and minimized windows are left out and keep their places.
    for (QMdiSubWindow *sub : FMdiArea->subWindowList())
        if (!sub->isHidden() && !sub->isMinimized())
            windows << sub;
    if (windows.isEmpty())
        return;
    const QRect area = FMdiArea->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = windows.at(i);
        // A maximized window is restored first so that the new geometry takes effect.
        if (sub->isMaximized())
            sub->showNormal();
        if (orientation == Qt::Horizontal) {   // one above the other, each as wide as the area
            // Integer division spreads the remainder: a 500-high area with 3 windows gives tops 0,
            // 166 and 333, and heights 166, 167 and 167.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            sub->setGeometry(0, top, area.width(), bottom - top);
        } else {   // side by side
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            sub->setGeometry(left, 0, right - left, area.height());
        }
    }
}

} // namespace app
