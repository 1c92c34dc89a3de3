/*
 * Shared helpers for the dataset tests. They build a ballast table that is ready to use and append
 * posted rows to it. They read one column's values down the view and record each observer callback
 * as one line of text. They also set a default locale for one scope and restore it afterwards, and
 * return the message of a dataset error. The tests create a dataset with MakeBallast, fill it with
 * AddBallast, and then compare ColumnTexts, Agg or TRecorder::Events with the values they expect.
 */
#pragma once
// Shared pieces of the dataset tests: a ballast table as the record builds it,
// a recording observer and a default-locale guard.

#include "dataset/dataset.h"

#include "../qt_printers.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace dstest {

inline TFieldValue I(std::int64_t v) { return TFieldValue::Integer(v); }
inline TFieldValue R(double v) { return TFieldValue::Real(v); }
inline TFieldValue T(const QString &v) { return TFieldValue::Text(v); }

// The ballast inventory: id, kind (0 fixed, 1 movable, 2 movable non dischargeable),
// weight and LCG, with the three weight totals.
inline std::unique_ptr<TDataSet> MakeBallast() {
    auto ds = std::make_unique<TDataSet>(QStringLiteral("Cldballast"));
    TDataColumn &id = ds->AddColumn("InvItemId", TColumnType::WideString, 30);
    id.SetRequired(true);
    // The label is what Post names when the required value is missing: the tests expect "Field
    // 'Id' must have a value", not the column name.
    id.SetDisplayLabel("Id");
    ds->AddColumn("Kind", TColumnType::Word);
    ds->AddCeilingColumn("Weight").SetScale(0);
    ds->AddCeilingColumn("LCG").SetScale(2);
    // Each polynomial is 1 for the kind it counts and 0 for the other two. For TotalF, kind 0
    // gives 1, kind 1 gives 1/2 - 3/2 + 1 = 0 and kind 2 gives 2 - 3 + 1 = 0. TotalM and TotalN
    // pick kinds 1 and 2 the same way.
    ds->AddAggregate("TotalF", "sum(Weight * (1/2*Kind*Kind -3/2*Kind + 1))+0");
    ds->AddAggregate("TotalM", "sum(Weight * (-1*Kind*Kind +2*Kind))+0");
    ds->AddAggregate("TotalN", "sum(Weight * (1/2*Kind*Kind -1/2*Kind))+0");
    ds->CreateDataSet();
    return ds;
}

// Each call posts a complete row, so InvItemId must be non-empty or Post raises the required-value
// error and the dataset stays in Insert.
inline void AddBallast(TDataSet &ds, const QString &id, int kind, double weight, double lcg = 0) {
    ds.Append();
    ds.FieldByName("InvItemId").SetAsString(id);
    ds.FieldByName("Kind").SetAsInteger(kind);
    ds.FieldByName("Weight").SetAsFloat(weight);
    ds.FieldByName("LCG").SetAsFloat(lcg);
    ds.Post();
}

// The values of one column down the view, as AsString gives them.
inline QStringList ColumnTexts(const TDataSet &ds, const QString &column) {
    // The cells are read through CellValue by view row, so the list follows the current index and
    // filter, not the order of storage.
    const int index = ds.FieldByName(column).Index();
    QStringList out;
    for (int r = 0; r < ds.ViewCount(); ++r) {
        const TFieldValue v = ds.CellValue(r, index);
        // Text cells keep their exact text and every other kind goes through debugText, so "10"
        // and a text "10" look the same in the list.
        out << (v.kind() == TFieldValue::Kind::Text ? v.text() : v.debugText());
    }
    return out;
}

// Aggregates are reached as fields by name, like stored columns.
inline double Agg(TDataSet &ds, const QString &name) { return ds.FieldByName(name).AsFloat(); }

// Turns every callback into one line such as "inserting 2-2" or "state Browse", so a test can
// compare a whole sequence with one QStringList.
class TRecorder : public TDataSetObserver {
public:
    QStringList Events;
    void RowsAboutToBeInserted(int first, int last) override { Add("inserting", first, last); }
    void RowsInserted(int first, int last) override { Add("inserted", first, last); }
    void RowsAboutToBeRemoved(int first, int last) override { Add("removing", first, last); }
    void RowsRemoved(int first, int last) override { Add("removed", first, last); }
    void RowChanged(int row) override { Events << QStringLiteral("changed %1").arg(row); }
    void DataSetReset() override { Events << QStringLiteral("reset"); }
    void CurrentRowChanged(int row) override { Events << QStringLiteral("current %1").arg(row); }
    void StateChanged(TDataSetState state) override {
        // The array is indexed by the enum's underlying value, so its order has to match the order
        // of TDataSetState.
        static const char *const names[] = {"Inactive", "Browse", "Edit", "Insert", "CalcFields"};
        Events << QStringLiteral("state %1").arg(QLatin1String(names[static_cast<int>(state)]));
    }

private:
    void Add(const char *what, int first, int last) {
        Events << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
    }
};

class TLocaleGuard {
public:
    explicit TLocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    // FSaved is built before the constructor body runs, so it holds the default locale from before
    // setDefault, and the destructor puts that locale back.
    ~TLocaleGuard() { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

// The message of the EDataSetError `f` raises (empty when it raises none).
template <class F> QString ErrorOf(F &&f) {
    // Only EDataSetError is caught; any other exception passes through to the test.
    try {
        f();
    } catch (const EDataSetError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace dstest
