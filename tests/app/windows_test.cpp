// The smaller windows on their own: the message list window and the about box.

#include "app_test_support.h"
#include "gui_test_support.h"
#include "../qt_printers.h"

#include "app/about_box.h"
#include "app/memo_form.h"
#include "app/recent_files.h"
#include "core/errors.h"
#include "core/program.h"
#include "record/dat_record.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(MemoForm, SavesItsLinesAndShowsItsKind) {
    app::TMemoForm form;
    // A new form has the title "Message" and the information kind before anything is set.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Message"));
    EXPECT_EQ(form.Kind(), app::TMsgDlgType::mtInformation);
    form.SetHeading(QStringLiteral("Differences a | b"));
    // The "\r" inside the second string splits it, so Lines() returns four entries.
    form.SetLines({QStringLiteral("first"), QStringLiteral("two\rlines"), QStringLiteral("last")});
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("MemoLabel"))->text(), QStringLiteral("Differences a | b"));
    EXPECT_TRUE(form.findChild<QPlainTextEdit *>(QStringLiteral("MemoText"))->isReadOnly());
    EXPECT_EQ(form.Lines(), (QStringList{"first", "two", "lines", "last"}));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("messages.txt"));
    // TModalAnswerer answers the next file dialog with the path out and records that dialog's
    // title.
    apptest::TModalAnswerer answers;
    QString title;
    answers.ChooseFile(out, &title);
    // Emitting linkActivated on the SaveMessages label stands for clicking the save link.
    form.findChild<QLabel *>(QStringLiteral("SaveMessages"))->linkActivated(QStringLiteral("save"));
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(title, QStringLiteral("Save Messages to.."));
    // Each line ends with "\n", the last one included.
    EXPECT_EQ(apptest::FileText(out), QByteArray("first\ntwo\nlines\nlast\n"));

    // a folder that cannot be written: the error names the file, nothing is lost
    EXPECT_THROW(form.SaveMessagesTo(dir.filePath(QStringLiteral("no/such/folder/m.txt"))), EFileError);
}

TEST(AboutBox, ShowsItsFiveLinesAndFillsTheAddressLater) {
    struct TCase {
        const char *Host;
        const char *Address;   // the last line after "IP address "
    };
    // An empty host leaves the address part empty; "localhost" is expected to resolve to
    // 127.0.0.1.
    const TCase cases[] = {{"", ""}, {"localhost", "127.0.0.1"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Host);
        app::TfAboutBox box(nullptr, QString::fromLatin1(c.Host));
        const QStringList lines = box.Lines();
        // Exactly five lines: name, version, a line ending in the user name in parentheses, the
        // core count, and the address.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("RAV Editor"));
        EXPECT_EQ(lines.at(0), QStringLiteral("RAV Editor"));
        EXPECT_EQ(lines.at(1), QStringLiteral("Version ") + program::ProgramVersion());
        EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(" (%1)").arg(program::SysInfo().UserName)));
        EXPECT_EQ(lines.at(3), QStringLiteral("%1 CPU cores").arg(QThread::idealThreadCount()));
        // The address is filled asynchronously, so the test waits for AddressResolved and then
        // calls Lines() again rather than reusing the earlier copy.
        EXPECT_TRUE(apptest::WaitFor([&]() { return box.AddressResolved(); }));
        EXPECT_EQ(box.Lines().at(4), QStringLiteral("IP address ") + QString::fromLatin1(c.Address));
    }
}

} // namespace
