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
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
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
    {"dxt_billion_laughs.dxt", "line 3: the document declares the entity \"a\"; entity declarations are not accepted",
     nullptr},
    {"dxt_entity_in_attribute.dxt", "line 3: the document declares the entity \"e\"", nullptr},
    {"dxt_external_entity.dxt", "line 3: the document declares the entity \"host\"", nullptr},
    {"dxt_undeclared_entity.dxt", "line 5: reference to the undeclared entity \"owner\"", nullptr},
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
    {"dxt_doctype_remote_dtd.dxt", nullptr, "Remote DTD"},
    {"dxt_newer_version.dxt", nullptr, "Future"},
    // ---- .dxt of older versions: through the migration first
    {"dxt_old_broken_inventory.dxt", "_ballast, field \"Weight\"", nullptr},
    {"dxt_old_version_no_inventory.dxt", "sym_spin, field \"SMG\", line 10: 'x' is not a valid floating point value",
     nullptr},
    // ---- .dat
    {"dat_empty.dat", "Line 1: the file is empty", nullptr},
    {"dat_ctrl_z_only.dat", "Line 1: the file is empty", nullptr},
    {"dat_missing_lines.dat", "Line 3: the file ends here, before its 21 fixed-column lines are complete", nullptr},
    {"dat_cut_in_fixed_lines.dat", "Line 8: the file ends here, before its 21 fixed-column lines are complete",
     nullptr},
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

// ================================================================== what is no data file

namespace {

// Both readers, each on the path given.
struct TReader {
    const char *name;
    std::function<void(TZanDatRecord &, const QString &)> read;
};

const TReader kReaders[] = {
    {"LoadDat", [](TZanDatRecord &r, const QString &p) { r.LoadDat(p); }},
    {"LoadDat_Legacy", [](TZanDatRecord &r, const QString &p) { r.LoadDat_Legacy(p); }},
};

QString ReaderError(const TReader &reader, const QString &path) {
    TZanDatRecord record;
    try {
        reader.read(record, path);
    } catch (const ERavError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// A folder, a device that never ends, a pipe nobody writes to and a file far
// larger than any data file are refused before they are read, naming the file.
TEST(DamagedFiles, WhatIsNoRegularFileOrTooLargeIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("boat.dxt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath(QStringLiteral("pipe.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // sparse: takes no room on the disk
    const QString large = dir.filePath(QStringLiteral("large.dxt"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(64LL * 1024 * 1024 + 1));
    }
    const struct {
        QString path;
        const char *error;
    } cases[] = {
        {folder, "is a folder, not a regular file"},
        {QStringLiteral("/dev/zero"), "is a device, not a regular file"},
        {fifo, "is a pipe, not a regular file"},
        {large, "is larger than 64 MB, the limit for a file read by this program"},
        {dir.filePath(QStringLiteral("missing.dxt")), "No such file or directory"},
    };
    for (const TReader &reader : kReaders) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.path.toStdString());
            const QString error = ReaderError(reader, c.path);
            EXPECT_TRUE(error.startsWith(QStringLiteral("Error loading data file \"%1\"").arg(c.path))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        }
    }
}

// ================================================================== what the file holds beyond the data

// A data file written by a newer release loads as far as its fields are known,
// and says so; a file of this or an older version loads without a word.
TEST(DamagedFiles, NewerDataVersionLoadsWithAWarning) {
    TZanDatRecord record;
    ASSERT_FALSE(Read(record, PathOf("dxt_newer_version.dxt")).has_value());
    EXPECT_EQ(record.Version, 2031);
    EXPECT_TRUE(record.IsNewerVersion());
    ASSERT_EQ(record.LoadWarnings.size(), 1);
    const QString warning = record.LoadWarnings.first();
    EXPECT_TRUE(warning.contains(PathOf("dxt_newer_version.dxt"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("data version 2031, newer than 2026"))) << warning.toStdString();
    EXPECT_EQ(record.Field_LOA->AsFloat(), 11.6);

    // the next load starts without the warning of the last
    for (const char *other : {"/../../examples/Aurora.dxt", "/../../examples/Osprey_2019.dxt"}) {
        SCOPED_TRACE(other);
        ASSERT_FALSE(Read(record, QString::fromUtf8(RAV_TEST_DATA_DIR) + QString::fromUtf8(other)).has_value());
        EXPECT_FALSE(record.IsNewerVersion());
        EXPECT_TRUE(record.LoadWarnings.isEmpty());
    }
    ASSERT_FALSE(Read(record, PathOf("dxt_newer_version.dxt")).has_value());
    ASSERT_EQ(record.LoadWarnings.size(), 1);
    ASSERT_FALSE(Read(record, QStringLiteral(RAV_TEST_DATA_DIR "/../../examples/Petrel.dat")).has_value());
    EXPECT_TRUE(record.LoadWarnings.isEmpty());
}

// The document type of a loaded file (a remote DTD, declarations) is not carried into the saved file.
TEST(DamagedFiles, SavedFileHasNoDocumentType) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TZanDatRecord record;
    ASSERT_FALSE(Read(record, PathOf("dxt_doctype_remote_dtd.dxt")).has_value());
    EXPECT_EQ(record.GetDatField(QStringLiteral("Owner"))->AsString(), QString::fromUtf8("A & B \u263A"));
    const QString saved = dir.filePath(QStringLiteral("saved.dxt"));
    record.SaveDat(saved, false, false);
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("DOCTYPE")) << bytes.left(300).toStdString();
    EXPECT_FALSE(bytes.contains("zan.dtd"));
    EXPECT_TRUE(bytes.contains("value=\"A &amp; B")) << bytes.toStdString();
    TZanDatRecord again;
    ASSERT_FALSE(Read(again, saved).has_value());
    EXPECT_EQ(again.GetDatField(QStringLiteral("Owner"))->AsString(), QString::fromUtf8("A & B \u263A"));
}
