/*
 * Reads a whole input file through POSIX descriptors. It opens the file without blocking and
 * refuses anything but a regular file by its fstat mode. It checks the size fstat reports against
 * the limit, then reads in 64 KiB chunks and checks the limit again as data arrives. Each failure
 * raises EFileError naming the path, with the strerror text for system errors, and TDescriptor
 * closes the descriptor on every exit.
 */
#include "core/input_file.h"

#include "core/errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inputfile {

namespace {

QString SizeText(qint64 bytes) {
    // Whole multiples of 1024 * 1024 print as MB: the default limit gives "64 MB", while a limit
    // of 1000 gives "1000 bytes".
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

QString TooLarge(const QString &path, qint64 limit) {
    return QStringLiteral("\"%1\" is larger than %2, the limit for a file read by this program").arg(path, SizeText(limit));
}

// Closes the descriptor on every way out.
struct TDescriptor {
    int fd;
    // A negative fd means the open failed, so there is nothing to close.
    ~TDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QByteArray ReadInputFile(const QString &path, qint64 limit) {
    if (path.isEmpty())
        throw EFileError(QStringLiteral("No file name given"));
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: opening a pipe must not wait for a writer before it is refused.
    TDescriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(info.st_mode)) {
        const QString kind = KindOf(info.st_mode);
        // The fallback text of KindOf starts with "not", so it takes the shorter message instead
        // of reading "is not a regular file, not a regular file".
        throw EFileError(kind.startsWith(QLatin1String("not"))
                             ? QStringLiteral("\"%1\" is not a regular file and is not read").arg(path)
                             : QStringLiteral("\"%1\" is %2, not a regular file, and is not read").arg(path, kind));
    }
    if (info.st_size > limit)
        throw EFileError(TooLarge(path, limit));

    // The size can change while the file is read (or be 0 for files the kernel
    // makes up): read up to one byte past the limit, whatever stat said.
    QByteArray data;
    data.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;
            throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (n == 0)
            break;
        // Checked before appending, so no more than limit bytes are ever kept, and a file that has
        // grown past the limit since fstat still fails.
        if (data.size() + n > limit)
            throw EFileError(TooLarge(path, limit));
        data.append(buffer, static_cast<qsizetype>(n));
    }
    return data;
}

} // namespace inputfile
