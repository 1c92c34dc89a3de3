#pragma once
// What the benchmark programs share: the bytes of a bundled example file.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

// The example file `name` from examples/; a missing file stops the program,
// since every figure measured without it would be meaningless.
inline QByteArray ExampleBytes(const char *name) {
    QFile f(QStringLiteral(RAV_SOURCE_DIR "/examples/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
        std::exit(2);
    }
    return f.readAll();
}
