// The window settings: typed reads, the reading order with its failure rule,
// the window state rules and what is written back.

#include "app/settings.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <optional>

using namespace app;

namespace {

// Default geometry handed to every read: whenever the geometry keys are absent, fail, or belong to
// a maximised window, Geometry comes back as this rectangle. It lies inside kOneScreen, so moving
// it onto a screen leaves it unchanged.
const QRect kDesigned(100, 80, 1024, 700);
// A single 1920 by 1050 screen. Every read outside the screen tests uses it, so stored rectangles
// that fit it come back unchanged.
const QList<QRect> kOneScreen = {QRect(0, 0, 1920, 1050)};

// ------------------------------------------------------------ typed reads

struct TTypedCase {
    const char *Name;
    const char *Stored;   // the value's text in the file; nullptr: absent
    // Expected ReadBool result. nullopt stands for both an absent key and a text that is no
    // boolean.
    std::optional<bool> Bool;
    // Expected ReadInteger result. Texts that read as booleans but not as integers, such as
    // "true", map to nullopt here.
    std::optional<int> Integer;
};

// Any integer reads as a boolean: 0 is false and every other value, including 2 and -12, is true.
// "true" and "FALSE" read only as booleans, and blanks inside quotes are trimmed, so "\" 7 \""
// reads as 7. An unquoted comma makes QSettings return a list, so "1,2" reads as neither type.
const TTypedCase kTypedCases[] = {
    {"absent", nullptr, std::nullopt, std::nullopt},
    {"empty", "", std::nullopt, std::nullopt},
    {"zero", "0", false, 0},
    {"one", "1", true, 1},
    {"other integer", "2", true, 2},
    {"negative", "-12", true, -12},
    {"blanks around", "\" 7 \"", true, 7},
    {"Qt's true", "true", true, std::nullopt},
    {"Qt's false in capitals", "FALSE", false, std::nullopt},
    {"garbage", "wide", std::nullopt, std::nullopt},
    {"yes is no boolean", "yes", std::nullopt, std::nullopt},
    {"fraction", "3.5", std::nullopt, std::nullopt},
    {"hexadecimal", "0x10", std::nullopt, std::nullopt},
    {"beyond int", "99999999999", std::nullopt, std::nullopt},
    {"number with unit", "324px", std::nullopt, std::nullopt},
    {"bare commas read as a list", "1,2", std::nullopt, std::nullopt},
};

// Each case builds its own store and runs both readers on the same key, so one table fixes both
// interpretations of every text.
TEST(SettingsTypedRead, EachTextReadsAsItsTypeOrNotAtAll) {
    for (const auto &c : kTypedCases) {
        // The group header is written even for the absent case, so "absent" means a missing key
        // inside an existing group.
        QByteArray text = "[FileView]\n";
        if (c.Stored)
            text += QByteArray("Value=") + c.Stored + "\n";
        const auto store = apptest::StoreFromText(text);
        const QString key = QStringLiteral("FileView/Value");
        // The case name is streamed into each failure message, so a failing row names itself.
        EXPECT_EQ(ReadBool(*store, key), c.Bool) << c.Name;
        EXPECT_EQ(ReadInteger(*store, key), c.Integer) << c.Name;
    }
}

TEST(SettingsTypedRead, StringsReadAsWrittenAndAListIsNoString) {
    const auto store = apptest::StoreFromText("[FileView]\nDirectory=/home/meas/Boats 2026\n"
                                              "Quoted=\"/data/a,b\"\nList=/data/a,b\nNumber=12\n");
    // Blanks inside an unquoted value survive the read.
    EXPECT_EQ(ReadString(*store, QStringLiteral("FileView/Directory")), QStringLiteral("/home/meas/Boats 2026"));
    // Quoting keeps the comma inside one string.
    EXPECT_EQ(ReadString(*store, QStringLiteral("FileView/Quoted")), QStringLiteral("/data/a,b"));
    // A number is still returned as its text.
    EXPECT_EQ(ReadString(*store, QStringLiteral("FileView/Number")), QStringLiteral("12"));
    // The same comma unquoted makes QSettings read a list, which ReadString rejects instead of
    // joining.
    EXPECT_EQ(ReadString(*store, QStringLiteral("FileView/List")), std::nullopt);
    EXPECT_EQ(ReadString(*store, QStringLiteral("FileView/Missing")), std::nullopt);
}

// ------------------------------------------------------------ reading order

const QByteArray kAllStored = "[FileView]\n"
                              "Visible=0\n"
                              "ShowDocumentSelector=0\n"
                              "Width=200\n"
                              "Directory=/home/meas/boats\n"
                              "FilterIndex=1\n"
                              "WindowState=0\n"
                              "MainFormWidth=800\n"
                              "MainFormHeight=600\n"
                              "MainFormTop=20\n"
                              "MainFormLeft=10\n";

// kAllStored with the line of `key` replaced by `line` (empty: removed).
QByteArray With(const char *key, const QByteArray &line) {
    // Splitting on '\n' leaves an empty piece after the final line break; it is skipped so the
    // rebuilt text ends with exactly one line break.
    QByteArray out;
    for (const QByteArray &l : kAllStored.split('\n')) {
        if (l.isEmpty())
            continue;
        // The key must be followed directly by '=', so With("Width", …) does not touch
        // "MainFormWidth=800".
        if (l.startsWith(QByteArray(key) + "="))
            out += line.isEmpty() ? QByteArray() : line + "\n";
        else
            out += l + "\n";
    }
    return out;
}

// Expected values of one ReadWindowSettings result. FirstUnread is the key at which reading
// stopped, and it is empty when every key was read.
struct TReadCase {
    const char *Name;
    QByteArray Text;
    bool FileViewVisible;
    bool DocSelectorVisible;
    int Width;
    const char *Directory;
    int FilterIndex;
    TWindowState State;
    QRect Geometry;
    const char *FirstUnread;
};

// The rows show the reading order: Visible, ShowDocumentSelector, Width, Directory, FilterIndex,
// WindowState, MainFormWidth, MainFormHeight, MainFormTop, MainFormLeft. At the first absent or
// invalid key, that value and every later one take their defaults, values read before it are kept,
// and FileViewVisible becomes true even when Visible=0 was read.
TEST(SettingsRead, ValuesReadInOrderUntilTheFirstFailure) {
    // The rectangle kAllStored describes: MainFormLeft 10, MainFormTop 20, MainFormWidth 800,
    // MainFormHeight 600.
    const QRect stored(10, 20, 800, 600);
    // FilterIndex 2 fails while 1 is accepted, and WindowState 3 fails. WindowState 1 (minimised)
    // reads as normal with the stored geometry. WindowState 2 reads as maximised with kDesigned. A
    // mistyped MainFormHeight keeps the width of 800 read before it but takes the designed height
    // of 700 and the designed position.
    const TReadCase cases[] = {
        {"first run", "", true, true, 324, "", 0, TWindowState::wsNormal, kDesigned, "Visible"},
        {"everything stored", kAllStored, false, false, 200, "/home/meas/boats", 1, TWindowState::wsNormal, stored,
         ""},
        {"mistyped Width: panel visible, later values default", With("Width", "Width=wide"), true, false, 324, "", 0,
         TWindowState::wsNormal, kDesigned, "Width"},
        {"negative Width", With("Width", "Width=-5"), true, false, 324, "", 0, TWindowState::wsNormal, kDesigned,
         "Width"},
        {"mistyped Visible", With("Visible", "Visible=maybe"), true, true, 324, "", 0, TWindowState::wsNormal,
         kDesigned, "Visible"},
        {"booleans as Qt writes them", With("Visible", "Visible=false"), false, false, 200, "/home/meas/boats", 1,
         TWindowState::wsNormal, stored, ""},
        {"missing Directory", With("Directory", ""), true, false, 200, "", 0, TWindowState::wsNormal, kDesigned,
         "Directory"},
        {"filter index beyond the filter box", With("FilterIndex", "FilterIndex=2"), true, false, 200,
         "/home/meas/boats", 0, TWindowState::wsNormal, kDesigned, "FilterIndex"},
        {"unknown window state", With("WindowState", "WindowState=3"), true, false, 200, "/home/meas/boats", 1,
         TWindowState::wsNormal, kDesigned, "WindowState"},
        {"maximised: stored geometry not applied", With("WindowState", "WindowState=2"), false, false, 200,
         "/home/meas/boats", 1, TWindowState::wsMaximized, kDesigned, ""},
        {"minimised starts normal with its geometry", With("WindowState", "WindowState=1"), false, false, 200,
         "/home/meas/boats", 1, TWindowState::wsNormal, stored, ""},
        {"mistyped height keeps the width read before it", With("MainFormHeight", "MainFormHeight=tall"), true,
         false, 200, "/home/meas/boats", 1, TWindowState::wsNormal, QRect(kDesigned.topLeft(), QSize(800, 700)),
         "MainFormHeight"},
        {"missing left keeps size and top", With("MainFormLeft", ""), true, false, 200, "/home/meas/boats", 1,
         TWindowState::wsNormal, QRect(QPoint(kDesigned.left(), 20), QSize(800, 600)), "MainFormLeft"},
    };
    for (const auto &c : cases) {
        const auto store = apptest::StoreFromText(c.Text);
        // kOneScreen holds every stored rectangle in these rows, so no row is moved onto the
        // screen.
        const TWindowSettings s = ReadWindowSettings(*store, kDesigned, kOneScreen);
        EXPECT_EQ(s.FileViewVisible, c.FileViewVisible) << c.Name;
        EXPECT_EQ(s.DocSelectorVisible, c.DocSelectorVisible) << c.Name;
        EXPECT_EQ(s.FileViewWidth, c.Width) << c.Name;
        EXPECT_EQ(s.Directory, QString::fromUtf8(c.Directory)) << c.Name;
        EXPECT_EQ(s.FilterIndex, c.FilterIndex) << c.Name;
        EXPECT_EQ(s.WindowState, c.State) << c.Name;
        EXPECT_EQ(s.Geometry, c.Geometry) << c.Name;
        EXPECT_EQ(s.FirstUnreadKey, QString::fromUtf8(c.FirstUnread)) << c.Name;
    }
}

// Reading must not repair the store: the mistyped Width is still in the file afterwards.
TEST(SettingsRead, ReadingTheStoreLeavesItAsItWas) {
    const auto store = apptest::StoreFromText(With("Width", "Width=wide"));
    ReadWindowSettings(*store, kDesigned, kOneScreen);
    // sync flushes anything the read might have queued, so an unchanged file text proves nothing
    // was written.
    store->sync();
    EXPECT_EQ(apptest::FileText(store->fileName()), With("Width", "Width=wide"));
}

// ------------------------------------------------------------ screens

struct TScreenCase {
    const char *Name;
    QRect Window;
    QList<QRect> Screens;
    QRect Expected;
};

// Worked examples on the 1920 by 1050 screen. (5000,5000) with size 800x600 moves to (1920-800,
// 1050-600) = (1120,450). A top of -700 becomes 0. A window at x 1900 keeps only 20 pixels on
// screen and goes to x 1120. A window 2500 by 1400 is cut to the screen. With no screens the
// rectangle is returned unchanged.
TEST(SettingsScreens, AWindowOffEveryScreenIsMovedOntoOne) {
    const QRect left(0, 0, 1920, 1050);
    const QRect right(1920, 0, 1280, 994);
    // In the two-screen case the window at (3150,-650) goes to the right screen, whose right edge
    // is 1920+1280 = 3200, so x becomes 3200-800 = 2400 and y becomes 0.
    const TScreenCase cases[] = {
        {"inside", QRect(10, 20, 800, 600), {left}, QRect(10, 20, 800, 600)},
        {"partly off but caption reachable", QRect(1800, 900, 800, 600), {left}, QRect(1800, 900, 800, 600)},
        {"far right and below", QRect(5000, 5000, 800, 600), {left}, QRect(1120, 450, 800, 600)},
        {"above the top: caption out of reach", QRect(100, -700, 800, 600), {left}, QRect(100, 0, 800, 600)},
        {"only a sliver on screen", QRect(1900, 100, 800, 600), {left}, QRect(1120, 100, 800, 600)},
        {"on a screen that is gone", QRect(2000, 100, 800, 600), {left}, QRect(1120, 100, 800, 600)},
        {"on the second screen", QRect(2000, 100, 800, 600), {left, right}, QRect(2000, 100, 800, 600)},
        {"mostly on the second screen goes there", QRect(3150, -650, 800, 700), {left, right},
         QRect(2400, 0, 800, 700)},
        {"larger than the screen is shrunk", QRect(-5000, 0, 2500, 1400), {left}, QRect(0, 0, 1920, 1050)},
        {"no screens known", QRect(5000, 5000, 800, 600), {}, QRect(5000, 5000, 800, 600)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoveOntoScreen(c.Window, c.Screens), c.Expected) << c.Name;
}

// ReadWindowSettings applies MoveOntoScreen to both kinds of geometry: a stored left of -3000
// becomes 0, and a designed left of 4000 becomes 1920-1024 = 896.
TEST(SettingsScreens, ReadingMovesAStoredOrDesignedPositionOntoAScreen) {
    const auto normal = apptest::StoreFromText(With("MainFormLeft", "MainFormLeft=-3000"));
    EXPECT_EQ(ReadWindowSettings(*normal, kDesigned, kOneScreen).Geometry, QRect(0, 20, 800, 600));
    const auto first = apptest::StoreFromText("");
    const QRect offDesigned(4000, 80, 1024, 700);
    EXPECT_EQ(ReadWindowSettings(*first, offDesigned, kOneScreen).Geometry, QRect(896, 80, 1024, 700));
}

// ------------------------------------------------------------ writing

class SettingsStore : public ::testing::Test {
protected:
    // Each test starts from the program's own store emptied, that is, from a first run.
    void SetUp() override { OpenSettings()->clear(); }
};

// The store lives at "ZAN/RAV Editor 2.conf" under the config home. cleanPath on both sides hides
// differences in separators.
TEST_F(SettingsStore, TheProgramsStoreIsTheConfFileUnderTheConfigHome) {
    const auto store = OpenSettings();
    EXPECT_EQ(QDir::cleanPath(store->fileName()),
              QDir::cleanPath(apptest::ConfigHome() + QStringLiteral("/ZAN/RAV Editor 2.conf")));
}

// WriteWindowSettings writes every key, booleans as 0 or 1 rather than QSettings' true or false,
// and the geometry even for a maximised window.
TEST_F(SettingsStore, WritesEveryValueWithBooleansAsZeroOrOne) {
    TWindowSettings s;
    s.FileViewVisible = false;
    s.DocSelectorVisible = true;
    s.FileViewWidth = 250;
    s.Directory = QStringLiteral("/home/meas/boats");
    s.FilterIndex = 1;
    s.WindowState = TWindowState::wsMaximized;
    s.Geometry = QRect(30, 40, 900, 650);
    {
        // The store is used only inside this block. After sync, status must be NoError before the
        // file's text is read directly.
        const auto store = OpenSettings();
        WriteWindowSettings(*store, s);
        store->sync();
        ASSERT_EQ(store->status(), QSettings::NoError);
    }
    const QString path = apptest::ConfigHome() + QStringLiteral("/ZAN/RAV Editor 2.conf");
    const QByteArray text = apptest::FileText(path);
    // Each line is searched for with its trailing line break, so "Width=250\n" cannot match inside
    // a longer value. "MainFormWidth=900\n" still contains "Width=900", which is why the width
    // checked is 250.
    for (const char *line : {"Visible=0\n", "ShowDocumentSelector=1\n", "Width=250\n", "Directory=/home/meas/boats\n",
                             "FilterIndex=1\n", "WindowState=2\n", "MainFormWidth=900\n", "MainFormHeight=650\n",
                             "MainFormTop=40\n", "MainFormLeft=30\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.toStdString();
    // Neither word may appear anywhere in the file: every boolean must be written as a number.
    EXPECT_FALSE(text.contains("true")) << text.toStdString();
    EXPECT_FALSE(text.contains("false")) << text.toStdString();

    // Read back from the file's text: the same values, except that the
    // maximised window keeps its designed geometry.
    const auto again = apptest::StoreFromText(text);
    // The text is read back through a fresh store built from it, not through the store that wrote
    // it.
    const TWindowSettings back = ReadWindowSettings(*again, kDesigned, kOneScreen);
    EXPECT_EQ(back.FirstUnreadKey, QString());
    EXPECT_FALSE(back.FileViewVisible);
    EXPECT_TRUE(back.DocSelectorVisible);
    EXPECT_EQ(back.FileViewWidth, 250);
    EXPECT_EQ(back.Directory, s.Directory);
    EXPECT_EQ(back.FilterIndex, 1);
    EXPECT_EQ(back.WindowState, TWindowState::wsMaximized);
    // The written geometry 30,40,900,650 is ignored for a maximised window, so the designed
    // rectangle comes back.
    EXPECT_EQ(back.Geometry, kDesigned);
}

// An empty Directory in the settings means "never read", and writing then keeps the folder already
// in the store instead of erasing it.
TEST_F(SettingsStore, TheStoredFolderIsWrittenBackWhenTheTreeNeverLoadedIt) {
    {
        const auto store = OpenSettings();
        store->setValue(QStringLiteral("FileView/Directory"), QStringLiteral("/home/meas/boats"));
        // The text "wide" is no integer, so the next read stops at Width, before Directory.
        store->setValue(QStringLiteral("FileView/Width"), QStringLiteral("wide"));
    }
    // The mistyped Width ends the reading before the folder: the window knows
    // no folder and closes before its tree loaded one.
    const auto store = OpenSettings();
    // Reading stopped at Width, so Directory keeps its empty default.
    TWindowSettings s = ReadWindowSettings(*store, kDesigned, kOneScreen);
    ASSERT_EQ(s.Directory, QString());
    WriteWindowSettings(*store, s);
    // The stored folder survived the write.
    EXPECT_EQ(store->value(QStringLiteral("FileView/Directory")).toString(), QStringLiteral("/home/meas/boats"));
    // The mistyped Width was overwritten with the default width, so the store is readable again.
    EXPECT_EQ(ReadInteger(*store, QStringLiteral("FileView/Width")), kDefaultFileViewWidth);

    // A folder that was read goes back unchanged.
    s = ReadWindowSettings(*store, kDesigned, kOneScreen);
    EXPECT_EQ(s.Directory, QStringLiteral("/home/meas/boats"));
    WriteWindowSettings(*store, s);
    EXPECT_EQ(store->value(QStringLiteral("FileView/Directory")).toString(), QStringLiteral("/home/meas/boats"));
}

// An empty store fails at the very first key, Visible. Writing those defaults fills every key, so
// the next read completes with the same visible panels and the designed geometry.
TEST_F(SettingsStore, AFirstRunClosedAtOnceReadsCompletelyNextTime) {
    const auto store = OpenSettings();
    const TWindowSettings first = ReadWindowSettings(*store, kDesigned, kOneScreen);
    EXPECT_EQ(first.FirstUnreadKey, kVisibleKey);
    WriteWindowSettings(*store, first);
    const TWindowSettings second = ReadWindowSettings(*store, kDesigned, kOneScreen);
    EXPECT_EQ(second.FirstUnreadKey, QString());
    EXPECT_TRUE(second.FileViewVisible);
    EXPECT_TRUE(second.DocSelectorVisible);
    EXPECT_EQ(second.Geometry, kDesigned);
}

} // namespace
