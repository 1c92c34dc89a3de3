#pragma once
// The desktop's file association for data files: a desktop entry
// "raveditor.desktop" that opens `*.dxt` files, the MIME type
// "application/x-rav-data" ("RAV Data File", an XML document whose root element
// is ZAN) and the program's icon. The installed copies come from the build's
// install rules; Register writes the same files for the current user under
// $XDG_DATA_HOME with the running executable's path and makes our entry the
// default for the type in $XDG_CONFIG_HOME/mimeapps.list.
//
// "Registered" means exactly: in the [Default Applications] section of the
// user's mimeapps.list, the first entry listed for the type is ours.
// Unregistering takes our entry out of that list and removes our per-user
// files; another program's default and every other line stay as they were.
//
// Failures raise EFileError with the messages below, naming the file; the
// steps done before a failure stay done.

#include "core/errors.h"

#include <QByteArray>
#include <QString>

namespace association {

inline constexpr char MimeType[] = "application/x-rav-data";
inline constexpr char DesktopFileName[] = "raveditor.desktop";
inline constexpr char MimePackageFileName[] = "raveditor.xml";
inline constexpr char IconName[] = "raveditor";
inline constexpr char DefaultSection[] = "[Default Applications]";

// The command's question, caption "Confirmation", Yes/No with Yes the default.
QString RegisterQuestion();    // "Register RAV Editor as the default application for opening ZAN data files?"
QString UnregisterQuestion();  // "Unregister RAV Editor as the default application for opening ZAN data files?"
// The error texts: `file` the file, `folder` the base folder it lies under.
QString CannotCreateMessage(const QString &file, const QString &folder);
QString CannotDeleteMessage(const QString &file, const QString &folder);

// The files as the program carries them (the installed copies are the same
// bytes): the desktop entry (Exec=raveditor %f), the MIME package and the icon.
QByteArray DesktopEntry();
QByteArray MimePackage();
QByteArray IconSvg();

// The desktop entry with Exec= naming `executable` (an absolute path), quoted
// as desktop entries require when it holds spaces or other reserved
// characters. A path with a control character cannot be written in an entry:
// EFileError.
QByteArray DesktopEntryFor(const QString &executable);
// The Exec= value for `executable`: the quoted path, a space and "%f".
QString ExecLineFor(const QString &executable);

// The user's folders: $XDG_DATA_HOME (default ~/.local/share) and
// $XDG_CONFIG_HOME (default ~/.config); a relative value counts as unset.
QString DataHome();
QString ConfigHome();
QString MimeAppsListPath();  // ConfigHome() + "/mimeapps.list"

// Edits of the text of a mimeapps.list; every line not named stays as it was.
// Makes `desktop` the default of `mimeType`: our entry first in the type's
// line of [Default Applications], the entries that were there kept behind it
// (so that removing ours gives the type back to its former default); the
// line, or the section, is added when missing.
QString SetDefaultIn(const QString &listText, const QString &mimeType, const QString &desktop);
// Takes `desktop` out of the type's line of [Default Applications]; the line
// goes only when nothing else is left in it.
QString RemoveDefaultIn(const QString &listText, const QString &mimeType, const QString &desktop);
// Whether `desktop` is the first entry of the type's line in [Default Applications].
bool IsDefaultIn(const QString &listText, const QString &mimeType, const QString &desktop);

// The per-user registration.
void Register(const QString &executable);
void Unregister();
bool IsRegistered();

// update-mime-database on `mimeFolder` (run directly, without a shell).
// Raises EFileError when the program is missing or fails.
void UpdateMimeDatabase(const QString &mimeFolder);

} // namespace association
