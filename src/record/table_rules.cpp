// The rules of the sail inventory and of the measurement inventory. Both only
// read, and read rows in place (TDataSet::ReadRows, CellValue): the tables'
// cursors, states and pending edits stay as they are, and a row in edit or
// being inserted is checked with the values it holds.

#include "core/numeric.h"
#include "fields/units.h"
#include "record/dat_record.h"
#include "record/inventory.h"
#include "record/sail_dimensions.h"
#include "record/sail_inventory.h"

#include <algorithm>
#include <vector>

namespace {

constexpr auto sevWarning = TZANValidationErrorSeverity::sevWarning;
constexpr auto sevSerious = TZANValidationErrorSeverity::sevSerious;
constexpr auto sevFatal = TZANValidationErrorSeverity::sevFatal;

// Display text for the flying option named in the inside-shrouds message; a value outside the four
// cases gives an empty string.
QString FlyingKindText(TFlyingKind kind) {
    switch (kind) {
    case TFlyingKind::flyNo: return QStringLiteral("No");
    case TFlyingKind::flyYes: return QStringLiteral("Yes");
    case TFlyingKind::flyInner: return QStringLiteral("Inner");
    case TFlyingKind::flyInsideShrouds: return QStringLiteral("Inside shrouds");
    }
    return QString();
}

// The text of a ballast row's kind: the description of its flag
// ("Movable non dischargeable"), or the cell's display text for a value
// without one. Read from the row, the cursor stays where it is.
QString BallastKindText(const TInvRecord &table, int row) {
    const TInvField *kind = table.FindInvField(QStringLiteral("Kind"));
    if (!kind)
        return QString();
    const TDataSet &ds = table.DataSet;
    const QString description = kind->FlagDescription(ds.CellValue(row, kind->Field().Index()));
    return !description.isEmpty() ? description : ds.CellText(row, kind->Field().Index(), true);
}

// A field the record does not have reads as 0, so a missing JZ adds nothing to the hoist limit
// below.
double RecordValue(const TZanDatRecord &record, const char *name) {
    const TZanDatField *f = record.FindDatField(name);
    return f ? f->AsFloat() : 0.0;
}

// No row is passed: the id is whatever the field reads at the moment of the call, so it must be
// called from inside the ReadRows callback of the row being checked.
QString SailId(const TSailRecord &table) {
    const TSailField *f = table.FindSailField(QStringLiteral("SailId"));
    return f ? f->AsString() : QString();
}

// All measurements of the kind are 0 in the row (read without defaults).
bool MissesMeasurements(const TSailRecord &table, int row) {
    // Starts false, so a row for which WithDimensions never calls back counts as measured and
    // draws no warning.
    bool empty = false;
    WithDimensions(table, row, false, [&](const auto &rec) { empty = rec.Empty(); });
    return empty;
}

// The foretriangle ids of the `mhft` table, row by row.
std::vector<TFieldValue> ForetriangleIds(const TInvRecord *mhft) {
    std::vector<TFieldValue> ids;
    if (!mhft)
        return ids;
    const TDataColumn *id = mhft->DataSet.FindField(QStringLiteral("FTId"));
    if (!id)
        return ids;
    for (int row = 0; row < mhft->DataSet.ViewCount(); ++row)
        ids.push_back(mhft->DataSet.CellValue(row, id->Index()));
    return ids;
}

void CheckHeadsail(const TZanDatRecord &record, const TSailRecord &table, int row, TZANValidation &list) {
    TJibRec jib;
    jib.Load(table, row);
    const QString id = SailId(table);

    // Written as a negated comparison so that negative and NaN values are caught as well as zero.
    if (!(jib.Data.LPG > 0))
        list.Add(QStringLiteral("Headsail id=\"%1\" HLP may not be zero").arg(id), sevFatal);

    // FTId 0 means the sail flies on the boat's own foretriangle; a missing TPS only warns, a
    // missing ISP is serious.
    if (jib.IsFlying() && jib.FTId == 0) {
        if (record.Field_TPS->AsFloat() == 0)
            list.Add(QStringLiteral("TPS is required for a headsail set flying on the main foretriangle"), sevWarning);
        if (record.Field_ISP->AsFloat() == 0)
            list.Add(QStringLiteral("ISP is required for a headsail set flying on the main foretriangle"), sevSerious);
    }

    if (jib.Flying == TFlyingKind::flyInner) {
        // The stay the sail is set on: its own foretriangle when that has a base, else the boat's.
        const double j = jib.Rig.J > 0 ? jib.Rig.J : record.Field_J->AsFloat();
        if (j > 0) {
            // Overlap is LPG as a percentage of the stay base: LPG 5.6 on J 5.0 gives 112, and 112
            // - 110 = 2 > 0 raises the finding.
            const double overlap = jib.Data.LPG / j * 100;
            // The excess is rounded to two decimals first, so an overlap of 110.004 rounds to 0.00
            // and passes while 110.006 fails.
            if (numeric::RoundHalfToEven(overlap - 110, 2) > 0)
                list.Add(QStringLiteral("Headsail id=\"%1\" marked as flying inner has overlap > 110%").arg(id),
                         sevSerious);
        }
    }

    // The inside-shrouds option is allowed only for famMu certificates; any other family makes it
    // fatal.
    if (jib.Flying == TFlyingKind::flyInsideShrouds && record.Family() != TCertFamily::famMu)
        list.Add(QStringLiteral("Flying option \"%1\" in headsaild with id=\"%2\" is invalid for %3 certificate")
                     .arg(FlyingKindText(jib.Flying), id, certtypes::Name(record.CertType())),
                 sevFatal);
}

void CheckForetriangles(const TZanDatRecord &record, const TSailInventory &sails, TZANValidation &list) {
    const TInvRecord *mhft = record.Inventory().InvByKind(TInventoryKind::miMhFt);
    const std::vector<TFieldValue> ids = ForetriangleIds(mhft);

    // Each id is looked for among the ones after it, so 1, 2, 1 is found at the first 1; the break
    // keeps it to one message however many ids repeat.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (std::find(ids.begin() + static_cast<std::ptrdiff_t>(i) + 1, ids.end(), ids[i]) != ids.end()) {
            list.Add(QStringLiteral("Foretriangle Id must be unique"), sevSerious);
            break;
        }
    }

    if (mhft) {
        const TDataSet &ds = mhft->DataSet;
        const TDataColumn *cj = ds.FindField(QStringLiteral("J"));
        const TDataColumn *ci = ds.FindField(QStringLiteral("I"));
        const TDataColumn *cjz = ds.FindField(QStringLiteral("JZ"));
        const auto cell = [&ds](int row, const TDataColumn *c) {
            return c ? ds.CellValue(row, c->Index()).toNumber() : 0.0;
        };
        // A foretriangle base may not exceed the larger of TPS and J + SFJ: TPS 4.2, J 4.0, SFJ
        // 0.5 give a limit of 4.5.
        const double tackLimit = std::max(record.Field_TPS->AsFloat(),
                                          record.Field_J->AsFloat() + record.Field_SFJ->AsFloat());
        const double hoistLimit =
            RecordValue(record, "JZ") +
            std::max({record.MaxISP(), record.Field_IG->AsFloat(), record.Field_ISP->AsFloat()});
        for (int row = 0; row < static_cast<int>(ids.size()); ++row) {
            const auto id = static_cast<int>(ids[static_cast<size_t>(row)].toNumber());
            if (cell(row, cj) > tackLimit)
                list.Add(QStringLiteral("Invalid TPS in foretriangle with id = %1").arg(id), sevSerious);
            if (cell(row, ci) + cell(row, cjz) > hoistLimit)
                list.Add(QStringLiteral("Invalid ISP in foretriangle with id = %1").arg(id), sevSerious);
        }
    }

    // Null ids never match, so a sail cannot refer to a foretriangle row whose id is empty.
    const auto known = [&ids](int ftid) {
        return std::any_of(ids.begin(), ids.end(), [ftid](const TFieldValue &v) {
            return !v.isNull() && static_cast<int>(v.toNumber()) == ftid;
        });
    };
    for (int t = 0; t < sails.Count(); ++t) {
        const TSailRecord &table = sails.Sails(t);
        const TSailField *ftField = table.FindSailField(QStringLiteral("FTId"));
        // Sail tables without an FTId field are skipped; inside, FTId 0 means the main
        // foretriangle and needs no entry.
        if (!ftField)
            continue;
        table.ReadRows([&](int) {
            if (!table.Active())
                return;
            const auto ftid = static_cast<int>(ftField->AsInteger());
            if (ftid != 0 && !known(ftid))
                list.Add(QStringLiteral("Foretriangle id (FTId) %1 is unknown in %2")
                             .arg(ftid)
                             .arg(sailkinds::Name(table.SailKind)),
                         sevSerious);
        });
    }
}

} // namespace

bool TSailInventory::Validate(TZANValidation &list) const {
    // The pushed context lets the closing count see only findings added by this call, not those
    // already in the list.
    TValidationContext context(list);
    const TZanDatRecord *record = Owner;

    // Active sails without any measurement.
    if (!record || record->CertType() != TCertType::crtLight) {
        for (int t = 0; t < Count(); ++t) {
            const TSailRecord &table = Sails(t);
            table.ReadRows([&](int row) {
                if (table.Active() && MissesMeasurements(table, row))
                    list.Add(QStringLiteral("%1 id=%2 is missing measurements").arg(table.SailName, SailId(table)),
                             sevWarning);
            });
        }
    }

    // A yacht without quadrilaterals needs headsails and mainsails.
    const TSailRecord *quad = Sail(TSailKind::skQuad);
    // Jib and main tables each need an active sail unless an active quadrilateral exists; a kind
    // whose table is absent is not reported.
    if (!quad || !quad->HasActiveSail()) {
        for (const TSailKind kind : {TSailKind::skJib, TSailKind::skMain}) {
            const TSailRecord *table = Sail(kind);
            if (table && !table->HasActiveSail())
                list.Add(QStringLiteral("There are no active sails in ") + table->SailName, sevWarning);
        }
    }

    // Headsail checks compare against the boat's rig figures, so they need an owning record.
    if (record) {
        if (const TSailRecord *jib = Sail(TSailKind::skJib)) {
            jib->ReadRows([&](int row) {
                if (jib->Active())
                    CheckHeadsail(*record, *jib, row, list);
            });
        }
    }

    if (const TSailRecord *asym = Sail(TSailKind::skAsym)) {
        asym->ReadRows([&](int row) {
            if (!asym->Active())
                return;
            TAsymRec rec;
            rec.Load(*asym, row, false);
            const TAsymKind kind = rec.Kind();
            // Code 0 and error kinds are both reported as erroneous asymmetric spinnakers.
            if (kind == TAsymKind::askCode0 || kind == TAsymKind::askError)
                list.Add(QStringLiteral("Asymmetric spinnaker id=\"%1\" is erroneous").arg(SailId(*asym)), sevSerious);
        });
    }

    if (record)
        CheckForetriangles(*record, *this, list);

    // True only when this call added no finding of warning or worse; a single warning makes it
    // false.
    return list.Count(sevWarning, true) == 0;
}

bool TInventory::Validate(TZANValidation &list, double loa) const {
    TValidationContext context(list);
    const TZanDatRecord *record = Owner;
    // With no owning record the values are taken as metric and the family as unknown, which is not
    // a regular family.
    const bool metric = !record || record->Metric();
    const TCertFamily family = record ? record->Family() : TCertFamily::famUnknown;
    const bool regularFamily = family == TCertFamily::famZAN || family == TCertFamily::famDH ||
                               family == TCertFamily::famNS || family == TCertFamily::famLight;

    for (int t = 0; t < Count(); ++t) {
        const TInvRecord &table = Invs(t);
        const TInventoryKind kind = table.Kind();
        // Only solid, ballast and tank tables carry positions to check; other kinds are skipped.
        if (kind != TInventoryKind::mi_Solid && kind != TInventoryKind::mi_Ballast && kind != TInventoryKind::mi_Tank)
            continue;
        const TDataSet &ds = table.DataSet;
        const TDataColumn *cid = ds.FindField(QStringLiteral("InvItemId"));
        const TDataColumn *clcg = ds.FindField(QStringLiteral("LCG"));
        const TDataColumn *cvcg = ds.FindField(QStringLiteral("VCG"));
        const TDataColumn *ctcg = ds.FindField(QStringLiteral("TCG"));
        const TDataColumn *ckind = ds.FindField(QStringLiteral("Kind"));
        const auto value = [&ds](int row, const TDataColumn *c) {
            return c ? ds.CellValue(row, c->Index()) : TFieldValue();
        };

        for (int row = 0; row < ds.ViewCount(); ++row) {
            const QString id = cid ? ds.CellText(row, cid->Index(), true) : QString();
            const QString item = QStringLiteral("Inventory item %1 (id \"%2\"), ").arg(table.InvName, id);

            // LOA is in metres; the distance is in the record's units.
            const double lcg = value(row, clcg).toNumber();
            // LCG is converted to metres before it is compared with LOA, which is always in
            // metres; an LOA of 0 or less turns the check off.
            const double lcgMetres = metric ? lcg : units::ToMetric(TSaveEntityType::sentLength, lcg);
            if (loa > 0 && loa < lcgMetres)
                list.Add(item + QStringLiteral("distance from stem > LOA."), sevWarning);
            // The sign is checked on the raw value, which needs no conversion.
            if (lcg < 0)
                list.Add(item + QStringLiteral("negative distance from stem."), sevWarning);

            if (kind != TInventoryKind::mi_Ballast)
                continue;
            const auto ballastKind = static_cast<int>(value(row, ckind).toNumber());
            // Kind 2, the one this message describes, is serious only for the regular families
            // ZAN, DH, NS and Light.
            if (ballastKind == 2 && regularFamily)
                list.Add(item + QStringLiteral("movable non discardable ballast, does not apply to regular certificates."),
                         sevSerious);
            // Any positive ballast kind needs all three coordinates and a TCG that is not
            // negative; kind 0, or no Kind column, skips these checks.
            if (ballastKind > 0) {
                const QString kindText = BallastKindText(table, row);
                if (value(row, clcg).isNull() || value(row, cvcg).isNull() || value(row, ctcg).isNull())
                    list.Add(QStringLiteral("LCG, VCG and TCG must all have a value in %1 ballast entry, id=\"%2\"")
                                 .arg(kindText, id),
                             sevSerious);
                if (value(row, ctcg).toNumber() < 0)
                    list.Add(QStringLiteral("TCG may not be negative in %1 ballast entry id = \"%2\"").arg(kindText, id),
                             sevSerious);
            }
        }
    }
    // As for the sail inventory: any warning or worse added in this context makes the result
    // false.
    return list.Count(sevWarning, true) == 0;
}
