#pragma once
// The recent-file list of the main window: at most nine data files, the most
// recent first, kept in the settings as "Recent1" (most recent) … "Recent9".
//
// A file is known by its identity: its canonical path when it exists (so a file
// reached through a symbolic link is the same document as the file itself),
// else its absolute clean path. Identities compare case-sensitively, as the
// file system does. Only a file that exists enters the list, and the window
// adds a file only after it opened or saved it, so nothing that failed to open
// is listed.
//
// Widget-free: the window builds its menu items from Captions().

#include <QString>
#include <QStringList>

class QSettings;

namespace app {

inline const QString kRecentKeyPrefix = QStringLiteral("Recent");
constexpr int kMaxRecentFiles = 9;

// The identity of the document in `path` (see above).
QString DocumentIdentity(const QString &path);

class TRecentFiles {
public:
    // Adds `path` in the first place, or moves its entry there when the list
    // already holds the same document; the tenth distinct file pushes the
    // oldest out. A path that is no existing file is ignored (returns false).
    bool Add(const QString &path);

    // The entries (identities), most recent first.
    const QStringList &Entries() const { return FEntries; }
    int Count() const { return static_cast<int>(FEntries.size()); }
    // The position (0-based) of the document in `path`, or -1.
    int IndexOf(const QString &path) const;

    // The menu caption of entry `index` (0-based): "&" + position + " " + full
    // path, with any "&" of the path doubled so it is shown, not taken as the
    // item's mnemonic.
    QString Caption(int index) const;
    QStringList Captions() const;

    // Reads "Recent9" down to "Recent1" and adds each in turn, so entry 1 ends
    // first; empty, missing or unreadable values and files that no longer exist
    // are dropped.
    void Load(const QSettings &settings);
    // Writes the entries as "Recent1", "Recent2", … in list order; stored
    // entries beyond the current count are left as they are.
    void Save(QSettings &settings) const;

private:
    QStringList FEntries;
};

} // namespace app
