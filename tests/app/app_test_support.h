#pragma once
// Shared by the window-area tests: the settings store lives in a temporary
// XDG_CONFIG_HOME set up before any test runs, and small files are written
// into temporary folders.

#include <QString>

#include <memory>

class QSettings;

namespace apptest {

// The temporary folder XDG_CONFIG_HOME points at for this test program.
QString ConfigHome();
// The temporary folder XDG_DATA_HOME points at.
QString DataHome();

// Writes `text` (INI syntax) to a new file of its own under the config home
// and opens it: a store read from its text, shared with no other test.
std::unique_ptr<QSettings> StoreFromText(const QByteArray &text);

// The whole text of a file.
QByteArray FileText(const QString &path);

// Creates (or overwrites) `path` with `text`.
void WriteFile(const QString &path, const QByteArray &text = "x");

} // namespace apptest
