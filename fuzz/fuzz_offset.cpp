// Fuzzer of the offset file readers (XML, legacy text, .ofe, legacy binary):
// the bytes are the whole file. It is read as the program reads it (the
// format by its first bytes) and, when that gives a text file, once more as
// an .ofe file. Every file that loads is written in each format, dropping
// what a format cannot hold, and must read back; when a format holds all of
// it, the digests must survive the trip.

#include "fuzz_support.h"

#include "offset/offset_file.h"

#include <cstdio>

namespace {

[[noreturn]] void Finding(const char *what, TOffsetFormat format, const QString &detail) {
    std::fprintf(stderr, "fuzz_offset: %s (%s): %s\n", what, qPrintable(OffsetFormatName(format)),
                 qPrintable(detail));
    std::abort();
}

void WriteAndReadBack(const TOffsetFile &f) {
    for (TOffsetFormat format :
         {TOffsetFormat::ofXML, TOffsetFormat::ofText, TOffsetFormat::ofBinary, TOffsetFormat::ofOFE}) {
        const bool holdsAll = f.Unholdable(format).isEmpty();
        QByteArray out;
        QStringList dropped;
        try {
            out = f.ToBytes(format, true, &dropped);
        } catch (const ERavError &e) {
            Finding("a lossy write failed", format, e.Message());
        }
        if (holdsAll != dropped.isEmpty())
            Finding("the dropped list disagrees with Unholdable", format, dropped.join(QStringLiteral("; ")));
        TOffsetFile g;
        try {
            g.LoadFromBytes(out, format == TOffsetFormat::ofOFE, QStringLiteral("written"));
        } catch (const ERavError &e) {
            Finding("a written file does not read back", format, e.Message());
        }
        if (g.LoadedFormat() != format)
            Finding("a written file reads as another format", format, OffsetFormatName(g.LoadedFormat()));
        if (holdsAll && (g.SHA_Header() != f.SHA_Header() || g.SHA_Stations() != f.SHA_Stations() ||
                         g.SHA_Appendages() != f.SHA_Appendages()))
            Finding("a file the format holds came back changed", format, QString());
    }
}

void LoadAndWrite(const QByteArray &bytes, bool ofe) {
    TOffsetFile f;
    try {
        f.LoadFromBytes(bytes, ofe, QStringLiteral("fuzz.off"));
    } catch (const ERavError &) {
        return;
    }
    WriteAndReadBack(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzzsupport::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzzsupport::Bytes(data, size);
    LoadAndWrite(bytes, false);
    if (!bytes.isEmpty() && DetectOffsetFormat(bytes, true) == TOffsetFormat::ofOFE)
        LoadAndWrite(bytes, true);
    return 0;
}
