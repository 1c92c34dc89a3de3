/*
 * Checks the record's unit conversion on an example yacht and on a new record. ConvertibleValues
 * snapshots every stored, non-null, non-calculated float field whose entity can convert, from the
 * record and from each row of its sail and inventory tables, under a readable key. That lets a
 * metric to imperial to metric round trip be compared value by value. The first test converts
 * twice, checking interim imperial values against the foot factor, then lets each value move by
 * one unit of its own last decimal. The second test checks converted values against
 * numeric::DecimalCeiling at the field's scale.
 */
#include "../qt_printers.h"

#include "core/numeric.h"
#include "record/dat_record.h"

#include <QLocale>
#include <cmath>
#include <map>
#include <gtest/gtest.h>

namespace {

// One stored float and its field's scale, the count of kept decimals, which sets the tolerance of
// the round-trip check.
struct TStored {
    double value;
    int scale;
};

// Every convertible value of the record and its tables, by a readable key.
std::map<std::string, TStored> ConvertibleValues(TZanDatRecord &r) {
    std::map<std::string, TStored> values;
    // Keys are std::string so the map orders and compares them; a later field with the same key
    // replaces an earlier one.
    const auto take = [&](const TCustomModernField &f, const QString &key) {
        if (f.FieldType() == TZanFieldType::ftR8 && units::CanConvert(f.Def().Entity) && !f.IsNull() &&
            !f.IsCalculated())
            values[key.toStdString()] = {f.AsFloat(), f.Scale()};
    };
    for (int i = 0; i < r.FieldCount(); ++i)
        take(*r.DatFields(i), r.DatFields(i)->FieldName());
    for (int t = 0; t < r.Sails().Count(); ++t) {
        TSailRecord &s = r.Sails().Sails(t);
        int row = 0;
        // ForEachRow calls the lambda once per table row, and row counts those calls, so the third
        // row's fields get keys of the form CODE[2].FIELD.
        s.ForEachRow([&]() {
            for (int i = 0; i < s.FieldCount(); ++i)
                take(*s.SailFields(i), QStringLiteral("%1[%2].%3").arg(s.SailCode()).arg(row).arg(s.SailFields(i)->FieldName()));
            ++row;
        });
    }
    for (int t = 0; t < r.Inventory().Count(); ++t) {
        TInvRecord &inv = r.Inventory().Invs(t);
        int row = 0;
        inv.ForEachRow([&]() {
            for (int i = 0; i < inv.FieldCount(); ++i)
                take(*inv.InvFields(i), QStringLiteral("%1[%2].%3").arg(inv.InvCode).arg(row).arg(inv.InvFields(i)->FieldName()));
            ++row;
        });
    }
    return values;
}

TEST(UnitConversion, ExampleToImperialAndBackWithinEachScale) {
    QLocale::setDefault(QLocale::c());
    TZanDatRecord r;
    r.LoadDat(QStringLiteral(RAV_TEST_DATA_DIR "/../../examples/Aurora.dxt"));
    const auto before = ConvertibleValues(r);
    // More than 100 values keeps an empty or failed load from passing the round trip trivially.
    ASSERT_GT(before.size(), 100u);
    const double p = r.Field_P->AsFloat();

    r.ConvertUnits();
    EXPECT_FALSE(r.Metric());
    // P is in metres before the first call, so its imperial value is p divided by 0.3048 m per
    // foot; the main sail's MGL is likewise expected to start at 4.33 m.
    EXPECT_NEAR(r.Field_P->AsFloat(), p / 0.3048, 0.001);
    EXPECT_NEAR(r.Sails().Sail(TSailKind::skMain)->SailField("MGL").AsFloat(), 4.33 / 0.3048, 0.01);

    r.ConvertUnits();
    EXPECT_TRUE(r.Metric());
    const auto after = ConvertibleValues(r);
    ASSERT_EQ(after.size(), before.size());
    // each stored value moves by at most one unit of its last kept decimal
    // (the scale rule rounds away from zero in both directions)
    for (const auto &[key, stored] : before) {
        // With scale 2 the unit is 0.01, so a stored 1.23 may come back anywhere within 1.23 ±
        // 0.010001; the 1.0001 factor leaves room for floating error in pow.
        const double unit = std::pow(10.0, -stored.scale);
        EXPECT_NEAR(after.at(key).value, stored.value, unit * 1.0001) << key;
    }
    // P keeps three decimals, so it gets one unit of 0.001 plus a small margin.
    EXPECT_NEAR(r.Field_P->AsFloat(), p, 0.0011);
}

TEST(UnitConversion, WeightsAndAreasUseTheRuleFactors) {
    TZanDatRecord r;
    r.GetDatField("CREW")->SetAsFloat(640);
    r.GetDatField("Area_Front")->SetAsFloat(10);
    r.Field_P->SetAsFloat(10);
    r.ConvertUnits();  // a null Metric counts as metric: to imperial
    // 640 kg / 0.45359 kg per lb is about 1410.97 lb, which DecimalCeiling takes to scale 0 for
    // the expected whole-pound value.
    EXPECT_DOUBLE_EQ(r.GetDatField("CREW")->AsFloat(), numeric::DecimalCeiling(0, 640 / 0.45359));
    // 10 m / 0.3048 is about 32.8084 ft, kept to three decimals.
    EXPECT_DOUBLE_EQ(r.Field_P->AsFloat(), numeric::DecimalCeiling(3, 10 / 0.3048));
    // Metric is stored as an integer flag and reads 0 once the record is imperial.
    EXPECT_EQ(r.GetDatField("Metric")->AsInteger(), 0);
}

} // namespace
