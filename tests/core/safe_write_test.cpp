/*
 * Tests safewrite::WriteFile, which replaces a file through the steps named by TWriteStep: create
 * a temporary file, write, sync, back up the old file, rename, and sync the folder.
 * TInjectFailures supplies a callback that gets each step as it is reached and returns an errno
 * value, or 0 to let the step proceed. Tests use it to fail any step on demand and to record which
 * steps ran. Backup names come from the backupNames callback in TWriteOptions, and the first free
 * one is used. A hard link to the old file is tried first, and a copy is made when linking is
 * refused. Each test checks contents, inodes, modes, times, symlink handling, and that no
 * temporary file is left behind.
 */
#include "../qt_printers.h"

#include "core/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using safewrite::TWriteStep;

// kOld is longer than kNew, so a target that was overwritten in place instead of replaced would
// keep trailing old bytes and match neither.
const QByteArray kOld = "<old>the file as it was before the save, a little longer than the new one</old>\n";
const QByteArray kNew = "<new>the saved text</new>\n";

// Expected messages use the system's own text for an errno, read through strerror in the local
// encoding, so they match whatever language the system uses.
QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The backup failure message joins a fixed sentence to the reason with a carriage return, not a
// line feed.
QString BackupMessage(int error) {
    return QStringLiteral("Could not rename the original file to keep it as backup.\rThe error message is: ") +
           Reason(error);
}

// Backups "<file>.bak1" to "<file>.bak<count>", beside the file that is replaced.
safewrite::TWriteOptions WithBackups(int count = 3) {
    safewrite::TWriteOptions o;
    // The lambda captures count by value, so the options stay usable after WithBackups returns.
    // The names are built from the path WriteFile passes, which for a link is the resolved file.
    o.backupNames = [count](const QString &file) {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << file + QStringLiteral(".bak%1").arg(i);
        return names;
    };
    return o;
}

class SafeWriteTest : public ::testing::Test {
protected:
    // An invalid temporary folder aborts the test before any path inside it is used.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString &name) const { return dir.filePath(name); }
    void Write(const QString &name, const QByteArray &bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray Read(const QString &name) const {
        QFile f(Path(name));
        // A file that cannot be opened reads as a marker text, so it fails a comparison instead of
        // matching an empty expectation.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Every name in the folder, hidden temporary files included.
    QStringList Entries(const QString &sub = QString()) const {
        QDir d(sub.isEmpty() ? dir.path() : Path(sub));
        return d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // lstat does not follow links, so the inode and mode are those of the named entry itself; on
    // failure the test is marked failed and a zeroed stat is returned.
    static struct stat Stat(const QString &path) {
        struct stat st;
        std::memset(&st, 0, sizeof st);
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st;
    }
    QTemporaryDir dir;
};

TEST_F(SafeWriteTest, ReplacesTheFileAndKeepsTheOldOneAsHardLinkedBackup) {
    Write("boat.xml", kOld);
    Write("boat.xml.bak1", "an older backup");
    const ino_t oldInode = Stat(Path("boat.xml")).st_ino;

    const safewrite::TWriteResult r = safewrite::WriteFile(Path("boat.xml"), kNew, WithBackups());

    EXPECT_EQ(Read("boat.xml"), kNew);
    EXPECT_EQ(r.file, Path("boat.xml"));
    // boat.xml.bak1 is already taken, so the backup goes to the next name, bak2.
    EXPECT_EQ(r.backup, Path("boat.xml.bak2"));
    EXPECT_EQ(Read("boat.xml.bak2"), kOld);
    EXPECT_EQ(Read("boat.xml.bak1"), "an older backup");
    // the backup is the replaced file itself, not a copy of it
    EXPECT_EQ(Stat(Path("boat.xml.bak2")).st_ino, oldInode);
    EXPECT_EQ(Stat(Path("boat.xml.bak2")).st_nlink, 1u);
    EXPECT_EQ(Entries(), QStringList({"boat.xml", "boat.xml.bak1", "boat.xml.bak2"}));
}

TEST_F(SafeWriteTest, NewFileAndNoBackupAskedForLeaveNoBackup) {
    safewrite::WriteFile(Path("new.xml"), kOld, WithBackups());
    EXPECT_EQ(Read("new.xml"), kOld);
    // Without options no backup is made, even though the file now exists.
    safewrite::WriteFile(Path("new.xml"), kNew);
    EXPECT_EQ(Read("new.xml"), kNew);
    EXPECT_EQ(Entries(), QStringList({"new.xml"}));
}

// A save interrupted at any step leaves a complete file under the target name
// (the old one, or the new one once the rename is done), complete backups, and
// no temporary file.
TEST_F(SafeWriteTest, ASaveInterruptedAtEachStepLosesNothing) {
    struct Case {
        TWriteStep step;
        bool newFileInPlace;   // the failure comes after the rename
        bool backupMessage;    // the failure is reported as a failed backup
    };
    const Case cases[] = {
        {TWriteStep::wsCreateTemp, false, false}, {TWriteStep::wsWrite, false, false},
        {TWriteStep::wsSyncFile, false, false},   {TWriteStep::wsLinkBackup, false, true},
        {TWriteStep::wsCopyBackup, false, true},  {TWriteStep::wsRename, false, false},
        {TWriteStep::wsSyncFolder, true, false},
    };
    // Each case gets its own folder, so leftovers from one failed step cannot hide or cause a
    // failure in the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(safewrite::StepName(c.step));
        QTemporaryDir each;
        ASSERT_TRUE(each.isValid());
        const QString target = each.filePath("boat.xml");
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kOld);
            QFile b(target + ".bak1");
            ASSERT_TRUE(b.open(QIODevice::WriteOnly));
            b.write("an older backup");
        }
        std::vector<TWriteStep> seen;
        // The injector records every step reached and fails only the chosen one with EIO, so
        // seen.back() equal to that step proves that no later step ran.
        safewrite::TInjectFailures inject([&](TWriteStep step) {
            seen.push_back(step);
            // the copy is the backup only where hard links are refused
            if (c.step == TWriteStep::wsCopyBackup && step == TWriteStep::wsLinkBackup)
                return EPERM;
            return step == c.step ? EIO : 0;
        });
        const QString message = ErrorOf<EFileError>([&] { safewrite::WriteFile(target, kNew, WithBackups()); });

        // Failures while making the backup give the backup message, and every other step gives the
        // generic write message; both carry EIO's text.
        EXPECT_EQ(message, c.backupMessage ? BackupMessage(EIO)
                                           : QStringLiteral("Cannot write \"%1\": %2").arg(target, Reason(EIO)));
        EXPECT_EQ(seen.back(), c.step);
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        // Only the folder sync comes after the rename, so only in that case is the new content in
        // place, with the old file already kept as bak2.
        EXPECT_EQ(t.readAll(), c.newFileInPlace ? kNew : kOld);
        QFile b1(target + ".bak1");
        ASSERT_TRUE(b1.open(QIODevice::ReadOnly));
        EXPECT_EQ(b1.readAll(), "an older backup");
        QStringList expected = {"boat.xml", "boat.xml.bak1"};
        if (c.newFileInPlace) {
            expected << "boat.xml.bak2";
            QFile b2(target + ".bak2");
            ASSERT_TRUE(b2.open(QIODevice::ReadOnly));
            EXPECT_EQ(b2.readAll(), kOld);
        }
        // Hidden and system entries are listed too, so a leftover temporary file is caught
        // whatever its name.
        EXPECT_EQ(QDir(each.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name),
                  expected);
    }
}

// ENOSPC at the write or at the sync must reach the user as the system's own reason, not as an
// unknown error.
TEST_F(SafeWriteTest, AFullDiskGivesTheSystemsReason) {
    Write("boat.xml", kOld);
    for (const TWriteStep step : {TWriteStep::wsWrite, TWriteStep::wsSyncFile}) {
        SCOPED_TRACE(safewrite::StepName(step));
        safewrite::TInjectFailures inject([step](TWriteStep s) { return s == step ? ENOSPC : 0; });
        const QString message = ErrorOf([&] { safewrite::WriteFile(Path("boat.xml"), kNew, WithBackups()); });
        EXPECT_EQ(message, QStringLiteral("Cannot write \"%1\": %2").arg(Path("boat.xml"), Reason(ENOSPC)));
        EXPECT_FALSE(message.contains("Unknown error")) << message.toStdString();
    }
    // After both failed saves the original is unchanged and no backup or temporary file remains.
    EXPECT_EQ(Read("boat.xml"), kOld);
    EXPECT_EQ(Entries(), QStringList({"boat.xml"}));
}

TEST_F(SafeWriteTest, WithoutHardLinksTheBackupIsACompleteCopy) {
    Write("boat.xml", kOld);
    // The mode is set to 0640 so the copy can be checked for carrying the original's permissions.
    ASSERT_TRUE(QFile::setPermissions(Path("boat.xml"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const ino_t oldInode = Stat(Path("boat.xml")).st_ino;
    std::vector<TWriteStep> seen;
    safewrite::TInjectFailures inject([&](TWriteStep step) {
        seen.push_back(step);
        // Refusing the link with EPERM sends WriteFile to the copy step instead.
        return step == TWriteStep::wsLinkBackup ? EPERM : 0;
    });
    const safewrite::TWriteResult r = safewrite::WriteFile(Path("boat.xml"), kNew, WithBackups());
    EXPECT_EQ(r.backup, Path("boat.xml.bak1"));
    EXPECT_EQ(Read("boat.xml.bak1"), kOld);
    // A different inode proves the backup is a separate copy, not a link.
    EXPECT_NE(Stat(Path("boat.xml.bak1")).st_ino, oldInode);
    EXPECT_EQ(Stat(Path("boat.xml.bak1")).st_mode & 07777, 0640u);
    EXPECT_EQ(Read("boat.xml"), kNew);
    // The copy step is reached exactly once.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TWriteStep::wsCopyBackup), 1);
    EXPECT_EQ(Entries(), QStringList({"boat.xml", "boat.xml.bak1"}));
}

// Another program takes the free backup name just before the backup is made:
// that file stays as it is and the next name is taken.
TEST_F(SafeWriteTest, ABackupNameTakenMeanwhileIsNeverOverwritten) {
    // Both backup paths are checked: the hard link, and the copy that follows when the link fails
    // with EXDEV.
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "hard link" : "copy");
        QTemporaryDir each;
        ASSERT_TRUE(each.isValid());
        const QString target = each.filePath("boat.xml");
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        put(target, kOld);
        safewrite::TInjectFailures inject([&](TWriteStep step) {
            if (step == TWriteStep::wsLinkBackup) {
                // The injector creates bak1 at the moment the link step runs, so the name was free
                // when chosen but is taken when used. With hardLinks the injector returns 0, so
                // the link itself must notice the clash.
                put(target + ".bak1", "someone else's");
                return hardLinks ? 0 : EXDEV;
            }
            return 0;
        });
        const safewrite::TWriteResult r = safewrite::WriteFile(target, kNew, WithBackups());
        // The backup moves on to bak2, and bak1 keeps the other writer's bytes.
        EXPECT_EQ(r.backup, target + ".bak2");
        QFile other(target + ".bak1"), backup(target + ".bak2");
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), "someone else's");
        EXPECT_EQ(backup.readAll(), kOld);
    }
}

TEST_F(SafeWriteTest, WithEveryBackupNameTakenNothingIsWritten) {
    Write("boat.xml", kOld);
    for (int i = 1; i <= 3; ++i)
        Write(QStringLiteral("boat.xml.bak%1").arg(i), QByteArray("backup ") + QByteArray::number(i));
    std::vector<TWriteStep> seen;
    safewrite::TInjectFailures inject([&](TWriteStep step) {
        seen.push_back(step);
        return 0;
    });
    // With bak1 to bak3 all taken, the save fails before any step, and the message names bak3.
    const QString message = ErrorOf([&] { safewrite::WriteFile(Path("boat.xml"), kNew, WithBackups(3)); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(Path("boat.xml")))) << message.toStdString();
    EXPECT_TRUE(message.contains("is taken")) << message.toStdString();
    EXPECT_TRUE(message.contains(Path("boat.xml.bak3"))) << message.toStdString();
    // seen stays empty, so the search for a free backup name happens before the temporary file is
    // created.
    EXPECT_TRUE(seen.empty()) << "a temporary file was begun";
    EXPECT_EQ(Read("boat.xml"), kOld);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Read(QStringLiteral("boat.xml.bak%1").arg(i)), QByteArray("backup ") + QByteArray::number(i));
    // Four entries means the target and its three backups, with no temporary file.
    EXPECT_EQ(Entries().size(), 4);
    // without backup the same file is simply replaced
    safewrite::WriteFile(Path("boat.xml"), kNew);
    EXPECT_EQ(Read("boat.xml"), kNew);
}

TEST_F(SafeWriteTest, ALinkedFileIsReplacedBehindItsLink) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("store"));
    Write("store/real.xml", kOld);
    // a relative link, and a link to that link
    ASSERT_EQ(::symlink("store/real.xml", QFile::encodeName(Path("link.xml")).constData()), 0);
    // chain.xml points by absolute path to link.xml, which points by a relative path. Each link is
    // resolved against its own folder, so the save lands on store/real.xml.
    ASSERT_EQ(::symlink(QFile::encodeName(Path("link.xml")).constData(), QFile::encodeName(Path("chain.xml")).constData()),
              0);
    // The mode 0600 on the real file checks that the replacement takes the mode of the resolved
    // file, not of a link.
    ASSERT_TRUE(QFile::setPermissions(Path("store/real.xml"), QFile::ReadOwner | QFile::WriteOwner));

    const safewrite::TWriteResult r = safewrite::WriteFile(Path("chain.xml"), kNew, WithBackups());

    // Both links stay links; only the file they lead to is replaced.
    EXPECT_TRUE(QFileInfo(Path("link.xml")).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("chain.xml")).isSymLink());
    EXPECT_EQ(Read("store/real.xml"), kNew);
    EXPECT_EQ(Read("chain.xml"), kNew);
    // r.file names the resolved file, and canonical paths let it compare equal however the
    // temporary folder's own path is written.
    EXPECT_EQ(QFileInfo(r.file).canonicalFilePath(), QFileInfo(Path("store/real.xml")).canonicalFilePath());
    // the backup lies beside the file that was replaced
    EXPECT_EQ(QFileInfo(r.backup).canonicalFilePath(), QFileInfo(Path("store/real.xml.bak1")).canonicalFilePath());
    EXPECT_EQ(Read("store/real.xml.bak1"), kOld);
    EXPECT_EQ(Stat(Path("store/real.xml")).st_mode & 07777, 0600u);
    // Nothing new appears beside the links: no backup and no temporary file.
    EXPECT_EQ(Entries(), QStringList({"chain.xml", "link.xml", "store"}));
    EXPECT_EQ(Entries("store"), QStringList({"real.xml", "real.xml.bak1"}));
}

TEST_F(SafeWriteTest, ALinkToAFileNotYetThereCreatesIt) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("store"));
    ASSERT_EQ(::symlink("store/later.xml", QFile::encodeName(Path("link.xml")).constData()), 0);
    // Following the link to a file that is not there yet creates it inside store, with no backup
    // because nothing was replaced.
    safewrite::WriteFile(Path("link.xml"), kNew, WithBackups());
    EXPECT_TRUE(QFileInfo(Path("link.xml")).isSymLink());
    EXPECT_EQ(Read("store/later.xml"), kNew);
    EXPECT_EQ(Entries("store"), QStringList({"later.xml"}));

    // a link into a folder that does not exist names the link and the reason
    ASSERT_EQ(::symlink("nowhere/x.xml", QFile::encodeName(Path("dangling.xml")).constData()), 0);
    // The message names the link as it was given, with ENOENT's text.
    EXPECT_EQ(ErrorOf([&] { safewrite::WriteFile(Path("dangling.xml"), kNew); }),
              QStringLiteral("Cannot write \"%1\": %2").arg(Path("dangling.xml"), Reason(ENOENT)));
    // a loop of links
    ASSERT_EQ(::symlink("loop-b", QFile::encodeName(Path("loop-a")).constData()), 0);
    ASSERT_EQ(::symlink("loop-a", QFile::encodeName(Path("loop-b")).constData()), 0);
    // A loop of links gives ELOOP's text and leaves both links as they were.
    EXPECT_EQ(ErrorOf([&] { safewrite::WriteFile(Path("loop-a"), kNew); }),
              QStringLiteral("Cannot write \"%1\": %2").arg(Path("loop-a"), Reason(ELOOP)));
    EXPECT_TRUE(QFileInfo(Path("loop-a")).isSymLink());
    EXPECT_EQ(Entries(), QStringList({"dangling.xml", "link.xml", "loop-a", "loop-b", "store"}));
}

TEST_F(SafeWriteTest, AFolderIsNeverReplaced) {
    // taken.xml is a folder with content inside it, which must survive every attempt.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken.xml/inside"));
    ASSERT_EQ(::symlink("taken.xml", QFile::encodeName(Path("to-folder.xml")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.xml")).constData(), 0600), 0);
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {{"taken.xml", "it is a folder"}, {"to-folder.xml", "it is a folder"}, {"pipe.xml", "it is not a file"}};
    // Each case runs with and without backups, and the refusal and its reason must be the same
    // either way.
    for (const auto &c : cases)
        for (const bool backup : {false, true}) {
            const QString message = ErrorOf(
                [&] { safewrite::WriteFile(Path(c.name), kNew, backup ? WithBackups() : safewrite::TWriteOptions()); });
            // A link to a folder is judged by what it leads to, while the pipe is refused as not
            // being a file.
            EXPECT_EQ(message, QStringLiteral("Cannot write \"%1\": %2").arg(Path(c.name), c.reason));
        }
    // The folder and its content are untouched.
    EXPECT_TRUE(QDir(Path("taken.xml/inside")).exists());
    EXPECT_EQ(Entries(), QStringList({"pipe.xml", "taken.xml", "to-folder.xml"}));
}

TEST_F(SafeWriteTest, PermissionsAndDatesOfTheReplacedFile) {
    Write("boat.xml", kOld);
    ASSERT_TRUE(QFile::setPermissions(Path("boat.xml"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                             QFile::WriteGroup));
    // UTIME_OMIT leaves the access time alone, and the modification time is set to a fixed value
    // far from the current time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path("boat.xml")).constData(), times, 0), 0);

    safewrite::WriteFile(Path("boat.xml"), kNew);
    // The replacement keeps the group write bit of the file it replaced, giving 0660 and not a
    // default mode.
    EXPECT_EQ(Stat(Path("boat.xml")).st_mode & 07777, 0660u);
    // By default the new file gets a fresh modification time.
    EXPECT_NE(Stat(Path("boat.xml")).st_mtim.tv_sec, 1000000000);

    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path("boat.xml")).constData(), times, 0), 0);
    safewrite::TWriteOptions keep;
    // keepModificationTime carries the old file's modification time over to the new one.
    keep.keepModificationTime = true;
    safewrite::WriteFile(Path("boat.xml"), kOld, keep);
    EXPECT_EQ(Read("boat.xml"), kOld);
    EXPECT_EQ(Stat(Path("boat.xml")).st_mtim.tv_sec, 1000000000);

    // a new file gets what the umask allows
    const mode_t previous = ::umask(027);
    // umask 027 clears group write and every bit for others, so the expected 0640 is owner
    // read-write plus group read.
    safewrite::WriteFile(Path("fresh.xml"), kNew);
    ::umask(previous);
    EXPECT_EQ(Stat(Path("fresh.xml")).st_mode & 07777, 0640u);
}

} // namespace
