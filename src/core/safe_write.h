#pragma once
// The one way this program writes a file. The new text goes to a temporary
// file in the target's folder and is flushed to disk; only then is the old
// file hard-linked to its backup name (when a backup is asked for) and the
// temporary file renamed over the target, so the target name never stops
// existing and always holds a complete file: the old one or the new one.
// Last, the folder is flushed so that the rename survives a power cut.
//
// A target that is a symbolic link is followed: the file it points to is
// replaced (or created) and the link stays. The replaced file's permissions
// (and, where allowed, its owner and group) pass to the new file; a new file
// gets the permissions the process's umask allows.
//
// Every failure raises EFileError naming the file with the system's reason,
// and leaves the target and every backup as they were; the temporary file is
// removed.

#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace safewrite {

// The steps of a save, in order. wsCopyBackup is taken only where the file
// system has no hard links: the backup is then a copy, written through its
// own temporary file and moved to the backup name without replacing anything.
enum class TWriteStep {
    wsCreateTemp,
    wsWrite,
    wsSyncFile,
    wsLinkBackup,
    wsCopyBackup,
    wsRename,
    wsSyncFolder,
};
const char *StepName(TWriteStep step);

struct TWriteOptions {
    // The names the backup of the replaced file may take, in order of
    // preference, given the path of the file that is replaced (links
    // followed). The first name that does not exist is taken; an existing
    // name is never overwritten, and when none is free the save is refused.
    // Not set: no backup. A new file gets no backup.
    std::function<QStringList(const QString &file)> backupNames;
    // The new file keeps the replaced file's modification time.
    bool keepModificationTime = false;
};

struct TWriteResult {
    QString file;     // the file written: the target with symbolic links followed
    QString backup;   // the backup of the replaced file; empty when none was made
};

// Writes `bytes` to `path` as described above.
TWriteResult WriteFile(const QString &path, const QByteArray &bytes, const TWriteOptions &options = {});

// Test hook: called before each step; a non-zero result is an errno value with which the step then fails, as if
// the system had returned it. Installed for the lifetime of the object.
using TFailureHook = std::function<int(TWriteStep step)>;
class TInjectFailures {
public:
    explicit TInjectFailures(TFailureHook hook);
    ~TInjectFailures();
    TInjectFailures(const TInjectFailures &) = delete;
    TInjectFailures &operator=(const TInjectFailures &) = delete;

private:
    TFailureHook FPrevious;
};

} // namespace safewrite
