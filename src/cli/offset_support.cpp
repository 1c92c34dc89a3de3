// The helpers shared by the `rav offset` subcommands.

#include "cli/offset_support.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace cli::offsetcli {

// A number as stored; what is not finite has no JSON number: null.
QJsonValue Num(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null); }

QJsonArray Vec(const geometry::TVector &v) { return QJsonArray{Num(v.x), Num(v.y), Num(v.z)}; }

// The shortest text that reads back as the same number; "inf", "-inf" and
// "nan" for what is not finite.
QString Text(double v) {
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return textformat::FloatToInvariant(v);
}

void Write(const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout); }

std::unique_ptr<TOffsetFile> LoadOffset(const QString &path) {
    auto file = std::make_unique<TOffsetFile>();
    file->Load(path);
    return file;
}

// Without a --format: .ofe the whitespace variant, .bof binary, anything else XML.
TOffsetFormat FormatByExtension(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ofe"))
        return TOffsetFormat::ofOFE;
    if (suffix == QLatin1String("bof"))
        return TOffsetFormat::ofBinary;
    return TOffsetFormat::ofXML;
}

// An output file that exists is replaced only when asked.
void RefuseExisting(const QString &out, bool force) {
    const QFileInfo info(out);
    if (!force && (info.exists() || info.isSymLink()))
        throw EFileError(QStringLiteral("%1: the file exists; use --force to replace it").arg(out));
}

} // namespace cli::offsetcli
