// The desktop association of data files: the files the program installs and
// writes per user, the edits of mimeapps.list, and registering and
// unregistering with XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder.

#include "online/desktop_association.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace association;

namespace {

// The MIME type the program registers; it is the key of every mimeapps.list line these tests edit.
const QString kMime = QStringLiteral("application/x-rav-data");
// The program's desktop entry name, the value placed in mimeapps.list.
const QString kOurs = QStringLiteral("raveditor.desktop");

// A file that cannot be opened yields an empty array, so a missing file and an empty file compare
// the same.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folder is created first. A failed open ends only this helper, as googletest's ASSERT
// does in a void function, and records the failure.
void WriteAll(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct TToolRun {
    // Stays -1 when the process does not finish within the wait, including when it never starts.
    int ExitCode = -1;
    QString Output;
};

TToolRun RunTool(const QString &tool, const QStringList &args, const QString &dataHome = QString()) {
    QProcess p;
    if (!dataHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);  // else the tool notes the folder is not searched
        p.setProcessEnvironment(env);
    }
    // stderr is merged into stdout so the checks on "error", "warning" and "hint" see every
    // message the tool prints.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    TToolRun run;
    // The wait is limited to 60000 ms.
    if (!p.waitForFinished(60000))
        return run;
    run.ExitCode = p.exitCode();
    run.Output = QString::fromLocal8Bit(p.readAll());
    return run;
}

// Points XDG_DATA_HOME and XDG_CONFIG_HOME at a temporary folder for one test.
class AssociationFolders : public ::testing::Test {
protected:
    // The previous environment values are saved here and put back in TearDown, so later tests see
    // the original folders.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FSavedData = qgetenv("XDG_DATA_HOME");
        FSavedConfig = qgetenv("XDG_CONFIG_HOME");
        FData = FDir.path() + QStringLiteral("/data");
        FConfig = FDir.path() + QStringLiteral("/config");
        // encodeName converts the path to the local 8-bit encoding that environment variables
        // hold.
        qputenv("XDG_DATA_HOME", QFile::encodeName(FData));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig));
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", FSavedData);
        qputenv("XDG_CONFIG_HOME", FSavedConfig);
    }
    // These four paths are where Register is expected to write below the temporary folders.
    QString List() const { return FConfig + QStringLiteral("/mimeapps.list"); }
    QString Desktop() const { return FData + QStringLiteral("/applications/raveditor.desktop"); }
    QString Package() const { return FData + QStringLiteral("/mime/packages/raveditor.xml"); }
    QString Icon() const { return FData + QStringLiteral("/icons/hicolor/scalable/apps/raveditor.svg"); }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir FDir;
    QString FData, FConfig;
    QByteArray FSavedData, FSavedConfig;
};

// A user's list as other programs leave it.
const QByteArray kUserList = "# managed by hand\n"
                             "[Added Associations]\n"
                             "application/x-rav-data=viewer.desktop;\n"
                             "text/plain=gedit.desktop;\n"
                             "\n"
                             "[Default Applications]\n"
                             "text/html=firefox.desktop\n"
                             "image/png = eog.desktop;gimp.desktop;\n"
                             "\n"
                             "[Removed Associations]\n"
                             "text/plain=libreoffice-writer.desktop;\n";

} // namespace

// ---------------------------------------------------------------- texts and files

TEST(AssociationTexts, QuestionsAndErrors) {
    EXPECT_EQ(RegisterQuestion(),
              QStringLiteral("Register RAV Editor as the default application for opening ZAN data files?"));
    EXPECT_EQ(UnregisterQuestion(),
              QStringLiteral("Unregister RAV Editor as the default application for opening ZAN data files?"));
    EXPECT_EQ(CannotCreateMessage(QStringLiteral("/h/.config/mimeapps.list"), QStringLiteral("/h/.config")),
              QStringLiteral("Cannot create file /h/.config/mimeapps.list, the user account may not have the "
                             "required rights to create files under /h/.config."));
    EXPECT_EQ(CannotDeleteMessage(QStringLiteral("/h/x.desktop"), QStringLiteral("/h")),
              QStringLiteral("Cannot delete file /h/x.desktop, the user account may not have the required rights "
                             "to delete files under /h."));
}

// RAV_SOURCE_DIR points at the source tree, so the bytes built into the program are compared with
// the files kept there.
TEST(AssociationFiles, ProgramCarriesTheInstalledBytes) {
    const QString dir = QStringLiteral(RAV_SOURCE_DIR) + QStringLiteral("/src/online/desktop/");
    EXPECT_EQ(DesktopEntry(), ReadAll(dir + QStringLiteral("raveditor.desktop")));
    EXPECT_EQ(MimePackage(), ReadAll(dir + QStringLiteral("raveditor.xml")));
    EXPECT_EQ(IconSvg(), ReadAll(dir + QStringLiteral("raveditor.svg")));

    const QString entry = QString::fromUtf8(DesktopEntry());
    // The installed entry runs the bare name raveditor, unlike DesktopEntryFor, which receives a
    // full path.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=raveditor %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-rav-data;\n")));
    const QString package = QString::fromUtf8(MimePackage());
    for (const char *piece : {"<mime-type type=\"application/x-rav-data\">", "<comment>RAV Data File</comment>",
                              "<glob pattern=\"*.dxt\"/>", "<sub-class-of type=\"application/xml\"/>",
                              "localName=\"ZAN\""})
        EXPECT_TRUE(package.contains(QLatin1StringView(piece))) << piece;
}

TEST(AssociationFiles, ExecLineQuotesWhatTheEntryFormatReserves) {
    struct TCase {
        QString Executable;
        QString Exec;
    };
    // A plain path stays unquoted, and % is doubled either way. A space or an apostrophe triggers
    // double quotes. Inside the quotes, $ and " each get two backslashes in front of them in the
    // file's text, and a single backslash becomes four. Non-ASCII letters need no quoting.
    const TCase cases[] = {
        {"/usr/local/bin/raveditor", "/usr/local/bin/raveditor %f"},
        {"/opt/RAV Editor/raveditor", "\"/opt/RAV Editor/raveditor\" %f"},
        {"/opt/a$b/raveditor", "\"/opt/a\\\\$b/raveditor\" %f"},
        {"/opt/say \"hi\"/raveditor", "\"/opt/say \\\\\"hi\\\\\"/raveditor\" %f"},
        {"/opt/back\\slash/raveditor", "\"/opt/back\\\\\\\\slash/raveditor\" %f"},
        {"/opt/100%/raveditor", "/opt/100%%/raveditor %f"},
        {"/opt/it's/raveditor", "\"/opt/it's/raveditor\" %f"},
        {QStringLiteral("/opt/\u00c1rgo/raveditor"), QStringLiteral("/opt/\u00c1rgo/raveditor %f")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Executable.toStdString());
        EXPECT_EQ(ExecLineFor(c.Executable), c.Exec);
        const QString entry = QString::fromUtf8(DesktopEntryFor(c.Executable));
        EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=") + c.Exec + QLatin1Char('\n')));
        // Exactly one Exec key, so no executable path can add a second one.
        EXPECT_EQ(entry.count(QStringLiteral("Exec=")), 1);
    }
    // A newline cannot be written into an entry line, so ExecLineFor throws EFileError instead of
    // producing one.
    EXPECT_THROW(ExecLineFor(QStringLiteral("/opt/new\nline/raveditor")), EFileError);
}

// The tools the desktop uses accept the files: the entry as installed and as
// written for unusual program paths, and the MIME package.
TEST(AssociationFiles, DesktopToolsAcceptTheFiles) {
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // The test is skipped rather than failed on systems without the desktop tools.
    if (validate.isEmpty() || mime.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or update-mime-database is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The last path combines every character the Exec quoting treats specially: space, $, quotes,
    // backslash and %.
    const QList<QByteArray> entries{
        DesktopEntry(), DesktopEntryFor(QStringLiteral("/opt/RAV Editor/raveditor")),
        DesktopEntryFor(QStringLiteral("/opt/a$b \"c\"/back\\slash/100%/raveditor"))};
    for (int i = 0; i < entries.size(); ++i) {
        // Every entry keeps the name raveditor.desktop, so each one is written into its own
        // folder.
        const QString path = dir.path() + QStringLiteral("/e%1/raveditor.desktop").arg(i);
        WriteAll(path, entries[i]);
        const TToolRun run = RunTool(validate, {path});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        // A zero exit code is not enough; the validator must also print no error, warning or hint.
        EXPECT_FALSE(run.Output.contains(QStringLiteral("error"))) << run.Output.toStdString();
        EXPECT_FALSE(run.Output.contains(QStringLiteral("warning"))) << run.Output.toStdString();
        EXPECT_FALSE(run.Output.contains(QStringLiteral("hint"))) << run.Output.toStdString();
    }
    WriteAll(dir.path() + QStringLiteral("/mime/packages/raveditor.xml"), MimePackage());
    // update-mime-database builds a database from the package, which the next checks read back.
    const TToolRun run = RunTool(mime, {dir.path() + QStringLiteral("/mime")}, dir.path());
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // The tool must print nothing at all.
    EXPECT_TRUE(run.Output.trimmed().isEmpty()) << run.Output.toStdString();
    // globs2, subclasses and XMLnamespaces carry the *.dxt pattern, the XML parent type and the
    // ZAN root name.
    EXPECT_TRUE(ReadAll(dir.path() + QStringLiteral("/mime/globs2")).contains("application/x-rav-data:*.dxt"));
    EXPECT_TRUE(ReadAll(dir.path() + QStringLiteral("/mime/subclasses"))
                    .contains("application/x-rav-data application/xml"));
    EXPECT_TRUE(ReadAll(dir.path() + QStringLiteral("/mime/XMLnamespaces")).contains("ZAN application/x-rav-data"));
}

// ---------------------------------------------------------------- mimeapps.list edits

TEST(MimeAppsList, SetDefault) {
    struct TCase {
        const char *Label;
        QString Before;
        QString After;
    };
    // Our entry is always put first, and entries of other programs follow it with a ';' after
    // each. A missing section is appended after a blank line. A missing line goes to the end of
    // its section, before any blank line. Spaces around '=' and ';' are dropped. A longer type
    // such as x-rav-data-old is a different key.
    const TCase cases[] = {
        {"no file yet", "", "[Default Applications]\napplication/x-rav-data=raveditor.desktop;\n"},
        {"no section: added at the end, other sections kept",
         "[Added Associations]\napplication/x-rav-data=viewer.desktop;\n",
         "[Added Associations]\napplication/x-rav-data=viewer.desktop;\n\n[Default Applications]\n"
         "application/x-rav-data=raveditor.desktop;\n"},
        {"no final line break", "[Default Applications]\ntext/html=firefox.desktop",
         "[Default Applications]\ntext/html=firefox.desktop\napplication/x-rav-data=raveditor.desktop;\n"},
        {"line added at the end of the section, before the blank line and the next section",
         "# mine\n[Default Applications]\ntext/html=firefox.desktop\n\n[Removed Associations]\ntext/plain=x;\n",
         "# mine\n[Default Applications]\ntext/html=firefox.desktop\napplication/x-rav-data=raveditor.desktop;\n\n"
         "[Removed Associations]\ntext/plain=x;\n"},
        {"another program's default stays behind ours",
         "[Default Applications]\napplication/x-rav-data=viewer.desktop;\n",
         "[Default Applications]\napplication/x-rav-data=raveditor.desktop;viewer.desktop;\n"},
        {"ours moves to the front", "[Default Applications]\napplication/x-rav-data=viewer.desktop;raveditor.desktop\n",
         "[Default Applications]\napplication/x-rav-data=raveditor.desktop;viewer.desktop;\n"},
        {"a line of another type that begins the same is not ours",
         "[Default Applications]\napplication/x-rav-data-old=viewer.desktop;\n",
         "[Default Applications]\napplication/x-rav-data-old=viewer.desktop;\n"
         "application/x-rav-data=raveditor.desktop;\n"},
        {"spaces around the equals sign", "[Default Applications]\n application/x-rav-data = viewer.desktop ;\n",
         "[Default Applications]\napplication/x-rav-data=raveditor.desktop;viewer.desktop;\n"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Label);
        // Each edit must make our entry the default, and applying SetDefaultIn again must return
        // the same text.
        const QString after = SetDefaultIn(c.Before, kMime, kOurs);
        EXPECT_EQ(after, c.After);
        EXPECT_TRUE(IsDefaultIn(after, kMime, kOurs));
        EXPECT_EQ(SetDefaultIn(after, kMime, kOurs), after);  // a second registration changes nothing
    }
}

TEST(MimeAppsList, RemoveDefaultKeepsOtherPrograms) {
    struct TCase {
        const char *Label;
        QString Before;
        QString After;
    };
    // Only our name is removed, and only from our type's line in Default Applications; the line
    // disappears once it would be empty. A name that merely starts with ours, another type naming
    // our entry, and other sections stay untouched.
    const TCase cases[] = {
        {"ours alone: the line goes",
         "[Default Applications]\ntext/html=firefox.desktop\napplication/x-rav-data=raveditor.desktop;\n",
         "[Default Applications]\ntext/html=firefox.desktop\n"},
        {"another program's default is kept as it is",
         "[Default Applications]\napplication/x-rav-data=viewer.desktop;\n",
         "[Default Applications]\napplication/x-rav-data=viewer.desktop;\n"},
        {"the former default comes back",
         "[Default Applications]\napplication/x-rav-data=raveditor.desktop;viewer.desktop;\n",
         "[Default Applications]\napplication/x-rav-data=viewer.desktop;\n"},
        {"ours behind another program's",
         "[Default Applications]\napplication/x-rav-data=viewer.desktop;raveditor.desktop;\n",
         "[Default Applications]\napplication/x-rav-data=viewer.desktop;\n"},
        {"other sections are not ours to edit",
         "[Added Associations]\napplication/x-rav-data=raveditor.desktop;\n",
         "[Added Associations]\napplication/x-rav-data=raveditor.desktop;\n"},
        {"another type naming our entry is not touched", "[Default Applications]\ntext/xml=raveditor.desktop;\n",
         "[Default Applications]\ntext/xml=raveditor.desktop;\n"},
        {"a name that only begins like ours is another program's",
         "[Default Applications]\napplication/x-rav-data=raveditor.desktop.old;\n",
         "[Default Applications]\napplication/x-rav-data=raveditor.desktop.old;\n"},
        {"no list", "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Label);
        const QString after = RemoveDefaultIn(c.Before, kMime, kOurs);
        EXPECT_EQ(after, c.After);
        EXPECT_FALSE(IsDefaultIn(after, kMime, kOurs));
    }
    // registering and unregistering gives the user's list back unchanged
    const QString user = QString::fromUtf8(kUserList);
    // The round trip must reproduce the user's list exactly, including "image/png = eog.desktop;"
    // with its spaces, because SetDefaultIn appended a line that RemoveDefaultIn takes out again.
    EXPECT_EQ(RemoveDefaultIn(SetDefaultIn(user, kMime, kOurs), kMime, kOurs), user);
}

TEST(MimeAppsList, IsDefaultIsExact) {
    struct TCase {
        QString List;
        bool Default;
    };
    // We are the default only as the first entry of our exact type, matched case-sensitively, in
    // Default Applications. A trailing ';' is optional. Commented lines and lines in other
    // sections do not count.
    const TCase cases[] = {
        {"[Default Applications]\napplication/x-rav-data=raveditor.desktop\n", true},
        {"[Default Applications]\napplication/x-rav-data=raveditor.desktop;viewer.desktop;\n", true},
        {"[Default Applications]\napplication/x-rav-data=viewer.desktop;raveditor.desktop;\n", false},
        {"[Default Applications]\napplication/x-rav-data=raveditor.desktop.old;\n", false},
        {"[Default Applications]\napplication/x-rav-data=RAVEDITOR.desktop;\n", false},
        {"[Default Applications]\napplication/x-rav-data=my-raveditor.desktop;\n", false},
        {"[Default Applications]\napplication/x-rav-data=\n", false},
        {"[Default Applications]\n#application/x-rav-data=raveditor.desktop;\n", false},
        {"[Default Applications]\napplication/x-rav-data-old=raveditor.desktop;\n", false},
        {"[Added Associations]\napplication/x-rav-data=raveditor.desktop;\n", false},
        {"[Default Applications]\n\n[Added Associations]\napplication/x-rav-data=raveditor.desktop;\n", false},
        {"", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.List.toStdString());
        EXPECT_EQ(IsDefaultIn(c.List, kMime, kOurs), c.Default);
    }
}

// ---------------------------------------------------------------- per-user registration

TEST_F(AssociationFolders, FoldersFollowTheEnvironment) {
    // Both homes follow the environment set by the fixture, and the mimeapps.list path sits under
    // the config home.
    EXPECT_EQ(DataHome(), FData);
    EXPECT_EQ(ConfigHome(), FConfig);
    EXPECT_EQ(MimeAppsListPath(), List());
    qputenv("XDG_DATA_HOME", "relative/share");  // not absolute: ignored
    // A relative XDG_DATA_HOME is ignored in favour of .local/share under the home folder.
    EXPECT_EQ(DataHome(), QDir::homePath() + QStringLiteral("/.local/share"));
}

TEST_F(AssociationFolders, RegisterAndUnregisterKeepTheUsersList) {
    // Register and Unregister rebuild the MIME database, so the test needs the tool.
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    WriteAll(List(), kUserList);
    const QString exe = QStringLiteral("/opt/RAV Editor/bin/raveditor");
    // viewer.desktop under Added Associations in the user's list does not make us the default.
    EXPECT_FALSE(IsRegistered());

    Register(exe);
    EXPECT_TRUE(IsRegistered());
    EXPECT_EQ(ReadAll(Desktop()), DesktopEntryFor(exe));
    EXPECT_EQ(ReadAll(Package()), MimePackage());
    EXPECT_EQ(ReadAll(Icon()), IconSvg());
    // The rebuilt database under the data home knows the *.dxt pattern.
    EXPECT_TRUE(ReadAll(FData + QStringLiteral("/mime/globs2")).contains("application/x-rav-data:*.dxt"));
    const QString registered = QString::fromUtf8(ReadAll(List()));
    // every line the user had is still there, in its order
    qsizetype at = 0;
    for (const QString &line : QString::fromUtf8(kUserList).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        at = registered.indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString();
    }
    // A second Register must leave the list byte-for-byte as the first one did.
    Register(exe);  // twice: the same result
    EXPECT_EQ(QString::fromUtf8(ReadAll(List())), registered);

    Unregister();
    EXPECT_FALSE(IsRegistered());
    // Unregistering gives back the user's original list exactly, removes the three installed
    // files, and rebuilds the database without our type.
    EXPECT_EQ(ReadAll(List()), kUserList);
    EXPECT_FALSE(QFileInfo::exists(Desktop()));
    EXPECT_FALSE(QFileInfo::exists(Package()));
    EXPECT_FALSE(QFileInfo::exists(Icon()));
    EXPECT_FALSE(ReadAll(FData + QStringLiteral("/mime/globs2")).contains("application/x-rav-data"));
}

TEST_F(AssociationFolders, UnregisterLeavesAnotherProgramsDefault) {
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    Register(QStringLiteral("/usr/bin/raveditor"));
    ASSERT_TRUE(IsRegistered());
    // meanwhile the user picked another program for data files
    const QByteArray theirs = "[Default Applications]\napplication/x-rav-data=viewer.desktop;\n";
    WriteAll(List(), theirs);
    // viewer.desktop now comes first for our type, so we no longer count as registered.
    EXPECT_FALSE(IsRegistered());
    Unregister();
    // Unregister must not remove another program's default.
    EXPECT_EQ(ReadAll(List()), theirs);
    // and unregistering with nothing registered is harmless
    Unregister();
    EXPECT_EQ(ReadAll(List()), theirs);
}

TEST_F(AssociationFolders, FailuresNameTheFileAndKeepWhatWasDone) {
    // the data folder is a file: nothing can be created below it
    WriteAll(FData, "not a folder");
    try {
        Register(QStringLiteral("/usr/bin/raveditor"));
        FAIL() << "Register succeeded below a file";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().startsWith(CannotCreateMessage(Desktop(), FData))) << e.Message().toStdString();
    }
    // The failure comes before any edit of mimeapps.list, so the list is never created.
    EXPECT_FALSE(QFileInfo::exists(List()));

    // the list cannot be written (a folder stands in its place): the files written before stay
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    QFile::remove(FData);
    // A folder at the list's path makes writing the list fail after the data files were written.
    ASSERT_TRUE(QDir().mkpath(List()));
    try {
        Register(QStringLiteral("/usr/bin/raveditor"));
        FAIL() << "Register succeeded with a folder in place of the list";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(List())) << e.Message().toStdString();
    }
    // The desktop entry written before the failure stays in place, yet the list does not name us.
    EXPECT_TRUE(QFileInfo::exists(Desktop()));
    EXPECT_FALSE(IsRegistered());
}
