// Reading an input file: regular files only, up to a limit, named in every refusal.

#include "../qt_printers.h"

#include "core/errors.h"
#include "core/input_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Returns false when the file cannot be opened or fewer bytes are written than given, so each test
// can ASSERT its fixture into place.
bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(InputFile, ReadsARegularFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Seven bytes, including a zero and a 0xFF byte, are repeated to 70,000 bytes; this shows that
    // the read is binary and is not cut at a zero.
    const QByteArray content = QByteArray("<ZAN>\0\xFF", 7).repeated(10000);
    const QString path = dir.filePath(QStringLiteral("boat.dxt"));
    ASSERT_TRUE(WriteFile(path, content));
    EXPECT_EQ(inputfile::ReadInputFile(path), content);
    // An empty file is valid input and gives an empty array, not an error.
    const QString empty = dir.filePath(QStringLiteral("empty.dat"));
    ASSERT_TRUE(WriteFile(empty, QByteArray()));
    EXPECT_EQ(inputfile::ReadInputFile(empty), QByteArray());
}

TEST(InputFile, LimitIsInclusive) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("boat.dxt"));
    ASSERT_TRUE(WriteFile(path, QByteArray(1000, 'x')));
    EXPECT_EQ(inputfile::ReadInputFile(path, 1000).size(), 1000);
    // One byte over the limit is refused, and the message names both the path and the limit.
    EXPECT_EQ(ErrorOf([&]() { inputfile::ReadInputFile(path, 999); }),
              QStringLiteral("\"%1\" is larger than 999 bytes, the limit for a file read by this program").arg(path));
    // The default limit is 64 MiB.
    EXPECT_EQ(inputfile::kMaxInputFileSize, 64LL * 1024 * 1024);
}

TEST(InputFile, WhatIsNoRegularFileIsRefusedUnread) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.dxt"));
    // Opening a FIFO for reading blocks until a writer appears, so this case also checks that the
    // type is refused without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // a socket bound to a path (the path must fit sun_path)
    const QString socketPath = dir.filePath(QStringLiteral("s.dxt"));
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    // sun_path needs room for a terminating zero, which the zero-initialised addr supplies, so the
    // encoded path must be strictly shorter than the field.
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    // Binding creates the socket file on disk. Its expected message is an open failure with
    // ENXIO's text, unlike the type refusals for the folder, device and pipe.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    const QString missing = dir.filePath(QStringLiteral("missing.dxt"));
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {dir.path(), QStringLiteral("\"%1\" is a folder, not a regular file, and is not read").arg(dir.path())},
        {QStringLiteral("/dev/zero"), QStringLiteral("\"/dev/zero\" is a device, not a regular file, and is not read")},
        {fifo, QStringLiteral("\"%1\" is a pipe, not a regular file, and is not read").arg(fifo)},
        {socketPath, QStringLiteral("Cannot open \"%1\": No such device or address").arg(socketPath)},
        {missing, QStringLiteral("Cannot open \"%1\": No such file or directory").arg(missing)},
        {QString(), QStringLiteral("No file name given")},
    };
    // Each case is compared by its full message text, and SCOPED_TRACE labels any failure with the
    // path being read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ErrorOf<EFileError>([&]() { inputfile::ReadInputFile(c.path); }), c.message);
    }
    ::close(s);
}
