// Reading data files for the commands: paths made absolute, and a legacy
// fixed-column file (.dat) read through the legacy reader, as the editor opens it.

#include "cli/commands.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "record/dat_record.h"

#include <QFileInfo>
#include <cstdio>

namespace cli {

QString AbsolutePath(const std::string &path) { return QFileInfo(QString::fromStdString(path)).absoluteFilePath(); }

void PrintWarning(const QString &message) {
    QString text = message;
    // Pairs are replaced before lone carriage returns, so "a\r\nb" becomes "a\nb" and not two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    std::fprintf(stderr, "rav: warning: %s\n", text.toLocal8Bit().constData());
}

void RefuseNewerVersion(const TZanDatRecord &record, bool force) {
    // Only a record loaded from a newer data version, without force, reaches the throw.
    if (!record.IsNewerVersion() || force)
        return;
    throw ERavError(QStringLiteral("Not saved: \"%1\" has data version %2, newer than %3, and saving it as %3 "
                                   "would lose what the newer version holds; use --force to save it anyway")
                        .arg(record.DatFileName(), textformat::FloatToInvariant(record.Version),
                             textformat::FloatToInvariant(record.CurrentDataVersion())));
}

// Decided by the suffix alone and case-insensitively: "BOAT.DAT" counts as legacy, and the content
// is never looked at.
bool IsLegacyDataFile(const QString &path) { return path.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive); }

void LoadRecord(TZanDatRecord &record, const QString &path, bool printWarnings) {
    if (IsLegacyDataFile(path))
        record.LoadDat_Legacy(path);
    else
        record.LoadDat(path);
    // With printWarnings false the warnings stay in record.LoadWarnings for the caller to report.
    if (printWarnings)
        for (const QString &warning : record.LoadWarnings)
            PrintWarning(warning);
}

std::unique_ptr<TZanDatRecord> LoadRecord(const std::string &path) {
    auto record = std::make_unique<TZanDatRecord>();
    // The relative path is resolved against the current folder first; the caller owns the returned
    // record.
    LoadRecord(*record, AbsolutePath(path));
    return record;
}

} // namespace cli
