/*
 * Unit tests for the record field layer: a fixture parses an inline XML set of field definitions
 * into a TCustomZanRecord, and each test drives one or more of its TZanDatField objects through
 * setters and readers. Values arrive through typed setters, legacy save texts, file texts and XML
 * nodes, and are checked through typed getters, display, print and file texts. Several fields read
 * record-wide state: the Metric field picks the unit system, FileOff marks a one-design record,
 * and PublishPrivateData hides private values. Each test gets a fresh record, so every field
 * starts null.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "fields/custom_zan_record.h"
#include "fields/table_fields.h"
#include "fields/zan_dat_field.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One definition per kind of behaviour under test: width, scale and size bound texts and values;
// entity picks unit conversion and flag lookup; FLAG children map stored values to descriptions;
// nood keeps a field editable on one-design records; calculated="internal" turns off scale
// rounding.
const char *const kDefinitions = R"(<DATFIELDDEFS version="2026.0"><METADATA><FIELDS>
  <FIELD fieldname="Metric" fieldtype="ui2" entity="flag" width="1">
    <FLAG value="1" description="Metric"/><FLAG value="0" description="Imperial"/></FIELD>
  <FIELD fieldname="FileOff" fieldtype="string" width="12" size="250" nood="true"/>
  <FIELD fieldname="Name" fieldtype="string" width="10" size="5" label="Yacht" name="Yacht name" nood="true"/>
  <FIELD fieldname="Notes" fieldtype="memo"/>
  <FIELD fieldname="P" fieldtype="r8" entity="length" width="6" scale="3" hint="Mainsail Hoist" rule="RAV F3.1"/>
  <FIELD fieldname="A" fieldtype="r8" entity="area" scale="2"/>
  <FIELD fieldname="W" fieldtype="r8" entity="weight" scale="3" displayformat="###,##0"/>
  <FIELD fieldname="V" fieldtype="r8" entity="volume" scale="3"/>
  <FIELD fieldname="RM" fieldtype="r8" entity="rm" scale="3"/>
  <FIELD fieldname="Pct" fieldtype="r8" entity="percentage" scale="1" displayformat="#0%"/>
  <FIELD fieldname="Calc" fieldtype="r8" entity="area" scale="2" calculated="internal"/>
  <FIELD fieldname="N" fieldtype="i4"/>
  <FIELD fieldname="Prop" fieldtype="ui2" entity="flag" width="1">
    <FLAG value="0" description="No Propeller"/><FLAG value="10" description="Folding 4 blades"/></FIELD>
  <FIELD fieldname="SG" fieldtype="r8" entity="flag" scale="4">
    <FLAG value="1.000" description="Water"/><FLAG value="0.840" description="Fuel"/></FIELD>
  <FIELD fieldname="Kind" fieldtype="string" entity="flag" width="2">
    <FLAG value="ud" description="Up+Down"/></FIELD>
  <FIELD fieldname="Flag8" fieldtype="ui" width="1"/>
  <FIELD fieldname="Yes" fieldtype="boolean"/>
  <FIELD fieldname="D" fieldtype="date" displayformat="dd/mm/yyyy"/>
  <FIELD fieldname="DT" fieldtype="datetime"/>
  <FIELD fieldname="Owner" fieldtype="string" width="36"/>
</FIELDS></METADATA></DATFIELDDEFS>)";

class FieldTest : public ::testing::Test {
protected:
    // The C locale is set first so number texts in every test use '.' and no group separators,
    // unless a test sets another locale itself.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        record = std::make_unique<TCustomZanRecord>(
            TFieldDefinitions::Parse(xml::Document::parseText(kDefinitions, "field test definitions")));
    }
    // Looks a field up by its fieldname as written in kDefinitions; a name not defined there is
    // not handled by any test.
    TZanDatField *F(const char *name) { return record->GetDatField(QString::fromLatin1(name)); }
    std::unique_ptr<TCustomZanRecord> record;
};

// Scale rounding goes away from zero at the scale's last digit, so -1.2311 at scale 2 becomes
// -1.24. A very small excess, as in 2.000005 at scale 3 or 1.23004 at scale 2, is dropped instead
// of rounded up.
TEST_F(FieldTest, StoringRealsAppliesTheScaleRule) {
    struct Case {
        const char *field;
        double in, stored;
    };
    const Case cases[] = {{"P", 2.0004, 2.001}, {"P", 2.000005, 2.0},  {"A", 1.2305, 1.24},
                          {"A", 1.23004, 1.23}, {"A", -1.2311, -1.24}, {"Calc", 1.23456, 1.23456}};
    for (const Case &c : cases) {
        F(c.field)->SetAsFloat(c.in);
        EXPECT_DOUBLE_EQ(F(c.field)->AsFloat(), c.stored) << c.field << " " << c.in;
    }
    // the file text of a calculated field is not rounded either
    EXPECT_EQ(F("Calc")->ToString(), "1.23456");
    F("P")->SetAsFloat(12.5);
    // The file text is the shortest form of the value, "12.5", not padded to the scale as the
    // display text is.
    EXPECT_EQ(F("P")->ToString(), "12.5");
}

TEST_F(FieldTest, NonFiniteRealsStoreNull) {
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        // A finite value is stored first, so the check shows that a non-finite value replaces a
        // value that is already there with null.
        F("P")->SetAsFloat(3.0);
        F("P")->SetAsFloat(bad);
        EXPECT_TRUE(F("P")->IsNull());
        EXPECT_EQ(F("P")->AsFloat(), 0.0);
        EXPECT_EQ(F("P")->ToString(), "");
    }
}

TEST_F(FieldTest, StringsAreCutToSize) {
    // Name has size 5, so "Albatross" keeps its first five characters.
    F("Name")->SetAsString("Albatross");
    EXPECT_EQ(F("Name")->AsString(), "Albat");
    // a memo without size keeps everything
    const QString longText(500, QChar('x'));
    F("Notes")->SetAsString(longText);
    EXPECT_EQ(F("Notes")->AsString(), longText);
}

TEST_F(FieldTest, TypedAccessGivesNeutralResultsForNull) {
    // One field of each type (string, real, integer, boolean, date), all still null in a fresh
    // fixture.
    for (const char *name : {"Name", "P", "N", "Yes", "D"}) {
        TZanDatField *f = F(name);
        ASSERT_TRUE(f->IsNull()) << name;
        EXPECT_EQ(f->AsString(), "") << name;
        EXPECT_EQ(f->AsFloat(), 0.0) << name;
        EXPECT_EQ(f->AsInteger(), 0) << name;
        EXPECT_FALSE(f->AsBoolean()) << name;
        EXPECT_EQ(f->AsDateTime(), 0.0) << name;
        EXPECT_EQ(f->DisplayText(), "") << name;
    }
}

TEST_F(FieldTest, TypedAccessByType) {
    F("P")->SetAsFloat(-7.25);
    EXPECT_EQ(F("P")->AsInteger(), -7);  // toward zero
    EXPECT_TRUE(F("P")->AsBoolean());
    EXPECT_EQ(F("P")->AsString(), "-7.25");
    F("N")->SetAsInteger(12);
    EXPECT_EQ(F("N")->AsFloat(), 12.0);
    EXPECT_EQ(F("N")->AsString(), "12");
    F("Yes")->SetAsBoolean(true);
    EXPECT_EQ(F("Yes")->AsString(), "1");
    EXPECT_EQ(F("Yes")->AsFloat(), 1.0);
    EXPECT_EQ(F("Yes")->AsDateTime(), 0.0);
    EXPECT_EQ(F("Yes")->DisplayText(), "Yes");
    F("Name")->SetAsString("12");
    // Text converts to an integer when it parses, but AsFloat on text gives 0.0 rather than
    // parsing, so the two readers differ for "12".
    EXPECT_EQ(F("Name")->AsInteger(), 12);
    EXPECT_EQ(F("Name")->AsFloat(), 0.0);
    F("Name")->SetAsString("Wind");
    EXPECT_EQ(ErrorOf([&] { F("Name")->AsInteger(); }), "'Wind' is not a valid integer value");
    // A date is stored as a day number plus a fraction of a day. The integer reading drops the
    // 0.75 time part, the float reading keeps it, and the display uses the field's dd/mm/yyyy
    // format.
    const double day = textformat::DateToDayNumber(QDate(2025, 7, 4));
    F("D")->SetAsDateTime(day + 0.75);
    EXPECT_EQ(F("D")->AsInteger(), static_cast<std::int64_t>(day));
    EXPECT_DOUBLE_EQ(F("D")->AsFloat(), day + 0.75);
    EXPECT_EQ(F("D")->DisplayText(), "04/07/2025");
    // a value of another kind is converted to the field's type when stored
    F("N")->SetValue(TFieldValue::Text("41"));
    EXPECT_EQ(F("N")->Value(), TFieldValue::Integer(41));
    EXPECT_EQ(ErrorOf([&] { F("N")->SetValue(TFieldValue::Text("4x")); }), "'4x' is not a valid integer value");
    EXPECT_EQ(F("N")->AsInteger(), 41);  // the previous value stays
}

TEST_F(FieldTest, LegacyValueTexts) {
    F("Name")->SetAsString("old");
    // A save text of only blanks clears the field.
    F("Name")->SetAsSaveString(" ");
    EXPECT_TRUE(F("Name")->IsNull());
    // A backslash followed by exactly three decimal digits is one character by its code, here 65
    // for 'A'. The result is trimmed afterwards, so an escaped 32 followed by a blank ends up
    // null.
    F("Name")->SetAsSaveString("\\065BC");
    EXPECT_EQ(F("Name")->AsString(), "ABC");
    F("Name")->SetAsSaveString("\\032 ");  // an escaped blank trims away
    EXPECT_TRUE(F("Name")->IsNull());
    F("Name")->SetAsSaveString("a\\9b");  // not three digits: kept as written
    EXPECT_EQ(F("Name")->AsString(), "a\\9b");
    // In save texts a boolean is true only for "y"; "1" stores false and the field stays non-null.
    F("Yes")->SetAsSaveString("y");
    EXPECT_TRUE(F("Yes")->AsBoolean());
    F("Yes")->SetAsSaveString("1");
    EXPECT_FALSE(F("Yes")->AsBoolean());
    EXPECT_FALSE(F("Yes")->IsNull());
    // Save texts are trimmed before parsing, and scale 3 then rounds 11.1234 up to 11.124. A
    // decimal comma is rejected with an error.
    F("P")->SetAsSaveString(" 11.1234 ");
    EXPECT_DOUBLE_EQ(F("P")->AsFloat(), 11.124);
    EXPECT_EQ(ErrorOf([&] { F("P")->SetAsSaveString("11,5"); }), "'11,5' is not a valid floating point value");
    // Dates in save texts are yyyymmdd. A real date such as a leap day parses, while an impossible
    // one clears the field instead of throwing.
    F("D")->SetAsSaveString("20240229");
    EXPECT_EQ(F("D")->AsDateTime(), textformat::DateToDayNumber(QDate(2024, 2, 29)));
    F("D")->SetAsSaveString("20260230");
    EXPECT_TRUE(F("D")->IsNull());
    F("N")->SetAsSaveString("-15");
    EXPECT_EQ(F("N")->AsInteger(), -15);
}

TEST_F(FieldTest, FileTexts) {
    // File texts follow other rules than save texts: "nan" gives null and exponents parse. For
    // booleans "True" is true but "yes" is false, which is the reverse of the save-text case where
    // "y" counts.
    F("P")->SetFileText("nan");
    EXPECT_TRUE(F("P")->IsNull());
    F("P")->SetFileText("1E3");
    EXPECT_EQ(F("P")->AsFloat(), 1000.0);
    EXPECT_EQ(F("P")->ToString(), "1000");
    F("Yes")->SetFileText("True");
    EXPECT_TRUE(F("Yes")->AsBoolean());
    F("Yes")->SetFileText("yes");
    EXPECT_FALSE(F("Yes")->AsBoolean());
    // Dates in file texts are ISO date-times and are written back in the same full form. A damaged
    // time part is ignored in favour of the date, but a text in another date layout throws.
    F("D")->SetFileText("2019-05-01T00:00:00.000Z");
    EXPECT_EQ(F("D")->ToString(), "2019-05-01T00:00:00.000Z");
    F("D")->SetFileText("2019-05-01T25:99");  // damaged time: the date part counts
    EXPECT_EQ(F("D")->ToString(), "2019-05-01T00:00:00.000Z");
    EXPECT_EQ(ErrorOf([&] { F("D")->SetFileText("01/05/2019"); }), "'01/05/2019' is not a valid date");
    EXPECT_EQ(ErrorOf([&] { F("N")->SetFileText("1.5"); }), "'1.5' is not a valid integer value");
    F("Yes")->SetAsBoolean(false);
    EXPECT_EQ(F("Yes")->ToString(), "0");
}

TEST_F(FieldTest, SaveToXmlWritesValueOnlyWhenThereIsText) {
    xml::Document doc = xml::Document::create("INPUT");
    xml::Node e = doc.root().appendChild("FIELD");
    e.setAttribute("value", "stale");
    // P is still null here, so SaveToXML writes the fieldname and removes the stale value
    // attribute instead of leaving it.
    F("P")->SaveToXML(e);
    EXPECT_EQ(e.attribute("fieldname"), "P");
    EXPECT_FALSE(e.hasAttribute("value"));
    F("P")->SetAsFloat(15.2);
    F("P")->SaveToXML(e);
    EXPECT_EQ(e.attribute("value"), "15.2");

    xml::Node loaded = doc.root().appendChild("FIELD");
    loaded.setAttribute("fieldname", "N");
    loaded.setAttribute("value", "7");
    // The _new_ attribute on a loaded node sets the field's _isnew_ flag alongside its value.
    loaded.setAttribute("_new_", "1");
    F("N")->LoadFromXML(loaded);
    EXPECT_EQ(F("N")->AsInteger(), 7);
    EXPECT_TRUE(F("N")->_isnew_);
}

TEST_F(FieldTest, UnitConversionUsesTheRuleFactors) {
    struct Case {
        TSaveEntityType e;
        double x, metric, imperial;
    };
    // Each row converts x both ways: length uses 0.3048 m per foot, and area uses its square,
    // 0.09290304. Angles and flags pass through unchanged in either direction.
    const Case cases[] = {
        {TSaveEntityType::sentLength, 10.0, 3.048, 32.808398950131235},
        {TSaveEntityType::sentArea, 10.0, 0.9290304, 107.63910416709722},
        {TSaveEntityType::sentWeight, 100.0, 45.359, 220.46341409643070},
        {TSaveEntityType::sentVolume, 100.0, 378.54125342579835, 26.4172},
        {TSaveEntityType::sentRightingMoment, 100.0, 13.8254232, 723.30516435836842},
        {TSaveEntityType::sentAngle, 5.0, 5.0, 5.0},
        {TSaveEntityType::sentFlag, 5.0, 5.0, 5.0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(units::ToMetric(c.e, c.x), c.metric, 1e-9) << units::EntityName(c.e).toStdString();
        EXPECT_NEAR(units::ToImperial(c.e, c.x), c.imperial, 1e-9) << units::EntityName(c.e).toStdString();
    }
    // Entity kinds that have no factor, such as folder or undefined, throw instead of returning
    // the input.
    EXPECT_EQ(ErrorOf([] { units::ToMetric(TSaveEntityType::sentFolder, 1); }), "Unhandled entity type");
    EXPECT_EQ(ErrorOf([] { units::ToImperial(TSaveEntityType::sentUndefined, 1); }), "Unhandled entity type");
}

TEST_F(FieldTest, GetAsMetricAndImperialFollowTheRecordUnits) {
    F("W")->SetAsFloat(100);
    // The record's Metric flag field decides the units of stored values, and a null flag counts as
    // metric. After Metric is set to 0, W holds pounds, so 100 reads back as 45.359 metric and 100
    // imperial.
    EXPECT_DOUBLE_EQ(F("W")->GetAsMetric(), 100.0);  // a null Metric counts as metric
    F("Metric")->SetAsInteger(0);
    EXPECT_DOUBLE_EQ(F("W")->GetAsMetric(), 45.359);
    EXPECT_DOUBLE_EQ(F("W")->GetAsImperial(), 100.0);
    F("P")->Clear();
    EXPECT_DOUBLE_EQ(F("P")->GetAsMetric(), 0.0);  // null as 0
    F("Metric")->SetAsInteger(1);
    F("P")->SetAsFloat(10);
    EXPECT_NEAR(F("P")->GetAsImperial(), 32.8083989501, 1e-9);
    // Only real fields convert; an integer field throws in either direction.
    EXPECT_EQ(ErrorOf([&] { F("N")->GetAsMetric(); }), "Cannot convert a non float field to metric");
    EXPECT_EQ(ErrorOf([&] { F("N")->GetAsImperial(); }), "Cannot convert a non float field to imperial");
}

TEST_F(FieldTest, ConvertUnitsRoundsByScaleAndRefusesNonReals) {
    F("P")->SetAsFloat(10.0);
    // The value is converted and then scale-rounded: 10 m becomes 32.8084 ft, rounded up at scale
    // 3 to 32.809. Converting back gives 32.809 × 0.3048 = 10.00018, which rounds up to 10.001, so
    // a round trip does not restore 10.0.
    F("P")->ConvertUnits(false);
    EXPECT_DOUBLE_EQ(F("P")->AsFloat(), 32.809);
    F("P")->ConvertUnits(true);
    EXPECT_DOUBLE_EQ(F("P")->AsFloat(), 10.001);
    F("A")->Clear();
    // A null value stays null through conversion instead of becoming 0.
    F("A")->ConvertUnits(true);
    EXPECT_TRUE(F("A")->IsNull());
    EXPECT_EQ(ErrorOf([&] { F("N")->ConvertUnits(true); }), "Cannot apply unit system conversion to a non float field");
}

TEST_F(FieldTest, DisplayAndPrintTexts) {
    // The ###,##0 display format rounds to whole units and groups thousands. The #0% format shows
    // 109.6 as "110%", so the stored number is not multiplied by 100.
    F("W")->SetAsFloat(12345.6);
    EXPECT_EQ(F("W")->DisplayText(), "12,346");
    F("Pct")->SetAsFloat(109.6);
    EXPECT_EQ(F("Pct")->DisplayText(), "110%");
    EXPECT_EQ(F("Pct")->AsString(), "109.6");
    F("P")->SetAsFloat(1.5);
    EXPECT_EQ(F("P")->DisplayText(), "1.500");
    EXPECT_EQ(F("P")->PrintText(), "1.500");

    // For flag fields the print text is the matching FLAG description and the display text is the
    // raw value. A value with no matching flag prints empty.
    F("Prop")->SetAsInteger(10);
    EXPECT_EQ(F("Prop")->PrintText(), "Folding 4 blades");
    EXPECT_EQ(F("Prop")->DisplayText(), "10");
    F("Prop")->SetAsInteger(5);
    EXPECT_EQ(F("Prop")->PrintText(), "");  // a value without a flag prints empty
    // The SG real flag matches 0.84 against the description value "0.840". The Kind string flag
    // matches "UD" against "ud", so text matching ignores case.
    F("SG")->SetAsFloat(0.84);
    EXPECT_EQ(F("SG")->PrintText(), "Fuel");
    F("Kind")->SetAsString("UD");
    EXPECT_EQ(F("Kind")->PrintText(), "Up+Down");

    // The OnGetPrintText hook can replace the print text, but the display text below keeps the
    // formatted number.
    F("P")->OnGetPrintText = [](TCustomModernField &f, QString &text) {
        if (f.AsFloat() == -2)
            text = QStringLiteral("Taper");
    };
    F("P")->SetAsFloat(-2);
    EXPECT_EQ(F("P")->PrintText(), "Taper");
    EXPECT_EQ(F("P")->DisplayText(), "-2.000");
}

// A real shows with its display format, the defined one or "#####0." with the
// scale's zeros, in the user's locale: the same text for a record field, for a
// table column made from the same definition, and for that column in the grid.
// The file text stays the shortest invariant form.
TEST_F(FieldTest, RealsDisplayAndPrintWithTheirFormatInTheUsersLocale) {
    // Each Case holds a reference to a locale, so german must outlive the cases array.
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char *field;
        double value;
        const QLocale &locale;
        const char *text;
        const char *fileText;
    };
    const Case cases[] = {
        {"P", 0.6, QLocale::c(), "0.600", "0.6"},        {"P", 0.6, german, "0,600", "0.6"},
        {"P", 1234.5, german, "1234,500", "1234.5"},     {"P", -2, QLocale::c(), "-2.000", "-2"},
        {"P", 2.0004, QLocale::c(), "2.001", "2.001"},   {"A", 12.3, QLocale::c(), "12.30", "12.3"},
        {"V", 0, QLocale::c(), "0.000", "0"},            {"Calc", 1.23456, QLocale::c(), "1.23", "1.23456"},
        {"W", 12345.6, QLocale::c(), "12,346", "12345.6"}, {"W", 12345.6, german, "12.346", "12345.6"},
        {"Pct", 109.6, german, "110%", "109.6"},
    };
    for (const Case &c : cases) {
        // The default locale is swapped per case and reset to C after the loop, so later tests
        // keep '.' as the decimal sign.
        QLocale::setDefault(c.locale);
        const std::string where =
            QStringLiteral("%1 = %2 in %3").arg(c.field).arg(c.value).arg(c.locale.name()).toStdString();
        TZanDatField *f = F(c.field);
        f->SetAsFloat(c.value);
        EXPECT_EQ(f->DisplayText(), QString::fromLatin1(c.text)) << where;
        EXPECT_EQ(f->PrintText(), QString::fromLatin1(c.text)) << where;
        EXPECT_EQ(f->ToString(), QString::fromLatin1(c.fileText)) << where;

        // The column is built from the same definition as record field f. The dataset is created
        // and a row appended before the column is written, and posted before its texts are read.
        TDataSet table;
        TSailField column(record.get(), &f->Def(), table);
        table.CreateDataSet();
        table.Append();
        column.SetAsFloat(c.value);
        table.Post();
        EXPECT_EQ(column.DisplayText(), QString::fromLatin1(c.text)) << "column " << where;
        EXPECT_EQ(column.PrintText(), QString::fromLatin1(c.text)) << "column " << where;
        EXPECT_EQ(column.Field().DisplayText(), QString::fromLatin1(c.text)) << "grid " << where;
        EXPECT_EQ(column.ToString(), QString::fromLatin1(c.fileText)) << "column " << where;
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(FieldTest, OnValidateSeesAndMayChangeEveryWrite) {
    int calls = 0;
    // The hook gets the value before it is stored and may replace it; here a negative number
    // becomes 0. Clear passes a null value through the same hook, which is why the hook checks
    // isNull first and why two calls are counted.
    F("N")->OnValidate = [&](TCustomModernField &, TFieldValue &v) {
        ++calls;
        if (!v.isNull() && v.toNumber() < 0)
            v = TFieldValue::Integer(0);
    };
    F("N")->SetAsInteger(-5);
    EXPECT_EQ(F("N")->AsInteger(), 0);
    F("N")->Clear();
    EXPECT_EQ(calls, 2);
}

TEST_F(FieldTest, FormatsAndCaptionsByType) {
    // A real with no displayformat gets "#####0." followed by one zero per scale digit, here
    // three. The edit format of the same real shows up to five decimals, without zero padding.
    EXPECT_EQ(F("P")->DisplayFormat(), "#####0.000");
    EXPECT_EQ(F("P")->EditFormat(), "##########0.#####");
    EXPECT_EQ(F("W")->DisplayFormat(), "###,##0");
    EXPECT_EQ(F("N")->DisplayFormat(), "#0");
    EXPECT_EQ(F("N")->EditFormat(), "####0");
    EXPECT_EQ(F("D")->EditFormat(), "dd/mm/yyyy");
    EXPECT_EQ(F("Name")->DisplayFormat(), "");
    // The display width comes from the width attribute when one is given (P is 6, Name is 10).
    // Integers, booleans and dates fall back to their own defaults of 3, 2 and 12.
    EXPECT_EQ(F("N")->DisplayWidth(), 3);
    EXPECT_EQ(F("Yes")->DisplayWidth(), 2);
    EXPECT_EQ(F("P")->DisplayWidth(), 6);
    EXPECT_EQ(F("D")->DisplayWidth(), 12);
    EXPECT_EQ(F("Name")->DisplayWidth(), 10);
    EXPECT_EQ(F("P")->Alignment(), TFieldAlignment::taRightJustify);
    EXPECT_EQ(F("Yes")->Alignment(), TFieldAlignment::taCenter);
    EXPECT_EQ(F("Flag8")->Alignment(), TFieldAlignment::taCenter);
    EXPECT_EQ(F("Name")->Alignment(), TFieldAlignment::taLeftJustify);
    EXPECT_EQ(F("P")->PrintAlignment(), TFieldAlignment::taRightJustify);
    EXPECT_EQ(F("SG")->PrintAlignment(), TFieldAlignment::taLeftJustify);
    EXPECT_EQ(F("Name")->DisplayLabel(), "Yacht");
    // DisplayName joins the name attribute with the fieldname in parentheses. DisplayLabel uses
    // label, and both fall back to the fieldname. Hint appends the rule in parentheses.
    EXPECT_EQ(F("Name")->DisplayName(), "Yacht name (Name)");
    EXPECT_EQ(F("P")->DisplayLabel(), "P");
    EXPECT_EQ(F("P")->DisplayName(), "P");
    EXPECT_EQ(F("P")->Hint(), "Mainsail Hoist (Rule RAV F3.1)");
    EXPECT_EQ(F("N")->Hint(), "N");
    EXPECT_EQ(F("Prop")->PickList(), QStringList({"No Propeller", "Folding 4 blades"}));
    EXPECT_FALSE(F("Yes")->DefaultValue().isNull());  // booleans default to false
    EXPECT_TRUE(F("P")->CanConvert());
    // P is a length and can convert; Pct is a percentage and cannot.
    EXPECT_FALSE(F("Pct")->CanConvert());
}

TEST_F(FieldTest, ValidCharactersByType) {
    // Checks that every character of chars is in the set; the cast keeps bytes above 127 from
    // indexing with a negative value.
    const auto has = [](const TValidChars &set, const char *chars) {
        for (const char *c = chars; *c; ++c)
            if (!set.test(static_cast<unsigned char>(*c)))
                return false;
        return true;
    };
    EXPECT_TRUE(has(F("N")->ValidChars(), "+-0123456789"));
    EXPECT_FALSE(F("N")->ValidChars().test('.'));
    EXPECT_TRUE(has(F("P")->ValidChars(), "+-0123456789."));
    EXPECT_TRUE(has(F("Yes")->ValidChars(), "01"));
    EXPECT_EQ(F("Yes")->ValidChars().count(), 2u);
    EXPECT_EQ(F("Flag8")->ValidChars().count(), 10u);
    // String fields accept any character, which shows as an empty set here, not a full one.
    EXPECT_TRUE(F("Name")->ValidChars().none());
}

TEST_F(FieldTest, FlagListOnlyForFlagFields) {
    EXPECT_EQ(F("Prop")->FlagList().size(), 2u);
    EXPECT_EQ(F("N")->Flags(), nullptr);
    // Flags() gives nullptr for a non-flag field, while FlagList() throws naming the field.
    EXPECT_EQ(ErrorOf([&] { F("N")->FlagList(); }), "Field \"N\" is not a flag");
}

TEST_F(FieldTest, PrivateDataIsWithheldUnlessPublished) {
    F("Owner")->SetAsString("J. Smith");
    EXPECT_TRUE(F("Owner")->IsPrivateData());
    EXPECT_EQ(F("Owner")->DisplayText(), "J. Smith");
    // With PublishPrivateData off, a private field's display, print and file texts are all empty
    // while its stored value is kept. Name shows that a field that is not private still writes its
    // file text.
    record->PublishPrivateData = false;
    EXPECT_EQ(F("Owner")->DisplayText(), "");
    EXPECT_EQ(F("Owner")->PrintText(), "");
    EXPECT_EQ(F("Owner")->ToString(), "");
    EXPECT_EQ(F("Owner")->AsString(), "J. Smith");  // the value itself stays
    EXPECT_EQ(F("Name")->ToString(), "");
    F("Name")->SetAsString("Ace");
    EXPECT_EQ(F("Name")->ToString(), "Ace");
}

TEST_F(FieldTest, OneDesignRecordsLockFieldsWithoutNood) {
    EXPECT_FALSE(F("P")->ReadOnly());
    // A FileOff path makes the record one-design, and then fields without nood become read-only
    // while Name, which has nood, stays editable. The second path, which has "od" only in a
    // directory name, does not count, so the test is not a plain search for "od" in the text.
    F("FileOff")->SetAsString("classes/x.od");
    EXPECT_TRUE(record->IsOneDesign());
    EXPECT_TRUE(F("P")->ReadOnly());
    EXPECT_FALSE(F("Name")->ReadOnly());
    F("FileOff")->SetAsString("od.dir/boat.off");
    EXPECT_FALSE(record->IsOneDesign());
}

TEST_F(FieldTest, PrintingCounterNeverGoesBelowZero) {
    // EndPrint with no open BeginPrint leaves the counter at zero. Two begins need two ends before
    // Printing turns false.
    record->EndPrint();
    EXPECT_FALSE(record->Printing());
    record->BeginPrint();
    record->BeginPrint();
    record->EndPrint();
    EXPECT_TRUE(record->Printing());
    record->EndPrint();
    EXPECT_FALSE(record->Printing());
}

} // namespace
