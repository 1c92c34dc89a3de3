// Reading data files for the commands: paths made absolute, and a legacy
// fixed-column file (.dat) read through the legacy reader, as the editor opens it.

#include "cli/commands.h"
#include "record/dat_record.h"

#include <QFileInfo>

namespace cli {

QString AbsolutePath(const std::string &path) { return QFileInfo(QString::fromStdString(path)).absoluteFilePath(); }

bool IsLegacyDataFile(const QString &path) { return path.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive); }

void LoadRecord(TZanDatRecord &record, const QString &path) {
    if (IsLegacyDataFile(path))
        record.LoadDat_Legacy(path);
    else
        record.LoadDat(path);
}

std::unique_ptr<TZanDatRecord> LoadRecord(const std::string &path) {
    auto record = std::make_unique<TZanDatRecord>();
    LoadRecord(*record, AbsolutePath(path));
    return record;
}

} // namespace cli
