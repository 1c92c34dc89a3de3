/*
 * Exercises the data-file record from end to end: default values, saving to and loading from the
 * XML data file, error texts for bad input and failed writes, backup numbering, derived
 * properties, print XML, and the copy into and out of a dataset row used by the editor. Each test
 * builds its own record. Most tests read or write files only inside the fixture's temporary
 * folder. Results are checked through XML queries on the written file, raw file bytes, directory
 * listings or the record's field accessors. DataFile wraps an INPUT body in the ZAN root, so each
 * case states only the part it varies.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "core/safe_write.h"
#include "core/text_format.h"
#include "dataset/dataset.h"
#include "record/dat_record.h"
#include "record/dataset_mirror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Built by string literal concatenation, so RAV_TEST_DATA_DIR must expand to a string literal. The
// example files are read from here and never written.
const QString kExamples = QStringLiteral(RAV_TEST_DATA_DIR "/../../examples");


QByteArray DataFile(const QString &inputBody, const QString &version = QStringLiteral("2026"),
                    const QString &rootTail = QString()) {
    // The three-string arg substitutes %1 to %3 in a single pass, so a percent sign inside the
    // body or tail is not taken as a further placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZAN><INPUT version=\"%1\">%2</INPUT>%3</ZAN>")
        .arg(version, inputBody, rootTail)
        .toUtf8();
}

// Gives each test a fresh temporary folder, which is removed with its contents when the fixture is
// destroyed. It also gives small helpers to build paths inside that folder and to write and read
// files there.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the default locale to C, so any locale-aware number or date formatting in the
        // record uses the conventions the expected texts assume, such as "1.235" and the rejection
        // of "12,5".
        QLocale::setDefault(QLocale::c());
        // If the temporary folder could not be created, the test stops here before any path is
        // built on an invalid directory.
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // Truncates or creates the file. A failed ASSERT in this void helper only returns from the
    // helper, so the calling test continues and fails later on the missing content.
    void Write(const QString &name, const QByteArray &bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns empty bytes when the file cannot be opened, so a missing file compares equal to an
    // empty expected value.
    static QByteArray Read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(RecordTest, NewRecordHoldsInitialValuesAndEmptyTables) {
    TZanDatRecord r;
    // The record defines 323 fields. The save test and the dataset mirror test count against this
    // same number.
    EXPECT_EQ(r.FieldCount(), 323);
    EXPECT_EQ(r.Field_Override->AsString(), "CLUB");
    EXPECT_EQ(r.CertType(), TCertType::crtClub);
    EXPECT_EQ(r.Family(), TCertFamily::famZAN);
    EXPECT_TRUE(r.PublishPrivateData);
    // The sail table set has seven entries, the inventory six and the moderns three. Every sail
    // table starts with no rows.
    EXPECT_EQ(r.Sails().Count(), 7);
    EXPECT_EQ(r.Inventory().Count(), 6);
    EXPECT_EQ(r.Moderns().Count(), 3);
    for (int i = 0; i < r.Sails().Count(); ++i)
        EXPECT_EQ(r.Sails().Sails(i).RowCount(), 0);
    // the widest legacy line of this release is 72 characters
    ASSERT_EQ(r.DatRowSize.size(), 21u);
    EXPECT_EQ(r.DatRowSize[0], 72);
    EXPECT_EQ(r.DatRowSize[15], 72);
    EXPECT_EQ(r.DatRowSize[20], 30);
    // An unknown field name raises an error rather than returning null. The message quotes the
    // name as given.
    EXPECT_EQ(ErrorOf([&] { r.GetDatField("Nope"); }), "Datfield \"Nope\" is unknown.");
}

TEST_F(RecordTest, SavingWritesRoundedFileTextsAndNoValueForNull) {
    TZanDatRecord r;
    // These two values pin the file text's rounding: 1.23449 must be written as "1.235" and
    // 1.234005 as "1.234". Any change to the formatting rule breaks this test.
    r.Field_P->SetAsFloat(1.23449);
    r.Field_E->SetAsFloat(1.234005);
    // Dates are held as day numbers and written in ISO form with milliseconds and a Z suffix.
    r.GetDatField("MeasDate")->SetAsDateTime(textformat::DateToDayNumber(QDate(2024, 5, 1)));
    r.SaveDat(Path("boat.dxt"));
    const xml::Document doc = xml::Document::parseFile(Path("boat.dxt"));
    EXPECT_EQ(doc.root().name(), "ZAN");
    const xml::Node input = doc.root().firstChildElement("INPUT");
    EXPECT_EQ(input.attribute("version"), "2026");
    EXPECT_EQ(doc.selectSingleNode("//FIELD[@fieldname='P']").attribute("value"), "1.235");
    EXPECT_EQ(doc.selectSingleNode("//FIELD[@fieldname='E']").attribute("value"), "1.234");
    EXPECT_EQ(doc.selectSingleNode("//FIELD[@fieldname='MeasDate']").attribute("value"), "2024-05-01T00:00:00.000Z");
    // J is never set, so it is null, and its FIELD element is written without a value attribute.
    EXPECT_FALSE(doc.selectSingleNode("//FIELD[@fieldname='J']").hasAttribute("value"));
    // every field once, in definition order, then the tables and the other parts
    EXPECT_EQ(input.childElements("FIELD").size(), 323u);
    // CertNo is the first defined field, so it must come first in the file.
    EXPECT_EQ(input.childElements("FIELD").front().attribute("fieldname"), "CertNo");
    EXPECT_FALSE(input.firstChildElement("SAILS").isNull());
    EXPECT_EQ(input.firstChildElement("SAILS").childElements("SAIL").size(), 7u);
    EXPECT_EQ(input.firstChildElement("INVENTORY").childElements("INVITEM").size(), 6u);
    EXPECT_FALSE(input.firstChildElement("JCLASS").isNull());
    EXPECT_FALSE(input.firstChildElement("performancefeatures").isNull());
    // a record without OUTPUT writes a root with only INPUT
    EXPECT_EQ(doc.root().childElements().size(), 1u);
}

TEST_F(RecordTest, LoadingReadsTheFileRules) {
    // Each FIELD checks one load rule: truncation, a lowercase name, NaN and INF, a date without a
    // time, a date before 1900, a boolean text, an unknown name, a derived field and an unknown
    // element. The version is set to 2023 to trigger the older-file rule.
    Write("rules.dxt", DataFile(R"(
        <FIELD fieldname="YachtName" value="A very long yacht name that is cut to fifty characters in total"/>
        <FIELD fieldname="p" value="12.5"/>
        <FIELD fieldname="E" value="NaN"/>
        <FIELD fieldname="J" value="INF"/>
        <FIELD fieldname="MeasDate" value="2024-05-01"/>
        <FIELD fieldname="FlotDate" value="1899-06-01T00:00:00.000Z"/>
        <FIELD fieldname="RUD" value="true"/>
        <FIELD fieldname="NoSuchField" value="1"/>
        <FIELD fieldname="InvDeducWeight" value="999"/>
        <SOMETHING/>)",
                                "2023"));
    TZanDatRecord r;
    r.LoadDat(Path("rules.dxt"));
    // The 64-character name is cut to the field's size of 50.
    EXPECT_EQ(r.Field_YachtName->AsString().size(), 50);
    EXPECT_EQ(r.Field_P->AsFloat(), 12.5);  // field names match ignoring case
    // NaN and INF texts load as null rather than as non-finite numbers.
    EXPECT_TRUE(r.Field_E->IsNull());
    EXPECT_TRUE(r.Field_J->IsNull());
    EXPECT_EQ(r.GetDatField("MeasDate")->AsDateTime(), textformat::DateToDayNumber(QDate(2024, 5, 1)));
    EXPECT_TRUE(r.GetDatField("FlotDate")->IsNull());  // before 1900
    EXPECT_TRUE(r.GetDatField("RUD")->AsBoolean());
    // Version is taken from the INPUT element's version attribute and parsed as a number.
    EXPECT_DOUBLE_EQ(r.Version, 2023.0);
    // a file older than 2024 without SPR gets 0
    EXPECT_FALSE(r.GetDatField("SPR")->IsNull());
    EXPECT_EQ(r.GetDatField("SPR")->AsInteger(), 0);
    // derived: recomputed, not read
    EXPECT_EQ(r.GetDatField("InvDeducWeight")->AsFloat(), 0.0);
    // DatFileName keeps the full path as given, and DatName is the base name without its
    // extension.
    EXPECT_EQ(r.DatFileName(), Path("rules.dxt"));
    EXPECT_EQ(r.DatName(), "rules");
    // This is a loose lower bound only. PreservedFileDateSurvivesTheSave shows that dxtDate
    // follows the file's modification time.
    EXPECT_GT(r.dxtDate, 40000.0);
}

TEST_F(RecordTest, SprStaysNullFromCurrentFiles) {
    // The version defaults to 2026 here. Unlike the 2023 file above, an absent SPR therefore stays
    // null.
    Write("new.dxt", DataFile(R"(<FIELD fieldname="P" value="1"/>)"));
    TZanDatRecord r;
    r.LoadDat(Path("new.dxt"));
    EXPECT_TRUE(r.GetDatField("SPR")->IsNull());
}

TEST_F(RecordTest, BadInputNamesTheFileAndThePlace) {
    struct Case {
        const char *name;
        QByteArray content;
        const char *expected;  // a part of the message
    };
    const Case cases[] = {
        {"value.dxt", DataFile("\n<FIELD fieldname=\"P\" value=\"12,5\"/>"),
         "Field \"P\", line 3: '12,5' is not a valid floating point value"},
        {"xml.dxt", QByteArray("<ZAN>\n<INPUT>\n<FIELD fieldname=\"P\" value=\"1\">\n</INPUT></ZAN>"), "line 4"},
        {"noinput.dxt", QByteArray("<ZAN><OUTPUT/></ZAN>"), "holds no INPUT element"},
        {"sail.dxt", DataFile(R"(<SAILS><SAIL SailCode="main"><RECORD>
            <FIELD fieldname="HB" value="x"/></RECORD></SAIL></SAILS>)"),
         "main, field \"HB\", line 3"},
        {"empty.dxt", QByteArray(), "Error loading data file"},
    };
    for (const Case &c : cases) {
        Write(QString::fromLatin1(c.name), c.content);
        TZanDatRecord r;
        const QString message = ErrorOf([&] { r.LoadDat(Path(QString::fromLatin1(c.name))); });
        // Every load error begins with the quoted path, a colon and a carriage return, followed by
        // the detail. The stream text names the case if this fails.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Error loading data file \"%1\":\r").arg(Path(c.name))))
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.expected))) << c.name << ": " << message.toStdString();
    }
    TZanDatRecord r;
    // A file that does not exist must still give a message that names it.
    EXPECT_TRUE(ErrorOf([&] { r.LoadDat(Path("missing.dxt")); }).contains("missing.dxt"));
}

TEST_F(RecordTest, OutputAndOtherRootChildrenSurviveLoadAndSave) {
    Write("out.dxt", DataFile(R"(<FIELD fieldname="RefNo" value="R-1"/><FIELD fieldname="P" value="14"/>)", "2026",
                              R"(<OUTPUT><RESULT name="GPH" value="612.3"><NOTE>kept &amp; unchanged</NOTE></RESULT></OUTPUT><EXTRA a="1"/>)"));
    TZanDatRecord r;
    r.LoadDat(Path("out.dxt"));
    const QByteArray before = r.OutputNode().isNull() ? QByteArray() : r.xmlDat.toBytes();
    // Loading keeps the OUTPUT node so that SaveDat can write it back.
    ASSERT_FALSE(r.OutputNode().isNull());
    r.SaveDat(Path("out.dxt"));
    const xml::Document saved = xml::Document::parseFile(Path("out.dxt"));
    const xml::Node result = saved.selectSingleNode("/ZAN/OUTPUT/RESULT");
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.attribute("value"), "612.3");
    // The escaped "&amp;" reads back as "&", so the text node was neither lost nor escaped twice.
    EXPECT_EQ(result.text(), "kept & unchanged");
    EXPECT_FALSE(saved.selectSingleNode("/ZAN/EXTRA[@a='1']").isNull());
    (void)before;

    // ClearOutput removes the OUTPUT node and also nulls RefNo, as the two checks below require.
    r.ClearOutput();
    EXPECT_TRUE(r.OutputNode().isNull());
    EXPECT_TRUE(r.Field_RefNo->IsNull());
}

TEST_F(RecordTest, BackupsTakeTheFirstFreeNumber) {
    TZanDatRecord r;
    r.Field_P->SetAsFloat(10);
    // The first save finds no earlier file and so creates no backup.
    r.SaveDat(Path("boat.dxt"));
    // Taking number 001 by hand forces the next save to move on to 002, leaving this file
    // untouched.
    Write("boat.dbk001", "older");
    r.Field_P->SetAsFloat(11);
    r.SaveDat(Path("boat.dxt"));
    EXPECT_TRUE(QFile::exists(Path("boat.dbk002")));
    EXPECT_TRUE(Read(Path("boat.dbk002")).contains("value=\"10\""));
    EXPECT_EQ(Read(Path("boat.dbk001")), "older");
    EXPECT_TRUE(Read(Path("boat.dxt")).contains("value=\"11\""));
    // With 001 and 002 taken, the next free name reported is 003.
    EXPECT_EQ(TZanDatRecord::BackupFileName(Path("boat.dxt")), Path("boat.dbk003"));
    // without backup the file is simply replaced
    r.SaveDat(Path("boat.dxt"), false, false);
    EXPECT_FALSE(QFile::exists(Path("boat.dbk003")));
    // no temporary files are left behind
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({"boat.dbk001", "boat.dbk002", "boat.dxt"}));
}

// A target that is a folder, whether empty or holding an entry, must give the same message both
// with and without a backup. The folders stay as they were and no file is created.
TEST_F(RecordTest, AFailedSaveReportsAndLeavesNoTemporaryFile) {
    TZanDatRecord r;
    r.Field_P->SetAsFloat(10);
    // the target name is taken by a folder: the new text cannot replace it,
    // and with a backup asked for the folder is not moved to the backup name
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken.dxt/inside"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("empty.dxt"));
    for (const char *name : {"taken.dxt", "empty.dxt"}) {
        for (const bool backup : {false, true}) {
            const QString message = ErrorOf([&] { r.SaveDat(Path(name), false, backup); });
            EXPECT_EQ(message, QStringLiteral("Cannot write \"%1\": it is a folder").arg(Path(name)));
        }
    }
    EXPECT_TRUE(QDir(Path("taken.dxt/inside")).exists());
    EXPECT_TRUE(QDir(Path("empty.dxt")).exists());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"empty.dxt", "taken.dxt"}));
}

// With boat.dbk001 to boat.dbk999 all taken, a save never overwrites one of
// them: it is refused, and neither the data file nor any backup changes.
TEST_F(RecordTest, BackupsPastTheLastNumberAreRefused) {
    // Every backup name from 001 to 999 is written with its own content, so an overwrite of any of
    // them would be seen.
    TZanDatRecord r;
    r.Field_P->SetAsFloat(10);
    r.SaveDat(Path("boat.dxt"));
    const QByteArray saved = Read(Path("boat.dxt"));
    for (int i = 1; i <= 999; ++i)
        Write(QString::asprintf("boat.dbk%03d", i), QByteArray("backup ") + QByteArray::number(i));
    // An empty string means that no backup name is free.
    EXPECT_EQ(TZanDatRecord::BackupFileName(Path("boat.dxt")), QString());

    r.Field_P->SetAsFloat(11);
    EXPECT_EQ(ErrorOf([&] { r.SaveDat(Path("boat.dxt")); }),
              QStringLiteral("Cannot write \"%1\": every backup name from \"%2\" to \"%3\" is taken. "
                             "Move old backups away and save again.")
                  .arg(Path("boat.dxt"), Path("boat.dbk001"), Path("boat.dbk999")));
    // The refused save leaves the data file byte for byte as it was.
    EXPECT_EQ(Read(Path("boat.dxt")), saved);
    // These checks sample the first, a middle, the second-to-last and the last backup.
    for (const int i : {1, 500, 998, 999})
        EXPECT_EQ(Read(Path(QString::asprintf("boat.dbk%03d", i))), QByteArray("backup ") + QByteArray::number(i));
    // The listing holds 999 backups plus the data file, so nothing extra was created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1000);

    // a freed number is taken again
    ASSERT_TRUE(QFile::remove(Path("boat.dbk500")));
    r.SaveDat(Path("boat.dxt"));
    // The save reuses the lowest free number rather than going beyond 999, and the old text of the
    // data file lands there.
    EXPECT_EQ(Read(Path("boat.dbk500")), saved);
    EXPECT_TRUE(Read(Path("boat.dxt")).contains("value=\"11\""));
    EXPECT_EQ(Read(Path("boat.dbk999")), "backup 999");
}

TEST_F(RecordTest, SaveFailuresGiveTheSystemsReason) {
    TZanDatRecord r;
    r.Field_P->SetAsFloat(10);
    r.SaveDat(Path("boat.dxt"));
    const QByteArray saved = Read(Path("boat.dxt"));
    r.Field_P->SetAsFloat(11);
    // Each case names the safe-write step to fail, the error number to inject and the exact
    // message expected. The backup step has its own wording, with a carriage return before the
    // system's text.
    const struct {
        safewrite::TWriteStep step;
        int error;
        QString message;
    } cases[] = {
        {safewrite::TWriteStep::wsWrite, ENOSPC,
         QStringLiteral("Cannot write \"%1\": %2").arg(Path("boat.dxt"), QString::fromLocal8Bit(std::strerror(ENOSPC)))},
        {safewrite::TWriteStep::wsCreateTemp, EACCES,
         QStringLiteral("Cannot write \"%1\": %2").arg(Path("boat.dxt"), QString::fromLocal8Bit(std::strerror(EACCES)))},
        {safewrite::TWriteStep::wsLinkBackup, EACCES,
         QStringLiteral("Could not rename the original file to keep it as backup.\r"
                        "The error message is: %1").arg(QString::fromLocal8Bit(std::strerror(EACCES)))},
    };
    for (const auto &c : cases) {
        // Labels any failure in this loop pass with the step's name.
        SCOPED_TRACE(safewrite::StepName(c.step));
        // The callback returns the chosen error number for the one matching step and 0 for every
        // other step.
        safewrite::TInjectFailures inject([&](safewrite::TWriteStep step) { return step == c.step ? c.error : 0; });
        EXPECT_EQ(ErrorOf([&] { r.SaveDat(Path("boat.dxt")); }), c.message);
        // After each injected failure, the data file must be unchanged and must be the only file
        // in the folder.
        EXPECT_EQ(Read(Path("boat.dxt")), saved);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"boat.dxt"}));
    }
}

// A data file kept elsewhere and reached through a link: the file is replaced,
// the link stays, and the backup lies beside the file it keeps.
TEST_F(RecordTest, SavingThroughALinkKeepsTheLink) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("office"));
    TZanDatRecord r;
    r.Field_P->SetAsFloat(10);
    r.SaveDat(Path("office/real.dxt"));
    // QFile::link makes boat.dxt a link to the real file in the office folder.
    ASSERT_TRUE(QFile::link(Path("office/real.dxt"), Path("boat.dxt")));
    r.Field_P->SetAsFloat(11);
    r.SaveDat(Path("boat.dxt"));
    // The link itself is not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(Path("boat.dxt")).isSymLink());
    EXPECT_TRUE(Read(Path("office/real.dxt")).contains("value=\"11\""));
    // The backup is named after the link's target and lies in the target's folder.
    EXPECT_TRUE(Read(Path("office/real.dbk001")).contains("value=\"10\""));
    // The record keeps the path it was saved under, not the target's path.
    EXPECT_EQ(r.DatFileName(), Path("boat.dxt"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"boat.dxt", "office"}));
}

TEST_F(RecordTest, PreservedFileDateSurvivesTheSave) {
    TZanDatRecord r;
    r.SaveDat(Path("boat.dxt"));
    // A fixed local time set on the file before the next save.
    const QDateTime old = QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7));
    {
        QFile f(Path("boat.dxt"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    r.Field_P->SetAsFloat(12);
    // This saves with the file date preserved and with a backup.
    r.SaveDat(Path("boat.dxt"), true, true);
    EXPECT_EQ(QFileInfo(Path("boat.dxt")).lastModified(), old);
    // The backup is the old file, so it keeps the old time as well.
    EXPECT_EQ(QFileInfo(Path("boat.dbk001")).lastModified(), old);
    EXPECT_TRUE(Read(Path("boat.dxt")).contains("value=\"12\""));
    // After the save, dxtDate is the day number of the preserved time.
    EXPECT_DOUBLE_EQ(r.dxtDate, textformat::DateTimeToDayNumber(old));
}

TEST_F(RecordTest, DerivedPropertiesFollowTheFields) {
    TZanDatRecord r;
    struct Case {
        const char *code;
        TCertType type;
        TCertFamily family;
        bool measured;
    };
    // Override codes are matched after trimming and ignoring case: " rav " and "INTL" give the
    // same type. An unrecognised code gives an unknown type and family and is not fully measured.
    const Case cases[] = {{" rav ", TCertType::crtIntl, TCertFamily::famZAN, true},
                          {"INTL", TCertType::crtIntl, TCertFamily::famZAN, true},
                          {"mumc", TCertType::crtMuMOCRA, TCertFamily::famMu, false},
                          {"DHIN", TCertType::crtDHIntl, TCertFamily::famDH, true},
                          {"LITE", TCertType::crtLight, TCertFamily::famLight, false},
                          {"XYZ", TCertType::crtUnknown, TCertFamily::famUnknown, false}};
    for (const Case &c : cases) {
        r.Field_Override->SetAsString(QString::fromLatin1(c.code));
        EXPECT_EQ(r.CertType(), c.type) << c.code;
        EXPECT_EQ(r.Family(), c.family) << c.code;
        EXPECT_EQ(r.isFullyMeasured(), c.measured) << c.code;
    }
    r.Field_Override->SetAsString("SYCR");
    // For SYCR, full measurement follows Data_Source: a lowercase "m" counts and "D" does not.
    r.Field_Data_Source->SetAsString("m");
    EXPECT_TRUE(r.isFullyMeasured());
    r.Field_Data_Source->SetAsString("D");
    EXPECT_FALSE(r.isFullyMeasured());

    EXPECT_TRUE(r.Metric());
    // Metric is true by default and turns false when the Metric field is set to 0.
    r.GetDatField("Metric")->SetAsInteger(0);
    EXPECT_FALSE(r.Metric());

    EXPECT_FALSE(r.IsInclined());
    // An IncTestType of 0 or 6 counts as inclined, while 5 and the default do not.
    for (int method : {0, 6}) {
        r.Field_IncTestType->SetAsInteger(method);
        EXPECT_TRUE(r.IsInclined()) << method;
    }
    r.Field_IncTestType->SetAsInteger(5);
    EXPECT_FALSE(r.IsInclined());

    EXPECT_FALSE(r.HasLegacyMainsail());
    r.GetDatField("MGU")->SetAsFloat(2.1);
    EXPECT_TRUE(r.HasLegacyMainsail());

    EXPECT_FALSE(r.HasMizzen());
    r.Field_PY->SetAsFloat(9);
    EXPECT_TRUE(r.HasMizzen());

    // The ".od" ending is recognised here in lowercase and in
    // OneDesignFilesLoadTheirTablesReadOnly in uppercase. One-design status makes P read-only
    // while YachtName stays editable.
    r.Field_FileOff->SetAsString("hulls/J24.od");
    EXPECT_TRUE(r.IsOneDesign());
    EXPECT_TRUE(r.Field_P->ReadOnly());
    EXPECT_FALSE(r.Field_YachtName->ReadOnly());

    EXPECT_EQ(r.DatFileName(), "");
    // Before SetBIN the file name is empty. Afterwards the BIN serves as both DatName and
    // DatFileName, with no extension added.
    r.SetBIN("GRE-1234");
    EXPECT_EQ(r.DatName(), "GRE-1234");
    EXPECT_EQ(r.DatFileName(), "GRE-1234");
}

TEST_F(RecordTest, OneDesignFilesLoadTheirTablesReadOnly) {
    Write("od.dxt", DataFile(R"(<FIELD fieldname="FileOff" value="J24.OD"/>
        <SAILS><SAIL SailCode="main"><RECORD><FIELD fieldname="SailId" value="M"/>
        <FIELD fieldname="Active" value="1"/></RECORD></SAIL></SAILS>)"));
    TZanDatRecord r;
    r.LoadDat(Path("od.dxt"));
    TSailRecord &main = *r.Sails().Sail(TSailKind::skMain);
    EXPECT_EQ(main.RowCount(), 1);
    EXPECT_TRUE(main.DataSet.ReadOnly());
    EXPECT_TRUE(r.Inventory().Invs(0).DataSet.ReadOnly());
    // An attempt to edit a read-only table raises the record's error type.
    EXPECT_THROW(main.DataSet.Edit(), ERavError);
}

// Each example is loaded, saved without a date or a backup, loaded again and compared field by
// field. It is then saved again and the two written files are compared byte for byte, so a single
// pass must reach a stable form.
TEST_F(RecordTest, ExamplesRoundTripUnchanged) {
    for (const char *name : {"Aurora.dxt", "Kittiwake.dxt"}) {
        TZanDatRecord first;
        first.LoadDat(kExamples + '/' + QString::fromLatin1(name));
        first.SaveDat(Path(name), false, false);
        TZanDatRecord second;
        second.LoadDat(Path(name));
        for (int i = 0; i < first.FieldCount(); ++i)
            EXPECT_EQ(first.DatFields(i)->ToString(), second.DatFields(i)->ToString())
                << name << " " << first.DatFields(i)->FieldName().toStdString();
        second.SaveDat(Path(QStringLiteral("again_") + name), false, false);
        EXPECT_EQ(Read(Path(name)), Read(Path(QStringLiteral("again_") + name))) << name;
    }
}

TEST_F(RecordTest, ExampleYachtIsComplete) {
    TZanDatRecord r;
    r.LoadDat(kExamples + "/Aurora.dxt");
    EXPECT_TRUE(r.Metric());
    EXPECT_EQ(r.CertType(), TCertType::crtIntl);
    // These are lower bounds on the example's sail tables, so adding rows to the example does not
    // break the test.
    EXPECT_GE(r.Sails().Sail(TSailKind::skMain)->RowCount(), 2);
    EXPECT_GE(r.Sails().Sail(TSailKind::skJib)->RowCount(), 3);
    EXPECT_GE(r.Sails().Sail(TSailKind::skSym)->RowCount(), 1);
    EXPECT_GE(r.Sails().Sail(TSailKind::skAsym)->RowCount(), 2);
    EXPECT_TRUE(r.Sails().Sail(TSailKind::skAsym)->HasAsymKind(TAsymKind::askAsym));
    EXPECT_TRUE(r.Sails().Sail(TSailKind::skAsym)->HasAsymKind(TAsymKind::askAsy85));
    EXPECT_FALSE(r.HasMizzen());
    EXPECT_TRUE(r.IsInclined());
    EXPECT_GT(r.GetDatField("InvDeducWeight")->AsFloat(), 0.0);
    EXPECT_TRUE(r.Inventory().Has(TInventoryKind::mi_Ballast));
    EXPECT_TRUE(r.Inventory().Has(TInventoryKind::mi_Tank));

    TZanDatRecord imperial;
    imperial.LoadDat(kExamples + "/Kittiwake.dxt");
    EXPECT_FALSE(imperial.Metric());
    EXPECT_EQ(imperial.CertType(), TCertType::crtClub);
}

TEST_F(RecordTest, PrintDocumentHonoursItsOptions) {
    TZanDatRecord r;
    r.LoadDat(kExamples + "/Aurora.dxt");
    ASSERT_FALSE(r.GetDatField("Owner")->IsNull());
    // Builds a fresh document with an INPUT element under the root for each option set, so the two
    // prints are independent.
    const auto print = [&](TPrintXMLOptions o) {
        xml::Document doc = xml::Document::create("ZAN");
        r.SaveToPrintXML(doc.root().appendChild("INPUT"), o);
        return doc;
    };
    const xml::Document open = print(prxIncludePrivateData | prxIncludePerformanceFeatureOptions);
    // With private data included, Owner appears both as a value attribute and as element text,
    // with its field type.
    const xml::Node owner = open.selectSingleNode("//INPUT/FIELD[@fieldname='Owner']");
    EXPECT_EQ(owner.attribute("value"), r.GetDatField("Owner")->AsString());
    EXPECT_EQ(owner.text(), r.GetDatField("Owner")->AsString());
    EXPECT_EQ(owner.attribute("fieldtype"), "String");
    const xml::Node p = open.selectSingleNode("//INPUT/FIELD[@fieldname='P']");
    EXPECT_EQ(p.attribute("align"), "1");
    EXPECT_EQ(p.attribute("fieldtype"), "Float");
    EXPECT_EQ(p.attribute("entity"), "length");
    EXPECT_EQ(p.attribute("displaylabel"), "P");
    const xml::Node metric = open.selectSingleNode("//INPUT/FIELD[@fieldname='Metric']");
    // Metric prints a localizable description with align 0, while numeric P prints with align 1
    // and its length entity.
    EXPECT_EQ(metric.text(), "meters/kilograms (Metric)");
    EXPECT_EQ(metric.attribute("localize"), "true");
    EXPECT_EQ(metric.attribute("align"), "0");
    // Option elements are written only when the performance-feature option flag is given.
    EXPECT_FALSE(open.selectSingleNode("//FIELD[@fieldname='pfBackstay']/option").isNull());
    EXPECT_EQ(open.root().firstChildElement("INPUT").attribute("onedesign"), "0");
    EXPECT_EQ(open.root().firstChildElement("INPUT").attribute("version"), "2026");
    // tables come after the fields: inventory first, then sails, with print texts
    const xml::Node mainRow = open.selectSingleNode("//INPUT/SAILS/SAIL[@SailCode='main']/RECORD");
    ASSERT_FALSE(mainRow.isNull());
    EXPECT_FALSE(mainRow.firstChildElement("FIELD").attribute("displaylabel").isEmpty());
    EXPECT_FALSE(open.selectSingleNode("//SAIL[@SailCode='jib']/RECORD[@fullm]").isNull());
    EXPECT_FALSE(open.selectSingleNode("//INVENTORY/INVITEM[@InvCode='_solid']/RECORD/FIELD[@displayformat]").isNull());

    // This print passes only prxExcludeNullFields. Owner is still listed but has no value and no
    // text, null PY is left out entirely, and no option elements appear.
    const xml::Document closed = print(prxExcludeNullFields);
    const xml::Node hidden = closed.selectSingleNode("//INPUT/FIELD[@fieldname='Owner']");
    ASSERT_FALSE(hidden.isNull());
    EXPECT_FALSE(hidden.hasAttribute("value"));
    EXPECT_EQ(hidden.text(), "");
    EXPECT_TRUE(closed.selectSingleNode("//INPUT/FIELD[@fieldname='PY']").isNull());  // null and excluded
    EXPECT_TRUE(closed.selectSingleNode("//FIELD[@fieldname='pfBackstay']/option").isNull());
    // printing leaves the record as it was
    EXPECT_TRUE(r.PublishPrivateData);
    EXPECT_FALSE(r.Printing());
}

TEST_F(RecordTest, PrintRulesOfSpecialValues) {
    TZanDatRecord r;
    struct Case {
        const char *field;
        double value;
        const char *text;
    };
    // Negative special values print as words. GAF values print as percentages: 0.95 gives "5.0%"
    // and 0 gives "0.0%". An ordinary TL of 0.25 prints with three decimals.
    const Case cases[] = {{"TL", -2, "Taper"},     {"TLY", -3, "No Taper"}, {"FSD", -3, "Foil"},
                          {"FSD", -2, "No Foil"},  {"GAF_FM", 0.95, "5.0%"}, {"GAF_FL", 0, "0.0%"},
                          {"SY_Winch_HY_LS", -1, "N/A"}, {"TL", 0.25, "0.250"}};
    for (const Case &c : cases) {
        TZanDatField *f = r.GetDatField(QString::fromLatin1(c.field));
        f->SetAsFloat(c.value);
        EXPECT_EQ(f->PrintText(), QString::fromLatin1(c.text)) << c.field << " " << c.value;
    }
}

TEST_F(RecordTest, EmptyRestoresInitialValuesAndEmptiesTables) {
    TZanDatRecord r;
    r.LoadDat(kExamples + "/Aurora.dxt");
    // Empty resets the loaded example: Override goes back to "CLUB", set fields become null and
    // every table loses its rows.
    r.Empty();
    EXPECT_EQ(r.Field_Override->AsString(), "CLUB");
    EXPECT_TRUE(r.Field_P->IsNull());
    for (int i = 0; i < r.Sails().Count(); ++i)
        EXPECT_EQ(r.Sails().Sails(i).RowCount(), 0);
    EXPECT_FALSE(r.Inventory().Has(TInventoryKinds::FromMask(0xFF)));
}

// ---------------------------------------------------------------- the editor's mirror

TEST_F(RecordTest, DataSetMirrorRoundTrip) {
    TZanDatRecord r;
    r.LoadDat(kExamples + "/Aurora.dxt");
    // a picture held as Base64 text
    QByteArray picture;
    // Uses all 256 byte values, so the Base64 text must decode to exactly these bytes in the
    // Graphic column.
    for (int i = 0; i < 256; ++i)
        picture.append(static_cast<char>(i));
    r.GetDatField("SY_Image")->SetAsString(QString::fromLatin1(picture.toBase64()));
    r.PerformanceFeatures.SetSelected(TPerformanceFeature::pfNMP_sheets, 1);

    TDataSet ds("mirror");
    r.MakeClientDataSet(ds);
    // The mirror holds one column per record field plus extra columns, among them the
    // performance-feature columns such as pfBackstay.
    ASSERT_EQ(ds.FieldCount(), 323 + 16 + 3);
    EXPECT_FALSE(ds.FieldByName("IncTestType").Required());  // required in the definitions
    EXPECT_EQ(ds.FieldByName("pfBackstay").DisplayLabel(), "Backstay");
    EXPECT_EQ(ds.FieldByName("SY_Image").DataType(), TColumnType::Graphic);
    ds.CreateDataSet();
    ds.Append();
    r.SaveToDataSet(ds);
    // SaveToDataSet stores the Base64 field as raw bytes in the Graphic column.
    EXPECT_EQ(ds.FieldByName("SY_Image").Value().bytes(), picture);
    EXPECT_EQ(ds.FieldByName("pfNMP_sheets").DisplayText(), "Yes");
    // BIN is changed only in the row, so the later check shows that LoadFromDataSet takes it from
    // there.
    ds.FieldByName("BIN").SetAsString("GRE4711");
    ds.Post();

    // a fresh record takes every value back, but for those derived from its own
    // (empty) sail and inventory tables
    const QStringList fromTables = {"InvDeducWeight", "InvDeducLCG", "InvDeducVCG", "SPN",
                                    "BallastWeightTotal", "SA_Upwind", "SA_Downwind"};
    TZanDatRecord back;
    back.LoadFromDataSet(ds);
    for (int i = 0; i < r.FieldCount(); ++i) {
        const QString name = r.DatFields(i)->FieldName();
        if (fromTables.contains(name))
            continue;
        EXPECT_EQ(back.DatFields(i)->ToString(), r.DatFields(i)->ToString()) << name.toStdString();
    }
    EXPECT_EQ(back.PerformanceFeatures.Selected(TPerformanceFeature::pfNMP_sheets), 1);
    // pfBackstay was never set in this test, so the value 2 comes from the example file through
    // the row.
    EXPECT_EQ(back.PerformanceFeatures.Selected(TPerformanceFeature::pfBackstay), 2);
    EXPECT_EQ(back.BIN(), "GRE4711");

    // the editor's path: an edit in the row comes back into the same record
    ds.Edit();
    ds.FieldByName("P").SetAsFloat(15.3004);
    ds.FieldByName("SY_Image").Clear();
    ds.Post();
    r.LoadFromDataSet(ds);
    // Worked case: 15.3004 becomes 15300.4 thousandths, which rounds up to 15301, giving 15.301.
    EXPECT_DOUBLE_EQ(r.Field_P->AsFloat(), 15.301);  // the ceiling column keeps three decimals
    EXPECT_EQ(r.GetDatField("SY_Image")->AsString(), "");
    // r still has the example's tables, so InvDeducWeight is recomputed from them and is positive.
    EXPECT_GT(r.GetDatField("InvDeducWeight")->AsFloat(), 0.0);
}

TEST_F(RecordTest, DataSetWithoutAColumnEmptiesThatField) {
    TZanDatRecord r;
    r.Field_P->SetAsFloat(15);
    r.Field_E->SetAsFloat(5);
    TDataSet ds;
    ds.AddColumn("P", TColumnType::Float);
    // The row has only P and YachtName. E has no column and must come back null.
    ds.AddColumn("YachtName", TColumnType::WideString, 10);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("P").SetAsFloat(14.25);
    ds.Post();
    r.PrepareDataSet(ds);
    // PrepareDataSet resizes the YachtName column from the 10 given here to the field's size of
    // 50.
    EXPECT_EQ(ds.FieldByName("YachtName").Size(), 50);  // the field's size
    EXPECT_EQ(ds.FieldByName("P").DisplayFormat(), "");  // reals left alone
    r.LoadFromDataSet(ds);
    EXPECT_EQ(r.Field_P->AsFloat(), 14.25);
    EXPECT_TRUE(r.Field_E->IsNull());
}

} // namespace
