// The editor plan read from the data editor's one-row dataset: the row must
// give the values and texts the record gives for the same values, on every
// field of every example file, and the plan computed from it must equal the
// plan computed from the record. A copy of the row reads what the row held.

#include "form/dataset_row.h"

#include "dataset/dataset.h"
#include "record/dat_record.h"
#include "record/performance_features.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

using namespace form;

namespace {

QString Example(const QString &name) { return QStringLiteral(RAV_SOURCE_DIR "/examples/") + name; }

QStringList ExampleFiles() {
    return QDir(QStringLiteral(RAV_SOURCE_DIR "/examples")).entryList({QStringLiteral("*.dxt")}, QDir::Files);
}

// The editor's row for a record: the record's columns, one row holding its values.
std::unique_ptr<TDataSet> MirrorOf(TZanDatRecord &record) {
    auto ds = std::make_unique<TDataSet>(QStringLiteral("clDat"));
    record.MakeClientDataSet(*ds);
    ds->CreateDataSet();
    ds->Append();
    record.SaveToDataSet(*ds);
    ds->Post();
    return ds;
}

QStringList AllNames(const TZanDatRecord &record) {
    QStringList names;
    for (int i = 0; i < record.FieldCount(); ++i)
        names << record.DatFields(i)->FieldName();
    for (TPerformanceFeature f : perffeatures::AllFeatures())
        names << perffeatures::FeatureName(f);
    return names;
}

void ExpectSameRow(const TPlanRow &expected, const TPlanRow &actual, const QStringList &names, const QString &where) {
    for (const QString &name : names) {
        EXPECT_EQ(actual.Value(name), expected.Value(name)) << where.toStdString() << " " << name.toStdString();
        EXPECT_EQ(actual.DisplayText(name), expected.DisplayText(name))
            << where.toStdString() << " " << name.toStdString();
    }
    EXPECT_EQ(actual.IsOneDesign(), expected.IsOneDesign()) << where.toStdString();
    EXPECT_EQ(actual.HasMizzen(), expected.HasMizzen()) << where.toStdString();
    EXPECT_EQ(actual.HasStandardInventoryItems(), expected.HasStandardInventoryItems()) << where.toStdString();
}

// Every state of every control, compared.
void ExpectSamePlan(const TEditorPlan &expected, const TEditorPlan &actual, const QString &where) {
    ASSERT_EQ(actual.Pages.size(), expected.Pages.size());
    for (size_t p = 0; p < expected.Pages.size(); ++p) {
        EXPECT_EQ(actual.Pages[p].Visible, expected.Pages[p].Visible) << where.toStdString();
        for (size_t b = 0; b < expected.Pages[p].Boxes.size(); ++b) {
            const TPlanBox &x = expected.Pages[p].Boxes[b], &y = actual.Pages[p].Boxes[b];
            EXPECT_EQ(y.Visible, x.Visible) << where.toStdString() << " " << x.Caption.toStdString();
            EXPECT_EQ(y.Caption, x.Caption) << where.toStdString();
            for (size_t c = 0; c < x.Controls.size(); ++c) {
                const TPlanControl &u = x.Controls[c], &v = y.Controls[c];
                const std::string at = where.toStdString() + " " + u.ControlName.toStdString();
                EXPECT_EQ(v.Text, u.Text) << at;
                EXPECT_EQ(v.Visible, u.Visible) << at;
                EXPECT_EQ(v.Enabled, u.Enabled) << at;
                EXPECT_EQ(v.MenuShown, u.MenuShown) << at;
                EXPECT_EQ(v.MenuChecked, u.MenuChecked) << at;
                EXPECT_EQ(v.Italic, u.Italic) << at;
                EXPECT_EQ(v.Column, u.Column) << at;
                EXPECT_EQ(v.Row, u.Row) << at;
            }
        }
    }
}

// Each example, as it is and as a one-design record and as a super yacht.
TEST(DataSetRow, ReadsWhatTheRecordHoldsOnEveryField) {
    const QStringList files = ExampleFiles();
    ASSERT_GE(files.size(), 3);
    struct TVariant {
        const char *Name;
        const char *Field;
        const char *Text;
    };
    const TVariant variants[] = {{"as loaded", nullptr, nullptr},
                                 {"one-design", "FileOff", "class.OD"},
                                 {"super yacht", "Override", "SYIN"},
                                 {"no propeller", "Propeller", ""}};
    for (const QString &file : files)
        for (const TVariant &variant : variants) {
            const QString where = file + QStringLiteral(" ") + QLatin1String(variant.Name);
            TZanDatRecord record;
            record.LoadDat(Example(file));
            if (variant.Field)
                record.GetDatField(variant.Field)->SetFileText(QLatin1String(variant.Text));
            const auto ds = MirrorOf(record);
            const TRecordRow fromRecord(record);
            const TDataSetRow fromRow(record, *ds);
            ExpectSameRow(fromRecord, fromRow, AllNames(record), where);

            TEditorPlan a = TEditorPlan::Build(record.Definitions());
            TEditorPlan b = TEditorPlan::Build(record.Definitions());
            a.ApplyVersion(fromRecord);
            b.ApplyVersion(fromRow);
            ExpectSamePlan(a, b, where);
        }
}

// A typed length is rounded up by the field's scale as the record rounds it;
// a copy of the row keeps reading the values it was taken from, and writing
// it back restores the row.
TEST(DataSetRow, CopyReadsTheOldValuesAndWritesThemBack) {
    TZanDatRecord record;
    record.LoadDat(Example(QStringLiteral("Aurora.dxt")));
    const auto ds = MirrorOf(record);
    const TRowValues saved = CopyRow(*ds);
    ASSERT_EQ(static_cast<int>(saved.size()), ds->FieldCount());
    const TFieldValue loa = TRecordRow(record).Value(QStringLiteral("LOA"));

    ds->Edit();
    ds->FieldByName(QStringLiteral("LOA")).SetValue(TFieldValue::Real(12.3451));   // scale 3
    ds->FieldByName(QStringLiteral("YachtName")).SetAsString(QStringLiteral("Changed"));
    ds->Post();

    const TDataSetRow now(record, *ds);
    const TDataSetRow before(record, *ds, saved);
    EXPECT_EQ(now.Value(QStringLiteral("LOA")), TFieldValue::Real(12.346));
    EXPECT_EQ(before.Value(QStringLiteral("LOA")), loa);
    EXPECT_EQ(before.DisplayText(QStringLiteral("YachtName")), record.Field_YachtName->DisplayText());
    EXPECT_EQ(now.DisplayText(QStringLiteral("YachtName")), QStringLiteral("Changed"));

    // what the record stores from the row is what the row reads
    TZanDatRecord stored;
    stored.LoadDat(Example(QStringLiteral("Aurora.dxt")));
    stored.LoadFromDataSet(*ds);
    EXPECT_EQ(TRecordRow(stored).Value(QStringLiteral("LOA")), now.Value(QStringLiteral("LOA")));

    EXPECT_TRUE(WriteRow(*ds, saved));
    EXPECT_EQ(CopyRow(*ds), saved);
    EXPECT_FALSE(WriteRow(*ds, saved));   // nothing left to change
}

// A performance feature with two options reads as yes/no, one with more as
// the option's index, in the row as in the record.
TEST(DataSetRow, PerformanceFeaturesReadAsTheRecordGivesThem) {
    TZanDatRecord record;
    record.LoadDat(Example(QStringLiteral("Aurora.dxt")));
    const auto ds = MirrorOf(record);
    int two = 0, more = 0;
    for (TPerformanceFeature f : perffeatures::AllFeatures()) {
        const QString name = perffeatures::FeatureName(f);
        const int options = static_cast<int>(perffeatures::Options(f).size());
        for (int index = -1; index < options; ++index) {
            record.PerformanceFeatures.SetSelected(f, index);
            ds->Edit();
            record.SaveToDataSet(*ds);
            ds->Post();
            EXPECT_EQ(TDataSetRow(record, *ds).Value(name), TRecordRow(record).Value(name))
                << name.toStdString() << " " << index;
        }
        (options <= 2 ? two : more) += 1;
    }
    EXPECT_GT(two, 0);
    EXPECT_GT(more, 0);
}

} // namespace
