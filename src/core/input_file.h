#pragma once
// Reading a file the program takes as input (a data file, a legacy .dat file,
// an XML document) into memory. Only a regular file is read: a folder, a
// device such as /dev/zero, a pipe or a socket is refused before a byte is
// read, and so is a file larger than the limit, so that a wrong name never
// makes the program read without end or run out of memory.

#include <QByteArray>
#include <QString>

namespace inputfile {

// Real data files are tens of kilobytes; nothing the program reads comes near this.
constexpr qint64 kMaxInputFileSize = 64LL * 1024 * 1024;

// The whole content of `path`. Raises EFileError naming the file: it cannot be
// opened, it is no regular file, or it is larger than `limit` bytes.
QByteArray ReadInputFile(const QString &path, qint64 limit = kMaxInputFileSize);

} // namespace inputfile
