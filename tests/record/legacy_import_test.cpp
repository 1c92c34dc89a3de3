/*
 * Tests the import of legacy fixed-column data files into TZanDatRecord. It covers single fields
 * read by row and column, whole files through LoadDat_Legacy with their encodings, line ends and
 * newdata blocks, messages for damaged input, ConvertLegacyValues moving old single fields into
 * sail and inventory tables, and ImportDat writing a .dxt file. Files are built in memory with
 * TLegacyText, which places texts at 1-based columns and puts block lines after the 21 fixed
 * lines. LegacyTest hands out fields and tables of one record per test and reads table columns as
 * invariant texts through TextOf.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "fields/field_definitions.h"
#include "record/dat_record.h"
#include "record/legacy_import.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Legacy fixture files; kExamples points at the example files two directories above the test data.
const QString kLegacyData = QStringLiteral(RAV_TEST_DATA_DIR "/legacy");
const QString kExamples = QStringLiteral(RAV_TEST_DATA_DIR "/../../examples");


// Turns the field's day number back into a calendar date so cases can be written as QDate.
QDate DateOf(const TCustomModernField &f) { return textformat::DayNumberToDate(f.AsDateTime()); }

// A cell as a short text: numbers invariant, booleans 1/0, null empty.
QString TextOf(const TFieldValue &v) {
    // Numbers go through FloatToInvariant, so a weight of 45 reads "45" and 0.35 reads "0.35"
    // whatever the locale.
    switch (v.kind()) {
    case TFieldValue::Kind::Null: return QString();
    case TFieldValue::Kind::Text: return v.text();
    case TFieldValue::Kind::Boolean: return v.boolean() ? QStringLiteral("1") : QStringLiteral("0");
    default: return textformat::FloatToInvariant(v.toNumber());
    }
}

QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    // An unreadable path gives an empty array, which callers reject with ASSERT_FALSE(isEmpty()).
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of a legacy file built in the test: fixed lines with texts at
// given columns, then any block lines.
class TLegacyText {
public:
    // `text` placed at the 1-based `column` of line `row`.
    TLegacyText &At(int row, int column, const QString &text) {
        // Adds empty lines until row exists, so row − 1 is a valid index.
        while (FLines.size() < row)
            FLines << QString();
        QString &line = FLines[row - 1];
        // Pads with spaces only when the text would run past the end. For example, At(1, 25, "GBR
        // 8123T") on a 23-character line pads it to 24 + 9 = 33 characters and writes columns 25
        // to 33; text over existing characters overwrites them.
        if (line.size() < column - 1 + text.size())
            line = line.leftJustified(column - 1 + text.size());
        line.replace(column - 1, text.size(), text);
        return *this;
    }
    // Pads the fixed part to its 21 lines.
    TLegacyText &Fixed() {
        // Only adds lines; any lines past 21 are kept.
        while (FLines.size() < 21)
            FLines << QString();
        return *this;
    }
    TLegacyText &Block(const QStringList &lines) {
        Fixed();
        FLines << lines;
        return *this;
    }
    // The whole file: a file always holds the 21 fixed lines (see Fixed()).
    QByteArray Bytes() const {
        // Pads a copy, so Lines() on this object still returns only what was set; lines are joined
        // with CR LF, end with one, and are encoded as Latin-1, which makes U+00FF the single byte
        // 0xFF.
        TLegacyText full = *this;
        full.Fixed();
        return full.FLines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    }
    QStringList Lines() const { return FLines; }

private:
    QStringList FLines;
};

class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // The three accessors dereference unchecked, so names and codes must exist in the record.
    TZanDatField &F(const char *name) const { return *record.GetDatField(QString::fromLatin1(name)); }
    TSailRecord &Sail(TSailKind kind) const { return *record.Sails().Sail(kind); }
    TInvRecord &Inv(const char *code) const { return *record.Inventory().Inv(QString::fromLatin1(code)); }
    // Goes through the byte-array overload; fixture files elsewhere use the path overload.
    void Import(const TLegacyText &text) { record.LoadDat_Legacy(text.Bytes(), QStringLiteral("test.dat")); }

    // Values of one column over the rows of a table, in row order.
    template <typename Table>
    static QStringList Column(Table &t, const char *name) {
        // ForEachRow moves over the rows in order, and the lambda reads the field of the current
        // row.
        QStringList values;
        t.DataSet.ForEachRow([&]() { values << TextOf(t.DataSet.FieldByName(QString::fromLatin1(name)).Value()); });
        return values;
    }

    // mutable so the const accessors can hand out non-const references into the record.
    mutable TZanDatRecord record;
};

// ================================================================== reading one fixed-column field

class LegacyReadValueTest : public LegacyTest {};

TEST_F(LegacyReadValueTest, FieldBeyondTheLastLineGetsItsDefaultNotNull) {
    const QStringList lines = TLegacyText().At(1, 1, QStringLiteral("Petrel")).Lines();
    F("Crew_Type").SetAsFloat(-4);
    F("CREW").SetAsFloat(500);
    F("Crew_Type").ReadValue(lines);
    F("CREW").ReadValue(lines);
    ASSERT_FALSE(F("Crew_Type").IsNull());
    EXPECT_EQ(F("Crew_Type").AsFloat(), 0);
    EXPECT_TRUE(F("CREW").IsNull());
}

TEST_F(LegacyReadValueTest, FieldWithoutPositionGetsItsDefault) {
    F("Cnr_Active").SetAsBoolean(true);
    // Even with all 21 lines present, a field whose definition has no position is set to its
    // default, false here.
    F("Cnr_Active").ReadValue(TLegacyText().Fixed().Lines());
    ASSERT_FALSE(F("Cnr_Active").IsNull());
    EXPECT_FALSE(F("Cnr_Active").AsBoolean());
}

TEST_F(LegacyReadValueTest, ReadsTheFieldsColumnsOfItsLine) {
    // Each text sits where the field's definition places it; the leading spaces of " 3.520" do not
    // stop the conversion.
    const QStringList lines = TLegacyText()
                                  .At(1, 1, QStringLiteral("Sea Petrel of Lymington"))
                                  .At(1, 25, QStringLiteral("GBR 8123T"))
                                  .At(11, 31, QStringLiteral(" 3.520"))
                                  .At(11, 37, QStringLiteral(" 3.550"))
                                  .At(17, 2, QStringLiteral("1999"))
                                  .At(17, 30, QStringLiteral("club"))
                                  .Lines();
    for (const char *name : {"YachtName", "SailNo", "J", "SPL", "YR_VALID", "Override"})
        F(name).ReadValue(lines);
    EXPECT_EQ(F("YachtName").AsString(), "Sea Petrel of Lymington");
    EXPECT_EQ(F("SailNo").AsString(), "GBR 8123T");
    EXPECT_DOUBLE_EQ(F("J").AsFloat(), 3.52);
    EXPECT_DOUBLE_EQ(F("SPL").AsFloat(), 3.55);
    EXPECT_EQ(F("YR_VALID").AsInteger(), 1999);
    EXPECT_EQ(F("Override").AsString(), "club");
}

TEST_F(LegacyReadValueTest, TextLongerThanTheFieldIsCutAtItsWidth) {
    // YachtName is 24 characters wide; SailNo starts right after it.
    const QStringList lines = TLegacyText().At(1, 1, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")).Lines();
    // YachtName keeps the first 24 characters, and the Y and Z at columns 25 and 26 belong to
    // SailNo.
    F("YachtName").ReadValue(lines);
    F("SailNo").ReadValue(lines);
    EXPECT_EQ(F("YachtName").AsString(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(F("SailNo").AsString(), "YZ");
}

struct TIntegerCase {
    const char *field;
    int row, column;
    const char *text;
    std::int64_t expected;
};

TEST_F(LegacyReadValueTest, UnsignedIntegersAreHexadecimal) {
    // Letters in either case are hexadecimal digits: 1F is 31, 10 is 16, 0A is 10.
    const TIntegerCase cases[] = {
        {"Propeller", 8, 1, "A", 10},
        {"Propeller", 8, 1, "a", 10},
        {"RIG", 16, 32, "1F", 31},
        {"RIG", 16, 32, "0A", 10},
        {"RIG", 16, 32, "10", 16},
        {"SPN", 16, 31, "2", 2},
    };
    for (const TIntegerCase &c : cases) {
        SCOPED_TRACE(c.text);
        F(c.field).ReadValue(TLegacyText().At(c.row, c.column, QString::fromLatin1(c.text)).Lines());
        EXPECT_EQ(F(c.field).AsInteger(), c.expected);
    }
}

TEST_F(LegacyReadValueTest, TextThatDoesNotConvertNamesFieldAndPosition) {
    struct TCase {
        const char *field;
        int row, column;
        const char *text;
        const char *message;
    } cases[] = {
        {"Propeller", 8, 1, "G", "Field \"Propeller\" @ 8,1: 'G' is not a valid integer value"},
        {"RIG", 16, 32, "-1", "Field \"RIG\" @ 16,32: '-1' is not a valid integer value"},
        {"YR_VALID", 17, 2, "19x9", "Field \"YR_VALID\" @ 17,2: '19x9' is not a valid integer value"},
        {"SPL", 11, 37, "3,550", "Field \"SPL\" @ 11,37: '3,550' is not a valid floating point value"},
        {"MeasDate", 4, 19, "3I0799", "Field \"MeasDate\" @ 4,19: '3I0799' is not a valid date"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const QStringList lines = TLegacyText().At(c.row, c.column, QString::fromLatin1(c.text)).Lines();
        EXPECT_EQ(ErrorOf([&]() { F(c.field).ReadValue(lines); }), QString::fromLatin1(c.message));
    }
}

TEST_F(LegacyReadValueTest, BooleanIsTrueUnlessZero) {
    const struct {
        const char *text;
        bool expected;
    } cases[] = {{"", false}, {" ", false}, {"0", false}, {"1", true}, {"Y", true}, {"N", true}, {"x", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        F("RUD").SetAsBoolean(!c.expected);
        F("RUD").ReadValue(TLegacyText().At(16, 29, QString::fromLatin1(c.text)).At(16, 72, QStringLiteral("1")).Lines());
        ASSERT_FALSE(F("RUD").IsNull());
        EXPECT_EQ(F("RUD").AsBoolean(), c.expected);
    }
}

TEST_F(LegacyReadValueTest, BlankTextLeavesTheDefaultValue) {
    F("CREW").SetAsFloat(700);
    F("Crew_Type").SetAsFloat(-4);
    // Crew_Type reads the same columns as CREW, so the blanks give it its default 0; the 2 at
    // column 31 only keeps the line from being empty.
    const QStringList lines = TLegacyText().At(16, 1, QStringLiteral("      ")).At(16, 31, QStringLiteral("2")).Lines();
    F("CREW").ReadValue(lines);
    F("Crew_Type").ReadValue(lines);
    EXPECT_TRUE(F("CREW").IsNull());
    EXPECT_EQ(F("Crew_Type").AsFloat(), 0);
}

struct TDateCase {
    const char *field;
    int row, column;
    QString text;
    std::optional<QDate> expected;
};

TEST_F(LegacyReadValueTest, DatesFollowTheirLayoutAndTheYearRules) {
    // The current year is taken from the clock, so the upper-bound cases move with the date.
    const int thisYear = QDate::currentDate().year();
    // Two-digit years 00–50 fall in 2000–2050 and 51–99 in 1900–1999; four-digit years must lie
    // from 1900 to the current year, and an impossible date gives null.
    const TDateCase cases[] = {
        {"MeasDate", 4, 19, QStringLiteral("310799"), QDate(1999, 7, 31)},
        {"MeasDate", 4, 19, QStringLiteral("010150"), QDate(2050, 1, 1)},  // future, but only 4-digit years are checked
        {"MeasDate", 4, 19, QStringLiteral("150551"), QDate(1951, 5, 15)},
        {"MeasDate", 4, 19, QStringLiteral("000000"), QDate(2000, 1, 1)},  // day and month 0 count 1
        {"MeasDate", 4, 19, QStringLiteral("01  99"), QDate(1999, 1, 1)},  // a blank part counts 0
        {"MeasDate", 4, 19, QStringLiteral("310299"), std::nullopt},       // no such day
        {"MeasDate", 4, 19, QStringLiteral("3107"), std::nullopt},         // year missing
        {"FlotDate", 4, 25, QStringLiteral("010203"), QDate(2003, 2, 1)},
        {"AgeDt", 7, 67, QStringLiteral("001998"), QDate(1998, 1, 1)},
        {"AgeDt", 7, 67, QStringLiteral("121900"), QDate(1900, 12, 1)},
        {"AgeDt", 7, 67, QStringLiteral("061899"), std::nullopt},          // years 100-1899
        {"AgeDt", 7, 67, QStringLiteral("060100"), std::nullopt},
        {"AgeDt", 7, 67, QStringLiteral("06  -1"), std::nullopt},          // negative year
        {"AgeDt", 7, 67, QStringLiteral("06%1").arg(thisYear), QDate(thisYear, 6, 1)},
        {"AgeDt", 7, 67, QStringLiteral("06%1").arg(thisYear + 1), std::nullopt},
        {"AgeDt", 7, 67, QStringLiteral("1399"), std::nullopt},            // month 13 of 1999
        {"SeriesDt", 17, 7, QStringLiteral("041996"), QDate(1996, 4, 1)},
    };
    for (const TDateCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.field);
        // Each case starts from day number 1, so a null result shows ReadValue cleared the value.
        F(c.field).SetAsDateTime(1);
        F(c.field).ReadValue(TLegacyText().At(c.row, c.column, c.text).Lines());
        if (c.expected) {
            ASSERT_FALSE(F(c.field).IsNull());
            EXPECT_EQ(DateOf(F(c.field)), *c.expected);
        } else {
            EXPECT_TRUE(F(c.field).IsNull());
        }
    }
}

TEST_F(LegacyReadValueTest, DayMonthNameYearLayoutUsesAbbreviatedMonthNames) {
    const xml::Document doc = xml::Document::parseText(
        R"(<FIELD fieldname="InspDate" fieldtype="date" width="9" row="2" column="4" format="ddmmmyyyy"/>)", "def");
    // Builds a field from an inline definition, with no owning record, to test the day,
    // month-name, year layout alone.
    const auto def = fielddefs::ReadFieldDef(doc.root(), true);
    TZanDatField field(nullptr, def.get());
    const struct {
        const char *text;
        std::optional<QDate> expected;
    } cases[] = {
        {"15MAY1999", QDate(1999, 5, 15)},
        {"15may1999", QDate(1999, 5, 15)},
        {"01DEC2005", QDate(2005, 12, 1)},
        {"00JAN0049", QDate(2049, 1, 1)},
        {"31FEB2001", std::nullopt},
        {"15MAY", std::nullopt},
    };
    // Month names match in any case; day 00 counts as 1 and the year 0049 becomes 2049; an
    // impossible day or a missing year gives null.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        field.ReadValue(TLegacyText().At(2, 4, QString::fromLatin1(c.text)).Lines());
        if (c.expected)
            EXPECT_EQ(DateOf(field), *c.expected);
        else
            EXPECT_TRUE(field.IsNull());
    }
    // An unknown month name throws instead of giving null.
    EXPECT_EQ(ErrorOf([&]() { field.ReadValue(TLegacyText().At(2, 4, QStringLiteral("15XYZ1999")).Lines()); }),
              "Field \"InspDate\" @ 2,4: '15XYZ1999' is not a valid date");
}

// ================================================================== importing a file

class LegacyImportTest : public LegacyTest {};

TEST_F(LegacyImportTest, FileWithoutBlockReadsFixedFieldsAndLeavesTablesEmpty) {
    // A sail row left in the record beforehand must be gone after loading a file without a block,
    // so loading empties the tables first.
    record.Sails().Sail(TSailKind::skMain)->AddAutoSail();  // left over from an earlier use of the record
    record.LoadDat_Legacy(kLegacyData + QStringLiteral("/Gannet.dat"));
    EXPECT_EQ(F("YachtName").AsString(), "Gannet");
    EXPECT_EQ(F("SailNo").AsString(), "IRL 1472");
    EXPECT_EQ(F("Owner").AsString(), "F. Byrne");
    EXPECT_EQ(F("Class").AsString(), "Hunter 707");
    EXPECT_EQ(F("Crew_Type").AsFloat(), 0);  // its line is missing
    for (int i = 0; i < record.Sails().Count(); ++i)
        EXPECT_EQ(record.Sails().Sails(i).RowCount(), 0) << record.Sails().Sails(i).SailCode().toStdString();
    for (int i = 0; i < record.Inventory().Count(); ++i)
        EXPECT_EQ(record.Inventory().Invs(i).RowCount(), 0) << record.Inventory().Invs(i).InvCode.toStdString();
}

TEST_F(LegacyImportTest, ImportedRecordHasNoFileAndTheImportTime) {
    const QString path = kLegacyData + QStringLiteral("/Gannet.dat");
    // The file name, ControlID and Version are preset to show that the import resets all three,
    // stamps dxtDate with the load time and keeps the source text in OriginalContent.
    record.SetDatFileName(QStringLiteral("/boats/old.dxt"));
    record.ControlID = QUuid::createUuid();
    record.Version = 2026;
    // before and after bracket the load, so dxtDate must fall between them.
    const double before = textformat::DateTimeToDayNumber(QDateTime::currentDateTime());
    record.LoadDat_Legacy(path);
    const double after = textformat::DateTimeToDayNumber(QDateTime::currentDateTime());
    EXPECT_TRUE(record.RawDatFileName().isEmpty());
    EXPECT_TRUE(record.ControlID.isNull());
    EXPECT_GE(record.dxtDate, before);
    EXPECT_LE(record.dxtDate, after);
    EXPECT_EQ(record.Version, 0);
    EXPECT_TRUE(record.OriginalContent().startsWith(QStringLiteral("Gannet")));
}

TEST_F(LegacyImportTest, ByteOrderMarkDecidesTheEncoding) {
    const QString name = QStringLiteral("\u00C9toile \u0141\u00F3d\u017A");  // Étoile Łódź
    // the fixed lines run to line 21
    const QString rest = QStringLiteral("\r\n").repeated(18);
    const QString text = name + QStringLiteral("\r\n\r\n\r\n") + QStringLiteral("      RYA") + rest;
    // Encodes without a byte-order mark; the cases prepend the mark themselves.
    auto utf16 = [&](QStringConverter::Encoding e) { return QByteArray(QStringEncoder(e)(text)); };
    const struct {
        const char *label;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), name},
        {"UTF-16 LE", QByteArray("\xFF\xFE") + QByteArray(utf16(QStringConverter::Utf16LE)), name},
        {"UTF-16 BE", QByteArray("\xFE\xFF") + QByteArray(utf16(QStringConverter::Utf16BE)), name},
        // without a mark every byte is one Latin-1 character
        {"Latin-1", QByteArray("\xC9toile \xA3") + "\r\n\r\n\r\n      RYA" + rest.toLatin1(),
         QStringLiteral("\u00C9toile \u00A3")},
        {"UTF-8 without mark", text.toUtf8(), QString::fromLatin1(name.toUtf8())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        record.LoadDat_Legacy(c.bytes, QStringLiteral("enc.dat"));
        // Compared through left(24) because the field is 24 characters wide; RYA shows the rest of
        // the file was decoded with the same encoding.
        EXPECT_EQ(F("YachtName").AsString(), c.expected.left(24));
        EXPECT_EQ(F("RevalAuth").AsString(), "RYA");
    }
}

TEST_F(LegacyImportTest, LinesMayEndWithCrLfLfOrCr) {
    for (const char *eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(eol).toHex().toStdString());
        // a DOS end-of-file mark after the last line is no character of the file
        const QByteArray bytes =
            QByteArray("Kestrel") + eol + "Designer" + eol + "Measurer" + eol + "000123" + eol +
            QByteArray(eol).repeated(17) + "\x1A";
        record.LoadDat_Legacy(bytes, QStringLiteral("eol.dat"));
        EXPECT_EQ(F("YachtName").AsString(), "Kestrel");
        EXPECT_EQ(F("Designer").AsString(), "Designer");
        EXPECT_EQ(F("CertNo").AsString(), "000123");
    }
}

TEST_F(LegacyImportTest, BlockLinesFillSailsInventoryAndOptionGroups) {
    // The block mixes cases: the opening tag in capitals with trailing text, quoted values with
    // embedded commas and a doubled quote, an empty line, and option-group and dss sections.
    Import(TLegacyText()
               .At(11, 31, QStringLiteral(" 3.520"))
               .At(16, 31, QStringLiteral("2"))
               .Block({
                   QStringLiteral("<NEWDATA> written by an old office program"),
                   QStringLiteral("<sails>"),
                   QStringLiteral("main,'M 1',Y,0.14,1.05,1.70,2.68,3.38,22.5,'P. Okafor',19990514,'Hood','dacron','Two reefs'"),
                   QStringLiteral("jib,'J1',N,0.06,0.62,1.24,2.42,3.58,4.75,12.10,,,,,'Genoa, 135%',Y,0,1,0"),
                   QStringLiteral(""),
                   QStringLiteral("sym_spin,'S1',Y,11.60,6.05,6.20"),
                   QStringLiteral("asym_spin,'A1',Y,12.10,10.90,5.60,6.30,,,,,'Skipper''s chute'"),
                   QStringLiteral("<endsails>"),
                   QStringLiteral("<inventory>"),
                   QStringLiteral("_ballast,'Trim',0,45,7.80,0.15,0.00,'Lead pigs'"),
                   QStringLiteral("wbtank,'Port',1,300"),
                   QStringLiteral("syinf,'Inner stay',2.10,9.20,N,'Storm jib'"),
                   QStringLiteral("_solid,'Anchor',1,16"),
                   QStringLiteral("<endinventory>"),
                   QStringLiteral("<CBulb>"),
                   QStringLiteral("Y, 1.450 ,0.380,0.300"),
                   QStringLiteral("<endcbulb>"),
                   QStringLiteral("<endnewdata>"),
                   QStringLiteral("<dss>"),
                   QStringLiteral("Y,1,1,1,1,1"),
               }));
    // Values are taken in field order; the 8-digit date reads as year, month, day.
    TSailRecord &main = Sail(TSailKind::skMain);
    ASSERT_EQ(main.RowCount(), 1);
    main.DataSet.First();
    EXPECT_EQ(main.SailField("SailId").AsString(), "M 1");
    EXPECT_TRUE(main.SailField("Active").AsBoolean());
    EXPECT_DOUBLE_EQ(main.SailField("MGL").AsFloat(), 3.38);
    EXPECT_DOUBLE_EQ(main.SailField("MSW").AsFloat(), 22.5);
    EXPECT_EQ(DateOf(main.SailField("MeasDate")), QDate(1999, 5, 14));
    EXPECT_EQ(main.SailField("Comment").AsString(), "Two reefs");

    // N makes the jib inactive; the quoted comment keeps its comma.
    TSailRecord &jib = Sail(TSailKind::skJib);
    ASSERT_EQ(jib.RowCount(), 1);
    jib.DataSet.First();
    EXPECT_FALSE(jib.SailField("Active").AsBoolean());
    EXPECT_DOUBLE_EQ(jib.SailField("LPG").AsFloat(), 4.75);
    EXPECT_DOUBLE_EQ(jib.SailField("JIBLUFF").AsFloat(), 12.10);
    EXPECT_EQ(jib.SailField("Comment").AsString(), "Genoa, 135%");
    EXPECT_TRUE(jib.SailField("Battens").AsBoolean());
    EXPECT_EQ(jib.SailField("Furler").AsInteger(), 1);

    // The symmetric line gives one luff, stored as both SLU and SLE.
    TSailRecord &sym = Sail(TSailKind::skSym);
    ASSERT_EQ(sym.RowCount(), 1);
    sym.DataSet.First();
    EXPECT_DOUBLE_EQ(sym.SailField("SLU").AsFloat(), 11.60);
    EXPECT_DOUBLE_EQ(sym.SailField("SLE").AsFloat(), 11.60);

    // The doubled single quote reads as one quote.
    TSailRecord &asym = Sail(TSailKind::skAsym);
    ASSERT_EQ(asym.RowCount(), 1);
    asym.DataSet.First();
    EXPECT_EQ(asym.SailField("Comment").AsString(), "Skipper's chute");
    EXPECT_EQ(asym.SailField("Y14").AsInteger(), 1);  // checked: no code zero

    // Inventory lines fill only the tables they name; tables without lines stay empty.
    EXPECT_EQ(Column(Inv("_ballast"), "InvItemId"), QStringList{"Trim"});
    EXPECT_EQ(Column(Inv("_ballast"), "Weight"), QStringList{"45"});
    EXPECT_EQ(Column(Inv("syinf"), "Description"), QStringList{"Storm jib"});
    EXPECT_EQ(Inv("_solid").RowCount(), 1);  // a table without field order takes a row, but no values
    // The row of a table without field order has # as its id.
    EXPECT_EQ(Column(Inv("_solid"), "InvItemId"), QStringList{"#"});
    for (const char *code : {"_tank", "syusails", "mhft"})
        EXPECT_EQ(Inv(code).RowCount(), 0) << code;

    // Spaces around the option-group values do not stop the conversion.
    EXPECT_TRUE(F("KB_Active").AsBoolean());
    EXPECT_DOUBLE_EQ(F("KBL").AsFloat(), 1.45);
    EXPECT_DOUBLE_EQ(F("KBW").AsFloat(), 0.38);
    EXPECT_DOUBLE_EQ(F("KBH").AsFloat(), 0.30);
    // lines after the end of the block are not read
    EXPECT_FALSE(F("DSS_Active").AsBoolean());
    EXPECT_TRUE(F("DSSS").IsNull());
    // SPN keeps the 2 read from the fixed lines.
    EXPECT_EQ(F("SPN").AsInteger(), 2);
}

TEST_F(LegacyImportTest, SecondImportReplacesTheTablesOfTheFirst) {
    // Importing the same text twice leaves one row per table, not two.
    const TLegacyText text = TLegacyText().Block({QStringLiteral("<newdata>"), QStringLiteral("<sails>"),
                                                  QStringLiteral("main,'M1',Y,0.10"), QStringLiteral("<endsails>"),
                                                  QStringLiteral("<inventory>"), QStringLiteral("_ballast,'B',0,10"),
                                                  QStringLiteral("<endinventory>"), QStringLiteral("<endnewdata>")});
    Import(text);
    Import(text);
    EXPECT_EQ(Sail(TSailKind::skMain).RowCount(), 1);
    EXPECT_EQ(Inv("_ballast").RowCount(), 1);
}

TEST_F(LegacyImportTest, ShortFileMayStartItsBlockBeforeLine21) {
    record.LoadDat_Legacy(QByteArray("Merlin\r\n<newdata>\r\n<sails>\r\nmain,'M1',Y,0.10\r\n<endsails>\r\n<endnewdata>\r\n"),
                          QStringLiteral("short.dat"));
    EXPECT_EQ(F("YachtName").AsString(), "Merlin");
    EXPECT_TRUE(F("Designer").IsNull());
    EXPECT_EQ(Sail(TSailKind::skMain).RowCount(), 1);
}

TEST_F(LegacyImportTest, ApplianceCountSwitchesComfortItems) {
    const struct {
        const char *ac;
        bool heater, airCond, desalinator;
    } cases[] = {{" ", false, false, false}, {"1", true, false, false}, {"2", true, true, false},
                 {"3", true, true, true},    {"F", true, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ac);
        Import(TLegacyText().At(17, 54, QString::fromLatin1(c.ac)).Fixed());
        EXPECT_EQ(F("WHeater").AsBoolean(), c.heater);
        EXPECT_EQ(F("AirCond").AsBoolean(), c.airCond);
        EXPECT_EQ(F("Desalinator").AsBoolean(), c.desalinator);
    }
}

TEST_F(LegacyImportTest, DerivesInclinationMethodFromOldFields) {
    const struct {
        const char *pl, *gsa, *sw1, *zero;
        int expected;
    } cases[] = {
        {"-999", "-1.0", "10.0", "1.0", 1},   // RM estimated wins over everything
        {"1.850", "-1.0", "10.0", "1.0", 5},  // RM entered directly
        {"1.850", "", "10.0", "1.0", 3},      // 1989 statistical
        {"1.440", "", "", "1.0", 2},          // VCG entered directly: PL x 10 rounds below 15
        {"", "", "", "", 2},
        {"1.450", "", "", "1.0", 2},          // 14.5 rounds to 14: ties to even
        {"1.460", "", "", "1.0", 4},          // pre-1989
        {"1.850", "", "", "", 0},             // poles inclining
    };
    // Each case is imported into the same record and every fixed field is read again, so values
    // from the previous case do not carry over.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pl) + "/" + c.gsa + "/" + c.sw1 + "/" + c.zero);
        Import(TLegacyText()
                   .At(9, 31, QString::fromLatin1(c.pl))
                   .At(10, 43, QString::fromLatin1(c.gsa))
                   .At(9, 43, QString::fromLatin1(c.sw1))
                   .At(10, 25, QString::fromLatin1(c.zero))
                   .Fixed());
        EXPECT_EQ(F("IncTestType").AsInteger(), c.expected);
    }
}

TEST_F(LegacyImportTest, DerivesPropellerInstallationOnlyWhenMissing) {
    const struct {
        const char *pi, *st1, *psa, *st4, *st5, *pbw;
        int expected;
    } cases[] = {
        {"", "0.048", "12.0", "0.098", "", "", 0},
        {"", "", "12.0", "0.098", "", "", 1},   // ST1 0
        {"", "", "-1.0", "0.098", "", "", 2},   // PSA -1
        {"", "0.048", "12.0", "", "", "", 6},   // PSA > 0, no strut dimensions
        {"", "0.048", "-1.0", "", "", "", 7},   // PSA < 0, no strut dimensions
        {"", "0.048", "-2.0", "", "", "0.12", 0},
        {"3", "", "", "", "", "", 3},          // given: kept
    };
    // PI is derived from the strut, shaft and PBW values only when its own columns are blank; a
    // given PI is kept.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pi) + "/" + c.st1 + "/" + c.psa + "/" + c.st4 + "/" + c.st5 + "/" + c.pbw);
        Import(TLegacyText()
                   .At(4, 35, QString::fromLatin1(c.pi))
                   .At(8, 37, QString::fromLatin1(c.st1))
                   .At(8, 13, QString::fromLatin1(c.psa))
                   .At(8, 55, QString::fromLatin1(c.st4))
                   .At(8, 61, QString::fromLatin1(c.st5))
                   .At(8, 67, QString::fromLatin1(c.pbw))
                   .Fixed());
        EXPECT_EQ(F("PI").AsInteger(), c.expected);
    }
}

TEST_F(LegacyImportTest, DerivesCrewTypeFromDeclaredCrewWeight) {
    // A declared crew weight of 560 gives Crew_Type −4, while 0 gives Crew_Type 0.
    Import(TLegacyText().At(16, 1, QStringLiteral("   560")).Fixed());
    EXPECT_EQ(F("CREW").AsFloat(), 560);
    EXPECT_EQ(F("Crew_Type").AsFloat(), -4);  // read as 560 from the shared columns first
    Import(TLegacyText().At(16, 1, QStringLiteral("     0")).Fixed());
    EXPECT_EQ(F("Crew_Type").AsFloat(), 0);
}

TEST_F(LegacyImportTest, OneDesignRecordKeepsItsValuesAndReadOnlyTables) {
    // A FileOff ending in .OD marks a one-design record: SPL and the single LPG stay unconverted
    // and every table becomes read-only.
    Import(TLegacyText()
               .At(7, 1, QStringLiteral("FIRST317.OD"))
               .At(11, 37, QStringLiteral(" 3.550"))
               .At(11, 43, QStringLiteral("  4.75"))
               .At(17, 30, QStringLiteral("club"))
               .Block({QStringLiteral("<newdata>"), QStringLiteral("<sails>"), QStringLiteral("main,'M1',Y,0.10"),
                       QStringLiteral("<endsails>"), QStringLiteral("<endnewdata>")}));
    EXPECT_TRUE(record.IsOneDesign());
    EXPECT_DOUBLE_EQ(F("SPL").AsFloat(), 3.55);  // no 2021 conversion
    EXPECT_DOUBLE_EQ(F("LPG").AsFloat(), 4.75);  // no single headsail copy
    EXPECT_EQ(F("Override").AsString(), "club");
    EXPECT_EQ(Sail(TSailKind::skMain).RowCount(), 1);
    EXPECT_EQ(Sail(TSailKind::skJib).RowCount(), 0);
    EXPECT_TRUE(Sail(TSailKind::skMain).DataSet.ReadOnly());
    EXPECT_TRUE(Inv("_ballast").DataSet.ReadOnly());
}

TEST_F(LegacyImportTest, OldOneDesignOffsetNameMakesTheTablesReadOnly) {
    // The numeric extension of the offset name becomes .OD, and the record is then treated as
    // one-design.
    Import(TLegacyText().At(7, 1, QStringLiteral("X332.105")).Fixed());
    EXPECT_EQ(F("FileOff").AsString(), "X332.OD");
    EXPECT_TRUE(record.IsOneDesign());
    EXPECT_TRUE(Sail(TSailKind::skJib).DataSet.ReadOnly());
}

TEST_F(LegacyImportTest, OlderFileWithSingleSailFieldsBecomesTables) {
    // An older imperial file whose single sail and anchor fields are moved into table rows, with
    // the source fields cleared.
    record.LoadDat_Legacy(kLegacyData + QStringLiteral("/Tern.dat"));
    EXPECT_EQ(F("YachtName").AsString(), "Tern");
    EXPECT_FALSE(record.Metric());
    EXPECT_EQ(F("Propeller").AsInteger(), 4);
    EXPECT_EQ(F("PI").AsInteger(), 2);
    EXPECT_EQ(F("IncTestType").AsInteger(), 2);
    EXPECT_EQ(DateOf(F("MeasDate")), QDate(1993, 9, 23));
    EXPECT_EQ(DateOf(F("AgeDt")), QDate(1979, 5, 1));

    TSailRecord &jib = Sail(TSailKind::skJib);
    ASSERT_EQ(jib.RowCount(), 1);
    jib.DataSet.First();
    EXPECT_EQ(jib.SailField("Comment").AsString(), "* Copied from legacy *");
    EXPECT_DOUBLE_EQ(jib.SailField("LPG").AsFloat(), 14.2);
    EXPECT_DOUBLE_EQ(jib.SailField("JIBLUFF").AsFloat(), 38.5);
    EXPECT_DOUBLE_EQ(jib.SailField("JGM").AsFloat(), 7.6);
    EXPECT_EQ(jib.SailField("Furler").AsInteger(), 0);
    for (const char *name : {"LPG", "JL", "JR"})
        EXPECT_TRUE(F(name).IsNull()) << name;

    TSailRecord &sym = Sail(TSailKind::skSym);
    ASSERT_EQ(sym.RowCount(), 1);
    sym.DataSet.First();
    EXPECT_DOUBLE_EQ(sym.SailField("SLU").AsFloat(), 36.1);
    EXPECT_DOUBLE_EQ(sym.SailField("SMG").AsFloat(), 19.8);

    TSailRecord &main = Sail(TSailKind::skMain);
    ASSERT_EQ(main.RowCount(), 1);
    main.DataSet.First();
    EXPECT_DOUBLE_EQ(main.SailField("HB").AsFloat(), 0.5);
    EXPECT_DOUBLE_EQ(main.SailField("MGL").AsFloat(), 10.9);
    EXPECT_DOUBLE_EQ(main.SailField("MSW").AsFloat(), 85);
    // HB now lives in the main's row, so the record no longer reports a legacy mainsail.
    EXPECT_FALSE(record.HasLegacyMainsail());

    EXPECT_EQ(Column(Inv("_solid"), "Description"), QStringList{"*Legacy Anchor*"});
    EXPECT_EQ(Column(Inv("_solid"), "WeightM"), QStringList{"35"});
    EXPECT_TRUE(F("ANCHWT").IsNull());
    EXPECT_EQ(F("Override").AsString(), "RAV");
    EXPECT_DOUBLE_EQ(F("SPL").AsFloat(), 12.75);
    // CEXT 0.5 in a pre-2023 file means not given, stored as −1000000.
    EXPECT_EQ(F("CEXT").AsFloat(), -1000000);
    EXPECT_TRUE(F("WHeater").AsBoolean() && F("AirCond").AsBoolean() && F("Desalinator").AsBoolean());
    EXPECT_EQ(F("SPN").AsInteger(), 0);
    EXPECT_TRUE(F("ZEROW").IsNull());  // line 21 is missing
}

// ================================================================== damaged files

class LegacyDamagedFileTest : public LegacyTest {};

TEST_F(LegacyDamagedFileTest, ErrorsNameTheFileAndThePlace) {
    // sizeof − 1 keeps the embedded NUL bytes but drops the terminator; building from the pointer
    // alone would stop at the first NUL.
    static const char kNulBytes[] = "Fulmar\r\n\r\n\r\n\0\0\0RYA\r\n";
    const QStringList sailsOpen = {QStringLiteral("<newdata>"), QStringLiteral("<sails>")};
    const QStringList blockEnd = {QStringLiteral("<endsails>"), QStringLiteral("<endnewdata>")};
    const struct {
        const char *label;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"unknown sail code", TLegacyText().Block(sailsOpen + QStringList{"main,'M1',Y", "genoa,'G1',Y"} + blockEnd).Bytes(),
         QStringLiteral("Line 25: Unknown sailcode \"genoa\"")},
        {"block not closed",
         TLegacyText().Block({"<newdata>", "<sails>", "main,'M1',Y", "<endsails>"}).Bytes(),
         QStringLiteral("Line 22: the <newdata> block is not closed by <endnewdata>")},
        {"sails not closed", TLegacyText().Block({"<newdata>", "<sails>", "main,'M1',Y", "<endnewdata>"}).Bytes(),
         QStringLiteral("Line 23: the <sails> block is not closed by <endsails>")},
        {"inventory not closed",
         TLegacyText().Block({"<newdata>", "<inventory>", "_ballast,'B',0,10", "<endnewdata>"}).Bytes(),
         QStringLiteral("Line 23: the <inventory> block is not closed by <endinventory>")},
        {"quote not closed", TLegacyText().Block(sailsOpen + QStringList{"main,'M1,Y,0.10"} + blockEnd).Bytes(),
         QStringLiteral("Line 24: Unterminated quoted value in \"main,'M1,Y,0.10\"")},
        {"bad sail value", TLegacyText().Block(sailsOpen + QStringList{"main,'M1',Y,0.1O"} + blockEnd).Bytes(),
         QStringLiteral("Line 24: '0.1O' is not a valid floating point value")},
        {"bad inventory value",
         TLegacyText().Block({"<newdata>", "<inventory>", "_ballast,'B',0,ten", "<endinventory>", "<endnewdata>"}).Bytes(),
         QStringLiteral("Line 24: 'ten' is not a valid floating point value")},
        {"bad option group value", TLegacyText().Block({"<newdata>", "<dss>", "Y,0.5,abc", "<enddss>", "<endnewdata>"}).Bytes(),
         QStringLiteral("Line 24: Field \"DSSC\": 'abc' is not a valid floating point value")},
        {"option group without values", TLegacyText().Block({"<newdata>", "<canard>", "<endnewdata>"}).Bytes(),
         QStringLiteral("Line 23: no values follow <canard>")},
        {"NUL bytes", QByteArray(kNulBytes, sizeof(kNulBytes) - 1),
         QStringLiteral("Line 4, column 1: binary data (character code 0) in a text file")},
        {"0xFF in a number", TLegacyText().At(11, 31, QStringLiteral(" 3.5\u00FF0")).Bytes(),
         QStringLiteral("Field \"J\" @ 11,31: '3.5\u00FF0' is not a valid floating point value")},
        {"invalid UTF-8", QByteArray("\xEF\xBB\xBFSkua\r\n\r\nOk\xFF\xFE\r\n"), QStringLiteral("Line 3 is not valid UTF-8 text")},
        {"odd UTF-16", QByteArray("\xFF\xFES\0k\0u", 7), QStringLiteral("Line 1 is not valid UTF-16 text")},
    };
    // A fresh record per case; every message starts with the file name followed by CR.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TZanDatRecord r;
        EXPECT_EQ(ErrorOf([&]() { r.LoadDat_Legacy(c.bytes, QStringLiteral("boat.dat")); }),
                  QStringLiteral("Error loading data file \"boat.dat\":\r") + c.message);
    }
}

// A file that ends before its fixed-column lines do has been cut short: it is
// refused naming the line where it ends, not read as a blank record. A block
// started early marks a deliberate end of the fixed part.
TEST_F(LegacyDamagedFileTest, FileEndingBeforeItsFixedLinesIsRefused) {
    const QByteArray petrel = ReadBytes(kExamples + QStringLiteral("/Petrel.dat"));
    ASSERT_FALSE(petrel.isEmpty());
    // the first `count` lines of Petrel.dat, each with its line end
    const auto firstLines = [&petrel](int count) {
        // Advances past the line end of each of the first count lines; Petrel.dat has at least 21
        // lines, as the whole-file case shows.
        qsizetype end = 0;
        for (int i = 0; i < count; ++i)
            end = petrel.indexOf('\n', end) + 1;
        return petrel.left(end);
    };
    const struct {
        const char *label;
        QByteArray bytes;
        const char *message;  // nullptr: loads
    } cases[] = {
        {"empty", QByteArray(), "Line 1: the file is empty; a legacy data file starts with 21 fixed-column lines"},
        {"only end-of-file marks", QByteArray("\x1A\x1A"), "Line 1: the file is empty"},
        {"one line", firstLines(1), "Line 1: the file ends here, before its 21 fixed-column lines are complete"},
        {"cut inside line 9", firstLines(8) + "  1.180 0.9",
         "Line 9: the file ends here, before its 21 fixed-column lines are complete"},
        {"twenty lines", firstLines(20), "Line 20: the file ends here, before its 21 fixed-column lines are complete"},
        {"all fixed lines, no block", firstLines(21), nullptr},
        {"last fixed line without line end", firstLines(21).chopped(2), nullptr},
        {"block started early", firstLines(3) + "<newdata>\r\n<endnewdata>\r\n", nullptr},
        {"whole file", petrel, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TZanDatRecord r;
        const QString error = ErrorOf([&]() { r.LoadDat_Legacy(c.bytes, QStringLiteral("cut.dat")); });
        // Only the header and the contained text are compared, not the whole message.
        if (c.message) {
            EXPECT_EQ(error.left(error.indexOf('\r') + 1), QStringLiteral("Error loading data file \"cut.dat\":\r"));
            EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        } else {
            // ErrorOf returns "<no error>" when nothing was thrown.
            EXPECT_EQ(error, QStringLiteral("<no error>"));
            EXPECT_EQ(r.Field_YachtName->AsString(), "Petrel");
        }
    }
}

TEST_F(LegacyDamagedFileTest, FixturesFailWithTheirFileName) {
    const struct {
        const char *file;
        const char *message;
    } cases[] = {
        {"unterminated_block.dat", "Line 22: the <newdata> block is not closed by <endnewdata>"},
        {"binary.dat", "Line 4, column 1: binary data (character code 0) in a text file"},
        {"no_such_file.dat", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = kLegacyData + QLatin1Char('/') + QLatin1String(c.file);
        const QString error = ErrorOf([&]() { record.LoadDat_Legacy(path); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Error loading data file \"%1\":\r").arg(path))) << error.toStdString();
        // A missing file is only checked for the header with its path.
        if (c.message) {
            EXPECT_TRUE(error.endsWith(QLatin1String(c.message))) << error.toStdString();
        }
    }
}

TEST_F(LegacyDamagedFileTest, FailedInventoryLineLeavesNoHalfRow) {
    const QByteArray bytes = TLegacyText()
                                 .Block({"<newdata>", "<inventory>", "_ballast,'A',0,10", "_ballast,'B',0,x", "<endinventory>",
                                         "<endnewdata>"})
                                 .Bytes();
    // The second line fails on x after its row was appended: the dataset must be back in Browse
    // with only the first row, so the failed append is cancelled.
    EXPECT_NE(ErrorOf([&]() { record.LoadDat_Legacy(bytes, QStringLiteral("b.dat")); }), "<no error>");
    EXPECT_EQ(Inv("_ballast").DataSet.State(), TDataSetState::Browse);
    EXPECT_EQ(Column(Inv("_ballast"), "InvItemId"), QStringList{"A"});
}

TEST_F(LegacyDamagedFileTest, RandomBytesNeverCrash) {
    // Every error is a message; nothing else escapes, nothing hangs.
    quint32 seed = 12345;
    // A fixed linear congruential generator with a fixed seed, so any failure repeats on the next
    // run.
    const auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 40; ++round) {
        QByteArray bytes = ReadBytes(kExamples + QStringLiteral("/Petrel.dat"));
        ASSERT_FALSE(bytes.isEmpty());
        // cut is a random offset; half of it is removed from the end after the bytes are changed.
        const int cut = static_cast<int>(next() % static_cast<quint32>(bytes.size()));
        for (int i = 0; i < 8; ++i)
            bytes[static_cast<int>(next() % static_cast<quint32>(bytes.size()))] = static_cast<char>(next() >> 16);
        bytes.truncate(bytes.size() - cut / 2);
        TZanDatRecord r;
        // Loading may succeed or throw ERavError; any other exception leaves the block and fails
        // the test.
        try {
            r.LoadDat_Legacy(bytes, QStringLiteral("noise.dat"));
        } catch (const ERavError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error loading data file \"noise.dat\":\r")));
        }
    }
}

// ================================================================== conversion of legacy values

class LegacyConvertTest : public LegacyTest {
protected:
    // Appends and posts an active row with SailId S, then applies the given values; an empty
    // TFieldValue sets a field to null.
    void AddRow(TSailKind kind, const std::vector<std::pair<const char *, TFieldValue>> &values) {
        TSailRecord &t = Sail(kind);
        t.DataSet.Append();
        t.SailField("SailId").SetAsString(QStringLiteral("S"));
        t.SailField("Active").SetAsBoolean(true);
        for (const auto &[name, value] : values)
            t.SailField(QString::fromLatin1(name)).SetValue(value);
        t.DataSet.Post();
    }
    static TFieldValue R(double v) { return TFieldValue::Real(v); }
};

TEST_F(LegacyConvertTest, PropellerInstallationsFiveAndEightMoveToCurrentFields) {
    const char *const current[] = {"PSA", "PSD", "PHD", "PHL", "ST1", "ST2", "ST3", "ST4", "ST5", "ESL"};
    // Installation 5 keeps every shaft and strut value under the p5 prefix.
    for (const char *name : {"p5PSA", "p5PSD", "p5PHD", "p5PHL", "p5ST1", "p5ST2", "p5ST3", "p5ST4", "p5ST5", "p5ESL"})
        F(name).SetAsFloat(1.5);
    for (const char *name : {"p8PSA", "p8PSD", "p8PHD", "p8PHL", "p8ST5", "p8ESL"})
        F(name).SetAsFloat(2.5);
    // PI 5 moves the p5 values to the current names and becomes 0.
    F("PI").SetAsInteger(5);
    record.ConvertLegacyValues(false);
    EXPECT_EQ(F("PI").AsInteger(), 0);
    for (const char *name : current)
        EXPECT_EQ(F(name).AsFloat(), 1.5) << name;

    // PI 8 has no ST1–ST4 values, so those become 0 while ST5 and the shaft values take 2.5.
    F("PI").SetAsInteger(8);
    record.ConvertLegacyValues(false);
    EXPECT_EQ(F("PI").AsInteger(), 0);
    for (const char *name : current) {
        const bool strut = QByteArray(name).startsWith("ST") && QByteArray(name) != "ST5";
        EXPECT_EQ(F(name).AsFloat(), strut ? 0 : 2.5) << name;
    }

    // Other installations are left as they are.
    F("PI").SetAsInteger(2);
    F("PSA").SetAsFloat(12);
    record.ConvertLegacyValues(false);
    EXPECT_EQ(F("PI").AsInteger(), 2);
    EXPECT_EQ(F("PSA").AsFloat(), 12);
}

TEST_F(LegacyConvertTest, SingleHeadsailBecomesARowWithGirthsFromJR) {
    // With LPG 4.8 and JR 0.4: JGL 3.6 + 0.3 = 3.9, JGM 2.4 + 0.4 = 2.8, JGU 1.2 + 0.3 = 1.5, JGT
    // 0.6 + 0.25 = 0.85.
    F("LPG").SetAsFloat(4.8);
    F("JL").SetAsFloat(12.2);
    F("JR").SetAsFloat(0.4);
    record.ConvertLegacyValues(false);
    TSailRecord &jib = Sail(TSailKind::skJib);
    ASSERT_EQ(jib.RowCount(), 1);
    jib.DataSet.First();
    EXPECT_EQ(jib.SailField("SailId").AsString(), "ZAN");
    EXPECT_EQ(jib.SailField("Comment").AsString(), "* Copied from legacy *");
    EXPECT_TRUE(jib.SailField("Active").AsBoolean());
    EXPECT_TRUE(jib.SailField("MeasDate").IsNull());
    EXPECT_DOUBLE_EQ(jib.SailField("LPG").AsFloat(), 4.8);
    EXPECT_DOUBLE_EQ(jib.SailField("JIBLUFF").AsFloat(), 12.2);
    EXPECT_DOUBLE_EQ(jib.SailField("JGL").AsFloat(), 3.9);   // 0.75 LPG + 0.75 JR
    EXPECT_DOUBLE_EQ(jib.SailField("JGM").AsFloat(), 2.8);   // 0.5 LPG + JR
    EXPECT_DOUBLE_EQ(jib.SailField("JGU").AsFloat(), 1.5);   // 0.25 LPG + 0.75 JR
    EXPECT_DOUBLE_EQ(jib.SailField("JGT").AsFloat(), 0.85);  // 0.125 LPG + 0.625 JR
    for (const char *name : {"LPG", "JL", "JR"})
        EXPECT_TRUE(F(name).IsNull()) << name;

    // without JR the girths are left to the defaults; JL alone is enough
    F("JL").SetAsFloat(11);
    // A second conversion appends a new row and keeps the first.
    record.ConvertLegacyValues(false);
    ASSERT_EQ(jib.RowCount(), 2);
    jib.DataSet.Last();
    EXPECT_DOUBLE_EQ(jib.SailField("JIBLUFF").AsFloat(), 11);
    EXPECT_TRUE(jib.SailField("LPG").IsNull());
    EXPECT_TRUE(jib.SailField("JGM").IsNull());
}

TEST_F(LegacyConvertTest, SingleSpinnakersBecomeRows) {
    // SL becomes both SLU and SLE of a symmetric row and SMW its SMG; ASF alone makes an
    // asymmetric row.
    F("SL").SetAsFloat(11.6);
    F("SMW").SetAsFloat(6.05);
    F("ASF").SetAsFloat(6.3);  // one positive value is enough
    record.ConvertLegacyValues(false);
    TSailRecord &sym = Sail(TSailKind::skSym);
    ASSERT_EQ(sym.RowCount(), 1);
    sym.DataSet.First();
    EXPECT_DOUBLE_EQ(sym.SailField("SLU").AsFloat(), 11.6);
    EXPECT_DOUBLE_EQ(sym.SailField("SLE").AsFloat(), 11.6);
    EXPECT_DOUBLE_EQ(sym.SailField("SMG").AsFloat(), 6.05);
    EXPECT_EQ(sym.SailField("Comment").AsString(), "* Copied from legacy *");
    TSailRecord &asym = Sail(TSailKind::skAsym);
    ASSERT_EQ(asym.RowCount(), 1);
    asym.DataSet.First();
    EXPECT_DOUBLE_EQ(asym.SailField("ASF").AsFloat(), 6.3);
    EXPECT_TRUE(asym.SailField("SLU").IsNull());
    for (const char *name : {"SL", "SMW", "SF", "ASL", "AMG", "ASF"})
        EXPECT_TRUE(F(name).IsNull()) << name;

    // all zero or negative: nothing to copy
    F("SL").SetAsFloat(-1);
    F("AMG").SetAsFloat(0);
    record.ConvertLegacyValues(false);
    EXPECT_EQ(sym.RowCount(), 1);
    EXPECT_EQ(asym.RowCount(), 1);
    // Non-positive values are not copied, and SL keeps its −1.
    EXPECT_EQ(F("SL").AsFloat(), -1);
}

TEST_F(LegacyConvertTest, SingleMainsailMizzenAndStaysailBecomeRows) {
    // HB −0.1 counts as a main value but is stored as 0; HBY goes to a mizzen row and the YSD
    // values to a mizzen staysail for downwind.
    F("HB").SetAsFloat(-0.1);
    F("MGU").SetAsFloat(1.7);
    F("MSW").SetAsFloat(22.5);
    F("HBY").SetAsFloat(0.08);
    F("YSD").SetAsFloat(6.5);
    F("YSMG").SetAsFloat(3.2);
    record.ConvertLegacyValues(false);
    TSailRecord &main = Sail(TSailKind::skMain);
    ASSERT_EQ(main.RowCount(), 1);
    main.DataSet.First();
    EXPECT_EQ(main.SailField("HB").AsFloat(), 0);  // not positive
    EXPECT_DOUBLE_EQ(main.SailField("MGU").AsFloat(), 1.7);
    EXPECT_DOUBLE_EQ(main.SailField("MSW").AsFloat(), 22.5);
    EXPECT_TRUE(main.SailField("Active").AsBoolean());
    TSailRecord &mizzen = Sail(TSailKind::skMizzen);
    ASSERT_EQ(mizzen.RowCount(), 1);
    mizzen.DataSet.First();
    EXPECT_DOUBLE_EQ(mizzen.SailField("HBY").AsFloat(), 0.08);
    TSailRecord &mizss = Sail(TSailKind::skMizss);
    ASSERT_EQ(mizss.RowCount(), 1);
    mizss.DataSet.First();
    EXPECT_DOUBLE_EQ(mizss.SailField("YSD").AsFloat(), 6.5);
    EXPECT_EQ(mizss.SailField("Use").AsString(), "d");
    for (const char *name : {"HB", "MGU", "MSW", "HBY", "YSD", "YSMG"})
        EXPECT_TRUE(F(name).IsNull()) << name;

    // HB not zero is enough on its own, even when negative
    F("HB").SetAsFloat(-0.1);
    record.ConvertLegacyValues(false);
    EXPECT_EQ(main.RowCount(), 2);
}

TEST_F(LegacyConvertTest, SpinnakerConfigurationDrivesSailsOnlyInImportMode) {
    struct TCase {
        int spn;
        double spl, tps;
        bool symBefore, asymBefore;
        int symRows, symActive, asymRows, asymActive;
        double splAfter, tpsAfter;
    } cases[] = {
        {0, 3.55, 0, false, true, 1, 1, 1, 0, 3.55, 0},   // symmetric added, asymmetric off
        {0, 3.55, 0, true, false, 1, 1, 0, 0, 3.55, 0},    // an inactive symmetric is switched on
        {1, 3.55, 2.0, true, false, 1, 0, 1, 1, 0, 3.55},  // tack point raised to the pole length
        {1, 3.55, 4.2, false, false, 0, 0, 1, 1, 0, 4.2},
        {1, 0, 0, false, false, 0, 0, 1, 1, 0, 3.52},      // neither: tack point J
        {2, 3.55, 0, false, false, 0, 0, 1, 1, 3.55, 0},
        {2, 0, 1.2, false, false, 1, 1, 1, 1, 0, 1.2},     // no pole but a tack point: symmetric as well
        {3, 3.55, 0, true, true, 1, 0, 1, 0, 3.55, 0},
    };
    // Each case runs in both modes; outside import mode the tables, SPL and TPS must stay exactly
    // as they were. Version 2026 keeps the pole conversion out of the results.
    for (const TCase &c : cases) {
        for (const bool importMode : {false, true}) {
            SCOPED_TRACE(QStringLiteral("SPN %1 SPL %2 TPS %3 import %4").arg(c.spn).arg(c.spl).arg(c.tps).arg(importMode).toStdString());
            TZanDatRecord r;
            r.Version = 2026;  // no pole conversion
            r.Field_J->SetAsFloat(3.52);
            r.Field_SPL->SetAsFloat(c.spl);
            r.Field_TPS->SetAsFloat(c.tps);
            r.Field_SPN->SetAsInteger(c.spn);
            TSailRecord &sym = *r.Sails().Sail(TSailKind::skSym);
            TSailRecord &asym = *r.Sails().Sail(TSailKind::skAsym);
            // Adds a default row and then deactivates it, the inactive spinnaker of symBefore.
            const auto add = [](TSailRecord &t) {
                t.AddAutoSail();
                t.DeActivateAll();
            };
            if (c.symBefore)
                add(sym);
            if (c.asymBefore) {
                asym.AddAutoSail();  // an asymmetric with default dimensions; active
            }
            const int symRows = sym.RowCount(), asymRows = asym.RowCount();
            const int asymActive = asym.ActiveCount(), symActive = sym.ActiveCount();
            r.ConvertLegacyValues(importMode);
            if (importMode) {
                EXPECT_EQ(sym.RowCount(), c.symRows);
                EXPECT_EQ(sym.ActiveCount(), c.symActive);
                EXPECT_EQ(asym.RowCount(), c.asymRows);
                EXPECT_EQ(asym.ActiveCount(), c.asymActive);
                EXPECT_DOUBLE_EQ(r.Field_SPL->AsFloat(), c.splAfter);
                EXPECT_DOUBLE_EQ(r.Field_TPS->AsFloat(), c.tpsAfter);
            } else {
                EXPECT_EQ(sym.RowCount(), symRows);
                EXPECT_EQ(sym.ActiveCount(), symActive);
                EXPECT_EQ(asym.RowCount(), asymRows);
                EXPECT_EQ(asym.ActiveCount(), asymActive);
                EXPECT_DOUBLE_EQ(r.Field_SPL->AsFloat(), c.spl);
                EXPECT_DOUBLE_EQ(r.Field_TPS->AsFloat(), c.tps);
            }
        }
    }
}

// Version 2026 keeps SPL and CEXT conversions out of this test.
TEST_F(LegacyConvertTest, LegacyCodeZeroBecomesFlyingHeadsail) {
    record.Version = 2026;
    F("J").SetAsFloat(3.5);
    F("ISP").SetAsFloat(12);
    // ratio 0.6: a code zero, not yet checked (Y14 cleared as the legacy lines do)
    AddRow(TSailKind::skAsym, {{"SLU", R(10)}, {"SLE", R(10)}, {"AMG", R(6)}, {"ASF", R(10)}, {"Y14", {}},
                               {"Active", TFieldValue::Boolean(false)}, {"Measurer", TFieldValue::Text("P. Okafor")},
                               {"Manufacturer", TFieldValue::Text("Hood")}, {"MaterialCode", TFieldValue::Text("nylon")},
                               {"MeasDate", TFieldValue::DateTime(textformat::DateToDayNumber(QDate(1999, 5, 14)))}});
    // a code zero already checked stays
    AddRow(TSailKind::skAsym, {{"SLU", R(11)}, {"SLE", R(11)}, {"AMG", R(6)}, {"ASF", R(10)}, {"Y14", TFieldValue::Integer(1)}});
    // a true asymmetric gets checked
    AddRow(TSailKind::skAsym, {{"SLU", R(12)}, {"SLE", R(11)}, {"AMG", R(5.6)}, {"ASF", R(6.3)}, {"Y14", {}}});

    // The unchecked 0.6 row leaves the asymmetric table and becomes one inactive flying jib that
    // keeps its measurer, maker, material and date; the checked 0.6 row stays, and the 12/11 row
    // gets Y14 1.
    record.ConvertLegacyValues(false);

    TSailRecord &asym = Sail(TSailKind::skAsym);
    EXPECT_EQ(Column(asym, "SLU"), (QStringList{"11", "12"}));
    EXPECT_EQ(Column(asym, "Y14"), (QStringList{"1", "1"}));

    TSailRecord &jib = Sail(TSailKind::skJib);
    ASSERT_EQ(jib.RowCount(), 1);
    jib.DataSet.First();
    // r = 0.6, A = 10 x 0.1125 x (2.4 + 2.544444), LPG = area x 0.94 / A; two decimals, not the scale rule
    const struct {
        const char *name;
        double value;
    } expected[] = {{"JIBLUFF", 10}, {"LPG", 9.58}, {"JGM", 5.75}, {"JH", 0.48},
                    {"JGT", 1.80},   {"JGU", 3.11}, {"JGL", 7.66}};
    for (const auto &e : expected)
        EXPECT_DOUBLE_EQ(jib.SailField(e.name).AsFloat(), e.value) << e.name;
    EXPECT_EQ(jib.SailField("Flying").AsInteger(), 1);
    EXPECT_FALSE(jib.SailField("Battens").IsNull());
    EXPECT_FALSE(jib.SailField("Battens").AsBoolean());
    EXPECT_FALSE(jib.SailField("Active").AsBoolean());
    EXPECT_EQ(jib.SailField("SailId").AsString(), "ZAN");
    // The comment keeps the source dimensions at two decimals.
    EXPECT_EQ(jib.SailField("Comment").AsString(), "*Legacy Code 0: SLU=10.00 SLE=10.00 AMG=6.00 ASF=10.00");
    EXPECT_EQ(jib.SailField("Measurer").AsString(), "P. Okafor");
    EXPECT_EQ(jib.SailField("Manufacturer").AsString(), "Hood");
    EXPECT_EQ(jib.SailField("MaterialCode").AsString(), "nylon");
    EXPECT_EQ(DateOf(jib.SailField("MeasDate")), QDate(1999, 5, 14));
    EXPECT_EQ(jib.SailField("Furler").AsInteger(), 0);  // flying: no furler
}

TEST_F(LegacyConvertTest, CodeZeroConversionRecalculatesSpinnakerConfiguration) {
    record.Version = 2026;
    F("J").SetAsFloat(3.5);
    F("SPL").SetAsFloat(3.6);
    F("SPN").SetAsInteger(2);
    AddRow(TSailKind::skAsym, {{"SLU", R(10)}, {"SLE", R(10)}, {"AMG", R(6)}, {"ASF", R(10)}, {"Y14", {}}});
    // The only asymmetric is converted away, so SPN is recomputed from 2 to 3.
    record.ConvertLegacyValues(false);
    EXPECT_EQ(Sail(TSailKind::skAsym).RowCount(), 0);
    EXPECT_EQ(F("SPN").AsInteger(), 3);
}

TEST_F(LegacyConvertTest, HeadsailFurlersComeFromRecordFlags) {
    const struct {
        int flying;
        bool furl, fxif;
        int furler;
    } cases[] = {
        {0, false, false, 0}, {0, true, false, 1}, {0, false, true, 2}, {0, true, true, 2},
        {2, true, false, 1},  {1, true, true, 0},  {3, true, false, 0},
    };
    for (const auto &c : cases) {
        // The cases show the rule: without Flying or with Flying 2, FXIF gives furler 2 ahead of
        // Furl's 1; Flying 1 and 3 give 0.
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.flying).arg(c.furl).arg(c.fxif).toStdString());
        TZanDatRecord r;
        r.GetDatField("Furl")->SetAsBoolean(c.furl);
        r.GetDatField("FXIF")->SetAsBoolean(c.fxif);
        TSailRecord &jib = *r.Sails().Sail(TSailKind::skJib);
        jib.DataSet.Append();
        jib.SailField("SailId").SetAsString("J");
        jib.SailField("Active").SetAsBoolean(true);
        jib.SailField("Flying").SetAsInteger(c.flying);
        jib.DataSet.Post();
        // a row that has its furler keeps it
        jib.DataSet.Append();
        jib.SailField("SailId").SetAsString("K");
        jib.SailField("Active").SetAsBoolean(true);
        jib.SailField("Furler").SetAsInteger(1);
        jib.DataSet.Post();
        r.ConvertLegacyValues(false);
        jib.DataSet.First();
        EXPECT_EQ(jib.SailField("Furler").AsInteger(), c.furler);
        EXPECT_EQ(jib.SailField("Flying").AsInteger(), c.flying);
        jib.DataSet.Last();
        EXPECT_EQ(jib.SailField("Furler").AsInteger(), 1);
        // FXIF is cleared once it has been applied.
        EXPECT_TRUE(r.GetDatField("FXIF")->IsNull());
    }
}

TEST_F(LegacyConvertTest, MizzenStaysailWithoutUseIsForDownwind) {
    AddRow(TSailKind::skMizss, {{"Use", {}}});
    AddRow(TSailKind::skMizss, {{"Use", TFieldValue::Text("r")}});
    record.ConvertLegacyValues(false);
    // An empty Use becomes d; any other Use is kept.
    EXPECT_EQ(Column(Sail(TSailKind::skMizss), "Use"), (QStringList{"d", "r"}));
}

TEST_F(LegacyConvertTest, LegacyAnchorReplacesSolidItems) {
    TInvRecord &solid = Inv("_solid");
    solid.DataSet.Append();
    solid.InvField("InvItemId")->SetAsString("Old");
    solid.DataSet.Post();
    F("ANCHWT").SetAsFloat(16);
    F("ANCLCG").SetAsFloat(0.35);
    // The anchor replaces all existing solid rows with a single deductible row, and its source
    // fields are cleared.
    record.ConvertLegacyValues(false);
    EXPECT_EQ(Column(solid, "InvItemId"), QStringList{"ZAN"});
    EXPECT_EQ(Column(solid, "Kind"), QStringList{"1"});
    EXPECT_EQ(Column(solid, "WeightM"), QStringList{"16"});
    EXPECT_EQ(Column(solid, "LCG"), QStringList{"0.35"});
    EXPECT_EQ(Column(solid, "Description"), QStringList{"*Legacy Anchor*"});
    EXPECT_EQ(Column(solid, "Deductible"), QStringList{"1"});
    EXPECT_TRUE(F("ANCHWT").IsNull());
    EXPECT_TRUE(F("ANCLCG").IsNull());

    // An anchor weight of 0 does not touch the table.
    F("ANCHWT").SetAsFloat(0);  // no anchor: the table stays
    record.ConvertLegacyValues(false);
    EXPECT_EQ(solid.RowCount(), 1);
}

TEST_F(LegacyConvertTest, WaterBallastBecomesMovableBallastWhenTableIsEmpty) {
    F("WBV").SetAsFloat(-350);
    // With the table empty, WBV becomes one movable ballast row, sign included.
    record.ConvertLegacyValues(false);
    TInvRecord &ballast = Inv("_ballast");
    EXPECT_EQ(Column(ballast, "InvItemId"), QStringList{"1"});
    EXPECT_EQ(Column(ballast, "Kind"), QStringList{"1"});
    EXPECT_EQ(Column(ballast, "Weight"), QStringList{"-350"});
    EXPECT_TRUE(F("WBV").IsNull());

    F("WBV").SetAsFloat(200);  // the table has rows: the value has nowhere to go and stays
    record.ConvertLegacyValues(false);
    EXPECT_EQ(ballast.RowCount(), 1);
    EXPECT_EQ(F("WBV").AsFloat(), 200);
}

TEST_F(LegacyConvertTest, OneDesignOffsetNamesAndCertificateType) {
    const struct {
        const char *before, *after;
    } cases[] = {
        {"J24.105", "J24.OD"}, {"X.1", "X.OD"},         {"BOAT.OFF", "BOAT.OFF"},
        {"BOAT.21", "BOAT.21"}, {"OD.1X/BOAT", "OD.1X/BOAT"}, {"BOAT", "BOAT"},
    };
    // Numeric extensions such as .105 and .1 become .OD, while .OFF, .21, a dot inside the path
    // and no extension stay; Override is upper-cased in every case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        TZanDatRecord r;
        r.Field_FileOff->SetAsString(QString::fromLatin1(c.before));
        r.Field_Override->SetAsString(QStringLiteral("dhcl"));
        r.ConvertLegacyValues(false);
        EXPECT_EQ(r.Field_FileOff->AsString(), QString::fromLatin1(c.after));
        EXPECT_EQ(r.Field_Override->AsString(), "DHCL");
    }
}

TEST_F(LegacyConvertTest, SpinnakerPoleOfOlderFilesGrowsAndRaisesTheEvent) {
    const struct {
        double version, spl, expected;
        bool event;
    } cases[] = {
        {2020.5, 3.55, 3.63, true},    // +0.08 is more than 2 %
        {0, 5.0, 5.1, true},           // 2 % is more
        {2020, 4.175, 4.259, true},    // 4.2585: halves away from zero
        {2020, 0, 0, false},
        {2020, -1, -1, false},
        {2021, 3.55, 3.55, false},
    };
    // Before 2021, or with Version 0, a positive SPL grows by the larger of 0.08 and 2 %, rounded
    // to three decimals: 3.55 gains 0.08, 5.0 gains 0.1, 4.175 gains 0.0835 to 4.2585 and rounds
    // to 4.259.
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.version).arg(c.spl).toStdString());
        TZanDatRecord r;
        r.Version = c.version;
        r.Field_SPL->SetAsFloat(c.spl);
        std::vector<std::pair<double, double>> events;
        // The handler runs once per change, with the record and the old and new SPL.
        r.OnSPLChanged2021 = [&](TZanDatRecord &sender, double before, double after) {
            EXPECT_EQ(&sender, &r);
            events.emplace_back(before, after);
        };
        r.ConvertLegacyValues(false);
        EXPECT_DOUBLE_EQ(r.Field_SPL->AsFloat(), c.expected);
        ASSERT_EQ(events.size(), c.event ? 1u : 0u);
        if (c.event) {
            EXPECT_DOUBLE_EQ(events[0].first, c.spl);
            EXPECT_DOUBLE_EQ(events[0].second, c.expected);
        }
    }
}

TEST_F(LegacyConvertTest, CrewExtensionOfHalfAMetreMeantNotGivenBefore2023) {
    const struct {
        double version, cext, expected;
    } cases[] = {
        {2022, 0.5, -1000000}, {0, 0.5, -1000000}, {2022, 0.49, 0.49}, {2022, 0.51, 0.51}, {2023, 0.5, 0.5},
    };
    // Only exactly 0.5 before 2023, or with Version 0, becomes −1000000; 0.49, 0.51 and 2023 are
    // kept.
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.version).arg(c.cext).toStdString());
        TZanDatRecord r;
        r.Version = c.version;
        r.GetDatField("CEXT")->SetAsFloat(c.cext);
        r.ConvertLegacyValues(false);
        EXPECT_EQ(r.GetDatField("CEXT")->AsFloat(), c.expected);
    }
    TZanDatRecord r;
    // A null CEXT stays null.
    r.ConvertLegacyValues(false);
    EXPECT_TRUE(r.GetDatField("CEXT")->IsNull());
}

TEST_F(LegacyConvertTest, OneDesignRecordIsLeftAlone) {
    F("FileOff").SetAsString("J24.od");
    F("PI").SetAsInteger(5);
    F("p5PSA").SetAsFloat(9);
    F("LPG").SetAsFloat(4.8);
    F("HB").SetAsFloat(0.1);
    F("ANCHWT").SetAsFloat(16);
    F("WBV").SetAsFloat(300);
    F("Override").SetAsString("club");
    F("SPL").SetAsFloat(3.55);
    F("CEXT").SetAsFloat(0.5);
    // FileOff ending in lower-case .od is still one-design, and no conversion runs even though the
    // flag argument is true.
    record.ConvertLegacyValues(true);
    EXPECT_EQ(F("PI").AsInteger(), 5);
    EXPECT_DOUBLE_EQ(F("LPG").AsFloat(), 4.8);
    EXPECT_DOUBLE_EQ(F("HB").AsFloat(), 0.1);
    EXPECT_EQ(F("Override").AsString(), "club");
    EXPECT_DOUBLE_EQ(F("SPL").AsFloat(), 3.55);
    EXPECT_DOUBLE_EQ(F("CEXT").AsFloat(), 0.5);
    for (int i = 0; i < record.Sails().Count(); ++i)
        EXPECT_EQ(record.Sails().Sails(i).RowCount(), 0);
    for (int i = 0; i < record.Inventory().Count(); ++i)
        EXPECT_EQ(record.Inventory().Invs(i).RowCount(), 0);
}

// ================================================================== into a data file

class LegacyImportDatTest : public LegacyTest {
protected:
    void SetUp() override {
        LegacyTest::SetUp();
        // ASSERT in SetUp stops the test if the temporary directory could not be made.
        ASSERT_TRUE(dir.isValid());
    }
    QString Copy(const QString &from, const QString &name) {
        const QString to = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    }
    // Includes hidden and system entries so a stray backup or temporary file would show up in the
    // listing.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QTemporaryDir dir;
};

TEST_F(LegacyImportDatTest, WritesTheSameNameWithDxtAndRefusesToReplaceIt) {
    const QString dat = Copy(kLegacyData + QStringLiteral("/Gannet.dat"), QStringLiteral("Gannet.dat"));
    EXPECT_EQ(ImportTargetName(dat), dir.filePath(QStringLiteral("Gannet.dxt")));
    // The extension is replaced with .dxt, or .dxt is appended when there is none; a dot in a
    // directory name is not an extension.
    EXPECT_EQ(ImportTargetName(QStringLiteral("/a.b/boat")), "/a.b/boat.dxt");
    const QString written = ImportDat(dat);
    EXPECT_EQ(written, dir.filePath(QStringLiteral("Gannet.dxt")));

    TZanDatRecord loaded;
    loaded.LoadDat(written);
    EXPECT_EQ(loaded.Field_YachtName->AsString(), "Gannet");
    EXPECT_EQ(loaded.Version, loaded.CurrentDataVersion());

    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("kept");
    f.close();
    // The existing target must be left untouched, as the read-back of kept shows.
    EXPECT_EQ(ErrorOf([&]() { ImportDat(dat); }), QStringLiteral("Data file \"%1\" already exists").arg(written));
    QFile kept(written);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    kept.close();

    // The third argument allows replacing the file; no backup copy appears.
    ImportDat(dat, QString(), true);
    loaded.LoadDat(written);
    EXPECT_EQ(loaded.Field_YachtName->AsString(), "Gannet");
    EXPECT_EQ(Files(), (QStringList{"Gannet.dat", "Gannet.dxt"}));  // no backup
}

TEST_F(LegacyImportDatTest, ExplicitTargetAndFailedImportLeavesNothing) {
    const QString dat = Copy(kLegacyData + QStringLiteral("/Tern.dat"), QStringLiteral("Tern.dat"));
    const QString target = dir.filePath(QStringLiteral("converted.dxt"));
    EXPECT_EQ(ImportDat(dat, target), target);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Tern.dxt"))));

    const QString bad = Copy(kLegacyData + QStringLiteral("/unterminated_block.dat"), QStringLiteral("bad.dat"));
    // A failed import must leave no output file in the directory.
    EXPECT_TRUE(ErrorOf([&]() { ImportDat(bad); }).startsWith(QStringLiteral("Error loading data file")));
    EXPECT_EQ(Files(), (QStringList{"bad.dat", "converted.dxt", "Tern.dat"}));
}

// ================================================================== the example file

class LegacyExampleTest : public LegacyTest {};

TEST_F(LegacyExampleTest, PetrelImportsAsAPlausibleRecord) {
    int splEvents = 0;
    // The pole conversion must run exactly once, from 3.55 to 3.63.
    record.OnSPLChanged2021 = [&](TZanDatRecord &, double before, double after) {
        ++splEvents;
        EXPECT_DOUBLE_EQ(before, 3.55);
        EXPECT_DOUBLE_EQ(after, 3.63);
    };
    record.LoadDat_Legacy(kExamples + QStringLiteral("/Petrel.dat"));
    EXPECT_EQ(splEvents, 1);
    EXPECT_EQ(F("YachtName").AsString(), "Petrel");
    EXPECT_EQ(F("SailNo").AsString(), "GBR 8123T");
    EXPECT_EQ(F("Owner").AsString(), "Margaret Holloway");
    EXPECT_EQ(F("Class").AsString(), "First 31.7 TK");
    EXPECT_TRUE(record.Metric());
    EXPECT_EQ(F("Propeller").AsInteger(), 10);
    EXPECT_EQ(F("PI").AsInteger(), 2);
    EXPECT_EQ(DateOf(F("MeasDate")), QDate(1999, 5, 14));
    EXPECT_EQ(DateOf(F("AgeDt")), QDate(1998, 6, 1));
    EXPECT_DOUBLE_EQ(F("SG").AsFloat(), 1.025);
    EXPECT_EQ(F("IncTestType").AsInteger(), 0);  // poles inclining
    EXPECT_DOUBLE_EQ(F("W1").AsFloat(), 45);
    EXPECT_DOUBLE_EQ(F("PD4").AsFloat(), -123);
    EXPECT_DOUBLE_EQ(F("P").AsFloat(), 10.95);
    EXPECT_DOUBLE_EQ(F("E").AsFloat(), 3.9);
    EXPECT_EQ(F("Crew_Type").AsFloat(), -4);
    EXPECT_EQ(record.CertType(), TCertType::crtClub);
    EXPECT_TRUE(F("WHeater").AsBoolean());
    EXPECT_TRUE(F("KB_Active").AsBoolean());

    for (TSailKind kind : {TSailKind::skMain, TSailKind::skSym, TSailKind::skAsym})
        EXPECT_EQ(Sail(kind).RowCount(), 1) << sailkinds::Code(kind).toStdString();
    EXPECT_EQ(Sail(TSailKind::skJib).RowCount(), 2);
    // Both jibs have furler 1; the second takes it from the record's Furl flag.
    EXPECT_EQ(Column(Sail(TSailKind::skJib), "Furler"), (QStringList{"1", "1"}));  // the second one from Furl
    Sail(TSailKind::skMain).DataSet.First();
    EXPECT_GT(Sail(TSailKind::skMain).SailField("SailArea").AsFloat(), 20);

    // SPN 2 in the file: both spinnakers stay active and the tables agree with it
    EXPECT_EQ(Sail(TSailKind::skSym).ActiveCount(), 1);
    EXPECT_EQ(Sail(TSailKind::skAsym).ActiveCount(), 1);
    EXPECT_EQ(F("SPN").AsInteger(), 2);
    // Recalculating SPN from the tables keeps 2, so the imported tables agree with the file's
    // value.
    record.RecalculateSPN();
    EXPECT_EQ(F("SPN").AsInteger(), 2);

    EXPECT_EQ(Column(Inv("_ballast"), "Weight"), QStringList{"45"});
    EXPECT_EQ(Column(Inv("syinf"), "Description"), QStringList{"Removable stay for the owner's storm jib"});
    EXPECT_EQ(Column(Inv("_solid"), "Description"), QStringList{"*Legacy Anchor*"});
    // The deductible inventory weight sums to 15.
    EXPECT_DOUBLE_EQ(F("InvDeducWeight").AsFloat(), 15);
}

} // namespace
