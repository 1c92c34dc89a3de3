// The legacy offset formats: the text file (.off), its whitespace variant
// (.ofe) and the binary file, read into a fresh TOffsetFile and written back.

#include "offset/offset_file.h"

void TOffsetFile::ReadText(const QByteArray &, const QString &) { throw EOffsetError("not available yet"); }
void TOffsetFile::ReadOFE(const QByteArray &, const QString &) { throw EOffsetError("not available yet"); }
void TOffsetFile::ReadBinary(const QByteArray &, const QString &) { throw EOffsetError("not available yet"); }
QByteArray TOffsetFile::ToText(bool, QStringList *) const { throw EOffsetError("not available yet"); }
QByteArray TOffsetFile::ToOFE(bool, QStringList *) const { throw EOffsetError("not available yet"); }
QByteArray TOffsetFile::ToBinary(bool, QStringList *) const { throw EOffsetError("not available yet"); }
QStringList TOffsetFile::Unholdable(TOffsetFormat) const { throw EOffsetError("not available yet"); }

QByteArray TOffsetFile::ToBytes(TOffsetFormat AFormat, bool ALossy, QStringList *ADropped) const
{
    switch (AFormat) {
    case TOffsetFormat::ofXML: return ToXMLBytes();
    case TOffsetFormat::ofText: return ToText(ALossy, ADropped);
    case TOffsetFormat::ofBinary: return ToBinary(ALossy, ADropped);
    case TOffsetFormat::ofOFE: return ToOFE(ALossy, ADropped);
    }
    return {};
}
