/*
 * Compares two records field by field, then by their biggest sail areas and their inventory items.
 * It appends one readable line per difference to the caller's list and returns true when nothing
 * was added.
 */
#include "record/compare.h"

#include "record/dat_record.h"

namespace {

// A null value compares as the neutral value of its type.
TFieldValue Neutral(const TZanDatField &f) {
    if (!f.IsNull())
        return f.Value();
    // A null text equals an empty one, and a null number or date equals zero, so a blank field and
    // a zero do not count as a difference. Other types compare as a default TFieldValue.
    switch (f.FieldType()) {
    case TZanFieldType::ftString:
    case TZanFieldType::ftMemo:
    case TZanFieldType::ftGraphic: return TFieldValue::Text(QString());
    case TZanFieldType::ftI4:
    case TZanFieldType::ftUI2:
    case TZanFieldType::ftUI: return TFieldValue::Integer(0);
    case TZanFieldType::ftR8: return TFieldValue::Real(0);
    case TZanFieldType::ftDate:
    case TZanFieldType::ftDateTime: return TFieldValue::DateTime(0);
    case TZanFieldType::ftBoolean: return TFieldValue::Boolean(false);
    default: return TFieldValue();
    }
}

// A null shows as "(Null)", which tells it apart from an empty text in a difference line.
QString Text(const TZanDatField &f) { return f.IsNull() ? QStringLiteral("(Null)") : f.AsString(); }

} // namespace

bool CompareRecords(const TZanDatRecord &a, const TZanDatRecord &b, QStringList &lines) {
    // Only lines added by this call decide the result; earlier lines stay in the list.
    const int before = lines.size();
    // Fields beyond the shorter record's count are not compared.
    const int n = std::min(a.FieldCount(), b.FieldCount());
    for (int i = 0; i < n; ++i) {
        const TZanDatField &fa = *a.DatFields(i);
        const TZanDatField &fb = *b.DatFields(i);
        // Whether a field is compared depends on a's field alone.
        if (!fa.Comparable())
            continue;
        if (Neutral(fa) != Neutral(fb))
            lines << QStringLiteral("%1: %2 | %3").arg(fa.DisplayName(), Text(fa), Text(fb));
    }

    // Areas compare exactly but print with two decimals, so 20.001 against 20.002 yields a line
    // reading " 20.00 |  20.00".
    const auto sail = [&lines](const char *format, double x, double y) {
        if (x != y)
            lines << QString::asprintf(format, x, y);
    };
    sail("Main area: %6.2f | %6.2f", a.Biggest_Main(), b.Biggest_Main());
    sail("Jib area: %6.2f | %6.2f", a.Biggest_Jib(), b.Biggest_Jib());
    sail("Symmetric area: %6.2f | %6.2f", a.Biggest_Sym(), b.Biggest_Sym());
    sail("Asymmetric area: %6.2f | %6.2f", a.Biggest_Asym(TAsymKind::askAsym),
         b.Biggest_Asym(TAsymKind::askAsym));
    sail("Asymmetric <= 85%% area: %6.2f | %6.2f", a.Biggest_Asym(TAsymKind::askAsy85),
         b.Biggest_Asym(TAsymKind::askAsy85));
    sail("headsail flying area: %6.2f | %6.2f", a.Biggest_Code0(), b.Biggest_Code0());

    // Only a's items are looked up in b by kind, so an item present only in b adds no line.
    for (int i = 0; i < a.Inventory().Count(); ++i) {
        const TInvRecord &ta = a.Inventory().Invs(i);
        const TInvRecord *tb = b.Inventory().InvByKind(ta.Kind());
        if (!tb || !ta.Equals(*tb))
            lines << QStringLiteral("Differences in \"%1\"").arg(ta.InvName);
    }
    return lines.size() == before;
}
