// Conversion of a whole record between the metric and the imperial system.

#include "record/dat_record.h"

namespace {

// Only double fields that are stored (not calculated) and whose entity has a unit conversion
// change; all other fields keep their values.
bool Converts(const TCustomModernField &f) {
    return f.FieldType() == TZanFieldType::ftR8 && !f.IsCalculated() && units::CanConvert(f.Def().Entity);
}

template <class TTable>
void ConvertTable(TTable &table, int fieldCount, bool toMetric) {
    // Each row is visited in turn, and it is posted only when at least one cell was converted, so
    // untouched rows leave no change behind.
    table.DataSet.ForEachRow([&]() {
        bool changed = false;
        for (int i = 0; i < fieldCount; ++i) {
            auto *f = table.FieldAt(i);
            if (Converts(*f) && !f->IsNull()) {
                f->ConvertUnits(toMetric);
                changed = true;
            }
        }
        if (changed)
            table.DataSet.Post();
    });
}

} // namespace

void TZanDatRecord::ConvertUnits() {
    // The direction is taken from the current flag, so a second call converts back.
    const bool toMetric = !Metric();
    for (int i = 0; i < FieldCount(); ++i) {
        TZanDatField *f = DatFields(i);
        if (Converts(*f) && !f->IsNull())
            f->ConvertUnits(toMetric);
    }
    const bool sailsReadOnly = FSails->Count() > 0 && FSails->Sails(0).DataSet.ReadOnly();
    // Read-only is lifted so that ConvertTable can post the converted rows, and restored
    // afterwards.
    FSails->SetReadOnly(false);
    FInventory->SetReadOnly(false);
    for (int t = 0; t < FSails->Count(); ++t)
        ConvertTable(FSails->Sails(t), FSails->Sails(t).FieldCount(), toMetric);
    for (int t = 0; t < FInventory->Count(); ++t)
        ConvertTable(FInventory->Invs(t), FInventory->Invs(t).FieldCount(), toMetric);
    FSails->SetReadOnly(sailsReadOnly);
    FInventory->SetReadOnly(sailsReadOnly);
    // The flag is changed only after every value has been converted.
    GetDatField(QStringLiteral("Metric"))->SetAsInteger(toMetric ? 1 : 0);
}
