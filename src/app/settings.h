#pragma once
// The desktop program's user settings: the main window's layout under the group
// "FileView" and the store they live in, QSettings("ZAN", "RAV Editor 2") (the
// file $XDG_CONFIG_HOME/ZAN/RAV Editor 2.conf).
//
// Reading follows one fixed order: "Visible", "ShowDocumentSelector", "Width",
// "Directory", "FilterIndex", "WindowState", then (only for a window that starts
// normal) "MainFormWidth", "MainFormHeight", "MainFormTop", "MainFormLeft". The
// first value that is missing or mistyped (its text does not read as its type)
// ends the reading: the values read before it stay, the later ones keep their
// defaults, and the directory panel ends visible. So a first run shows both the
// directory panel and the document selector and keeps the designed geometry.
//
// Types: a boolean is stored as 0 or 1 (any integer reads, non-zero is true;
// "true" and "false", as Qt itself writes booleans, read too); an integer is a
// whole decimal number; "Width" is never negative, "FilterIndex" names one of the
// filter box's entries and "WindowState" is 0 (normal), 1 (minimised) or 2
// (maximised). A minimised window starts normal, a maximised one keeps its state
// and ignores the stored geometry; a normal window lying off every screen is
// moved onto one.
//
// Widget-free: the window hands in its designed geometry and the screens'
// available geometries, and applies what comes back.

#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace app {

inline const QString kOrganisationName = QStringLiteral("ZAN");
inline const QString kApplicationName = QStringLiteral("RAV Editor 2");

// The group and value names of the window settings.
inline const QString kFileViewGroup = QStringLiteral("FileView");
inline const QString kVisibleKey = QStringLiteral("Visible");
inline const QString kShowDocumentSelectorKey = QStringLiteral("ShowDocumentSelector");
inline const QString kWidthKey = QStringLiteral("Width");
inline const QString kDirectoryKey = QStringLiteral("Directory");
inline const QString kFilterIndexKey = QStringLiteral("FilterIndex");
inline const QString kWindowStateKey = QStringLiteral("WindowState");
inline const QString kMainFormWidthKey = QStringLiteral("MainFormWidth");
inline const QString kMainFormHeightKey = QStringLiteral("MainFormHeight");
inline const QString kMainFormTopKey = QStringLiteral("MainFormTop");
inline const QString kMainFormLeftKey = QStringLiteral("MainFormLeft");

// The directory panel's designed width in pixels.
constexpr int kDefaultFileViewWidth = 324;
// The entries of the directory panel's filter box ("ZAN Data Files (*.dxt)",
// "Legacy Data Files (*.dat)").
constexpr int kFileFilterCount = 2;

enum class TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// The program's own settings store.
std::unique_ptr<QSettings> OpenSettings();

// The main window's settings as read at creation and written at close.
struct TWindowSettings {
    bool FileViewVisible = true;        // the directory panel
    bool DocSelectorVisible = true;     // the document selector bar
    int FileViewWidth = kDefaultFileViewWidth;
    QString Directory;                  // the folder selected in the tree; empty: none known
    int FilterIndex = 0;
    TWindowState WindowState = TWindowState::wsNormal;
    // The window's normal geometry (for a maximised window the geometry it
    // returns to); the designed one unless stored values replaced it.
    QRect Geometry;

    // Name of the first value that was missing or mistyped; empty when all
    // values read. For the window's log, never shown as an error.
    QString FirstUnreadKey;
};

// Reads the window settings in their fixed order (see above). `designed` is
// the main window's designed geometry, `screens` the available geometries of
// the screens (empty: no screen check).
TWindowSettings ReadWindowSettings(QSettings &settings, const QRect &designed, const QList<QRect> &screens);

// Writes every window setting; booleans as 0/1. A `Directory` that is empty
// (the tree never had a folder) leaves the stored folder as it is, so a window
// closed before its tree loaded keeps the user's folder (an empty text is
// written only when nothing is stored yet, so the values after it still read).
void WriteWindowSettings(QSettings &settings, const TWindowSettings &values);

// The typed readers used above, exposed for the tests: nothing when the value
// is missing or its text does not read as the type.
std::optional<bool> ReadBool(const QSettings &settings, const QString &key);
std::optional<int> ReadInteger(const QSettings &settings, const QString &key);
std::optional<QString> ReadString(const QSettings &settings, const QString &key);

// `window` moved (and shrunk when larger) onto a screen when it lies off every
// one of `screens`; unchanged when it can be reached on one or when `screens`
// is empty. A window can be reached when a part of its top edge at least
// kMinReachableWidth pixels wide (or its whole width when narrower) lies on a
// screen, so its caption can be grabbed.
constexpr int kMinReachableWidth = 48;
constexpr int kCaptionHeight = 24;
QRect MoveOntoScreen(const QRect &window, const QList<QRect> &screens);

} // namespace app
