#pragma once
// What the diagram tests share: building a record's sails by hand.

#include "record/dat_record.h"
#include "record/sail_inventory.h"

#include <initializer_list>
#include <utility>

namespace diagramtest {

// Appends an active sail of `kind` (id "S<n>") with the given values.
inline void AddSail(TZanDatRecord &r, TSailKind kind, std::initializer_list<std::pair<const char *, double>> values) {
    TSailRecord &t = *r.Sails().Sail(kind);
    t.DataSet.Append();
    t.SailField(QStringLiteral("SailId")).SetAsString(QStringLiteral("S%1").arg(t.RowCount() + 1));
    t.SailField(QStringLiteral("Active")).SetAsBoolean(true);
    for (const auto &[name, v] : values)
        t.SailField(QString::fromLatin1(name)).SetAsFloat(v);
    t.DataSet.Post();
}

} // namespace diagramtest
