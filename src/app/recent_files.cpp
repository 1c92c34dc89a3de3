/*
 * Keeps the recent-file list as document identities, the most recent first and at most
 * kMaxRecentFiles long, and turns it into menu captions and settings values. Add is the only way
 * in, and Load replays the stored values through it, so stored files that no longer exist drop
 * out.
 */
#include "recent_files.h"

#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace app {

QString DocumentIdentity(const QString &path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // Empty when the file does not exist, so a missing file falls back to its cleaned absolute
    // path.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    return QDir::cleanPath(info.absoluteFilePath());
}

int TRecentFiles::IndexOf(const QString &path) const {
    const QString identity = DocumentIdentity(path);
    if (identity.isEmpty())
        return -1;
    return static_cast<int>(FEntries.indexOf(identity));
}

bool TRecentFiles::Add(const QString &path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    const QString identity = DocumentIdentity(path);
    const qsizetype at = FEntries.indexOf(identity);
    if (at >= 0) {
        FEntries.move(at, 0);
        return true;
    }
    // A full list of 9 loses its last entry here and is back at 9 after the prepend.
    while (FEntries.size() >= kMaxRecentFiles)
        FEntries.removeLast();
    FEntries.prepend(identity);
    return true;
}

QString TRecentFiles::Caption(int index) const {
    if (index < 0 || index >= Count())
        return {};
    QString shown = FEntries.at(index);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    // Example: entry 0 holding /d/a&b.dxt becomes "&1 /d/a&&b.dxt".
    return QLatin1Char('&') + QString::number(index + 1) + QLatin1Char(' ') + shown;
}

QStringList TRecentFiles::Captions() const {
    QStringList captions;
    for (int i = 0; i < Count(); ++i)
        captions << Caption(i);
    return captions;
}

void TRecentFiles::Load(const QSettings &settings) {
    // Oldest first because each Add prepends: Recent9 goes in first, and Recent1, added last, ends
    // at the front.
    for (int n = kMaxRecentFiles; n >= 1; --n)
        if (const auto path = ReadString(settings, kRecentKeyPrefix + QString::number(n)))
            Add(*path);
}

void TRecentFiles::Save(QSettings &settings) const {
    for (int i = 0; i < Count(); ++i)
        settings.setValue(kRecentKeyPrefix + QString::number(i + 1), FEntries.at(i));
}

} // namespace app
