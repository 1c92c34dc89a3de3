// The data editor as a document: opening every kind of file name, saving with
// its backup and under a new name, a save that fails, reverting, the close
// question, and the read-only grids of the record's tables. The windows are
// real and driven offscreen; questions and dialogs are answered as they come up.

#include "editor/dat_document.h"

#include "../app/gui_test_support.h"
#include "../qt_printers.h"

#include "app/recent_files.h"
#include "core/errors.h"
#include "editor/dat_editor.h"
#include "editor/dataset_model.h"
#include "editor/editor_grids.h"
#include "record/dat_record.h"
#include "record/inventory.h"
#include "record/sail_inventory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QMessageBox>
#include <QAbstractButton>
#include <QRegularExpression>

#include <memory>

using apptest::TModalAnswerer;
using editor::TDatEditor;

namespace {

// ------------------------------------------------------------------ driving

void SendKey(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

// Types `text` into the line edit `name` of the document over what it shows,
// and commits it with Enter.
void TypeInto(TDatEditor &doc, const QString &name, const QString &text) {
    auto *edit = doc.findChild<QLineEdit *>(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    QScrollArea *page = nullptr;
    for (QWidget *w = edit; w && !page; w = w->parentWidget())
        page = qobject_cast<QScrollArea *>(w);
    if (page)
        doc.Editor()->Tabs()->setCurrentWidget(page);
    edit->setFocus();
    edit->selectAll();
    for (const QChar ch : text)
        SendKey(edit, ch.unicode(), Qt::NoModifier, QString(ch));
    SendKey(edit, Qt::Key_Return);
    apptest::ProcessEvents(2);
}

QString ControlText(const TDatEditor &doc, const QString &field) {
    auto *edit = doc.findChild<QLineEdit *>(QStringLiteral("Control_") + field);
    return edit ? edit->text() : QStringLiteral("<no control>");
}

QString RecordText(const TDatEditor &doc, const char *field) {
    return const_cast<TDatEditor &>(doc).Record().FindDatField(field)->AsString();
}

QByteArray FileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteFile(const QString &path, const QByteArray &text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The value a data file holds for a field ("" when it holds none).
QString FileValue(const QString &path, const char *field) {
    TZanDatRecord record;
    record.LoadDat(path);
    return record.FindDatField(field)->AsString();
}

class DatDocument : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    void TearDown() override {
        Doc.reset();
        apptest::ProcessEvents(2);
        EXPECT_TRUE(Watchdog.Closed.isEmpty()) << "unanswered: " << Watchdog.Closed.join(" | ").toStdString();
    }
    // A copy of the example in the test's folder, under `name`.
    QString Copy(const QString &example, const QString &name) {
        const QString path = Dir.filePath(name);
        apptest::CopyFile(apptest::Example(example), path);
        return path;
    }
    TDatEditor &Open(const QString &file) {
        Doc = std::make_unique<TDatEditor>(file);
        Doc->resize(1000, 700);
        Doc->show();
        apptest::ProcessEvents(2);
        return *Doc;
    }

    QTemporaryDir Dir;
    apptest::TModalWatchdog Watchdog;
    std::unique_ptr<TDatEditor> Doc;
};

// ------------------------------------------------------------------ opening

struct TOpenCase {
    const char *Name;
    const char *Example;      // copied into the test's folder first; nullptr: none
    const char *OpenAs;       // the file name opened (in the folder); "" for a new document
    bool Modified;
    bool NewDocument;         // a NoName document without identity
    const char *DatFile;      // the document's file (in the folder) unless a new document
    const char *Identity;     // the file it answers to (in the folder) unless a new document
    const char *FileOff;      // FileOff after opening; nullptr: as the file has it
    bool OneDesign;           // its tables are read-only: the grids are disabled
};

void PrintTo(const TOpenCase &c, std::ostream *os) { *os << c.Name; }

class DatDocumentOpen : public DatDocument, public ::testing::WithParamInterface<TOpenCase> {};

TEST_P(DatDocumentOpen, EachKindOfNameGivesItsDocument) {
    const TOpenCase &c = GetParam();
    if (c.Example)
        Copy(QString::fromLatin1(c.Example), QString::fromLatin1(c.OpenAs));
    // a data file beside a legacy one is not the legacy file's document
    const QString namesake = Dir.filePath(QStringLiteral("Petrel.dxt"));
    WriteFile(namesake, "an older data file");
    const QString opened = *c.OpenAs ? Dir.filePath(QString::fromLatin1(c.OpenAs)) : QString();
    const int number = TDatEditor::NextNewDocumentNumber();

    Doc = std::make_unique<TDatEditor>(opened);
    TDatEditor &doc = *Doc;
    QStringList announced;   // posted by the constructor: connected now, it still arrives
    QObject::connect(&doc, &editor::TDocumentEditor::FileLoadedOrSaved, [&](const QString &f) { announced << f; });
    doc.show();
    apptest::ProcessEvents(10);

    EXPECT_EQ(doc.Modified(), c.Modified);
    EXPECT_EQ(doc.NeedFileName(), c.Modified);
    if (c.NewDocument) {
        EXPECT_EQ(doc.DatFile(), QStringLiteral("NoName%1.dxt").arg(number));
        EXPECT_EQ(doc.SelectorCaption(), QStringLiteral("NoName%1").arg(number));
        EXPECT_TRUE(doc.Identity().isEmpty());
        EXPECT_EQ(TDatEditor::NextNewDocumentNumber(), number + 1);
    } else {
        EXPECT_EQ(doc.DatFile(), Dir.filePath(QString::fromLatin1(c.DatFile)));
        EXPECT_EQ(doc.Identity(), app::DocumentIdentity(Dir.filePath(QString::fromLatin1(c.Identity))));
    }
    EXPECT_EQ(doc.WindowCaption(), doc.DatFile());
    EXPECT_EQ(doc.windowTitle(), doc.DatFile());
    // only a file of its own goes on the recent list, as soon as it is open
    EXPECT_EQ(announced, c.Modified ? QStringList() : QStringList{doc.DatFile()});
    if (c.FileOff) {
        EXPECT_EQ(RecordText(doc, "FileOff"), QString::fromLatin1(c.FileOff));
    }
    // nothing is written by opening
    EXPECT_EQ(FileText(namesake), QByteArray("an older data file"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), c.Example ? 2 : 1);
    const auto *grid = doc.findChild<QTableView *>(QStringLiteral("Grid_main_tsSailsInv"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->isEnabled(), !c.OneDesign);
    // the pages start with the first one, the status bar below them
    EXPECT_EQ(doc.Editor()->Tabs()->currentIndex(), 0);
    ASSERT_NE(doc.findChild<QStatusBar *>(QStringLiteral("StatusBar")), nullptr);
    EXPECT_TRUE(doc.StatusBar()->isVisible());
}

const TOpenCase kOpenCases[] = {
    {"data file", "Aurora.dxt", "Aurora.dxt", false, false, "Aurora.dxt", "Aurora.dxt", "AURORA.OFF", false},
    {"legacy file", "Petrel.dat", "Petrel.dat", true, false, "Petrel.dxt", "Petrel.dat", nullptr, false},
    {"one-design file", "Aurora.dxt", "Sirocco.OD", true, true, nullptr, nullptr, "Sirocco.OD", true},
    {"one-design file, lower case", "Aurora.dxt", "Sirocco.od", true, true, nullptr, nullptr, "Sirocco.od", true},
    {"new document", nullptr, "", true, true, nullptr, nullptr, "", false},
};

INSTANTIATE_TEST_SUITE_P(Names, DatDocumentOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto &info) {
                             QString name = QString::fromLatin1(info.param.Name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
                             return name.toStdString();
                         });

struct TOpenErrorCase {
    const char *Name;
    const char *Source;   // copied from tests/data; nullptr: the file does not exist
    const char *OpenAs;
    const char *Message;  // %1: the full path opened
    bool Exact;           // else the message starts so and goes on with the reason
};

TEST_F(DatDocument, AFileThatDoesNotLoadNamesItselfAndLeavesNoWindow) {
    const TOpenErrorCase cases[] = {
        {"missing one-design file", nullptr, "Gone.OD", "File \"%1\" does not exist.", true},
        {"damaged data file", "damaged/dxt_truncated_after_record.dxt", "Broken.dxt",
         "Error loading data file \"%1\":\r", false},
        {"damaged data file, wrong root", "damaged/dxt_wrong_root.dxt", "Root.dxt",
         "Error loading data file \"%1\":\r", false},
        {"damaged legacy file", "damaged/dat_cut_in_fixed_lines.dat", "Cut.dat", "Error loading data file \"%1\":\r",
         false},
    };
    for (const TOpenErrorCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath(QString::fromLatin1(c.OpenAs));
        if (c.Source)
            apptest::CopyFile(QStringLiteral(RAV_TEST_DATA_DIR "/") + QString::fromLatin1(c.Source), path);
        const int windows = static_cast<int>(QApplication::allWidgets().size());
        const int number = TDatEditor::NextNewDocumentNumber();
        const QString message = ErrorOf([&]() { TDatEditor doc(path); });
        const QString expected = QString::fromLatin1(c.Message).arg(path);
        if (c.Exact) {
            EXPECT_EQ(message, expected);
        } else {
            EXPECT_TRUE(message.startsWith(expected)) << message.toStdString();
            EXPECT_GT(message.size(), expected.size());   // and the reason
        }
        apptest::ProcessEvents(2);
        EXPECT_EQ(QApplication::allWidgets().size(), windows);   // nothing left behind
        EXPECT_EQ(TDatEditor::NextNewDocumentNumber(), number);  // and no number used up
    }
}

TEST_F(DatDocument, APoleMeasuredBefore2021IsAdjustedAndTheFieldSaysSo) {
    TDatEditor &doc = Open(Copy(QStringLiteral("Osprey_2019.dxt"), QStringLiteral("Osprey.dxt")));
    const QString message =
        QStringLiteral("SPL of   3.750 has been automatically adjusted to   3.830 to comply with RAV F7.1");
    EXPECT_EQ(doc.SPLChangeMessage(), message);
    EXPECT_EQ(RecordText(doc, "SPL"), QStringLiteral("3.83"));
    const auto *label = doc.findChild<QWidget *>(QStringLiteral("Label_SPL"));
    const auto *control = doc.findChild<QWidget *>(QStringLiteral("Control_SPL"));
    ASSERT_TRUE(label && control);
    EXPECT_TRUE(label->toolTip().contains(message)) << label->toolTip().toStdString();
    EXPECT_TRUE(control->toolTip().contains(message)) << control->toolTip().toStdString();

    // the status bar: the focused field's name, and the notice as its hint
    doc.activateWindow();
    ASSERT_TRUE(apptest::WaitFor([&]() { return doc.isActiveWindow(); }));
    auto *name = doc.StatusBar()->findChild<QLabel *>(QStringLiteral("StatusFieldName"));
    auto *hint = doc.StatusBar()->findChild<QLabel *>(QStringLiteral("StatusFieldHint"));
    ASSERT_TRUE(name && hint);
    const_cast<QWidget *>(control)->setFocus();
    EXPECT_TRUE(apptest::WaitFor([&]() { return name->text() == QStringLiteral("SPL"); }));
    EXPECT_EQ(hint->text(), message);
    auto *yacht = doc.findChild<QWidget *>(QStringLiteral("Control_YachtName"));
    yacht->setFocus();
    EXPECT_TRUE(apptest::WaitFor([&]() { return name->text() == QStringLiteral("YachtName"); }));
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Name of the yacht"))) << hint->text().toStdString();

    // a file of this year's rules has nothing adjusted
    Doc.reset();
    TDatEditor &current = Open(Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt")));
    EXPECT_TRUE(current.SPLChangeMessage().isEmpty());
    EXPECT_FALSE(current.findChild<QWidget *>(QStringLiteral("Control_SPL"))->toolTip().contains(message));
}

TEST_F(DatDocument, ARefusedValueIsToldInTheStatusBarAndChangesNothing) {
    TDatEditor &doc = Open(Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt")));
    doc.activateWindow();
    ASSERT_TRUE(apptest::WaitFor([&]() { return doc.isActiveWindow(); }));
    auto *hint = doc.StatusBar()->findChild<QLabel *>(QStringLiteral("StatusFieldHint"));
    ASSERT_NE(hint, nullptr);
    TypeInto(doc, QStringLiteral("Control_LOA"), QStringLiteral("1.2.3"));
    EXPECT_FALSE(hint->text().isEmpty());
    EXPECT_FALSE(hint->text().startsWith(doc.Editor()->Plan().Find(QStringLiteral("LOA"))->Hint));
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(RecordText(doc, "LOA"), QStringLiteral("11.58"));
    // no box: the watchdog would have closed one
}

// ------------------------------------------------------------------ saving

TEST_F(DatDocument, SaveWritesKeepsABackupAndTheUndoHistory) {
    const QString path = Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    const QByteArray before = FileText(path);
    TDatEditor &doc = Open(path);
    QStringList announced;
    QObject::connect(&doc, &editor::TDocumentEditor::FileLoadedOrSaved, [&](const QString &f) { announced << f; });
    apptest::ProcessEvents(10);
    announced.clear();

    TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Borealis"));
    EXPECT_TRUE(doc.Modified());
    ASSERT_NE(doc.UndoStack(), nullptr);
    EXPECT_EQ(doc.UndoStack()->count(), 1);
    EXPECT_FALSE(doc.UndoStack()->isClean());
    EXPECT_EQ(FileValue(path, "YachtName"), QStringLiteral("Aurora"));   // nothing written yet

    doc.Save();
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(FileValue(path, "YachtName"), QStringLiteral("Borealis"));
    EXPECT_EQ(FileText(Dir.filePath(QStringLiteral("Aurora.dbk001"))), before);
    EXPECT_EQ(ControlText(doc, QStringLiteral("YachtName")), QStringLiteral("Borealis"));
    EXPECT_FALSE(doc.findChild<QLineEdit *>(QStringLiteral("Control_YachtName"))->font().bold());   // no mark
    EXPECT_EQ(doc.UndoStack()->count(), 1);   // the history stays, clean here
    EXPECT_TRUE(doc.UndoStack()->isClean());
    EXPECT_TRUE(doc.SelectorHint().split('\n').contains(QStringLiteral("Borealis")));
    ASSERT_TRUE(apptest::WaitFor([&]() { return !announced.isEmpty(); }, 1000));
    EXPECT_EQ(announced, QStringList{path});

    // undoing the saved edit is a change against the file; redoing it is none
    doc.UndoStack()->undo();
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(ControlText(doc, QStringLiteral("YachtName")), QStringLiteral("Aurora"));
    doc.UndoStack()->redo();
    EXPECT_FALSE(doc.Modified());

    // a second save keeps the first backup and takes the next name
    TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Aurora II"));
    doc.Save();
    EXPECT_EQ(FileText(Dir.filePath(QStringLiteral("Aurora.dbk001"))), before);
    EXPECT_EQ(FileValue(Dir.filePath(QStringLiteral("Aurora.dbk002")), "YachtName"), QStringLiteral("Borealis"));

    // a reload reads the file and forgets the history
    doc.Reload();
    EXPECT_EQ(doc.UndoStack()->count(), 0);
    EXPECT_EQ(ControlText(doc, QStringLiteral("YachtName")), QStringLiteral("Aurora II"));
    EXPECT_FALSE(doc.Modified());
}

TEST_F(DatDocument, ANewDocumentAsksForANameOnItsFirstSave) {
    TDatEditor &doc = Open(QString());
    EXPECT_TRUE(doc.Modified());
    const QString target = Dir.filePath(QStringLiteral("Fresh.dxt"));

    // cancelled: nothing written, still new and modified
    {
        TModalAnswerer answers;
        answers.ChooseFile(QString());
        doc.Save();
        EXPECT_TRUE(answers.Done());
    }
    EXPECT_TRUE(doc.Modified());
    EXPECT_TRUE(doc.Identity().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));

    TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Fresh"));
    QString title;
    TModalAnswerer answers;
    answers.ChooseFile(target, &title);
    doc.Save();
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
    EXPECT_EQ(title, QStringLiteral("Save Data File as..."));
    EXPECT_EQ(FileValue(target, "YachtName"), QStringLiteral("Fresh"));
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.NeedFileName());
    EXPECT_EQ(doc.DatFile(), target);
    EXPECT_EQ(doc.Identity(), app::DocumentIdentity(target));
    EXPECT_EQ(doc.SelectorCaption(), QStringLiteral("Fresh"));
}

TEST_F(DatDocument, ALegacyFileIsWrittenOnlyWhenSavedAndThenAnswersToItsDataFile) {
    const QString dat = Copy(QStringLiteral("Petrel.dat"), QStringLiteral("Petrel.dat"));
    const QString dxt = Dir.filePath(QStringLiteral("Petrel.dxt"));
    WriteFile(dxt, "an older data file");
    TDatEditor &doc = Open(dat);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.DatFile(), dxt);
    EXPECT_EQ(doc.Identity(), app::DocumentIdentity(dat));
    EXPECT_EQ(doc.SelectorHint(), dxt);   // no file of its own: the path alone
    EXPECT_EQ(FileText(dxt), QByteArray("an older data file"));

    // the first save asks for a name; the chosen one replaces the older file after a backup
    QString title;
    TModalAnswerer answers;
    answers.ChooseFile(dxt, &title).Answer(QMessageBox::Yes);   // and yes to replacing it
    doc.Save();
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
    EXPECT_EQ(title, QStringLiteral("Save Data File as..."));
    EXPECT_TRUE(FileText(dxt).startsWith("<?xml"));
    EXPECT_EQ(FileText(Dir.filePath(QStringLiteral("Petrel.dbk001"))), QByteArray("an older data file"));
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.Identity(), app::DocumentIdentity(dxt));
}

TEST_F(DatDocument, TheSelectorHintNamesTheFileTheYachtAndTheFilesTime) {
    const QString path = Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    TDatEditor &doc = Open(path);
    EXPECT_EQ(doc.SelectorCaption(), QStringLiteral("Aurora"));
    const QStringList hint = doc.SelectorHint().split('\n');
    ASSERT_EQ(hint.size(), 6) << doc.SelectorHint().toStdString();
    EXPECT_EQ(hint.mid(0, 5), (QStringList{path, "Aurora", "GRE 4711", "Sirocco 38", "AURORA.OFF"}));
    EXPECT_EQ(hint.at(5), QFileInfo(path).lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

TEST_F(DatDocument, AFailedSaveLosesNothingAndRevertBringsBackTheSavedState) {
    const QString path = Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    TDatEditor &doc = Open(path);
    TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Borealis"));
    ASSERT_TRUE(doc.Modified());
    auto *control = doc.findChild<QLineEdit *>(QStringLiteral("Control_YachtName"));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->font().bold());   // the change mark

    // the file's place is taken by a folder: the file cannot be written (also not by root)
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Aurora.dxt")));
    const QString message = ErrorOf([&]() { doc.Save(); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("Aurora"))) << message.toStdString();
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(ControlText(doc, QStringLiteral("YachtName")), QStringLiteral("Borealis"));
    EXPECT_TRUE(control->font().bold());
    EXPECT_FALSE(doc.UndoStack()->isClean());

    // revert: the window and the record are the last saved state again
    doc.Revert();
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(ControlText(doc, QStringLiteral("YachtName")), QStringLiteral("Aurora"));
    EXPECT_EQ(RecordText(doc, "YachtName"), QStringLiteral("Aurora"));
    EXPECT_FALSE(control->font().bold());
    EXPECT_EQ(doc.UndoStack()->count(), 0);
}

TEST_F(DatDocument, SaveAsCancelledKeepsTheDocumentAndItsName) {
    const QString path = Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    TDatEditor &doc = Open(path);
    TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Borealis"));
    {
        QString title;
        TModalAnswerer answers;
        answers.ChooseFile(QString(), &title);
        EXPECT_FALSE(doc.SaveAs(QString()));
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(title, QStringLiteral("Save Data File as..."));
    }
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.DatFile(), path);

    // under a new name: written there, the old file stays as it was
    const QString copy = Dir.filePath(QStringLiteral("Borealis.dxt"));
    TModalAnswerer answers;
    answers.ChooseFile(copy);
    EXPECT_TRUE(doc.SaveAs(QString()));
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(doc.DatFile(), copy);
    EXPECT_EQ(FileValue(copy, "YachtName"), QStringLiteral("Borealis"));
    EXPECT_EQ(FileValue(path, "YachtName"), QStringLiteral("Aurora"));
    EXPECT_FALSE(doc.Modified());
}

// ------------------------------------------------------------------ closing

struct TCloseCase {
    const char *Name;
    QMessageBox::StandardButton Answer;
    bool Unwritable;      // the save of Yes fails
    bool Closes;
    const char *InFile;   // the yacht's name in the file afterwards
};

TEST_F(DatDocument, SaveChangesYesNoAndCancel) {
    const TCloseCase cases[] = {
        {"yes", QMessageBox::Yes, false, true, "Borealis"},
        {"no", QMessageBox::No, false, true, "Aurora"},
        {"cancel", QMessageBox::Cancel, false, false, "Aurora"},
        {"yes, but the save fails", QMessageBox::Yes, true, false, nullptr},
    };
    for (const TCloseCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
        TDatEditor &doc = Open(path);
        TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Borealis"));
        if (c.Unwritable) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Aurora.dxt")));
        }
        TModalAnswerer answers;
        answers.Answer(c.Answer);
        if (c.Unwritable)
            answers.Answer(QMessageBox::Ok);   // the error report
        EXPECT_EQ(doc.close(), c.Closes);
        EXPECT_TRUE(answers.Done());
        EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
        ASSERT_FALSE(answers.Texts.isEmpty());
        EXPECT_EQ(answers.Texts.first(), QStringLiteral("Save Changes?"));
        EXPECT_EQ(answers.Captions.first(), QStringLiteral("Confirmation"));
        if (c.InFile) {
            EXPECT_EQ(FileValue(path, "YachtName"), QString::fromLatin1(c.InFile));
        }
        if (!c.Closes) {
            // the window and its changes stay
            EXPECT_TRUE(doc.isVisible());
            EXPECT_TRUE(doc.Modified());
            EXPECT_EQ(ControlText(doc, QStringLiteral("YachtName")), QStringLiteral("Borealis"));
        }
        Doc.reset();
        if (c.Unwritable)
            QDir(path).removeRecursively();
    }
}

TEST_F(DatDocument, AnUnmodifiedDocumentClosesWithoutAQuestionAndAnOpenQuestionRefusesASecondClose) {
    TDatEditor &doc = Open(Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt")));
    EXPECT_TRUE(doc.CloseQuery());   // the watchdog fails the test on a question

    TypeInto(doc, QStringLiteral("Control_YachtName"), QStringLiteral("Borealis"));
    bool second = true;
    TModalAnswerer answers;
    answers.Then([&](QWidget *box) {
        second = doc.CloseQuery();   // closing again while the question is open
        static_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(doc.CloseQuery());
    EXPECT_TRUE(answers.Done());
    EXPECT_FALSE(second);
    EXPECT_TRUE(doc.Modified());
}

// ------------------------------------------------------------------ grids

TEST_F(DatDocument, TheTablesAreGridsOnTheirPagesWithTheirRows) {
    TDatEditor &doc = Open(Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt")));
    TZanDatRecord &record = doc.Record();

    struct TGridCase {
        QString View;
        QString Page;
        TDataSet *DataSet;
        int Rows;   // the box is sized for them
    };
    std::vector<TGridCase> cases;
    for (int i = 0; i < record.Sails().Count(); ++i) {
        TSailRecord &t = record.Sails().Sails(i);
        cases.push_back({QStringLiteral("Grid_%1_tsSailsInv").arg(t.SailCode()), QStringLiteral("tsSailsInv"),
                         &t.DataSet, 5});
    }
    for (int i = 0; i < record.Inventory().Count(); ++i) {
        TInvRecord &t = record.Inventory().Invs(i);
        const int rows = std::max(2, t.Limit);
        switch (t.Kind()) {
        case TInventoryKind::mi_Solid:
        case TInventoryKind::mi_Ballast:
        case TInventoryKind::mi_Tank:
            cases.push_back({QStringLiteral("Grid_%1_tsIncTest").arg(t.InvCode), "tsIncTest", &t.DataSet, rows});
            break;
        case TInventoryKind::miSYInf:
        case TInventoryKind::miSYUSails:
            cases.push_back({QStringLiteral("Grid_%1_tsSYRA").arg(t.InvCode), "tsSYRA", &t.DataSet, rows});
            break;
        case TInventoryKind::miMhFt:
            cases.push_back({QStringLiteral("Grid_%1_tsMultihull").arg(t.InvCode), "tsMultihull", &t.DataSet, rows});
            cases.push_back({QStringLiteral("Grid_%1_tsGeneral").arg(t.InvCode), "tsGeneral", &t.DataSet, rows});
            break;
        default: break;
        }
    }
    ASSERT_EQ(cases.size(), 7u + 3u + 2u + 2u);   // seven sail kinds, three inventory kinds, two super yacht tables, foretriangles twice
    int withRows = 0;
    for (const TGridCase &c : cases) {
        SCOPED_TRACE(c.View.toStdString());
        auto *view = doc.findChild<QTableView *>(c.View);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(doc.Editor()->PageWidget(c.Page)->isAncestorOf(view));
        EXPECT_EQ(view->model()->rowCount(), c.DataSet->RecordCount());
        withRows += c.DataSet->RecordCount() > 0 ? 1 : 0;
        // the rows it is sized for, and its header, fit without scrolling
        const int needed = view->verticalHeader()->defaultSectionSize() * c.Rows +
                           view->horizontalHeader()->sizeHint().height();
        EXPECT_GE(view->height(), needed);
        EXPECT_LT(view->height(), needed + view->verticalHeader()->defaultSectionSize() * 2);
        // read-only
        EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        if (c.DataSet->RecordCount() > 0) {
            const QModelIndex first = view->model()->index(0, 0);
            EXPECT_FALSE(view->model()->flags(first) & Qt::ItemIsEditable);
        }
    }
    EXPECT_GT(withRows, 3);   // the example has sails and inventory items to show

    // the foretriangles on the General page: three columns, J and I as TPS and ISP
    auto *ft = doc.findChild<QTableView *>(QStringLiteral("Grid_mhft_tsGeneral"));
    ASSERT_NE(ft, nullptr);
    QStringList shown;
    for (int c = 0; c < ft->model()->columnCount(); ++c)
        if (!ft->isColumnHidden(c))
            shown << ft->model()->headerData(c, Qt::Horizontal).toString();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.mid(1), (QStringList{"TPS", "ISP"}));
    // in the box the page keeps for it
    auto *holder = qobject_cast<QGroupBox *>(ft->parentWidget()->parentWidget());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->title(), QStringLiteral("Flying headsail foretriangles"));

    // titled boxes; the mizzen grids only with a mizzen rig (Aurora has none)
    auto *jibBox = doc.findChild<QGroupBox *>(QStringLiteral("GridBox_jib_tsSailsInv"));
    ASSERT_NE(jibBox, nullptr);
    EXPECT_EQ(jibBox->title(), record.Sails().Sail(TSailKind::skJib)->SailName);
    doc.Editor()->Tabs()->setCurrentWidget(doc.Editor()->PageWidget(QStringLiteral("tsSailsInv")));
    apptest::ProcessEvents(2);
    EXPECT_TRUE(jibBox->isVisible());
    EXPECT_FALSE(doc.findChild<QGroupBox *>(QStringLiteral("GridBox_mizzen_tsSailsInv"))->isVisible());
    EXPECT_FALSE(doc.findChild<QGroupBox *>(QStringLiteral("GridBox_mizss_tsSailsInv"))->isVisible());
    // "Show Mizzen" shows the mizzen rig and its sail grids, and hides them again
    QAction *showMizzen = doc.Editor()->ShowActions().value(0);
    ASSERT_NE(showMizzen, nullptr);
    for (const bool shownNow : {true, false}) {
        showMizzen->trigger();
        apptest::ProcessEvents(2);
        for (const char *name : {"GridBox_mizzen_tsSailsInv", "GridBox_mizss_tsSailsInv"})
            EXPECT_EQ(doc.findChild<QGroupBox *>(QString::fromLatin1(name))->isVisible(), shownNow) << name;
    }
}

TEST_F(DatDocument, AGridFollowsItsTableAndRevert) {
    TDatEditor &doc = Open(Copy(QStringLiteral("Aurora.dxt"), QStringLiteral("Aurora.dxt")));
    TSailRecord &jib = *doc.Record().Sails().Sail(TSailKind::skJib);
    auto *view = doc.findChild<QTableView *>(QStringLiteral("Grid_jib_tsSailsInv"));
    ASSERT_NE(view, nullptr);
    const int rows = jib.RowCount();
    ASSERT_EQ(view->model()->rowCount(), rows);

    jib.DataSet.Append();
    jib.DataSet.FieldByName(QStringLiteral("SailId")).SetValue(TFieldValue::Text(QStringLiteral("J9")));
    jib.DataSet.FieldByName(QStringLiteral("Active")).SetValue(TFieldValue::Boolean(true));
    jib.DataSet.Post();
    EXPECT_EQ(view->model()->rowCount(), rows + 1);
    EXPECT_TRUE(doc.Modified());   // a table change makes the document modified

    doc.Revert();
    EXPECT_EQ(view->model()->rowCount(), rows);
    EXPECT_FALSE(doc.Modified());
}

TEST_F(DatDocument, GridColumnsFollowTheCertificatesPages) {
    struct TColumnCase {
        const char *Override;
        bool FurlerShown;   // jib table's Furler: with the super yacht or multihull page
    };
    const TColumnCase cases[] = {{"RAV", false}, {"SYIN", true}, {"MUIN", true}};
    for (const TColumnCase &c : cases) {
        SCOPED_TRACE(c.Override);
        TZanDatRecord record;
        record.LoadDat(apptest::Example(QStringLiteral("Aurora.dxt")));
        record.Field_Override->SetAsString(QString::fromLatin1(c.Override));
        const QString path = Dir.filePath(QStringLiteral("%1.dxt").arg(QString::fromLatin1(c.Override)));
        record.SaveDat(path, false, false);
        TDatEditor &doc = Open(path);
        auto *view = doc.findChild<QTableView *>(QStringLiteral("Grid_jib_tsSailsInv"));
        ASSERT_NE(view, nullptr);
        const auto *model = static_cast<const editor::TDataSetModel *>(view->model());
        // a column the grid does not show is none of its model's
        const int furler = model->ColumnOf(QStringLiteral("Furler"));
        EXPECT_EQ(furler >= 0, c.FurlerShown);
        if (furler >= 0) {
            EXPECT_FALSE(view->isColumnHidden(furler));
        }
        EXPECT_GE(model->ColumnOf(QStringLiteral("FTId")), 0);   // always, though hidden by its definition
        Doc.reset();
    }
}

} // namespace
