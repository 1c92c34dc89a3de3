// Damaged data files: every file in tests/data/damaged is read by its reader
// (.dxt by LoadDat, .dat by LoadDat_Legacy). Each one either loads or is
// refused with an ERavError whose message names the file and says where or
// what is wrong; none may take the process down. The same files seed the
// fuzzers in fuzz/, and an input a fuzzer found is kept here once mended.

#include "../qt_printers.h"

#include "core/errors.h"
#include "record/dat_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

const QString kDamaged = QStringLiteral(RAV_TEST_DATA_DIR "/damaged");

// What reading a file gives: a load, or an error with these words in its
// message (besides the file name, which every message carries).
struct TExpected {
    const char *fileName;
    const char *error;      // nullptr: the file loads
    const char *yachtName;  // the yacht name after a load
};

const TExpected kExpected[] = {
    // ---- .dxt: not XML, or not a data file
    {"dxt_empty.dxt", "line 1: Document is empty", nullptr},
    {"dxt_declaration_only.dxt", "line 2: Start tag expected", nullptr},
    {"dxt_truncated_in_attribute.dxt", "line 10: AttValue: ' expected", nullptr},
    {"dxt_truncated_after_record.dxt", "line 10: Premature end of data in tag SAIL line 7", nullptr},
    {"dxt_unterminated_attribute.dxt", "line 5: Unescaped '<' not allowed in attributes values", nullptr},
    {"dxt_invalid_utf8.dxt", "line 4: Input is not proper UTF-8", nullptr},
    {"dxt_nul_bytes.dxt", "line 4: Char 0x0 out of allowed range", nullptr},
    {"dxt_deeply_nested.dxt", "line 5: Excessive depth in document", nullptr},
    {"dxt_billion_laughs.dxt", "line 16: Detected an entity reference loop", nullptr},
    {"dxt_wrong_root.dxt", "holds no INPUT element", nullptr},
    {"dxt_input_is_root.dxt", "holds no INPUT element", nullptr},
    // ---- .dxt: values and tables
    {"dxt_input_garbage_values.dxt", "Field \"Metric\", line 5: 'maybe' is not a valid integer value", nullptr},
    {"dxt_jclass_bad_matrix.dxt", "JCLASS/rtmult (line 6): \"1e999\" in attribute \"cols\" is not a number", nullptr},
    {"dxt_unknown_sail_code.dxt", nullptr, "Unknown Sail"},
    {"dxt_wrong_invitem_code.dxt", nullptr, "Wrong Inventory"},
    {"dxt_performance_features_garbage.dxt", nullptr, "Features"},
    {"dxt_huge_repeated_rows.dxt", nullptr, "Repeats"},
    {"dxt_nested_within_limits.dxt", nullptr, "Nested"},
    {"dxt_external_entity.dxt", nullptr, "External"},
    // ---- .dxt of older versions: through the migration first
    {"dxt_old_broken_inventory.dxt", "_ballast, field \"Weight\"", nullptr},
    {"dxt_old_version_no_inventory.dxt", "sym_spin, field \"SMG\", line 10: 'x' is not a valid floating point value",
     nullptr},
    // ---- .dat
    {"dat_empty.dat", nullptr, ""},
    {"dat_ctrl_z_only.dat", nullptr, ""},
    {"dat_missing_lines.dat", nullptr, "Petrel"},
    {"dat_short_lines.dat", nullptr, "Pet"},
    {"dat_block_on_first_line.dat", nullptr, ""},
    {"dat_nul_bytes.dat", "Line 1, column 6: binary data (character code 0)", nullptr},
    {"dat_garbage_numbers.dat", "Field \"MeasDate\" @ 4,19: 'QQQQQQ' is not a valid date", nullptr},
    {"dat_utf16_odd_length.dat", "Line 2 is not valid UTF-16 text", nullptr},
    {"dat_utf16_lone_surrogate.dat", "Line 2 is not valid UTF-16 text", nullptr},
    {"dat_utf8_bom_invalid.dat", "Line 1 is not valid UTF-8 text", nullptr},
    {"dat_unterminated_newdata.dat", "Line 22: the <newdata> block is not closed by <endnewdata>", nullptr},
    {"dat_unterminated_sails.dat", "Line 23: the <sails> block is not closed by <endsails>", nullptr},
    {"dat_unknown_sail_code.dat", "Line 24: Unknown sailcode \"topsail\"", nullptr},
    {"dat_unclosed_quote.dat", "Line 24: Unterminated quoted value", nullptr},
    {"dat_mixed_line_ends.dat", "Line 24: Unterminated quoted value in \"main,'M\"", nullptr},
    {"dat_modern_header_last.dat", "Line 23: no values follow <cbulb>", nullptr},
    {"dat_modern_values_garbage.dat", "Line 24: Field \"KBL\": 'x' is not a valid floating point value", nullptr},
    {"dat_inventory_garbage.dat", "Line 25: 'heavy' is not a valid floating point value", nullptr},
};

QString PathOf(const char *fileName) { return kDamaged + QLatin1Char('/') + QLatin1String(fileName); }

// Reads the file into `record` by its reader; the error message, or nothing after a load.
std::optional<QString> Read(TZanDatRecord &record, const QString &path) {
    try {
        if (path.endsWith(QLatin1String(".dat")))
            record.LoadDat_Legacy(path);
        else
            record.LoadDat(path);
    } catch (const ERavError &e) {
        return e.Message();
    }
    return std::nullopt;
}

QString YachtName(const TZanDatRecord &record) { return record.Field_YachtName->AsString(); }

} // namespace

TEST(DamagedFiles, EveryFileHasItsExpectedOutcome) {
    const QStringList files = QDir(kDamaged).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 30) << "the damaged files are missing from " << kDamaged.toStdString();
    std::map<QString, const TExpected *> expected;
    for (const TExpected &e : kExpected)
        expected[QLatin1String(e.fileName)] = &e;
    for (const QString &file : files)
        EXPECT_TRUE(expected.count(file)) << file.toStdString() << " has no entry in the table of this test";
    for (const auto &[file, e] : expected)
        EXPECT_TRUE(files.contains(file)) << file.toStdString() << " is listed but not in " << kDamaged.toStdString();
}

TEST(DamagedFiles, LoadOrFailWithAMessageNamingFileAndPlace) {
    for (const TExpected &e : kExpected) {
        SCOPED_TRACE(e.fileName);
        const QString path = PathOf(e.fileName);
        ASSERT_TRUE(QFileInfo::exists(path));
        TZanDatRecord record;
        const std::optional<QString> error = Read(record, path);
        if (e.error) {
            ASSERT_TRUE(error.has_value()) << "loaded, yacht " << YachtName(record).toStdString();
            EXPECT_TRUE(error->contains(path)) << error->toStdString();
            EXPECT_TRUE(error->contains(QString::fromUtf8(e.error))) << error->toStdString();
        } else {
            ASSERT_FALSE(error.has_value()) << error->toStdString();
            if (e.yachtName) {
                EXPECT_EQ(YachtName(record), QString::fromUtf8(e.yachtName));
            }
        }
    }
}

// A loaded damaged file is saved as a sound data file: what is written reads back with the same values.
TEST(DamagedFiles, WhatLoadsIsSavedAndReadsBack) {
    for (const TExpected &e : kExpected) {
        if (e.error)
            continue;
        SCOPED_TRACE(e.fileName);
        TZanDatRecord record;
        ASSERT_FALSE(Read(record, PathOf(e.fileName)).has_value());
        record.SaveToXML();
        const QByteArray saved = record.xmlDat.toBytes();
        TZanDatRecord again;
        try {
            again.LoadDatFromBytes(saved, QStringLiteral("saved.dxt"));
        } catch (const ERavError &err) {
            FAIL() << err.Message().toStdString();
        }
        EXPECT_EQ(YachtName(again), YachtName(record));
        for (int i = 0; i < record.FieldCount(); ++i)
            EXPECT_EQ(again.DatFields(i)->ToString(), record.DatFields(i)->ToString())
                << record.DatFields(i)->FieldName().toStdString();
    }
}

// The editor loads into a record that held another yacht, also after a
// refused file: the outcome is the same as in a fresh record.
TEST(DamagedFiles, OutcomeDoesNotDependOnWhatTheRecordHeldBefore) {
    TZanDatRecord reused;
    ASSERT_FALSE(Read(reused, QStringLiteral(RAV_TEST_DATA_DIR "/../../examples/Aurora.dxt")).has_value());
    for (const TExpected &e : kExpected) {
        SCOPED_TRACE(e.fileName);
        const QString path = PathOf(e.fileName);
        TZanDatRecord fresh;
        const std::optional<QString> inFresh = Read(fresh, path);
        const std::optional<QString> inReused = Read(reused, path);
        ASSERT_EQ(inReused.has_value(), inFresh.has_value());
        if (inFresh) {
            EXPECT_EQ(*inReused, *inFresh);
            continue;
        }
        for (int i = 0; i < fresh.FieldCount(); ++i)
            EXPECT_EQ(reused.DatFields(i)->ToString(), fresh.DatFields(i)->ToString())
                << fresh.DatFields(i)->FieldName().toStdString();
        for (int t = 0; t < fresh.Sails().Count(); ++t)
            EXPECT_EQ(reused.Sails().Sails(t).DataSet.RecordCount(), fresh.Sails().Sails(t).DataSet.RecordCount())
                << fresh.Sails().Sails(t).SailCode().toStdString();
        for (int t = 0; t < fresh.Inventory().Count(); ++t)
            EXPECT_EQ(reused.Inventory().Invs(t).DataSet.RecordCount(),
                      fresh.Inventory().Invs(t).DataSet.RecordCount())
                << fresh.Inventory().Invs(t).InvCode.toStdString();
    }
}
