/*
 * Installs and removes a per-user desktop file association for the program's data type. Register
 * copies three embedded files (a desktop entry whose Exec= line is rewritten for the given
 * executable, a MIME package and an icon) under the data folder, runs update-mime-database, and
 * then edits mimeapps.list. Unregister goes the other way: it edits the list first and then
 * removes the files. The list edits are pure text-to-text functions built on LinesOf, TextOf and
 * FindDefaultSection. Register and Unregister write the list only when its text actually changed.
 */
#include "online/desktop_association.h"

#include "core/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>

// The files are linked in from a static library: their registration is called for.
static void InitAssociationResources() { Q_INIT_RESOURCE(association); }

namespace association {

namespace {

// Opens the embedded copy under ":/association/" and throws EFileError when it cannot be opened.
// call_once registers the resources exactly once, even when the first callers run concurrently.
QByteArray ReadResource(const char *name) {
    static std::once_flag once;
    std::call_once(once, InitAssociationResources);
    QFile file(QStringLiteral(":/association/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("The program's copy of \"%1\" is missing").arg(QLatin1StringView(name)));
    return file.readAll();
}

// A set but relative value is ignored. For example, XDG_DATA_HOME="data" gives home +
// "/.local/share". cleanPath drops a trailing slash, so appending "/applications" never produces
// "//".
QString EnvFolder(const char *variable, const QString &fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallback);
}

// These paths are rebuilt from the environment on every call, so Register and Unregister see the
// same folders only while the variables stay unchanged.
QString ApplicationsFolder() { return DataHome() + QStringLiteral("/applications"); }
QString MimeFolder() { return DataHome() + QStringLiteral("/mime"); }
QString DesktopFilePath() { return ApplicationsFolder() + QLatin1Char('/') + QLatin1StringView(DesktopFileName); }
QString MimePackagePath() {
    return MimeFolder() + QStringLiteral("/packages/") + QLatin1StringView(MimePackageFileName);
}
QString IconPath() {
    return DataHome() + QStringLiteral("/icons/hicolor/scalable/apps/") + QLatin1StringView(IconName) +
           QStringLiteral(".svg");
}

// Writes `bytes` to `path` (creating its folder); failures name the file and
// the base folder it lies under.
void WriteUserFile(const QString &path, const QByteArray &bytes, const QString &base) {
    // Message parts are joined with '\r' here and in every other error of this file.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw EFileError(CannotCreateMessage(path, base) + QStringLiteral("\rCannot create the folder \"%1\".")
                                                               .arg(QFileInfo(path).absolutePath()));
    try {
        // Any ERavError from the write is rewrapped, so callers see the file and its base folder
        // in the message.
        safewrite::WriteFile(path, bytes);
    } catch (const ERavError &e) {
        throw EFileError(CannotCreateMessage(path, base) + QLatin1Char('\r') + e.Message());
    }
}

// A missing file is not an error. A dangling symlink is still removed: exists() follows the link
// and reports false, so the isSymLink test keeps it from being skipped.
void RemoveUserFile(const QString &path, const QString &base) {
    QFile file(path);
    if (!QFileInfo(path).isSymLink() && !file.exists())
        return;
    if (!file.remove())
        throw EFileError(CannotDeleteMessage(path, base) + QLatin1Char('\r') + file.errorString());
}

// ---------------------------------------------------------------- mimeapps.list

bool IsSectionHeader(const QString &line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// Key and entries of a "key=a;b;" line; false for comments and lines without "=".
bool SplitEntryLine(const QString &line, QString *key, QStringList *entries) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
        return false;
    // For example, " text/x = a.desktop; ;b.desktop" gives the key "text/x" and the entries
    // [a.desktop, b.desktop]. Empty parts are dropped.
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    entries->clear();
    for (const QString &part : t.mid(eq + 1).split(QLatin1Char(';'))) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty())
            entries->append(entry);
    }
    return true;
}

// The line always ends with ';', e.g. "application/x-rav-data=raveditor.desktop;".
QString EntryLine(const QString &mimeType, const QStringList &entries) {
    return mimeType + QLatin1Char('=') + entries.join(QLatin1Char(';')) + QLatin1Char(';');
}

// The lines of the text; a final line break does not start another line.
QStringList LinesOf(const QString &text) {
    // "a\nb\n" gives ["a","b"], and "" gives an empty list rather than [""].
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// This is the inverse of LinesOf: an empty list gives "", and any other list gets a final LF.
QString TextOf(const QStringList &lines) {
    QString text = lines.join(QLatin1Char('\n'));
    if (!lines.isEmpty())
        text += QLatin1Char('\n');
    return text;
}

// The first [Default Applications] section of a list.
struct TSection {
    qsizetype Header = -1;  // index of the section's header line
    qsizetype End = -1;     // one past its last non-blank line
};

// The search stops at the first header after the found one, so a later duplicate section is never
// looked at. For ["[Default Applications]","a=x;","","[Other]"], Header is 0 and End is 2.
// Trailing blank lines lie outside End, so an inserted line lands right after the last entry.
TSection FindDefaultSection(const QStringList &lines) {
    TSection section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsSectionHeader(lines[i])) {
            if (section.Header >= 0)
                break;
            if (lines[i].trimmed() == QLatin1StringView(DefaultSection)) {
                section.Header = i;
                section.End = i + 1;
            }
        } else if (section.Header >= 0 && !lines[i].trimmed().isEmpty()) {
            section.End = i + 1;
        }
    }
    return section;
}

// A missing list reads as empty text, which the edit functions treat as a list with no section. A
// list that exists but cannot be opened throws instead.
QString ReadListText(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString RegisterQuestion() {
    return QStringLiteral("Register ") +
           QStringLiteral("RAV Editor as the default application for opening ZAN data files?");
}

QString UnregisterQuestion() {
    return QStringLiteral("Unregister ") +
           QStringLiteral("RAV Editor as the default application for opening ZAN data files?");
}

QString CannotCreateMessage(const QString &file, const QString &folder) {
    return QStringLiteral("Cannot create file %1, the user account may not have the required rights to create "
                          "files under %2.")
        .arg(file, folder);
}

QString CannotDeleteMessage(const QString &file, const QString &folder) {
    return QStringLiteral("Cannot delete file %1, the user account may not have the required rights to delete "
                          "files under %2.")
        .arg(file, folder);
}

QByteArray DesktopEntry() { return ReadResource(DesktopFileName); }
QByteArray MimePackage() { return ReadResource(MimePackageFileName); }
QByteArray IconSvg() { return ReadResource("raveditor.svg"); }

// The control-character check runs first, so nothing is built for a path that cannot be written.
// Example: "/opt/My App/rav" holds a space and becomes "\"/opt/My App/rav\" %f". The path a\b
// becomes "a\\b" inside the quotes, and then "a\\\\b" after the doubling below.
QString ExecLineFor(const QString &executable) {
    for (const QChar c : executable)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw EFileError(
                QStringLiteral("The program's path \"%1\" holds a control character and cannot be written in a "
                               "desktop entry")
                    .arg(executable));
    // Reserved characters make the argument quoted; inside the quotes ", `, $
    // and \ take a backslash.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    // One reserved character anywhere is enough to quote the whole path.
    bool quote = false;
    for (const QChar c : executable)
        if (reserved.contains(c))
            quote = true;
    QString arg;
    if (quote) {
        arg = QStringLiteral("\"");
        for (const QChar c : executable) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = executable;
    }
    // In Exec, '%' starts a field code, so "/x/50%/rav" must become "/x/50%%/rav". Without this,
    // the path would be read as a code.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value is a string of the entry file, where a backslash is written twice.
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return arg + QStringLiteral(" %f");
}

QByteArray DesktopEntryFor(const QString &executable) {
    // Only lines that begin exactly with "Exec=" are replaced, and every such line is. Line
    // endings come out as LF, with a final LF.
    const QStringList lines = LinesOf(QString::fromUtf8(DesktopEntry()));
    QStringList out;
    for (const QString &line : lines)
        out.append(line.startsWith(QLatin1StringView("Exec=")) ? QStringLiteral("Exec=") + ExecLineFor(executable)
                                                               : line);
    return TextOf(out).toUtf8();
}

QString DataHome() { return EnvFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString ConfigHome() { return EnvFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString MimeAppsListPath() { return ConfigHome() + QStringLiteral("/mimeapps.list"); }

// Example without a section: "x\n" becomes "x\n\n[Default
// Applications]\napplication/x-rav-data=raveditor.desktop;\n". The blank separator is added only
// when the last line is not blank.
QString SetDefaultIn(const QString &listText, const QString &mimeType, const QString &desktop) {
    QStringList lines = LinesOf(listText);
    const TSection section = FindDefaultSection(lines);
    if (section.Header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1StringView(DefaultSection));
        lines.append(EntryLine(mimeType, {desktop}));
        return TextOf(lines);
    }
    bool found = false;
    // Every matching line in the section is rewritten, duplicates included. "t=other.desktop;"
    // becomes "t=raveditor.desktop;other.desktop;".
    for (qsizetype i = section.Header + 1; i < section.End; ++i) {
        QString key;
        QStringList entries;
        if (!SplitEntryLine(lines[i], &key, &entries) || key != mimeType)
            continue;
        // Ours first; the others stay behind it, so that taking ours out
        // later gives the type back to the program that had it.
        entries.removeAll(desktop);
        entries.prepend(desktop);
        lines[i] = EntryLine(mimeType, entries);
        found = true;
    }
    if (!found)
        lines.insert(section.End, EntryLine(mimeType, {desktop}));
    return TextOf(lines);
}

// When nothing matched, the original text is returned untouched, so the caller's inequality test
// skips the write.
QString RemoveDefaultIn(const QString &listText, const QString &mimeType, const QString &desktop) {
    QStringList lines = LinesOf(listText);
    const TSection section = FindDefaultSection(lines);
    if (section.Header < 0)
        return listText;
    bool changed = false;
    // The loop walks backwards so that removeAt never shifts lines not yet visited.
    for (qsizetype i = section.End - 1; i > section.Header; --i) {
        QString key;
        QStringList entries;
        if (!SplitEntryLine(lines[i], &key, &entries) || key != mimeType || !entries.contains(desktop))
            continue;
        entries.removeAll(desktop);
        if (entries.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = EntryLine(mimeType, entries);
        changed = true;
    }
    return changed ? TextOf(lines) : listText;
}

// Only the first line with the type's key decides. "t=;" has no entries and therefore gives false.
bool IsDefaultIn(const QString &listText, const QString &mimeType, const QString &desktop) {
    const QStringList lines = LinesOf(listText);
    const TSection section = FindDefaultSection(lines);
    if (section.Header < 0)
        return false;
    for (qsizetype i = section.Header + 1; i < section.End; ++i) {
        QString key;
        QStringList entries;
        if (SplitEntryLine(lines[i], &key, &entries) && key == mimeType)
            return !entries.isEmpty() && entries.first() == desktop;
    }
    return false;
}

// Output and errors are merged, so the tool's own message ends up in the error text on a non-zero
// exit.
void UpdateMimeDatabase(const QString &mimeFolder) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        throw EFileError(QStringLiteral("Cannot update the MIME database under \"%1\": update-mime-database is "
                                        "not installed (package shared-mime-info).")
                             .arg(mimeFolder));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {mimeFolder});
    // The wait is at most 60 s. This also returns false when the tool failed to start, and
    // errorString then says why.
    if (!process.waitForFinished(60000)) {
        // The short wait after kill lets the process end before QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
        throw EFileError(QStringLiteral("Cannot update the MIME database under \"%1\": %2")
                             .arg(mimeFolder, process.errorString()));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw EFileError(QStringLiteral("Cannot update the MIME database under \"%1\": %2")
                             .arg(mimeFolder, QString::fromLocal8Bit(process.readAll()).trimmed()));
}

// The files and the MIME database come before the list. If an earlier step fails, the type is
// never made the default of an entry that is not there.
void Register(const QString &executable) {
    const QString data = DataHome();
    WriteUserFile(DesktopFilePath(), DesktopEntryFor(executable), data);
    WriteUserFile(MimePackagePath(), MimePackage(), data);
    WriteUserFile(IconPath(), IconSvg(), data);
    UpdateMimeDatabase(MimeFolder());

    const QString list = MimeAppsListPath();
    const QString text = ReadListText(list);
    const QString changed = SetDefaultIn(text, QLatin1StringView(MimeType), QLatin1StringView(DesktopFileName));
    // The list is rewritten only on a real change, with ConfigHome as the folder named in errors.
    if (changed != text)
        WriteUserFile(list, changed.toUtf8(), ConfigHome());
}

void Unregister() {
    const QString list = MimeAppsListPath();
    const QString text = ReadListText(list);
    const QString changed = RemoveDefaultIn(text, QLatin1StringView(MimeType), QLatin1StringView(DesktopFileName));
    // A failure to write the list is reported as a failure to delete, because unregistering is the
    // operation that asked for the write.
    if (changed != text) {
        try {
            safewrite::WriteFile(list, changed.toUtf8());
        } catch (const ERavError &e) {
            throw EFileError(CannotDeleteMessage(list, ConfigHome()) + QLatin1Char('\r') + e.Message());
        }
    }
    const QString data = DataHome();
    RemoveUserFile(DesktopFilePath(), data);
    RemoveUserFile(IconPath(), data);
    // Existence is tested before removal, so the database is rebuilt only when a package was
    // actually there to remove.
    const bool hadPackage = QFileInfo::exists(MimePackagePath());
    RemoveUserFile(MimePackagePath(), data);
    if (hadPackage)
        UpdateMimeDatabase(MimeFolder());
}

bool IsRegistered() {
    // The result depends only on the list. The per-user files are not checked.
    try {
        return IsDefaultIn(ReadListText(MimeAppsListPath()), QLatin1StringView(MimeType),
                           QLatin1StringView(DesktopFileName));
    } catch (const ERavError &) {
        return false;  // an unreadable list names no default
    }
}

} // namespace association
