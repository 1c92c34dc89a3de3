// The recent-file list: order, the limit of nine, identities (letter case,
// symbolic links), files that cannot enter, and the settings round trip.

#include "app/recent_files.h"
#include "app/settings.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace app;

namespace {

class RecentFiles : public ::testing::Test {
protected:
    // Every path the tests build lies inside this temporary folder, so a failed folder would make
    // all later checks meaningless.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // A file `name` in the test's folder, created when `create`.
    QString File(const QString &name, bool create = true) {
        // The path is joined by hand with a forward slash, which Qt accepts on every platform.
        const QString path = FDir.path() + QLatin1Char('/') + name;
        if (create)
            apptest::WriteFile(path);
        // The canonical path is empty when the file does not exist (create false), and then the
        // raw path is returned; otherwise links and relative parts are resolved so the result
        // compares equal to what the list keeps.
        return QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath();
    }
    // Canonical, so paths built from it by hand match the list's entries even when the temporary
    // folder itself sits behind a link.
    QString Folder() const { return QFileInfo(FDir.path()).canonicalFilePath(); }

    // QTemporaryDir removes the folder and its files when the fixture is destroyed.
    QTemporaryDir FDir;
};

// Ten adds into a list of nine: the newest comes first, so the entries run boat9 down to boat1 and
// boat0 is gone; captions number from &1, and a position past the end gives an empty caption.
TEST_F(RecentFiles, TheTenthFilePushesTheOldestOutAndCaptionsFollowTheOrder) {
    TRecentFiles recent;
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << File(QStringLiteral("boat%1.dxt").arg(i));
        ASSERT_TRUE(recent.Add(files.last()));
    }
    ASSERT_EQ(recent.Count(), kMaxRecentFiles);
    QStringList expected;
    for (int i = 9; i >= 1; --i)
        expected << files.at(i);
    EXPECT_EQ(recent.Entries(), expected);
    EXPECT_EQ(recent.IndexOf(files.at(0)), -1);
    EXPECT_EQ(recent.Caption(0), QStringLiteral("&1 ") + files.at(9));
    EXPECT_EQ(recent.Caption(8), QStringLiteral("&9 ") + files.at(1));
    EXPECT_EQ(recent.Caption(9), QString());
}

// After the six extra files the list is full with b last; re-adding b moves it to the front
// without dropping anything, giving b, more5 to more0, a, c, so a sits at index 7.
TEST_F(RecentFiles, AReopenedFileMovesToTheFirstPlaceAndTheOthersAreRenumbered) {
    TRecentFiles recent;
    const QString a = File(QStringLiteral("a.dxt"));
    const QString b = File(QStringLiteral("b.dxt"));
    const QString c = File(QStringLiteral("c.dxt"));
    for (const QString &f : {a, b, c})
        recent.Add(f);
    ASSERT_EQ(recent.Entries(), (QStringList{c, b, a}));
    EXPECT_TRUE(recent.Add(a));
    EXPECT_EQ(recent.Entries(), (QStringList{a, c, b}));
    EXPECT_EQ(recent.Captions(), (QStringList{QStringLiteral("&1 ") + a, QStringLiteral("&2 ") + c,
                                              QStringLiteral("&3 ") + b}));
    // A full list: reopening the last entry pushes nothing out.
    for (int i = 0; i < 6; ++i)
        recent.Add(File(QStringLiteral("more%1.dxt").arg(i)));
    ASSERT_EQ(recent.Count(), 9);
    ASSERT_EQ(recent.Entries().last(), b);
    recent.Add(b);
    EXPECT_EQ(recent.Count(), 9);
    EXPECT_EQ(recent.Entries().first(), b);
    EXPECT_EQ(recent.IndexOf(a), 7);
}

// Aurora and aurora are two real files; AURORA.dxt was never created, so it is neither found nor
// accepted and the count stays at two.
TEST_F(RecentFiles, NamesDifferingInCaseAreDifferentFiles) {
    TRecentFiles recent;
    const QString upper = File(QStringLiteral("Aurora.dxt"));
    const QString lower = File(QStringLiteral("aurora.dxt"));
    recent.Add(upper);
    recent.Add(lower);
    EXPECT_EQ(recent.Entries(), (QStringList{lower, upper}));
    EXPECT_EQ(recent.IndexOf(Folder() + QStringLiteral("/AURORA.dxt")), -1);
    EXPECT_FALSE(recent.Add(Folder() + QStringLiteral("/AURORA.dxt")));
    EXPECT_EQ(recent.Count(), 2);
}

TEST_F(RecentFiles, AFileReachedThroughALinkIsTheSameDocument) {
    TRecentFiles recent;
    const QString real = File(QStringLiteral("real.dxt"));
    const QString other = File(QStringLiteral("other.dxt"));
    const QString fileLink = FDir.path() + QStringLiteral("/link.dxt");
    ASSERT_TRUE(QFile::link(real, fileLink));
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("sub")));
    const QString inSub = File(QStringLiteral("sub/deep.dxt"));
    const QString folderLink = FDir.path() + QStringLiteral("/shortcut");
    ASSERT_TRUE(QFile::link(FDir.path() + QStringLiteral("/sub"), folderLink));

    recent.Add(real);
    recent.Add(other);
    recent.Add(fileLink);
    EXPECT_EQ(recent.Entries(), (QStringList{real, other}));
    recent.Add(inSub);
    recent.Add(folderLink + QStringLiteral("/deep.dxt"));
    recent.Add(FDir.path() + QStringLiteral("/sub/../real.dxt"));
    EXPECT_EQ(recent.Entries(), (QStringList{real, inSub, other}));
    // DocumentIdentity resolves the folder link to the same canonical path the list stores.
    EXPECT_EQ(DocumentIdentity(folderLink + QStringLiteral("/deep.dxt")), inSub);
}

// Four inputs are refused: an empty string, a path that was never created, a folder, and a link
// whose target does not exist; each must leave the single entry untouched.
TEST_F(RecentFiles, NothingThatIsNoExistingFileEntersTheList) {
    TRecentFiles recent;
    const QString kept = File(QStringLiteral("kept.dxt"));
    recent.Add(kept);
    const QString dangling = FDir.path() + QStringLiteral("/dangling.dxt");
    ASSERT_TRUE(QFile::link(FDir.path() + QStringLiteral("/gone.dxt"), dangling));
    for (const QString &bad : {QString(), File(QStringLiteral("missing.dxt"), false), FDir.path(), dangling}) {
        EXPECT_FALSE(recent.Add(bad)) << bad.toStdString();
        EXPECT_EQ(recent.Entries(), QStringList{kept}) << bad.toStdString();
    }
}

// The stored entry keeps the single ampersand; only the caption doubles it so a menu shows it
// literally.
TEST_F(RecentFiles, AnAmpersandInThePathIsShownNotTakenAsMnemonic) {
    TRecentFiles recent;
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("R&D")));
    const QString f = File(QStringLiteral("R&D/boat.dxt"));
    recent.Add(f);
    EXPECT_EQ(recent.Entries().first(), f);
    QString shown = f;
    shown.replace(QStringLiteral("&"), QStringLiteral("&&"));
    EXPECT_EQ(recent.Caption(0), QStringLiteral("&1 ") + shown);
}

// Clears the program's own settings store before each test so keys from earlier runs cannot change
// the results.
class RecentFilesStore : public RecentFiles {
protected:
    void SetUp() override {
        RecentFiles::SetUp();
        OpenSettings()->clear();
    }
};

// Two entries write only Recent1 and Recent2; the older Recent3 and Recent9 stay as they were, and
// nothing goes under a FileView group.
TEST_F(RecentFilesStore, SaveWritesRecentOneOnwardsAndLeavesLaterEntries) {
    const auto store = OpenSettings();
    store->setValue(QStringLiteral("Recent3"), QStringLiteral("/old/three.dxt"));
    store->setValue(QStringLiteral("Recent9"), QStringLiteral("/old/nine.dxt"));
    TRecentFiles recent;
    const QString a = File(QStringLiteral("a.dxt"));
    const QString b = File(QStringLiteral("b.dxt"));
    recent.Add(a);
    recent.Add(b);
    recent.Save(*store);
    // Flushes to disk so the raw file text can be checked, which also shows the values are written
    // unquoted.
    store->sync();
    const QByteArray text = apptest::FileText(store->fileName());
    EXPECT_TRUE(text.contains("Recent1=" + b.toUtf8() + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Recent2=" + a.toUtf8() + "\n")) << text.toStdString();
    EXPECT_EQ(store->value(QStringLiteral("Recent3")).toString(), QStringLiteral("/old/three.dxt"));
    EXPECT_EQ(store->value(QStringLiteral("Recent9")).toString(), QStringLiteral("/old/nine.dxt"));
    EXPECT_FALSE(store->contains(QStringLiteral("FileView/Recent1")));
}

// Reading from Recent9 down to Recent1, each accepted path goes to the front: a, then the link to
// a (merged into a), then c, then b gives b, c, a, while the missing file, the comma list and the
// empty value fail.
TEST_F(RecentFilesStore, LoadReadsNineDownToOneAndDropsWhatIsGone) {
    const QString a = File(QStringLiteral("a.dxt"));
    const QString b = File(QStringLiteral("b.dxt"));
    const QString c = File(QStringLiteral("c, with comma.dxt"));
    const QString link = FDir.path() + QStringLiteral("/link-to-a.dxt");
    ASSERT_TRUE(QFile::link(a, link));
    QByteArray text = "[General]\n";
    text += "Recent1=" + b.toUtf8() + "\n";
    text += "Recent2=" + QFile::encodeName(FDir.path()) + "/missing.dxt\n";
    // Quoted, so QSettings reads the comma as part of one string.
    text += "Recent3=\"" + c.toUtf8() + "\"\n";
    text += "Recent4=" + link.toUtf8() + "\n";    // the same document as Recent6
    text += "Recent5=/a,b\n";                      // reads as a list: dropped
    text += "Recent6=" + a.toUtf8() + "\n";
    text += "Recent7=\n";
    const auto store = apptest::StoreFromText(text);
    TRecentFiles recent;
    recent.Load(*store);
    EXPECT_EQ(recent.Entries(), (QStringList{b, c, a}));

    // Saved into the program's store and loaded again: the same list.
    const auto own = OpenSettings();
    // Saving and loading through the program's store must give back the same entries.
    recent.Save(*own);
    TRecentFiles again;
    again.Load(*own);
    EXPECT_EQ(again.Entries(), recent.Entries());
}

} // namespace
