// The main window driven as a user would: its commands, the documents it
// opens, the recent list, the directory panel, the settings it reads and
// writes, the single-instance link and dropped files. Offscreen, with the
// settings and the desktop files in temporary folders.

#include "app_test_support.h"
#include "gui_test_support.h"
#include "../qt_printers.h"

#include "app/directory_panel.h"
#include "app/doc_selector.h"
#include "app/main_window.h"
#include "app/memo_form.h"
#include "app/settings.h"
#include "core/errors.h"
#include "core/program.h"
#include "editor/dat_document.h"
#include "editor/dat_editor.h"
#include "online/desktop_association.h"
#include "record/dat_record.h"
#include "online/hand_off.h"
#include "reports/report_builder.h"
#include "app/report_windows_module.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QUndoStack>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <QUrl>

#include <memory>
#include <thread>

using apptest::TModalAnswerer;
using apptest::WaitFor;

namespace {

// Each test gets a fresh temporary folder, a running watchdog and at most one main window. Members
// are destroyed in reverse order, so the window goes before the watchdog and the folder, and the
// files it shows stay on disk while it closes.
class MainWindow : public ::testing::Test {
protected:
    // Clearing the stored settings and the startup file name keeps one test's panels, recent list
    // or startup file from reaching the next. The sync writes the emptied store out before any
    // window reads it.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        auto settings = app::OpenSettings();
        settings->clear();
        settings->sync();
        program::SetStartupFileName(QString());
    }
    void TearDown() override {
        // Any box the watchdog had to close is a window the test did not answer, and the joined
        // texts name each one.
        EXPECT_TRUE(Watchdog.Closed.isEmpty()) << "unanswered: " << Watchdog.Closed.join(" | ").toStdString();
        // The window is destroyed before the short event run, so deletions it deferred while
        // closing are carried out before the next test.
        Form.reset();
        apptest::ProcessEvents(5);
    }

    // Replaces any earlier window, so a test can call it twice to see what a second start reads
    // from the settings. It then shows the window and runs the loop briefly for the work done at
    // the first show.
    app::TRAVEditorMainForm &NewForm() {
        Form = std::make_unique<app::TRAVEditorMainForm>();
        Form->show();
        apptest::ProcessEvents(5);
        return *Form;
    }
    // Finds the command by object name. A missing one records a failure and yields null, so a
    // caller that needs it asserts before use, as the command table does.
    QAction *Action(const char *name) const {
        QAction *a = Form->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // A copy of the example `example` named `name` in the test's folder.
    QString Copy(const QString &example, const QString &name) {
        // The copy replaces any file of that name, so one example can be copied under many names,
        // as the recent-list test does ten times.
        const QString path = Dir.filePath(name);
        apptest::CopyFile(apptest::Example(example), path);
        return path;
    }
    // Counts only visible sub-windows that hold a document editor, so report windows and windows
    // already hidden while closing are left out.
    int DocumentCount() const {
        int n = 0;
        for (QMdiSubWindow *sub : Form->MdiArea()->subWindowList())
            if (!sub->isHidden() && qobject_cast<editor::TDocumentEditor *>(sub->widget()))
                ++n;
        return n;
    }
    // Separators come out as "-", so an expected list shows where the dividers lie. The menu is
    // found by its object name.
    QStringList FileMenuTexts() const {
        QStringList texts;
        const auto *menu = Form->findChild<QMenu *>(QStringLiteral("FileMenu"));
        for (const QAction *a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    QTemporaryDir Dir;
    apptest::TModalWatchdog Watchdog;
    std::unique_ptr<app::TRAVEditorMainForm> Form;
};

// ------------------------------------------------------------------ commands

struct TCommandCase {
    // Name is the action's object name. An empty Shortcut or Hint means the command has no
    // shortcut or no status tip.
    const char *Name;
    const char *Caption;
    const char *Shortcut;
    const char *Hint;
};

TEST_F(MainWindow, EveryCommandHasItsCaptionShortcutAndHint) {
    NewForm();
    const TCommandCase cases[] = {
        {"aNew", "&New", "Ctrl+N", "Create a new RAV Data File"},
        {"aOpen", "&Open", "Ctrl+O", "Open an existing RAV Data File"},
        {"aImport", "Import", "Ctrl+I", "Import legacy data file"},
        {"aSave", "&Save", "Ctrl+S", "Save the active data file"},
        {"aSaveAs", "Save &As...", "Ctrl+Shift+S", "Saves the active data file with a new name"},
        {"aMeasurementPrint", "Print", "Ctrl+P", "Print RAV Measurements Sheet"},
        {"aMerge", "&Merge", "Ctrl+G", "Merge data of current file with data from an existing DAT file"},
        {"aRevert", "&Revert", "",
         "Undo all changes to the DAT file and revert all field values to the initial ones"},
        {"aUndo", "&Undo", "Ctrl+Z", "Undo the last change of the active data file"},
        {"aRedo", "&Redo", "Ctrl+Shift+Z", "Redo the last undone change of the active data file"},
        {"aBoatDrawing", "Drawing", "Ctrl+W", "Display boat drawing"},
        {"aSailDrawing", "Sails", "Ctrl+Alt+J", "Draw sails"},
        {"aVisOffset", "Offset Viewer / Editor", "Ctrl+Alt+F12", ""},
        {"aMeasurementForm", "RAV Measurements Input Form", "", ""},
        {"aExit", "E&xit", "", "Quit the application"},
        {"aValidate", "Validate", "F9", "Perform validation checks to the active data file"},
        {"aCompare", "Compare", "Ctrl+K", "Compare this datafile with another one"},
        {"aConvertUnits", "Units", "Ctrl+Alt+U", "Metric/Imperial units conversion"},
        {"aPrintSails", "All Sails", "", "Show a printable list of all sails"},
        {"aFileView", "&Directory Window", "F11", ""},
        {"aDocSelector", "Document &Selector", "", ""},
        {"aRegister", "&Registered as Editor", "",
         "Register/Unregister RAV Editor as the default application for opening DAT files"},
        {"aCheckVer", "&Check for new version", "", "Checks for a new version of the program over the Internet"},
        {"aRefreshList", "&Refresh", "", ""},
        {"aTileHorizontally", "Tile &Horizontally", "", ""},
        {"aTileVertically", "&Tile Vertically", "", ""},
        {"aCascade", "&Cascade", "", ""},
        {"aAbout", "About...", "", ""},
    };
    // Each row runs under its own trace, so a failure names its command. Shortcuts are compared in
    // portable text, which spells keys the same on every platform.
    for (const TCommandCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QAction *a = Action(c.Name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromUtf8(c.Shortcut));
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.Hint));
    }
    // The window title is the program name, a space and the running version.
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("RAV Editor ") + program::ProgramVersion());
}

TEST_F(MainWindow, MenuAndToolbarHoldTheCommandsInTheirOrder) {
    NewForm();
    // The File menu with no recent files has one divider after the offset viewer and one before
    // Exit. Recent entries, when there are any, add their own divider, as the recent-list test
    // counts.
    EXPECT_EQ(FileMenuTexts(),
              (QStringList{"&New", "&Open", "Import", "&Save", "Save &As...", "Print", "&Merge", "&Revert", "Drawing",
                           "Sails", "Offset Viewer / Editor", "-", "RAV Measurements Input Form", "-", "E&xit"}));
    // Edit is checked by object names, because the Undo and Redo captions change with the active
    // document's history.
    const auto *edit = Form->findChild<QMenu *>(QStringLiteral("EditMenu"));
    ASSERT_NE(edit, nullptr);
    QStringList editNames;
    for (const QAction *a : edit->actions())
        editNames << a->objectName();
    EXPECT_EQ(editNames, (QStringList{"aUndo", "aRedo"}));
    QStringList menus;
    for (const QAction *a : Form->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Options", "&Window"}));

    const auto *tools = Form->findChild<QToolBar *>(QStringLiteral("ToolBar"));
    ASSERT_NE(tools, nullptr);
    QStringList names, captions;
    // Captions are collected only for actions shown as tool buttons, so their indexes follow the
    // buttons rather than the action list.
    for (QAction *a : tools->actions()) {
        names << a->objectName();
        if (auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(a)))
            captions << button->text();
    }
    EXPECT_EQ(names, (QStringList{"aNew", "aOpen", "aImport", "aSave", "aSaveAs", "aMeasurementPrint", "aMerge",
                                  "aRevert", "aUndo", "aRedo", "aBoatDrawing", "aValidate", "aSailDrawing",
                                  "aCompare", "aConvertUnits", "aPrintSails"}));
    // The fifth button, Save As, shows its text without the menu's ampersand. value() yields an
    // empty string instead of failing if there are fewer buttons.
    EXPECT_EQ(captions.value(4), QStringLiteral("Save As..."));
    EXPECT_EQ(tools->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Every toolbar command must carry an icon, since the buttons show text under an icon.
    for (QAction *a : tools->actions())
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
}

TEST_F(MainWindow, CommandsFollowTheActiveDocumentAndItsModifiedState) {
    NewForm();
    // editorCommands need an open document. laterWindows stay off even with a loaded data file, as
    // checked further down.
    const char *const editorCommands[] = {"aSave", "aSaveAs", "aRevert", "aValidate", "aCompare"};
    const char *const laterWindows[] = {"aMerge", "aBoatDrawing", "aSailDrawing", "aVisOffset", "aConvertUnits"};
    const auto enabled = [this](const char *name) { return Action(name)->isEnabled(); };

    // Enabled states are read right after UpdateActions, which the tests call themselves after
    // each change of window or state.
    Form->UpdateActions();
    for (const char *name : editorCommands)
        EXPECT_FALSE(enabled(name)) << "no document: " << name;
    EXPECT_FALSE(enabled("aCascade"));

    // a new document: modified from the start
    Action("aNew")->trigger();
    // Save and Revert follow the modified state. Validate, Compare and both print commands stay
    // off for a document that was never loaded from a file. Cascade needs only some window to
    // exist.
    Form->UpdateActions();
    ASSERT_EQ(DocumentCount(), 1);
    EXPECT_TRUE(enabled("aSave"));
    EXPECT_TRUE(enabled("aRevert"));
    EXPECT_TRUE(enabled("aSaveAs"));
    EXPECT_FALSE(enabled("aValidate"));
    EXPECT_FALSE(enabled("aCompare"));
    EXPECT_FALSE(enabled("aMeasurementPrint"));
    EXPECT_FALSE(enabled("aPrintSails"));
    EXPECT_TRUE(enabled("aCascade"));

    // a data file as loaded: unmodified
    Form->OpenDat(Copy("Aurora.dxt", "Aurora.dxt"));
    // A file as loaded is unchanged, so Save and Revert go off while Save As, Validate and Compare
    // come on. Commands that never depend on a document stay on throughout.
    Form->UpdateActions();
    EXPECT_FALSE(enabled("aSave"));
    EXPECT_FALSE(enabled("aRevert"));
    EXPECT_TRUE(enabled("aSaveAs"));
    EXPECT_TRUE(enabled("aValidate"));
    EXPECT_TRUE(enabled("aCompare"));
    for (const char *name : laterWindows)
        EXPECT_FALSE(enabled(name)) << name;
    for (const char *name : {"aNew", "aOpen", "aImport", "aExit", "aMeasurementForm", "aAbout", "aCheckVer"})
        EXPECT_TRUE(enabled(name)) << name;
}

// Types `text` into the line edit `name` of a data editor and commits it with Enter.
void TypeInto(QWidget *doc, const QString &name, const QString &text) {
    // The named line edit must exist in the editor, or the helper stops with a failure before
    // typing anything.
    auto *edit = doc->findChild<QLineEdit *>(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setFocus();
    // Selecting all first makes the typed characters replace the field instead of adding to it.
    // Each character is sent as a key press whose key code is its Unicode value and whose text is
    // the character itself.
    edit->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    // Return commits the value to the document, which puts one entry on its undo stack. The checks
    // right after the call expect that entry.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    apptest::ProcessEvents(2);
}

TEST_F(MainWindow, UndoAndRedoFollowTheActiveEditor) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    const QString kittiwake = Copy("Kittiwake.dxt", "Kittiwake.dxt");
    Form->OpenDat(aurora);
    Form->OpenDat(kittiwake);
    // DocumentWindow maps a file path to its sub-window. The widget inside is the data editor,
    // whose controls are found by object name.
    auto *doc = qobject_cast<editor::TDatEditor *>(Form->DocumentWindow(aurora)->widget());
    ASSERT_NE(doc, nullptr);
    const auto name = [doc]() { return doc->findChild<QLineEdit *>(QStringLiteral("Control_YachtName"))->text(); };
    QAction *undo = Action("aUndo");
    QAction *redo = Action("aRedo");
    // Calling UpdateActions after each activation makes Undo and Redo read the history of the
    // window that is now active.
    Form->MdiArea()->setActiveSubWindow(Form->DocumentWindow(aurora));
    Form->UpdateActions();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));

    QToolButton *button = Form->DocSelector()->Button(Form->DocumentWindow(aurora));
    ASSERT_NE(button, nullptr);
    // The selector button's "documentState" property reads "saved" or "modified", following the
    // document's modified state.
    const auto state = [button]() { return button->property("documentState").toString(); };
    EXPECT_EQ(state(), QStringLiteral("saved"));
    TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Borealis"));
    EXPECT_EQ(state(), QStringLiteral("modified"));   // the selector marks the edit at once
    Form->UpdateActions();
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    ASSERT_FALSE(doc->UndoStack()->undoText().isEmpty());
    // The Undo caption is "&Undo " followed by the stack's text for the next undo. It is a plain
    // "&Undo" when there is nothing to undo.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo ") + doc->UndoStack()->undoText());
    EXPECT_TRUE(Action("aSave")->isEnabled());

    // the other document has nothing to undo
    Form->MdiArea()->setActiveSubWindow(Form->DocumentWindow(kittiwake));
    Form->UpdateActions();
    // Undo belongs to each editor. The other file's empty stack disables the command even though
    // the first editor still has an entry.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));

    // undone: the value is back and the document unmodified; redone: changed again
    Form->MdiArea()->setActiveSubWindow(Form->DocumentWindow(aurora));
    Form->UpdateActions();
    // Undoing the only edit brings the stack back to its clean point. The document then reads
    // unmodified, the selector shows "saved" again and Save goes off.
    undo->trigger();
    EXPECT_EQ(name(), QStringLiteral("Aurora"));
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(state(), QStringLiteral("saved"));
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo ") + doc->UndoStack()->redoText());
    EXPECT_FALSE(Action("aSave")->isEnabled());
    redo->trigger();
    EXPECT_EQ(name(), QStringLiteral("Borealis"));
    EXPECT_TRUE(doc->Modified());

    // the keys: Ctrl+Z and Ctrl+Shift+Z, from the control that has the focus
    Form->activateWindow();
    // Shortcuts reach only the active window, and activation happens through the event loop, so
    // the test waits for it before sending keys.
    ASSERT_TRUE(WaitFor([&]() { return Form->isActiveWindow(); }));
    // The focus goes to a different control than the edited one, to show that the keys act on the
    // document's history from wherever the focus is.
    doc->findChild<QLineEdit *>(QStringLiteral("Control_SailNo"))->setFocus();
    ASSERT_TRUE(WaitFor([&]() { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name(), QStringLiteral("Aurora"));
    EXPECT_FALSE(doc->Modified());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(name(), QStringLiteral("Borealis"));
    EXPECT_TRUE(doc->Modified());

    // Revert keeps its question and clears the history
    TModalAnswerer answers;
    // Revert asks first. A Yes restores the loaded values and empties both undo and redo, so both
    // commands are off afterwards.
    answers.Answer(QMessageBox::Yes);
    Action("aRevert")->trigger();
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Undo all changes?")});
    EXPECT_EQ(name(), QStringLiteral("Aurora"));
    EXPECT_FALSE(doc->Modified());
    Form->UpdateActions();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(MainWindow, ADataEditorWindowFitsItsPagesIntoTheArea) {
    NewForm();
    Form->OpenDat(Copy("Aurora.dxt", "Aurora.dxt"));
    QMdiSubWindow *sub = Form->MdiArea()->currentSubWindow();
    ASSERT_NE(sub, nullptr);
    auto *doc = qobject_cast<editor::TDatEditor *>(sub->widget());
    ASSERT_NE(doc, nullptr);
    // The viewport of the MDI area is the room a sub-window may take, and the sub-window must lie
    // wholly inside it.
    const QSize area = Form->MdiArea()->viewport()->size();
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(sub->geometry()));
    // as large as the pages want, unless the area is smaller
    const QSize wanted = doc->Editor()->PreferredSize();
    // The editor is at least as large as its pages want, but may stop 40 pixels short of the
    // area's width and 80 short of its height. For example, pages wanting 900 wide in an area 800
    // wide need only 760.
    EXPECT_GE(doc->width(), std::min(wanted.width(), area.width() - 40));
    EXPECT_GE(doc->height(), std::min(wanted.height(), area.height() - 80));
    // never larger than the screen
    const QSize screen = doc->screen()->availableGeometry().size();
    EXPECT_LE(doc->sizeHint().width(), screen.width());
    EXPECT_LE(doc->sizeHint().height(), screen.height());
    ASSERT_NE(doc->findChild<QStatusBar *>(QStringLiteral("StatusBar")), nullptr);

    // showing and hiding the mizzen rig fits the window again (also after the
    // user made it smaller) to what the General page wants now
    QAction *showMizzen = doc->Editor()->ShowActions().value(0);
    // value(0) yields null for an empty list, which the assert catches. The first show action
    // toggles the mizzen rig on the General page.
    ASSERT_NE(showMizzen, nullptr);
    const QSize before = doc->Editor()->PreferredSize();
    // Round 0 shows the mizzen and round 1 hides it again. Each round first shrinks the window to
    // 300 by 200, so ending at the size hint bounded by the area shows that the window was fitted
    // anew.
    for (int round = 0; round < 2; ++round) {
        sub->resize(300, 200);
        showMizzen->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(sub->size(), sub->sizeHint().boundedTo(area)) << round;
        if (round == 0) {
            EXPECT_GT(doc->Editor()->PreferredSize().height(), before.height());   // the mizzen box takes room
        }
    }
    // After the two toggles the pages want their first size again.
    EXPECT_EQ(doc->Editor()->PreferredSize(), before);
    // a maximised window stays as it is
    sub->showMaximized();
    // A maximised window is not refitted: its size stays the same when the pages change.
    QCoreApplication::processEvents();
    ASSERT_TRUE(sub->isMaximized());
    const QSize maximised = sub->size();
    showMizzen->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->size(), maximised);
}

// ------------------------------------------------------------------ documents

TEST_F(MainWindow, AMissingFileIsReportedAndNothingChanges) {
    // OpenDat reports a missing file by throwing ERavError, with the path in its message.
    // ADD_FAILURE is reached only if nothing was thrown.
    NewForm();
    const QString missing = Dir.filePath(QStringLiteral("Nowhere.dxt"));
    try {
        Form->OpenDat(missing);
        ADD_FAILURE() << "no error raised";
    } catch (const ERavError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File \"%1\" not Found").arg(missing));
    }
    // OpenDatReported shows the same message in one box captioned with the program name and
    // returns false. No window opens and the recent list stays empty.
    TModalAnswerer answers;
    answers.Answer(QMessageBox::Ok);
    EXPECT_FALSE(Form->OpenDatReported(missing));
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("File \"%1\" not Found").arg(missing)});
    EXPECT_EQ(answers.Captions, QStringList{QStringLiteral("RAV Editor")});
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(Form->RecentFiles().Count(), 0);
}

TEST_F(MainWindow, TheSameFileOpenedTwiceOrThroughALinkHasOneWindow) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    const QString kittiwake = Copy("Kittiwake.dxt", "Kittiwake.dxt");
    const QString link = Dir.filePath(QStringLiteral("link.dxt"));
    // QFile::link makes a symbolic link here. Opening through it must find the window of the file
    // it points to.
    ASSERT_TRUE(QFile::link(aurora, link));
    Form->OpenDat(aurora);
    Form->OpenDat(kittiwake);
    ASSERT_EQ(DocumentCount(), 2);
    EXPECT_EQ(Form->MdiArea()->currentSubWindow(), Form->DocumentWindow(kittiwake));

    // Reopening a file that is already open makes its window current instead of adding another
    // one.
    Form->OpenDat(aurora);
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(Form->MdiArea()->currentSubWindow(), Form->DocumentWindow(aurora));
    Form->OpenDat(kittiwake);
    Form->OpenDat(link);
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(Form->MdiArea()->currentSubWindow(), Form->DocumentWindow(aurora));

    // names differing in case are different files here
    const QString upper = Copy("Aurora.dxt", "AURORA.dxt");
    // AURORA.dxt is a separate file on a case-sensitive file system, so it gets a third window.
    Form->OpenDat(upper);
    EXPECT_EQ(DocumentCount(), 3);
}

TEST_F(MainWindow, TheTenthFilePushesTheOldestOutAndAReopenedOneMovesFirst) {
    NewForm();
    QStringList files;
    // Ten copies of one example, named Boat1 to Boat10, are opened in that order.
    for (int i = 1; i <= 10; ++i) {
        files << Copy("Aurora.dxt", QStringLiteral("Boat%1.dxt").arg(i));
        Form->OpenDat(files.last());
        apptest::ProcessEvents(2);   // the recent list follows a posted notice
    }
    // The list keeps nine entries, newest first. files[9] is "&1", files[1] is "&9", and files[0]
    // fell out.
    ASSERT_TRUE(WaitFor([&]() { return Form->RecentFiles().Count() == 9; }));
    EXPECT_EQ(Form->RecentFiles().Entries().first(), app::DocumentIdentity(files.at(9)));
    EXPECT_EQ(Form->RecentFiles().IndexOf(files.at(0)), -1);   // the oldest went out
    QStringList menu = FileMenuTexts();
    // The recent entries start two places after the measurement form, past its divider. In the
    // plain fifteen-item menu the form is at index 12. With recents, the divider is at 13, the
    // entries at 14 to 22, another divider at 23 and Exit at 24.
    const int first = static_cast<int>(menu.indexOf(QStringLiteral("RAV Measurements Input Form"))) + 2;
    EXPECT_EQ(menu.at(first - 1), QStringLiteral("-"));
    EXPECT_EQ(menu.at(first), QStringLiteral("&1 ") + app::DocumentIdentity(files.at(9)));
    EXPECT_EQ(menu.at(first + 8), QStringLiteral("&9 ") + app::DocumentIdentity(files.at(1)));
    EXPECT_EQ(menu.at(first + 9), QStringLiteral("-"));
    EXPECT_EQ(menu.last(), QStringLiteral("E&xit"));

    // an entry clicked: its file comes to front and moves to "&1"
    auto *entry = Form->findChild<QAction *>(QStringLiteral("Recent5"));
    // Entries are named Recent1 to Recent9 by position, and entry k holds files[10-k], so Recent5
    // shows files[5].
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("&5 ") + app::DocumentIdentity(files.at(5)));
    entry->trigger();
    // Triggering files[5] moves it to the front and shifts the newer ones down, so files[9]
    // becomes "&2". No window is added, since all ten files are already open.
    ASSERT_TRUE(WaitFor([&]() { return Form->RecentFiles().Entries().first() == app::DocumentIdentity(files.at(5)); }));
    apptest::ProcessEvents(5);
    menu = FileMenuTexts();
    EXPECT_EQ(menu.at(first), QStringLiteral("&1 ") + app::DocumentIdentity(files.at(5)));
    EXPECT_EQ(menu.at(first + 1), QStringLiteral("&2 ") + app::DocumentIdentity(files.at(9)));
    // The three dividers follow the offset viewer, the measurement form and the recent entries.
    // Rebuilding the list must not pile up extra dividers.
    EXPECT_EQ(menu.count(QStringLiteral("-")), 3);   // one recent divider, however often it changed
    EXPECT_EQ(DocumentCount(), 10);

    // the list is written at close
    ASSERT_TRUE(Form->close());
    // Closing the window wrote the entries to the keys Recent1 to Recent9, in list order.
    auto settings = app::OpenSettings();
    EXPECT_EQ(settings->value(QStringLiteral("Recent1")).toString(), app::DocumentIdentity(files.at(5)));
    EXPECT_EQ(settings->value(QStringLiteral("Recent9")).toString(), app::DocumentIdentity(files.at(1)));
}

TEST_F(MainWindow, SelectorButtonsFollowTheirWindows) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    const QString kittiwake = Copy("Kittiwake.dxt", "Kittiwake.dxt");
    Form->OpenDat(aurora);
    Form->OpenDat(kittiwake);
    // The selector holds one button per data window, looked up by its sub-window.
    app::TDocSelector *selector = Form->DocSelector();
    ASSERT_EQ(selector->objectName(), QStringLiteral("DocSelector"));
    ASSERT_EQ(selector->Count(), 2);
    QToolButton *auroraButton = selector->Button(Form->DocumentWindow(aurora));
    QToolButton *kittiwakeButton = selector->Button(Form->DocumentWindow(kittiwake));
    ASSERT_TRUE(auroraButton && kittiwakeButton);
    EXPECT_EQ(auroraButton->text(), QStringLiteral("Aurora"));
    // The tooltip starts with the full path, a line break and two lines of the file's data. More
    // may follow, hence startsWith.
    EXPECT_TRUE(auroraButton->toolTip().startsWith(aurora + QLatin1Char('\n') + QStringLiteral("Aurora\nGRE 4711")))
        << auroraButton->toolTip().toStdString();
    // The checked button marks the current window, which is the file opened last.
    EXPECT_TRUE(kittiwakeButton->isChecked());
    EXPECT_FALSE(auroraButton->isChecked());

    auroraButton->click();
    EXPECT_EQ(Form->MdiArea()->currentSubWindow(), Form->DocumentWindow(aurora));
    EXPECT_TRUE(auroraButton->isChecked());
    EXPECT_FALSE(kittiwakeButton->isChecked());

    // The button goes away only after the close has passed through the event loop, hence the wait.
    Form->DocumentWindow(aurora)->close();
    ASSERT_TRUE(WaitFor([&]() { return selector->Count() == 1; }));
    EXPECT_EQ(Form->DocumentWindow(aurora), nullptr);
}

TEST_F(MainWindow, ALegacyFileOpensAsAnUnsavedDocumentAndSaveAsksForItsName) {
    NewForm();
    const QString dat = Dir.filePath(QStringLiteral("Petrel.dat"));
    apptest::CopyFile(apptest::Example(QStringLiteral("Petrel.dat")), dat);
    const QString dxt = Dir.filePath(QStringLiteral("Petrel.dxt"));
    // A legacy .dat opens as a document bound to the .dxt of the same base name in the same
    // folder. It is marked modified, nothing is written and no recent entry is made until it is
    // saved.
    Form->OpenDat(dat);
    apptest::ProcessEvents(5);
    auto *view = qobject_cast<editor::TDocumentEditor *>(Form->MdiArea()->currentSubWindow()->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->DatFile(), dxt);
    EXPECT_TRUE(view->Modified());
    EXPECT_FALSE(QFileInfo::exists(dxt));   // nothing written before a save
    EXPECT_EQ(Form->RecentFiles().Count(), 0);

    // Saving a document whose file is not on disk asks for a name in a save dialog. The answerer
    // fills in the .dxt path and keeps the dialog's title.
    QString title;
    TModalAnswerer answers;
    answers.ChooseFile(dxt, &title);
    Form->UpdateActions();
    Action("aSave")->trigger();
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(title, QStringLiteral("Save Data File as..."));
    EXPECT_TRUE(QFileInfo::exists(dxt));
    EXPECT_FALSE(view->Modified());
    // The .dxt enters the recent list, at the front, only after the save.
    ASSERT_TRUE(WaitFor([&]() { return Form->RecentFiles().IndexOf(dxt) == 0; }));
    EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
}

TEST_F(MainWindow, AFileOfANewerDataVersionOpensAfterAWarning) {
    NewForm();
    const QString path = Dir.filePath(QStringLiteral("Future.dxt"));
    QByteArray text = apptest::FileText(apptest::Example(QStringLiteral("Aurora.dxt")));
    ASSERT_TRUE(text.contains("<INPUT version=\""));
    // This points at the first character of the version value, since the searched text is 16
    // characters long. With `<INPUT version="3">` the offset lands on "3" and the next quote is
    // one further on, so the one-character value is replaced by "2999".
    const qsizetype at = text.indexOf("<INPUT version=\"") + 16;
    text.replace(at, text.indexOf('"', at) - at, "2999");
    apptest::WriteFile(path, text);

    // One Ok answers the warning about the newer data version. The file still opens, and
    // unmodified.
    TModalAnswerer answers;
    answers.Answer(QMessageBox::Ok);
    Form->OpenDat(path);
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(answers.Captions, QStringList{QStringLiteral("Warning!")});
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts.first().contains(path)) << answers.Texts.first().toStdString();
    EXPECT_TRUE(answers.Texts.first().contains(QStringLiteral("2999")));
    EXPECT_EQ(DocumentCount(), 1);
    auto *doc = qobject_cast<editor::TDocumentEditor *>(Form->DocumentWindow(path)->widget());
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->Modified());
    EXPECT_TRUE(doc->Record().LoadWarnings.isEmpty());   // told once
}

TEST_F(MainWindow, ClosingAskForUnsavedDocumentsAndCancelKeepsThem) {
    NewForm();
    Action("aNew")->trigger();
    ASSERT_EQ(DocumentCount(), 1);
    {
        // Cancel to the save question makes CloseQuery return false and leaves the unsaved
        // document open.
        TModalAnswerer answers;
        answers.Answer(QMessageBox::Cancel);
        EXPECT_FALSE(Form->CloseQuery());
        EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Save Changes?")});
        EXPECT_EQ(answers.Captions, QStringList{QStringLiteral("Confirmation")});
        EXPECT_EQ(DocumentCount(), 1);
    }
    {
        // No discards the changes: CloseQuery returns true, and the window is gone once the event
        // loop has run.
        TModalAnswerer answers;
        answers.Answer(QMessageBox::No);
        EXPECT_TRUE(Form->CloseQuery());
        EXPECT_TRUE(answers.Done());
        apptest::ProcessEvents(5);
        EXPECT_EQ(DocumentCount(), 0);
    }
}

TEST_F(MainWindow, ANewDocumentIsNumberedAndSavedUnderTheChosenName) {
    NewForm();
    // The number the next New will use is read first. If it is 3, the document's file is
    // "NoName3.dxt", its selector caption is "NoName3" and its identity is empty, since it has no
    // file on disk.
    const int number = editor::TDatEditor::NextNewDocumentNumber();
    Action("aNew")->trigger();
    auto *view = qobject_cast<editor::TDocumentEditor *>(Form->MdiArea()->currentSubWindow()->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->DatFile(), QStringLiteral("NoName%1.dxt").arg(number));
    EXPECT_EQ(view->SelectorCaption(), QStringLiteral("NoName%1").arg(number));
    EXPECT_TRUE(view->Identity().isEmpty());
    Action("aNew")->trigger();
    EXPECT_EQ(DocumentCount(), 2);   // each New is a document of its own

    // a cancelled save dialog keeps the document as it was
    TModalAnswerer cancel;
    // An empty path cancels the save dialog.
    cancel.ChooseFile(QString());
    // The first sub-window, holding the first new document, is made current again, because the
    // second New took that place.
    Form->MdiArea()->setActiveSubWindow(Form->MdiArea()->subWindowList().first());
    Form->UpdateActions();
    Action("aSaveAs")->trigger();
    EXPECT_TRUE(cancel.Done());
    EXPECT_TRUE(view->Modified());

    // A chosen name writes the file and binds the document to it, so DocumentWindow finds the same
    // editor under the new path.
    const QString target = Dir.filePath(QStringLiteral("Fresh.dxt"));
    TModalAnswerer answers;
    answers.ChooseFile(target);
    Action("aSaveAs")->trigger();
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(view->Modified());
    EXPECT_EQ(view->Identity(), app::DocumentIdentity(target));
    EXPECT_EQ(Form->DocumentWindow(target)->widget(), view);
}

TEST_F(MainWindow, ReportWindowsOpenForTheActiveFileAndCloseFirst) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    Form->OpenDat(aurora);
    Form->UpdateActions();
    ASSERT_TRUE(Action("aMeasurementPrint")->isEnabled());
    ASSERT_TRUE(Action("aPrintSails")->isEnabled());
    // The captions of the sheet and the sail list are derived from the loaded record, and the
    // report windows are looked up by those captions.
    TZanDatRecord &record = qobject_cast<editor::TDocumentEditor *>(Form->DocumentWindow(aurora)->widget())->Record();
    const QString sheet = reports::MeasurementSheetCaption(record);
    const QString sails = reports::SailListCaption(record);

    // Counts visible sub-windows whose widget is a report window.
    const auto reportCount = [this]() {
        int n = 0;
        for (QMdiSubWindow *sub : Form->MdiArea()->subWindowList())
            if (!sub->isHidden() && app::IsReportWindow(sub->widget()))
                ++n;
        return n;
    };
    // the report window of a caption (letter case ignored), or null
    const auto reportWindow = [this](const QString &caption) -> QWidget * {
        QWidget *found = nullptr;
        for (QMdiSubWindow *sub : Form->MdiArea()->subWindowList())
            if (!sub->isHidden() && app::IsReportWindow(sub->widget()) &&
                sub->widget()->windowTitle().compare(caption, Qt::CaseInsensitive) == 0)
                found = sub->widget();
        return found;
    };
    // After each report command the data file's window is made active again, so the next command
    // acts on the file and not on a report.
    Action("aMeasurementPrint")->trigger();
    Form->MdiArea()->setActiveSubWindow(Form->DocumentWindow(aurora));
    Form->UpdateActions();
    Action("aPrintSails")->trigger();
    Form->MdiArea()->setActiveSubWindow(Form->DocumentWindow(aurora));
    Form->UpdateActions();
    // With the sail list asked for twice, its window is reused, so two report windows exist in
    // all.
    Action("aPrintSails")->trigger();   // the sail list's window is reused
    EXPECT_EQ(reportCount(), 2);
    EXPECT_TRUE(app::ReportModuleLoaded());
    EXPECT_NE(reportWindow(sheet), nullptr);
    QWidget *list = reportWindow(sails);
    ASSERT_NE(list, nullptr);
    QString html;
    // HTML is called through the meta-object system, so the report widget must expose it as
    // invokable. Its text names the boat.
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "HTML", Qt::DirectConnection, Q_RETURN_ARG(QString, html)));
    EXPECT_TRUE(html.contains(QStringLiteral("Aurora")));

    // a report window is no data-file window: the file commands rest
    Form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
    // With a report window current, Save As and printing go off. The selector still lists only the
    // one data window.
    Form->UpdateActions();
    EXPECT_FALSE(Action("aSaveAs")->isEnabled());
    EXPECT_FALSE(Action("aMeasurementPrint")->isEnabled());
    EXPECT_EQ(Form->DocSelector()->Count(), 1);

    // With only unmodified documents, CloseQuery asks nothing. After the loop runs, the reports
    // and the data window are all gone.
    EXPECT_TRUE(Form->CloseQuery());
    apptest::ProcessEvents(20);
    EXPECT_EQ(reportCount(), 0);
    EXPECT_EQ(DocumentCount(), 0);
}

// ------------------------------------------------------------------ import

TEST_F(MainWindow, ImportAnsweredNoWritesAndOpensNothing) {
    // The .dxt that the import would write already holds the user's own text, so the import has to
    // ask before replacing it.
    NewForm();
    const QString dat = Dir.filePath(QStringLiteral("Petrel.dat"));
    apptest::CopyFile(apptest::Example(QStringLiteral("Petrel.dat")), dat);
    const QString dxt = Dir.filePath(QStringLiteral("Petrel.dxt"));
    apptest::WriteFile(dxt, "the user's own data file");

    {   // No to the import question
        TModalAnswerer answers;
        answers.Answer(QMessageBox::No);
        // Dropping a legacy file asks whether to import it, and No ends there without a second
        // box.
        Form->DropFiles({dat});
        EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Import \"%1\"?").arg(dat)});
    }
    {   // Yes to the import, No to replacing the data file
        TModalAnswerer answers;
        // Handlers answer the boxes in the order they come up: Yes to the import, then No to the
        // overwrite. The second caption and text are checked by index.
        answers.Answer(QMessageBox::Yes).Answer(QMessageBox::No);
        Form->DropFiles({dat});
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(answers.Texts.value(1), QStringLiteral("Data file \"%1\" already exists\nOverwrite?").arg(dxt));
        EXPECT_EQ(answers.Captions.value(1), QStringLiteral("Confirmation"));
    }
    // Both refusals leave the existing file's bytes, the window count and the recent list
    // untouched.
    EXPECT_EQ(apptest::FileText(dxt), QByteArray("the user's own data file"));
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(Form->RecentFiles().Count(), 0);

    {   // Yes to both: written and opened
        TModalAnswerer answers;
        answers.Answer(QMessageBox::Yes).Answer(QMessageBox::Yes);
        Form->DropFiles({dat});
        EXPECT_TRUE(answers.Done());
    }
    // Yes to both replaces the file with the converted data, which begins as XML, and opens it
    // under the .dxt path.
    EXPECT_TRUE(apptest::FileText(dxt).startsWith("<?xml"));
    ASSERT_EQ(DocumentCount(), 1);
    EXPECT_NE(Form->DocumentWindow(dxt), nullptr);
    EXPECT_TRUE(WaitFor([&]() { return Form->RecentFiles().IndexOf(dxt) == 0; }));
}

TEST_F(MainWindow, ImportCommandWritesTheDataFileBesideTheLegacyOne) {
    NewForm();
    const QString dat = Dir.filePath(QStringLiteral("Petrel.dat"));
    apptest::CopyFile(apptest::Example(QStringLiteral("Petrel.dat")), dat);
    QString title;
    TModalAnswerer answers;
    // The import dialog is answered with the .dat and its title is kept. The data file is then
    // written next to it and opened unmodified, unlike a .dat opened directly.
    answers.ChooseFile(dat, &title);
    Action("aImport")->trigger();
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(title, QStringLiteral("Import legacy data file"));
    const QString dxt = Dir.filePath(QStringLiteral("Petrel.dxt"));
    EXPECT_TRUE(QFileInfo::exists(dxt));
    ASSERT_NE(Form->DocumentWindow(dxt), nullptr);
    auto *view = qobject_cast<editor::TDocumentEditor *>(Form->DocumentWindow(dxt)->widget());
    EXPECT_FALSE(view->Modified());
    EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
}

// ------------------------------------------------------------------ directory panel

TEST_F(MainWindow, TheFileListOffersOpenForDataFilesAndHidesItForFolders) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    const QString dat = Dir.filePath(QStringLiteral("Petrel.dat"));
    apptest::CopyFile(apptest::Example(QStringLiteral("Petrel.dat")), dat);
    const QString sub = Dir.filePath(QStringLiteral("Sub folder"));
    // A subfolder holding a data file, used to see the command hidden for folders and a double
    // click entering the folder.
    ASSERT_TRUE(QDir().mkpath(sub));
    Copy("Kittiwake.dxt", "Sub folder/Kittiwake.dxt");

    app::TDirectoryPanel *panel = Form->FileView();
    ASSERT_EQ(panel->objectName(), QStringLiteral("FileView"));
    panel->SetFolder(Dir.path());
    // This is the file list's command. Its caption names the selected file and says Import instead
    // of Open under the legacy filter.
    QAction *open = Action("aOpenFromList");
    // the list reads the folder in the background
    ASSERT_TRUE(WaitFor([&]() { return panel->SelectPath(aurora); }));
    Form->UpdateActions();
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(open->isEnabled());
    EXPECT_EQ(open->text(), QStringLiteral("&Open \"Aurora.dxt\""));

    ASSERT_TRUE(panel->SelectPath(sub));
    Form->UpdateActions();
    // Selecting a folder hides and disables the command.
    EXPECT_FALSE(open->isVisible());
    EXPECT_FALSE(open->isEnabled());

    // the legacy files' filter: the command imports
    panel->SetFilterIndex(1);
    // Filter index 1 lists "*.dat" files. The folder is listed again, so selecting the legacy file
    // is waited for.
    EXPECT_EQ(panel->FilterMask(), QStringLiteral("*.dat"));
    ASSERT_TRUE(WaitFor([&]() { return panel->SelectPath(dat); }));
    Form->UpdateActions();
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->text(), QStringLiteral("&Import \"Petrel.dat\""));

    // a double click on a data file opens it; on a folder it enters the folder
    panel->SetFilterIndex(0);
    ASSERT_TRUE(WaitFor([&]() { return panel->SelectPath(aurora); }));
    // FileDoubleClicked with a data file opens a window for it.
    emit panel->FileDoubleClicked(aurora);
    EXPECT_NE(Form->DocumentWindow(aurora), nullptr);
    ASSERT_TRUE(panel->SelectPath(sub));
    // With a folder, the panel moves into it, and its listing then shows the file inside.
    emit panel->FileDoubleClicked(sub);
    EXPECT_EQ(panel->Folder(), sub);
    EXPECT_TRUE(WaitFor([&]() { return panel->SelectPath(sub + QStringLiteral("/Kittiwake.dxt")); }));
}

// ------------------------------------------------------------------ reports in the message list

TEST_F(MainWindow, ValidationListsTheFindingsOrSaysThereAreNone) {
    NewForm();
    const QString good = Copy("Aurora.dxt", "Aurora.dxt");
    const QString badPath = Dir.filePath(QStringLiteral("Bad.dxt"));
    QByteArray bad = apptest::FileText(good);
    // Bad.dxt differs from the good copy only in the P field, whose value 15.2 becomes 0.
    // Validation reports that as a serious error.
    bad.replace("fieldname=\"P\" value=\"15.2\"", "fieldname=\"P\" value=\"0\"");
    apptest::WriteFile(badPath, bad);

    struct TSeen {
        QString Caption, Heading;
        QStringList Lines;
        // Kind starts as mtCustom, which neither check expects, so a handler that never ran fails
        // both.
        app::TMsgDlgType Kind = app::TMsgDlgType::mtCustom;
    };
    // Opens the file, runs Validate and reads the message window in the handler before closing it
    // with its button. An ASSERT inside the handler leaves only the handler, so Done still reports
    // whether it ran.
    const auto validate = [&](const QString &file) {
        TSeen seen;
        Form->OpenDat(file);
        Form->UpdateActions();
        TModalAnswerer answers;
        answers.Then([&](QWidget *w) {
            auto *memo = qobject_cast<app::TMemoForm *>(w);
            ASSERT_NE(memo, nullptr);
            seen.Caption = memo->windowTitle();
            seen.Heading = memo->findChild<QLabel *>(QStringLiteral("MemoLabel"))->text();
            seen.Lines = memo->findChild<QPlainTextEdit *>(QStringLiteral("MemoText"))->toPlainText().split('\n');
            seen.Kind = memo->Kind();
            memo->findChild<QPushButton *>(QStringLiteral("CloseButton"))->click();
        });
        Action("aValidate")->trigger();
        EXPECT_TRUE(answers.Done());
        return seen;
    };
    const TSeen valid = validate(good);
    // The message window is captioned with the validated file's path. Its kind is information when
    // nothing was found and error otherwise.
    EXPECT_EQ(valid.Caption, good);
    EXPECT_EQ(valid.Heading, QStringLiteral("Data file validation messages"));
    EXPECT_EQ(valid.Lines, QStringList{QStringLiteral("No errors detected in input data.")});
    EXPECT_EQ(valid.Kind, app::TMsgDlgType::mtInformation);

    const TSeen invalid = validate(badPath);
    EXPECT_EQ(invalid.Caption, badPath);
    EXPECT_EQ(invalid.Kind, app::TMsgDlgType::mtError);
    EXPECT_TRUE(invalid.Lines.contains(QStringLiteral("[serious] Mainsail hoist (P) must have a non zero / non blank value. ")))
        << invalid.Lines.join('|').toStdString();
}

TEST_F(MainWindow, ComparisonListsDifferencesAndTheMergeDialogKeepsItsTitle) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    const QString twin = Copy("Aurora.dxt", "Twin.dxt");
    const QString kittiwake = Copy("Kittiwake.dxt", "Kittiwake.dxt");
    Form->OpenDat(aurora);
    Form->UpdateActions();

    {   // an identical file
        QString title;
        TModalAnswerer answers;
        // The file dialog comes first, titled for comparing, then one information box for
        // identical files.
        answers.ChooseFile(twin, &title).Answer(QMessageBox::Ok);
        Action("aCompare")->trigger();
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(title, QStringLiteral("Compare with..."));
        EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("No differences")});
        EXPECT_EQ(answers.Captions, QStringList{QStringLiteral("Information")});
    }
    {   // another boat
        QString caption, heading;
        QStringList lines;
        TModalAnswerer answers;
        // A different boat gives the message window instead. Its heading holds both paths, and it
        // has one line per differing field with the two values split by " | ".
        answers.ChooseFile(kittiwake).Then([&](QWidget *w) {
            auto *memo = qobject_cast<app::TMemoForm *>(w);
            ASSERT_NE(memo, nullptr);
            caption = memo->windowTitle();
            heading = memo->Heading();
            lines = memo->Lines();
            memo->accept();
        });
        Action("aCompare")->trigger();
        EXPECT_TRUE(answers.Done());
        EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
        EXPECT_EQ(caption, QStringLiteral("Compare data files"));
        EXPECT_EQ(heading, QStringLiteral("Differences %1 | %2").arg(aurora, kittiwake));
        EXPECT_TRUE(lines.contains(QStringLiteral("Certificate Type (Override): RAV | CLUB")))
            << lines.join('|').toStdString();
    }
    // the dialog the two commands share is titled for the merge again
    EXPECT_EQ(Form->MergeCompareDialog(app::TMergeCompareUse::mcMerge)->windowTitle(),
              QStringLiteral("Merge from..."));
    // Merge stays off, as the earlier test shows for a loaded file. The shared dialog, asked for
    // in merge use, carries the merge title again after a comparison.
    EXPECT_FALSE(Action("aMerge")->isEnabled());
}

// ------------------------------------------------------------------ settings

TEST_F(MainWindow, AFirstRunShowsBothPanelsInTheDesignedGeometry) {
    NewForm();
    EXPECT_TRUE(Action("aFileView")->isChecked());
    EXPECT_TRUE(Action("aDocSelector")->isChecked());
    EXPECT_TRUE(Form->FileView()->isVisible());
    EXPECT_TRUE(Form->findChild<QWidget *>(QStringLiteral("PgScroll"))->isVisible());
    // A first run with empty settings shows the directory panel and the selector's scroll area, in
    // a normal window rather than a maximised one.
    EXPECT_FALSE(Form->isMaximized());

    // the toggles hide and show their parts, and what is closed is kept
    Action("aFileView")->trigger();
    // Both toggles hide their parts.
    Action("aDocSelector")->trigger();
    EXPECT_FALSE(Form->FileView()->isVisible());
    EXPECT_FALSE(Form->findChild<QWidget *>(QStringLiteral("PgScroll"))->isVisible());
    // Closing writes "0" for both parts and a window state of "0" for a window that is not
    // maximised.
    ASSERT_TRUE(Form->close());
    auto settings = app::OpenSettings();
    settings->beginGroup(app::kFileViewGroup);
    EXPECT_EQ(settings->value(app::kVisibleKey).toString(), QStringLiteral("0"));
    EXPECT_EQ(settings->value(app::kShowDocumentSelectorKey).toString(), QStringLiteral("0"));
    EXPECT_EQ(settings->value(app::kWindowStateKey).toString(), QStringLiteral("0"));
    settings->endGroup();
    // This settings handle is closed before the second window reads the store.
    settings.reset();

    // A second window reads what the first one stored, so both toggles start off.
    NewForm();
    EXPECT_FALSE(Action("aFileView")->isChecked());
    EXPECT_FALSE(Form->FileView()->isVisible());
    EXPECT_FALSE(Action("aDocSelector")->isChecked());
}

TEST_F(MainWindow, AMistypedWidthLeavesThePanelVisibleAndTheRestAtDefaults) {
    {
        auto settings = app::OpenSettings();
        settings->beginGroup(app::kFileViewGroup);
        settings->setValue(app::kVisibleKey, 0);
        settings->setValue(app::kShowDocumentSelectorKey, 0);
        // A width that is not a number. The selector keeps its stored "off", while the panel shows
        // although it was stored hidden. The filter index falls back to 0 and the window is not
        // maximised, although 1 and 2 were stored.
        settings->setValue(app::kWidthKey, QStringLiteral("wide"));
        settings->setValue(app::kFilterIndexKey, 1);
        settings->setValue(app::kWindowStateKey, 2);
        settings->endGroup();
        settings->sync();
    }
    NewForm();
    EXPECT_TRUE(Action("aFileView")->isChecked());
    EXPECT_TRUE(Form->FileView()->isVisible());
    EXPECT_FALSE(Action("aDocSelector")->isChecked());   // read before the failure
    EXPECT_EQ(Form->FileView()->FilterIndex(), 0);         // after it: default
    EXPECT_FALSE(Form->isMaximized());
}

TEST_F(MainWindow, AStoredMaximisedStateIgnoresTheStoredGeometry) {
    {
        auto settings = app::OpenSettings();
        settings->beginGroup(app::kFileViewGroup);
        // Window state "2" is read as maximised, as the check of CurrentWindowSettings shows. The
        // stored size of 333 by 222 must not become the normal geometry.
        for (const auto &[key, value] : std::initializer_list<std::pair<QString, QString>>{
                 {app::kVisibleKey, "1"}, {app::kShowDocumentSelectorKey, "1"}, {app::kWidthKey, "250"},
                 {app::kDirectoryKey, Dir.path()}, {app::kFilterIndexKey, "1"}, {app::kWindowStateKey, "2"},
                 {app::kMainFormWidthKey, "333"}, {app::kMainFormHeightKey, "222"}, {app::kMainFormTopKey, "11"},
                 {app::kMainFormLeftKey, "12"}})
            settings->setValue(key, value);
        settings->endGroup();
        settings->sync();
    }
    NewForm();
    EXPECT_TRUE(Form->isMaximized());
    EXPECT_NE(Form->normalGeometry().size(), QSize(333, 222));
    // The folder comes back in cleaned form. The filter index and the panel width come from the
    // store.
    EXPECT_EQ(Form->FileView()->Folder(), QDir::cleanPath(Dir.path()));
    EXPECT_EQ(Form->FileView()->FilterIndex(), 1);
    EXPECT_EQ(Form->CurrentWindowSettings().FileViewWidth, 250);
    EXPECT_EQ(Form->CurrentWindowSettings().WindowState, app::TWindowState::wsMaximized);
}

TEST_F(MainWindow, AStoredFolderThatIsGoneIsWrittenBack) {
    // A folder that does not exist. After the close it is still stored under the same key,
    // unchanged.
    const QString gone = Dir.filePath(QStringLiteral("gone/away"));
    {
        auto settings = app::OpenSettings();
        settings->setValue(app::kFileViewGroup + QLatin1Char('/') + app::kDirectoryKey, gone);
        settings->sync();
    }
    NewForm();
    ASSERT_TRUE(Form->close());
    auto settings = app::OpenSettings();
    EXPECT_EQ(settings->value(app::kFileViewGroup + QLatin1Char('/') + app::kDirectoryKey).toString(), gone);
}

// ------------------------------------------------------------------ single instance and dropped files

TEST_F(MainWindow, AMacroOfSeveralLinesOpensEachFileInTurnAndReportsTheMissing) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    const QString kittiwake = Copy("Kittiwake.dxt", "Kittiwake.dxt");
    const QString missing = Dir.filePath(QStringLiteral("Missing.dxt"));
    const QString damaged = Dir.filePath(QStringLiteral("Damaged.dxt"));
    // A data file cut off inside an attribute, which must be reported as damaged.
    apptest::CopyFile(QStringLiteral(RAV_TEST_DATA_DIR "/damaged/dxt_truncated_in_attribute.dxt"), damaged);

    // The server listens under a name in the temporary folder. AttachHandOff makes the window act
    // on the macros the server receives.
    handoff::THandOffServer server;
    const QString name = Dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(server.Listen(name)) << server.Error().toStdString();
    Form->AttachHandOff(&server);

    TModalAnswerer answers;
    // Two Oks answer the missing file and the damaged file. The junk line shows no box.
    answers.Answer(QMessageBox::Ok).Answer(QMessageBox::Ok);
    bool sent = false;
    QString error;
    // The sender runs on its own thread so the main thread can turn the event loop in WaitFor,
    // which the window needs to take the macro in.
    std::thread client([&]() {
        // Open and Select lines in any letter case each open their file in turn. The list is sent
        // with a limit of 5000 milliseconds.
        sent = handoff::SendMacro(name,
                                  {QStringLiteral("Open=") + aurora, QStringLiteral("junk line"),
                                   QStringLiteral("SELECT=") + missing, QStringLiteral("select=") + damaged,
                                   QStringLiteral("Select=") + kittiwake},
                                  5000, &error);
    });
    // This waits up to ten seconds, twice the default, for both files and both answered boxes.
    const bool opened = WaitFor([&]() { return DocumentCount() == 2 && answers.Done(); }, 10000);
    client.join();
    EXPECT_TRUE(sent) << error.toStdString();
    ASSERT_TRUE(opened) << answers.Unexpected.join(' ').toStdString();
    EXPECT_NE(Form->DocumentWindow(aurora), nullptr);
    EXPECT_NE(Form->DocumentWindow(kittiwake), nullptr);
    ASSERT_EQ(answers.Texts.size(), 2);
    EXPECT_EQ(answers.Texts.at(0), QStringLiteral("File \"%1\" not Found").arg(missing));
    EXPECT_TRUE(answers.Texts.at(1).contains(damaged)) << answers.Texts.at(1).toStdString();
    // Only the two files that opened enter the recent list.
    EXPECT_TRUE(WaitFor([&]() { return Form->RecentFiles().Count() == 2; }));
    EXPECT_EQ(Form->RecentFiles().IndexOf(missing), -1);
    EXPECT_EQ(Form->RecentFiles().IndexOf(damaged), -1);
}

TEST_F(MainWindow, AnEmptyMacroBringsTheMinimisedWindowBack) {
    NewForm();
    handoff::THandOffServer server;
    const QString name = Dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(server.Listen(name)) << server.Error().toStdString();
    Form->AttachHandOff(&server);
    Form->showMinimized();
    ASSERT_TRUE(WaitFor([&]() { return Form->isMinimized(); }));
    bool sent = false;
    // An empty macro carries no file, and receiving it restores the minimised window.
    std::thread client([&]() { sent = handoff::SendMacro(name, {}, 5000); });
    EXPECT_TRUE(WaitFor([&]() { return !Form->isMinimized(); }));
    client.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(MainWindow, DroppedFilesOpenAndDamagedOnesAreReported) {
    NewForm();
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    const QString damaged = Dir.filePath(QStringLiteral("Damaged.dxt"));
    apptest::CopyFile(QStringLiteral(RAV_TEST_DATA_DIR "/damaged/dxt_wrong_root.dxt"), damaged);
    const QString text = Dir.filePath(QStringLiteral("notes.txt"));
    apptest::WriteFile(text, "x");

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(text)});
    // A drag carrying only a text file is refused.
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(damaged), QUrl::fromLocalFile(text), QUrl::fromLocalFile(aurora)});
    // One data file among the URLs is enough for the drag to be accepted.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    TModalAnswerer answers;
    answers.Answer(QMessageBox::Ok);
    // The drop reports the damaged file in one box and opens the good one. The text file is passed
    // over without a box, which the watchdog check in TearDown would catch.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &drop);
    ASSERT_TRUE(WaitFor([&]() { return answers.Done() && DocumentCount() == 1; }));
    EXPECT_TRUE(answers.Texts.value(0).contains(damaged));
    EXPECT_NE(Form->DocumentWindow(aurora), nullptr);
    EXPECT_TRUE(WaitFor([&]() { return Form->RecentFiles().Count() == 1; }));
    EXPECT_EQ(Form->RecentFiles().IndexOf(damaged), -1);
}

TEST_F(MainWindow, TheStartupFileOpensOnTheFirstShow) {
    const QString aurora = Copy("Aurora.dxt", "Aurora.dxt");
    // The startup name is set before the window exists, and the file opens once the window is
    // shown.
    program::SetStartupFileName(aurora);
    NewForm();
    EXPECT_TRUE(WaitFor([&]() { return Form->DocumentWindow(aurora) != nullptr; }));
    // The name is cleared so that later windows do not pick it up.
    program::SetStartupFileName(QString());
}

TEST_F(MainWindow, AMissingStartupFileIsReportedAndTheWindowStays) {
    const QString missing = Dir.filePath(QStringLiteral("Missing.dxt"));
    program::SetStartupFileName(missing);
    // The answerer exists before the window, since the box comes up during the window's first
    // show.
    TModalAnswerer answers;
    answers.Answer(QMessageBox::Ok);
    NewForm();
    EXPECT_TRUE(WaitFor([&]() { return answers.Done(); }));
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("File \"%1\" not Found").arg(missing)});
    EXPECT_TRUE(Form->isVisible());
    program::SetStartupFileName(QString());
}

// ------------------------------------------------------------------ desktop and data service

class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the handler, in order.
    QList<QUrl> Urls;
public slots:
    // QDesktopServices calls it by name, so it must be a slot. That is why the class has Q_OBJECT
    // and the file includes its moc output.
    void Open(const QUrl &url) { Urls << url; }
};

TEST_F(MainWindow, TheMeasurementFormOpensOnTheDataService) {
    {
        auto settings = app::OpenSettings();
        // The form's address is the DataService/BaseURL setting followed by MeasurementForm.
        settings->setValue(QStringLiteral("DataService/BaseURL"), QStringLiteral("https://service.example/rav/"));
        settings->sync();
    }
    NewForm();
    TUrlCatcher catcher;
    // The https handler is taken over only around the trigger, so no browser opens and later tests
    // get the default back.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    Action("aMeasurementForm")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.Urls, QList<QUrl>{QUrl(QStringLiteral("https://service.example/rav/MeasurementForm"))});
}

// A data service on the loopback interface answering every request with one
// status and body.
class TLocalService : public QObject {
public:
    TLocalService(int status, QByteArray body) : FStatus(status), FBody(std::move(body)) {
        // Port 0 lets the system choose a free port, which BaseURL reads back.
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                // Data from each socket is collected until a blank line ends the request head.
                // Then one answer is written and the socket is closed.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    FRequest += socket->readAll();
                    if (!FRequest.contains("\r\n\r\n"))
                        return;
                    // The answer carries the case's status, a text/xml type, the body's length and
                    // Connection: close, followed by the body.
                    socket->write("HTTP/1.1 " + QByteArray::number(FStatus) + " X\r\nContent-Type: text/xml\r\n" +
                                  "Content-Length: " + QByteArray::number(FBody.size()) +
                                  "\r\nConnection: close\r\n\r\n" + FBody);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The address the window is pointed at, with a trailing slash so the file name can be
    // appended.
    QString BaseURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort()); }
    // The bytes of every request received, across connections. The test checks that the request
    // line asks for Version.xml.
    QByteArray FRequest;

private:
    QTcpServer FServer;
    int FStatus;
    QByteArray FBody;
};

TEST_F(MainWindow, TheVersionCheckAnswersWithoutFreezingTheWindow) {
    struct TCase {
        int Status;
        QByteArray Body;
        QString Caption;
        // An empty Expected, as in the 404 case, lets any text pass startsWith. That case instead
        // checks that the message names the requested address.
        QString Expected;   // the message starts with it
    };
    // The first case offers the running version itself, so the answer must say the latest version
    // is installed.
    const QByteArray running = program::ProgramVersion().toUtf8();
    const TCase cases[] = {
        {200, "<?xml version=\"1.0\"?><V><RAVEDITOR version=\"" + running + "\"/></V>", "Information",
         "You already have the latest version of the product"},
        {200, "<?xml version=\"1.0\"?><V><RAVEDITOR version=\"2099.1\"/></V>", "Information",
         "Version \"2099.1\" is available."},
        {404, "<html>not here</html>", "RAV Editor", ""},
    };
    NewForm();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Status);
        // A new service on a new port for each case, written into the settings before the command
        // runs.
        TLocalService service(c.Status, c.Body);
        {
            auto settings = app::OpenSettings();
            settings->setValue(QStringLiteral("DataService/BaseURL"), service.BaseURL());
            settings->sync();
        }
        TModalAnswerer answers;
        answers.Answer(QMessageBox::Ok);
        Action("aCheckVer")->trigger();
        // the command returned at once; the answer comes while the loop runs
        EXPECT_FALSE(answers.Done());
        // Right after the trigger no box has come and the command is off, so the request runs
        // while the event loop turns. It comes on again after the answer.
        EXPECT_FALSE(Action("aCheckVer")->isEnabled());
        ASSERT_TRUE(WaitFor([&]() { return answers.Done(); }, 10000));
        ASSERT_EQ(answers.Captions.size(), 1);
        EXPECT_EQ(answers.Captions.at(0), c.Caption);
        EXPECT_TRUE(answers.Texts.at(0).startsWith(c.Expected)) << answers.Texts.at(0).toStdString();
        // On a failed request the message names the address asked for: the base followed by
        // Version.xml.
        if (c.Status == 404) {
            EXPECT_TRUE(answers.Texts.at(0).contains(service.BaseURL() + QStringLiteral("Version.xml")))
                << answers.Texts.at(0).toStdString();
        }
        // Each case must have sent a GET for Version.xml to the service.
        EXPECT_TRUE(service.FRequest.startsWith("GET /Version.xml "));
        Form->UpdateActions();
        EXPECT_TRUE(Action("aCheckVer")->isEnabled());
    }
}

TEST_F(MainWindow, RegisteringFollowsTheAnswerAndTheDesktopsDefault) {
    NewForm();
    QAction *reg = Action("aRegister");
    // The desktop files live in temporary folders, so no association exists at the start.
    ASSERT_FALSE(association::IsRegistered());
    EXPECT_FALSE(reg->isChecked());
    {
        TModalAnswerer answers;
        answers.Answer(QMessageBox::No);
        // No to the register question leaves both the check mark and the association off.
        reg->trigger();
        EXPECT_EQ(answers.Texts, QStringList{association::RegisterQuestion()});
        EXPECT_FALSE(reg->isChecked());
        EXPECT_FALSE(association::IsRegistered());
    }
    {
        TModalAnswerer answers;
        answers.Answer(QMessageBox::Yes);
        // Yes writes a desktop entry under the data home's applications folder and checks the
        // command.
        reg->trigger();
        EXPECT_TRUE(answers.Done());
        EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
        EXPECT_TRUE(association::IsRegistered());
        EXPECT_TRUE(reg->isChecked());
        EXPECT_TRUE(QFileInfo::exists(apptest::DataHome() + QStringLiteral("/applications/raveditor.desktop")));
    }
    {
        TModalAnswerer answers;
        answers.Answer(QMessageBox::Yes);
        // Triggered while registered, the command asks the unregister question instead, and Yes
        // removes the association and the check mark.
        reg->trigger();
        EXPECT_EQ(answers.Texts, QStringList{association::UnregisterQuestion()});
        EXPECT_FALSE(association::IsRegistered());
        EXPECT_FALSE(reg->isChecked());
    }
}

TEST_F(MainWindow, TheAboutBoxOpensFromTheWindowMenu) {
    NewForm();
    QStringList lines;
    TModalAnswerer answers;
    // The about box is the modal window that comes up. Its object name and title are checked, and
    // then its OK button closes it.
    answers.Then([&](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("fAboutBox"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("RAV Editor"));
        w->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    Action("aAbout")->trigger();
    EXPECT_TRUE(answers.Done());
}

} // namespace

#include "main_window_test.moc"
