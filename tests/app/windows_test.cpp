// The smaller windows on their own: the record view as a document, the message
// list window and the about box.

#include "app_test_support.h"
#include "gui_test_support.h"
#include "../qt_printers.h"

#include "app/about_box.h"
#include "app/memo_form.h"
#include "app/recent_files.h"
#include "core/errors.h"
#include "core/program.h"
#include "editor/record_view.h"
#include "record/dat_record.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(RecordView, ALoadedFileIsItsOwnUnmodifiedDocument) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Aurora.dxt"));
    apptest::CopyFile(apptest::Example(QStringLiteral("Aurora.dxt")), path);
    editor::TRecordView view(path);
    QStringList loaded;   // posted from the constructor: connected now, it still arrives
    QObject::connect(&view, &editor::TDocumentEditor::FileLoadedOrSaved,
                     [&](const QString &file) { loaded << file; });
    EXPECT_TRUE(apptest::WaitFor([&]() { return !loaded.isEmpty(); }, 1000));
    EXPECT_EQ(loaded, QStringList{path});

    EXPECT_FALSE(view.Modified());
    EXPECT_EQ(view.Identity(), app::DocumentIdentity(path));
    EXPECT_EQ(view.SelectorCaption(), QStringLiteral("Aurora"));
    EXPECT_EQ(view.WindowCaption(), path);
    const QStringList hint = view.SelectorHint().split('\n');
    ASSERT_EQ(hint.size(), 6) << view.SelectorHint().toStdString();
    EXPECT_EQ(hint.mid(0, 5), (QStringList{path, "Aurora", "GRE 4711", "Sirocco 38", "AURORA.OFF"}));
    EXPECT_EQ(hint.at(5), QFileInfo(path).lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));

    const QStringList summary = view.SummaryLines();
    for (const char *line : {"Certificate: International (RAV)", "Units: Metric", "Length overall (LOA): 11.580 m",
                             "Mainsail hoist (P): 15.200 m", "Sails: 12 (11 active)"})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << line << "\n" << summary.join('\n').toStdString();
}

TEST(RecordView, ADamagedFileRaisesTheLoadErrorNamingIt) {
    const QString path = QStringLiteral(RAV_TEST_DATA_DIR "/damaged/dxt_truncated_after_record.dxt");
    try {
        editor::TRecordView view(path);
        ADD_FAILURE() << "no error";
    } catch (const ERavError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error loading data file \"%1\":\r").arg(path)))
            << e.Message().toStdString();
    }
}

TEST(RecordView, SavingKeepsTheFormerFileAsANumberedBackup) {
    QTemporaryDir dir;
    const QString dat = dir.filePath(QStringLiteral("Petrel.dat"));
    apptest::CopyFile(apptest::Example(QStringLiteral("Petrel.dat")), dat);
    const QString dxt = dir.filePath(QStringLiteral("Petrel.dxt"));
    apptest::WriteFile(dxt, "an older data file");

    editor::TRecordView view(dat);   // the legacy file read: the .dxt namesake is not touched
    EXPECT_TRUE(view.Modified());
    EXPECT_EQ(view.DatFile(), dxt);
    EXPECT_EQ(apptest::FileText(dxt), QByteArray("an older data file"));

    // the first save asks for a name; the chosen one replaces the older file after a backup
    apptest::TModalAnswerer answers;
    answers.ChooseFile(dxt).Answer(QMessageBox::Yes);   // and yes to replacing it
    view.Save();
    EXPECT_TRUE(answers.Done());
    EXPECT_FALSE(view.Modified());
    EXPECT_TRUE(apptest::FileText(dxt).startsWith("<?xml"));
    EXPECT_EQ(apptest::FileText(dir.filePath(QStringLiteral("Petrel.dbk001"))), QByteArray("an older data file"));
    EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(' ').toStdString();
}

TEST(MemoForm, SavesItsLinesAndShowsItsKind) {
    app::TMemoForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Message"));
    EXPECT_EQ(form.Kind(), app::TMsgDlgType::mtInformation);
    form.SetHeading(QStringLiteral("Differences a | b"));
    form.SetLines({QStringLiteral("first"), QStringLiteral("two\rlines"), QStringLiteral("last")});
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("MemoLabel"))->text(), QStringLiteral("Differences a | b"));
    EXPECT_TRUE(form.findChild<QPlainTextEdit *>(QStringLiteral("MemoText"))->isReadOnly());
    EXPECT_EQ(form.Lines(), (QStringList{"first", "two", "lines", "last"}));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("messages.txt"));
    apptest::TModalAnswerer answers;
    QString title;
    answers.ChooseFile(out, &title);
    form.findChild<QLabel *>(QStringLiteral("SaveMessages"))->linkActivated(QStringLiteral("save"));
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(title, QStringLiteral("Save Messages to.."));
    EXPECT_EQ(apptest::FileText(out), QByteArray("first\ntwo\nlines\nlast\n"));

    // a folder that cannot be written: the error names the file, nothing is lost
    EXPECT_THROW(form.SaveMessagesTo(dir.filePath(QStringLiteral("no/such/folder/m.txt"))), EFileError);
}

TEST(AboutBox, ShowsItsFiveLinesAndFillsTheAddressLater) {
    struct TCase {
        const char *Host;
        const char *Address;   // the last line after "IP address "
    };
    const TCase cases[] = {{"", ""}, {"localhost", "127.0.0.1"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Host);
        app::TfAboutBox box(nullptr, QString::fromLatin1(c.Host));
        const QStringList lines = box.Lines();
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("RAV Editor"));
        EXPECT_EQ(lines.at(0), QStringLiteral("RAV Editor"));
        EXPECT_EQ(lines.at(1), QStringLiteral("Version ") + program::ProgramVersion());
        EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(" (%1)").arg(program::SysInfo().UserName)));
        EXPECT_EQ(lines.at(3), QStringLiteral("%1 CPU cores").arg(QThread::idealThreadCount()));
        EXPECT_TRUE(apptest::WaitFor([&]() { return box.AddressResolved(); }));
        EXPECT_EQ(box.Lines().at(4), QStringLiteral("IP address ") + QString::fromLatin1(c.Address));
    }
}

} // namespace
