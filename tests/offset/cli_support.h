#pragma once
// What the `rav offset` command tests share: the example hulls and small
// files written into a temporary folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace offsetclitest {

inline const QString kTextExample = QStringLiteral(RAV_SOURCE_DIR "/examples/Shearwater.off");
inline const QString kXmlExample = QStringLiteral(RAV_SOURCE_DIR "/examples/Shearwater_v2.off");

// Writes `content` to `name` in the folder; the path written.
inline QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(content);
    return path;
}

// A file's bytes, empty when it cannot be read.
inline QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace offsetclitest
