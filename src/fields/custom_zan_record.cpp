/*
 * Builds one field object per definition, in definition order, so a field's position in FFields
 * equals its definition index. Every name lookup asks the definitions' index for that position and
 * then picks the field at the same slot. The positions of "Metric" and "FileOff" are found once,
 * at construction, so Metric and IsOneDesign read them directly and give a fixed answer when the
 * field is absent. The Get lookups are the Find lookups, except that they raise EFieldError where
 * Find gives nullptr.
 */
#include "fields/custom_zan_record.h"

#include "core/errors.h"
#include "fields/zan_dat_field.h"

TCustomZanRecord::TCustomZanRecord(std::shared_ptr<const TFieldDefinitions> definitions)
    : FDefinitions(std::move(definitions)) {
    const auto &defs = FDefinitions->Fields();
    FFields.reserve(defs.size());
    for (const auto &def : defs)
        FFields.push_back(std::make_unique<TZanDatField>(this, def.get()));
    // Both indices stay -1 when the definitions lack the field; Metric and IsOneDesign test for
    // that before indexing FFields.
    FMetricIndex = FDefinitions->IndexOf(QStringLiteral("Metric"));
    FFileOffIndex = FDefinitions->IndexOf(QStringLiteral("FileOff"));
}

TCustomZanRecord::~TCustomZanRecord() = default;

bool TCustomZanRecord::Metric() const {
    if (FMetricIndex < 0)
        return true;
    const TZanDatField *f = FFields[static_cast<size_t>(FMetricIndex)].get();
    // Only a stored 0 makes the record non-metric; a null value or any other number, such as 1 or
    // -1, counts as metric.
    return f->IsNull() || f->AsInteger() != 0;
}

bool TCustomZanRecord::IsOneDesign() const {
    if (FFileOffIndex < 0)
        return false;
    const QString name = FFields[static_cast<size_t>(FFileOffIndex)]->AsString();
    // The extension is searched for only after the last separator of either kind. "dir.OD/boat"
    // (dot before slash) gives false, while "boats\x.od" gives true.
    const int slash = qMax(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    const int dot = name.lastIndexOf('.');
    if (dot <= slash)
        return false;
    // mid(dot) keeps the dot and the rest of the name, so only an extension of exactly ".OD"
    // matches; "x.ODX" does not.
    return name.mid(dot).compare(QLatin1String(".OD"), Qt::CaseInsensitive) == 0;
}

TZanDatField *TCustomZanRecord::FindDatField(const QString &name) const {
    const int i = FDefinitions->IndexOf(name);
    return i < 0 ? nullptr : FFields[static_cast<size_t>(i)].get();
}

TZanDatField *TCustomZanRecord::FindDatField(const char *name) const {
    const int i = FDefinitions->IndexOf(QLatin1String(name));
    return i < 0 ? nullptr : FFields[static_cast<size_t>(i)].get();
}

TZanDatField *TCustomZanRecord::GetDatField(const char *name) const {
    if (TZanDatField *f = FindDatField(name))
        return f;
    throw EFieldError(QStringLiteral("Datfield \"%1\" is unknown.").arg(QLatin1String(name)));
}

TZanDatField *TCustomZanRecord::GetDatField(const QString &name) const {
    TZanDatField *f = FindDatField(name);
    if (!f)
        throw EFieldError(QStringLiteral("Datfield \"%1\" is unknown.").arg(name));
    return f;
}
