#include "core/safe_write.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace safewrite {

namespace {

TFailureHook &Hook() {
    static TFailureHook hook;
    return hook;
}

// The errno an installed test hook asks `step` to fail with, or 0.
int Injected(TWriteStep step) {
    const TFailureHook &hook = Hook();
    return hook ? hook(step) : 0;
}

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void Fail(const QString &path, int error) {
    throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(path, Reason(error)));
}

[[noreturn]] void FailBackup(int error) {
    throw EFileError(QStringLiteral("Could not rename the original file to keep it as backup.\r"
                                    "The error message is: %1")
                         .arg(Reason(error)));
}

// Folder and name of a path, split at the last slash without any lexical
// clean-up: ".." after a linked folder must mean what the system means by it.
QString FolderOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}
QString NameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool Exists(const QString &path) {
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0;
}

// A temporary file beside the target; removed unless the save got as far as
// renaming it into place.
class TTempFile {
public:
    TTempFile() = default;
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;
    ~TTempFile() {
        CloseQuietly();
        if (!FName.isEmpty())
            ::unlink(FName.constData());
    }

    // Creates it in `folder`, named after `name`; returns 0 or the errno.
    int Create(const QString &folder, const QString &name) {
        QByteArray pattern = Native(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;
        FFd = fd;
        FName = pattern;
        return 0;
    }
    int Write(const QByteArray &bytes) const {
        const char *p = bytes.constData();
        std::size_t left = static_cast<std::size_t>(bytes.size());
        while (left > 0) {
            const ssize_t n = ::write(FFd, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        return 0;
    }
    // Flushes the contents to disk and closes (a network file system may only
    // report a failed write when the file is closed).
    int SyncAndClose() {
        if (::fsync(FFd) != 0)
            return errno;
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }
    int Descriptor() const { return FFd; }
    const QByteArray &Name() const { return FName; }
    // The file now lives under another name: nothing to remove.
    void Release() { FName.clear(); }

private:
    void CloseQuietly() {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    int FFd = -1;
    QByteArray FName;
};

// The permissions (and owner and group, as far as this process may set them)
// of the replaced file, or those of a new file.
int TakeOwnerAndMode(const TTempFile &temp, bool existed, const struct stat &old) {
    if (existed) {
        // Only a privileged process may give a file away; a member of the
        // file's group may still keep the group.
        if (::fchown(temp.Descriptor(), old.st_uid, old.st_gid) != 0 &&
            ::fchown(temp.Descriptor(), static_cast<uid_t>(-1), old.st_gid) != 0) {
            // the new file stays this process's own
        }
    }
    const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    return ::fchmod(temp.Descriptor(), mode) == 0 ? 0 : errno;
}

int SyncFolder(const QString &folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot flush a folder; there is nothing more to do there.
    if (result == EINVAL || result == ENOTSUP)
        result = 0;
    return result;
}

// Whether a failed link() means the file system (or its policy) allows no
// hard link here, so that a copy has to serve as the backup.
bool NoHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV ||
           error == EMLINK;
}

int ReadAll(const QString &file, QByteArray &bytes) {
    const int fd = ::open(Native(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return 0;
}

// The backup as a copy, for file systems without hard links: written to a
// temporary file, flushed, and moved to the first free name without replacing
// a name that exists meanwhile. Returns the name taken.
QString CopyBackup(const QString &file, const struct stat &old, const QStringList &names, qsizetype first) {
    if (const int e = Injected(TWriteStep::wsCopyBackup))
        FailBackup(e);
    QByteArray bytes;
    if (const int e = ReadAll(file, bytes))
        FailBackup(e);
    for (qsizetype i = first; i < names.size(); ++i) {
        const QString &name = names[i];
        if (Exists(name))
            continue;
        TTempFile temp;
        int e = temp.Create(FolderOf(name), NameOf(name));
        if (e == 0 && ::fchmod(temp.Descriptor(), old.st_mode & 07777) != 0)
            e = errno;
        if (e == 0)
            e = temp.Write(bytes);
        if (e == 0)
            e = temp.SyncAndClose();
        if (e != 0)
            FailBackup(e);
        if (::renameat2(AT_FDCWD, temp.Name().constData(), AT_FDCWD, Native(name).constData(), RENAME_NOREPLACE) ==
            0) {
            temp.Release();
            return name;
        }
        e = errno;
        if (e == EEXIST)
            continue;   // taken in the meantime: the next name
        if (e != EINVAL)
            FailBackup(e);
        // The file system cannot refuse to replace; the name was free a moment ago.
        if (Exists(name))
            continue;
        if (::rename(temp.Name().constData(), Native(name).constData()) != 0)
            FailBackup(errno);
        temp.Release();
        return name;
    }
    return QString();
}

[[noreturn]] void FailNoBackupName(const QString &path, const QStringList &names) {
    throw EFileError(QStringLiteral("Cannot write \"%1\": every backup name from \"%2\" to \"%3\" is taken. "
                                    "Move old backups away and save again.")
                         .arg(path, names.first(), names.last()));
}

// Keeps the replaced file under the first free backup name. A hard link: the
// backup is the very file that was there, never a half-written one.
QString MakeBackup(const QString &path, const QString &file, const struct stat &old, const QStringList &names) {
    qsizetype first = 0;
    while (first < names.size() && Exists(names[first]))
        ++first;
    if (first == names.size())
        FailNoBackupName(path, names);
    int error = Injected(TWriteStep::wsLinkBackup);
    if (error == 0) {
        const QByteArray source = Native(file);
        for (qsizetype i = first; i < names.size(); ++i) {
            if (::link(source.constData(), Native(names[i]).constData()) == 0)
                return names[i];
            if (errno != EEXIST) {
                error = errno;
                break;
            }
        }
        if (error == 0)
            FailNoBackupName(path, names);
    }
    if (!NoHardLinks(error))
        FailBackup(error);
    const QString copy = CopyBackup(file, old, names, first);
    if (copy.isEmpty())
        FailNoBackupName(path, names);
    return copy;
}

// The path a chain of symbolic links starting at `path` ends at (the path
// itself when it is no link); the end need not exist. Fails for a loop.
QString ResolveLinks(const QString &path) {
    QString current = path;
    if (!current.startsWith(QLatin1Char('/')))
        current = QDir::currentPath() + QLatin1Char('/') + current;
    // The same limit the system puts on a chain of links.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        const QByteArray native = Native(current);
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(native.constData(), buffer.data(), buffer.size());
        if (n < 0)
            Fail(path, errno);
        if (static_cast<std::size_t>(n) >= buffer.size())   // the link changed under us
            Fail(path, ENAMETOOLONG);
        const QString target = QFile::decodeName(QByteArray(buffer.data(), n));
        current = target.startsWith(QLatin1Char('/')) ? target : FolderOf(current) + QLatin1Char('/') + target;
    }
    Fail(path, ELOOP);
}

} // namespace

const char *StepName(TWriteStep step) {
    switch (step) {
    case TWriteStep::wsCreateTemp: return "create temporary file";
    case TWriteStep::wsWrite: return "write";
    case TWriteStep::wsSyncFile: return "flush file";
    case TWriteStep::wsLinkBackup: return "link backup";
    case TWriteStep::wsCopyBackup: return "copy backup";
    case TWriteStep::wsRename: return "rename";
    case TWriteStep::wsSyncFolder: return "flush folder";
    }
    return "?";
}

TWriteResult WriteFile(const QString &path, const QByteArray &bytes, const TWriteOptions &options) {
    TWriteResult result;
    result.file = ResolveLinks(path);
    const QString &file = result.file;
    const QString folder = FolderOf(file);

    struct stat old;
    std::memset(&old, 0, sizeof old);
    const bool existed = ::lstat(Native(file).constData(), &old) == 0;
    if (!existed && errno != ENOENT)
        Fail(path, errno);
    // Only a file is replaced: a folder would otherwise go to the backup name.
    if (existed && S_ISDIR(old.st_mode))
        throw EFileError(QStringLiteral("Cannot write \"%1\": it is a folder").arg(path));
    if (existed && !S_ISREG(old.st_mode))
        throw EFileError(QStringLiteral("Cannot write \"%1\": it is not a file").arg(path));

    // With a backup asked for and no name free, nothing is written at all.
    QStringList backupNames;
    if (existed && options.backupNames) {
        backupNames = options.backupNames(file);
        if (!backupNames.isEmpty() && Exists(backupNames.last())) {
            bool anyFree = false;
            for (const QString &name : backupNames)
                if (!Exists(name)) {
                    anyFree = true;
                    break;
                }
            if (!anyFree)
                FailNoBackupName(path, backupNames);
        }
    }

    TTempFile temp;
    int e = Injected(TWriteStep::wsCreateTemp);
    if (e == 0)
        e = temp.Create(folder, NameOf(file));
    if (e == 0)
        e = TakeOwnerAndMode(temp, existed, old);
    if (e != 0)
        Fail(path, e);

    e = Injected(TWriteStep::wsWrite);
    if (e == 0)
        e = temp.Write(bytes);
    if (e == 0 && options.keepModificationTime && existed) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
        if (::futimens(temp.Descriptor(), times) != 0)
            e = errno;
    }
    if (e != 0)
        Fail(path, e);

    e = Injected(TWriteStep::wsSyncFile);
    if (e == 0)
        e = temp.SyncAndClose();
    if (e != 0)
        Fail(path, e);

    if (!backupNames.isEmpty())
        result.backup = MakeBackup(path, file, old, backupNames);

    e = Injected(TWriteStep::wsRename);
    if (e == 0 && ::rename(temp.Name().constData(), Native(file).constData()) != 0)
        e = errno;
    if (e != 0) {
        // The old file stays where it was; the backup made for it goes again.
        if (!result.backup.isEmpty())
            ::unlink(Native(result.backup).constData());
        result.backup.clear();
        Fail(path, e);
    }
    temp.Release();

    // The new file is in place; make its name (and the backup's) last.
    e = Injected(TWriteStep::wsSyncFolder);
    if (e == 0)
        e = SyncFolder(folder);
    if (e == 0 && !result.backup.isEmpty() && FolderOf(result.backup) != folder)
        e = SyncFolder(FolderOf(result.backup));
    if (e != 0)
        Fail(path, e);
    return result;
}

TInjectFailures::TInjectFailures(TFailureHook hook) : FPrevious(std::move(Hook())) { Hook() = std::move(hook); }

TInjectFailures::~TInjectFailures() { Hook() = std::move(FPrevious); }

} // namespace safewrite
