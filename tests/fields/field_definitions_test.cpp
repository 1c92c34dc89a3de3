/*
 * Tests how field definition documents are loaded: the shipped document returned by
 * TFieldDefinitions::Current, small documents built by ParseDefs and given to
 * TFieldDefinitions::Parse, and an override file read from the executable folder. The checks cover
 * counts of fields, tables and groups, case-insensitive lookup through TFieldIndex, attribute
 * defaults, typed initial values, exact load error texts, and flag lists built by the program that
 * replace the document's own. ShippedDefinitions parses once per suite and every one of its tests
 * reads that shared result. OverrideDefinitions points the executable folder at a temporary
 * directory and resets the resource singleton around each test, so cached definitions do not carry
 * over between tests.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "core/program.h"
#include "core/text_format.h"
#include "fields/custom_zan_record.h"
#include "fields/field_definitions.h"
#include "fields/zan_dat_field.h"
#include "resources/resource_catalogue.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Wraps field markup in a fixed document skeleton at version 2026.0, so a test writes only FIELD
// elements; rest goes inside METADATA after FIELDS and is used for SAILS and INVENTORY markup.
// Load errors leave as exceptions, which the tests capture with ErrorOf.
std::shared_ptr<const TFieldDefinitions> ParseDefs(const QString &fields, const QString &rest = QString()) {
    const QString text = QStringLiteral("<DATFIELDDEFS version=\"2026.0\"><METADATA><FIELDS>%1</FIELDS>%2</METADATA>"
                                        "</DATFIELDDEFS>")
                             .arg(fields, rest);
    return TFieldDefinitions::Parse(xml::Document::parseText(text.toUtf8(), "test definitions"));
}


// ---------------------------------------------------------------- the shipped document

class ShippedDefinitions : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every test in this fixture reads the same parsed
    // object.
    static void SetUpTestSuite() { defs = TFieldDefinitions::Current(); }
    static std::shared_ptr<const TFieldDefinitions> defs;
};
// The static member needs this definition outside the class.
std::shared_ptr<const TFieldDefinitions> ShippedDefinitions::defs;

TEST_F(ShippedDefinitions, DeclaresTheFieldsTablesAndGroupsOfThisRelease) {
    EXPECT_EQ(defs->VersionText, "2026.0");
    EXPECT_DOUBLE_EQ(defs->Version, 2026.0);
    EXPECT_EQ(defs->FieldCount(), 323);
    ASSERT_EQ(defs->Sails().size(), 7u);
    ASSERT_EQ(defs->Inventory().size(), 6u);
    EXPECT_EQ(defs->Moderns().size(), 3u);
    ASSERT_EQ(defs->Groups().size(), 20u);
    EXPECT_EQ(defs->Groups().front().Name, "general");
    EXPECT_EQ(defs->Groups().back().Name, "syinv");
    // Group labels keep the trailing space as written, unlike field labels, which DefaultsAndTexts
    // shows are trimmed.
    EXPECT_EQ(defs->Groups()[14].Label, "Canting Keel / Water Ballast ");

    // Each sail table holds eight shared fields, two leading and six trailing, so size minus 8
    // counts the table's own fields; over the seven tables these total 48.
    int own = 0;
    for (const TSailTableDef &s : defs->Sails()) {
        // SailId and Active lead, the other six shared fields close every table
        ASSERT_GE(s.Fields.size(), 8u);
        EXPECT_EQ(s.Fields[0]->FieldName, "SailId") << s.SailCode.toStdString();
        EXPECT_EQ(s.Fields[1]->FieldName, "Active");
        QStringList tail;
        // The ASSERT_GE above guarantees at least eight fields, so size minus 6 cannot wrap around
        // as an unsigned value.
        for (size_t i = s.Fields.size() - 6; i < s.Fields.size(); ++i)
            tail << s.Fields[i]->FieldName;
        EXPECT_EQ(tail.join(','), "SailArea,Measurer,MeasDate,Manufacturer,MaterialCode,Comment");
        own += static_cast<int>(s.Fields.size()) - 8;
        // Every name listed in a table's FieldOrder must match one of that table's fields by exact
        // spelling.
        for (const QString &name : s.FieldOrder) {
            const bool known = std::any_of(s.Fields.begin(), s.Fields.end(),
                                           [&](const TFieldDef *f) { return f->FieldName == name; });
            EXPECT_TRUE(known) << s.SailCode.toStdString() << " fieldorder names " << name.toStdString();
        }
    }
    EXPECT_EQ(own, 48);
    EXPECT_EQ(defs->SharedSailFields().size(), 8u);

    int invFields = 0;
    for (const TInvTableDef &t : defs->Inventory())
        invFields += static_cast<int>(t.Fields.size());
    // Sums the field counts of the six inventory tables.
    EXPECT_EQ(invFields, 39);
}

TEST_F(ShippedDefinitions, NamesAreFoundInAnySpelling) {
    const int loa = defs->IndexOf(QStringLiteral("LOA"));
    ASSERT_GE(loa, 0);
    // Every case variant of the name resolves to the same index as the exact spelling.
    for (const char *spelling : {"loa", "Loa", "lOA"})
        EXPECT_EQ(defs->IndexOf(QString::fromLatin1(spelling)), loa) << spelling;
    EXPECT_EQ(defs->IndexOfUtf8("loa"), loa);
    // A longer name, an empty string and a null pointer each return -1 rather than throwing.
    EXPECT_EQ(defs->IndexOf(QStringLiteral("LOAX")), -1);
    EXPECT_EQ(defs->IndexOf(QString()), -1);
    EXPECT_EQ(defs->IndexOfUtf8(nullptr), -1);

    const TSailTableDef &main = defs->Sails().front();
    // Each sail table has its own index whose results are positions in that table's Fields vector,
    // so the result can be used directly as a subscript.
    const int hb = main.Index.IndexOf(QStringLiteral("HB"));
    ASSERT_GE(hb, 0);
    EXPECT_EQ(main.Fields[static_cast<size_t>(hb)]->FieldName, "HB");
    EXPECT_EQ(main.Index.IndexOf(QStringLiteral("hb")), hb);
    // SailId leads every sail table, so its case-folded lookup returns 0.
    EXPECT_EQ(main.Index.IndexOf(QStringLiteral("sailid")), 0);
    // A prefix of a name does not match.
    EXPECT_EQ(main.Index.IndexOf(QStringLiteral("H")), -1);
}

// Two names differing only in case: each exact spelling finds its own entry, while a case-folded
// lookup resolves to the later entry, index 1.
TEST(FieldIndex, ExactSpellingWinsOverAnotherCase) {
    TFieldDef upper, lower;
    upper.FieldName = QStringLiteral("Ab");
    lower.FieldName = QStringLiteral("AB");
    TFieldIndex index;
    index.Build({&upper, &lower});
    EXPECT_EQ(index.IndexOf(QStringLiteral("Ab")), 0);
    EXPECT_EQ(index.IndexOf(QStringLiteral("AB")), 1);
    EXPECT_EQ(index.IndexOf(QStringLiteral("ab")), 1); // the later one
    // Add refuses a name that collides case-insensitively with one already present, and accepts a
    // new one; case folding covers non-ASCII letters too.
    EXPECT_FALSE(index.Add(QStringLiteral("aB"), 2));
    EXPECT_TRUE(index.Add(QStringLiteral("\u00c9t\u00e9"), 2)); // "Été"
    EXPECT_EQ(index.IndexOf(QStringLiteral("\u00e9T\u00c9")), 2);
}

// Each strut carries four numeric values, read here at indexes 0, 1 and 3.
TEST_F(ShippedDefinitions, StrutsCarryTheStandardDimensions) {
    ASSERT_EQ(defs->Struts().size(), 8u);
    const TStrutDef &first = defs->Struts().front();
    EXPECT_EQ(first.Name, "Volvo old or Nanni");
    EXPECT_DOUBLE_EQ(first.Values[0], 0.048);
    EXPECT_DOUBLE_EQ(first.Values[3], 0.098);
    const TStrutDef &last = defs->Struts().back();
    EXPECT_EQ(last.Name, "Mikro Lombardini");
    EXPECT_DOUBLE_EQ(last.Values[1], 0.135);
}

// Checks the row, column, width, scale and date format of the fixed legacy layout; CREW and
// Crew_Type share position and width and differ only in scale.
TEST_F(ShippedDefinitions, LegacyLayoutOfTellingFields) {
    struct Pos {
        const char *name;
        int row, column, width, scale;
        const char *format;
    };
    const Pos cases[] = {{"YachtName", 1, 1, 24, 0, ""}, {"SFJ", 16, 7, 7, 3, ""},   {"MeasDate", 4, 19, 6, 0, "ddmmyy"},
                         {"AgeDt", 7, 67, 6, 0, "mmyyyy"}, {"Propeller", 8, 1, 1, 0, ""}, {"PIPAe", 8, 67, 6, 4, ""},
                         {"CREW", 16, 1, 6, 0, ""},      {"Crew_Type", 16, 1, 6, 1, ""}, {"ZEROW", 21, 25, 6, 3, ""},
                         {"Override", 17, 30, 4, 0, ""}};
    for (const Pos &p : cases) {
        const TFieldDef *f = defs->Find(QString::fromLatin1(p.name));
        ASSERT_NE(f, nullptr) << p.name;
        EXPECT_EQ(f->Row, p.row) << p.name;
        EXPECT_EQ(f->Column, p.column) << p.name;
        EXPECT_EQ(f->Width, p.width) << p.name;
        EXPECT_EQ(f->Scale, p.scale) << p.name;
        EXPECT_EQ(f->DataFormat, QString::fromLatin1(p.format)) << p.name;
    }
    // columns of the old file that this release no longer defines
    EXPECT_EQ(defs->Find("Address2"), nullptr);
    EXPECT_EQ(defs->Find("InputRcv_Dt"), nullptr);
}

// Override's nine flags and the jib's three Flying flags come from the program rather than from
// the document text.
TEST_F(ShippedDefinitions, ProgramBuiltFlagListsReplaceTheDocument) {
    const TFieldDef *o = defs->Find("override");  // lookup ignores case
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->Flags.size(), 9u);
    EXPECT_EQ(o->Flags[0].Value, "RAV");
    EXPECT_EQ(o->Flags[0].Description, "International");
    EXPECT_EQ(o->Flags[8].Value, "SYCR");
    const TSailTableDef &jib = defs->Sails()[1];
    ASSERT_EQ(jib.SailCode, "jib");
    const auto flying = std::find_if(jib.Fields.begin(), jib.Fields.end(),
                                     [](const TFieldDef *f) { return f->FieldName == "Flying"; });
    ASSERT_NE(flying, jib.Fields.end());
    ASSERT_EQ((*flying)->Flags.size(), 3u);
    EXPECT_EQ((*flying)->Flags[2].Description, "Inner");
    // IsPrivate is set per field from the document.
    EXPECT_TRUE(defs->Find("Owner")->IsPrivate);
    EXPECT_FALSE(defs->Find("YachtName")->IsPrivate);
    // HintOf takes a plain field name and returns that field's hint.
    EXPECT_EQ(defs->HintOf("P"), "Mainsail Hoist");
}

// Building a record creates one TZanDatField per definition and applies each initial value:
// Override starts as "CLUB", P stays null.
TEST_F(ShippedDefinitions, EveryFieldBuildsAndTakesItsInitialValue) {
    TCustomZanRecord record(defs);
    ASSERT_EQ(record.FieldCount(), 323);
    EXPECT_EQ(record.GetDatField("Override")->AsString(), "CLUB");
    EXPECT_TRUE(record.GetDatField("P")->IsNull());
    EXPECT_TRUE(record.Metric());
    // FindDatField also ignores case and returns the same object that GetDatField returns for the
    // exact name.
    EXPECT_EQ(record.FindDatField("yachtname"), record.GetDatField("YachtName"));
    // GetDatField throws with this exact text for a name not in the definitions.
    EXPECT_EQ(ErrorOf([&] { record.GetDatField("NoSuchField"); }), "Datfield \"NoSuchField\" is unknown.");
    // Every field must resolve to a known type, and asking for its entity type must not throw.
    for (int i = 0; i < record.FieldCount(); ++i) {
        TZanDatField *f = record.DatFields(i);
        EXPECT_NE(f->FieldType(), TZanFieldType::ftUnknown) << f->FieldName().toStdString();
        EXPECT_NO_THROW(f->EntityType()) << f->FieldName().toStdString();
    }
}

// ---------------------------------------------------------------- reading FIELD attributes

TEST(FieldDefinitionAttributes, DefaultsAndTexts) {
    // Field A sets only width; B sets most optional attributes; C sets size and an explicit
    // character list; D uses the ascii character class.
    const auto defs = ParseDefs(R"(<FIELD fieldname="A" fieldtype="string" width="12"/>
        <FIELD fieldname="B" fieldtype="R8" entity="LENGTH" width="6" scale="3" group="Rig" subgroup="Main"
               label="  Lbl  " hint="line one&#10;line two" calculated="internal" visible="FALSE" required="True"/>
        <FIELD fieldname="C" fieldtype="string" width="4" size="40" validchars="udUD" alignment="center"/>
        <FIELD fieldname="D" fieldtype="string" validchars="ascii"/>)");
    const TFieldDef *a = defs->Find("A");
    // With no size attribute, Size takes the width value, here 12.
    EXPECT_EQ(a->Size, 12);  // size defaults to width
    EXPECT_TRUE(a->Visible);
    EXPECT_EQ(a->Entity, TSaveEntityType::sentNone);
    const TFieldDef *b = defs->Find("B");
    EXPECT_EQ(b->FieldType, TZanFieldType::ftR8);
    EXPECT_EQ(b->Entity, TSaveEntityType::sentLength);
    EXPECT_EQ(b->Group, "rig");  // stored lower-cased
    EXPECT_EQ(b->SubGroup, "main");
    EXPECT_EQ(b->Label, "Lbl");  // trimmed
    // A line feed written in the attribute as a character reference is stored as a carriage
    // return.
    EXPECT_EQ(b->Hint, "line one\rline two");
    // calculated="internal" selects fkInternalCalc; visible and required accept booleans in any
    // letter case.
    EXPECT_EQ(b->FieldKind, TModernFieldKind::fkInternalCalc);
    EXPECT_FALSE(b->Visible);
    EXPECT_TRUE(b->Required);
    const TFieldDef *c = defs->Find("C");
    EXPECT_EQ(c->Size, 40);
    EXPECT_TRUE(c->ValidChars.test('u') && c->ValidChars.test('D'));
    EXPECT_FALSE(c->ValidChars.test('x'));
    EXPECT_EQ(c->Alignment, TFieldAlignment::taCenter);
    const TFieldDef *d = defs->Find("D");
    // The ascii class covers printable characters from space to tilde, and excludes tab and the
    // code 127.
    EXPECT_TRUE(d->ValidChars.test(' ') && d->ValidChars.test('~'));
    EXPECT_FALSE(d->ValidChars.test('\t'));
    EXPECT_FALSE(d->ValidChars.test(127));
}

TEST(FieldDefinitionAttributes, DefaultAndInitialValuesAreTypedAndCheckedOnLoad) {
    // Values are parsed by the field's type: the real is trimmed before parsing, booleans accept
    // TRUE and no, the date is written yyyymmdd and here is a leap day, and Today is a keyword.
    const auto defs = ParseDefs(R"(<FIELD fieldname="I" fieldtype="i4" initialvalue="42"/>
        <FIELD fieldname="R" fieldtype="r8" defaultvalue=" 1.025 "/>
        <FIELD fieldname="B" fieldtype="boolean" initialvalue="TRUE" defaultvalue="no"/>
        <FIELD fieldname="D" fieldtype="date" initialvalue="20240229"/>
        <FIELD fieldname="T" fieldtype="date" initialvalue="Today"/>
        <FIELD fieldname="E" fieldtype="string" initialvalue=""/>)");
    EXPECT_EQ(defs->Find("I")->InitialValue, TFieldValue::Integer(42));
    EXPECT_EQ(defs->Find("R")->DefaultValue, TFieldValue::Real(1.025));
    EXPECT_EQ(defs->Find("B")->InitialValue, TFieldValue::Boolean(true));
    EXPECT_EQ(defs->Find("B")->DefaultValue, TFieldValue::Boolean(false));
    EXPECT_EQ(defs->Find("D")->InitialValue, TFieldValue::DateTime(textformat::DateToDayNumber(QDate(2024, 2, 29))));
    // Today sets a flag instead of a fixed value, so the date is taken when a record is built.
    EXPECT_TRUE(defs->Find("T")->InitialIsToday);
    // An empty initialvalue leaves the value null.
    EXPECT_TRUE(defs->Find("E")->InitialValue.isNull());

    // Building the record turns the Today flag into the current day number and applies the integer
    // initial value.
    TCustomZanRecord record(defs);
    EXPECT_EQ(record.GetDatField("T")->AsDateTime(), textformat::DateToDayNumber(QDate::currentDate()));
    EXPECT_EQ(record.GetDatField("I")->AsInteger(), 42);
}

TEST(FieldDefinitionAttributes, InvalidValuesStopLoadingWithTheExactMessage) {
    struct Case {
        const char *field;
        const char *expected;
    };
    // Value errors follow one pattern: field name, attribute name, the raw value, then a carriage
    // return and the parser's own message. February 30 fails as a date, x1 as an integer, and 1,5
    // as a real because the comma is rejected. FLAG children on a field whose entity is not flag
    // fail with a shorter message.
    const Case cases[] = {
        {R"(<FIELD fieldname="MeasDate" fieldtype="date" initialvalue="20260230"/>)",
         "Field \"MeasDate\", attribute \"initialvalue\": Invalid value \"20260230\", message was\r"
         "'20260230' is not a valid date"},
        {R"(<FIELD fieldname="N" fieldtype="ui2" defaultvalue="x1"/>)",
         "Field \"N\", attribute \"defaultvalue\": Invalid value \"x1\", message was\r'x1' is not a valid integer value"},
        {R"(<FIELD fieldname="R" fieldtype="r8" initialvalue="1,5"/>)",
         "Field \"R\", attribute \"initialvalue\": Invalid value \"1,5\", message was\r"
         "'1,5' is not a valid floating point value"},
        {R"(<FIELD fieldname="W" fieldtype="string" width="wide"/>)",
         "Field \"W\", attribute \"width\": Invalid value \"wide\", message was\r'wide' is not a valid integer value"},
        {R"(<FIELD fieldname="P" fieldtype="r8" entity="length"><FLAG value="1" description="x"/></FIELD>)",
         "Field \"P\" is not a flag"},
    };
    // Each case is parsed alone, so every message comes from the first and only error in its
    // document.
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseDefs(QString::fromUtf8(c.field)); }), QString::fromUtf8(c.expected));
}

TEST(FieldDefinitionAttributes, FlagsDisplayOptionsAndTheProductKey) {
    // Of three FLAG elements, the one marked staffonly is left out of Flags, which is why the list
    // has two entries and Two sits at index 1.
    const auto defs = ParseDefs(R"(
        <FIELD fieldname="F" fieldtype="ui2" entity="flag">
          <FLAG value="0" description="Zero"/>
          <FLAG value="7" description="Staff only" staffonly="TRUE"/>
          <FLAG value="2" description="Two"/>
          <DISPLAYOPTIONS product="SYRATING,ORCEDITOR" showbutton="true" font="Arial,10,B,clRed"/>
          <DISPLAYOPTIONS product="ZanRAVEditor2" menubutton="true" menuvalues="1, 2 ,3" font="Tahoma,8,U,clBlue"/>
          <DISPLAYOPTIONS hidden="true" font="Tahoma,9,,clBlack"/>
        </FIELD>)");
    const TFieldDef *f = defs->Find("F");
    ASSERT_TRUE(f->HasFlags);
    ASSERT_EQ(f->Flags.size(), 2u);
    EXPECT_EQ(f->Flags[1].Description, "Two");
    // the first element names other products only: no browse button
    EXPECT_EQ(f->DisplayOptions, doptLabelAsButton | doptHidden);
    // menuvalues is split on commas and each entry trimmed.
    EXPECT_EQ(f->MenuValues, QStringList({"1", "2", "3"}));
    // Each applicable element overwrites FontStr, so the last one wins.
    EXPECT_EQ(f->FontStr, "Tahoma,9,,clBlack");  // the last applicable one wins
}

TEST(FieldDefinitionAttributes, MisspeltEntityLoadsButFailsOnUse) {
    // An entity spelling that matches no known entity still loads, and the field stores and
    // returns values normally.
    const auto defs = ParseDefs(R"(<FIELD fieldname="Q" fieldtype="r8" entity="lenght" scale="2"/>)");
    TCustomZanRecord record(defs);
    TZanDatField *q = record.GetDatField("Q");
    q->SetAsFloat(1.5);
    EXPECT_EQ(q->AsFloat(), 1.5);
    // Entity type, convertibility and imperial conversion each throw the same message naming the
    // field.
    EXPECT_EQ(ErrorOf([&] { q->EntityType(); }), "Unknown Entity for Field Q");
    EXPECT_EQ(ErrorOf([&] { q->CanConvert(); }), "Unknown Entity for Field Q");
    EXPECT_EQ(ErrorOf([&] { q->GetAsImperial(); }), "Unknown Entity for Field Q");
}

TEST(FieldDefinitionTables, UnknownCodesStopLoading) {
    // A sail code or inventory code outside the known set stops loading with these texts.
    EXPECT_EQ(ErrorOf([] { ParseDefs("", R"(<SAILS><SAIL SailCode="genoa" SailName="G"/></SAILS>)"); }),
              "Unknown sailcode \"genoa\"");
    EXPECT_EQ(ErrorOf([] { ParseDefs("", R"(<INVENTORY><INVITEM InvCode="wbtank" InvName="W"/></INVENTORY>)"); }),
              "wbtank = Inventory WTF!");
}

TEST(FieldDefinitionTables, SharedFieldsKeepTheirDocumentPlace) {
    // SAILS holds one FIELD before the SAIL elements and one after; the before field leads every
    // table and the after field closes it, matching the shipped layout.
    const auto defs = ParseDefs("", R"(
        <SAILS>
          <FIELD fieldname="SailId" fieldtype="string" width="30"/>
          <SAIL SailCode="main" SailName="Mainsail" fieldorder="SailId, HB ,Comment" limitvpp="3">
            <FIELD fieldname="HB" fieldtype="r8" entity="length" scale="2" hint="Head board"/>
          </SAIL>
          <SAIL SailCode="jib" SailName="Headsail">
            <FIELD fieldname="LPG" fieldtype="r8" entity="length" scale="2"/>
            <FIELD fieldname="Flying" fieldtype="ui2" entity="flag"><FLAG value="0" description="Nope"/></FIELD>
          </SAIL>
          <FIELD fieldname="Comment" fieldtype="string" width="200"/>
        </SAILS>
        <INVENTORY>
          <INVITEM InvCode="_solid" InvName="Other Items" Limit="10">
            <FIELD fieldname="Kind" fieldtype="ui2" entity="flag"><FLAG value="0" description="x"/></FIELD>
            <agreggate name="TotalM" expression="sum(WeightM*Deductible)+0"/>
          </INVITEM>
          <INVITEM InvCode="_tank" InvName="Tanks"/>
        </INVENTORY>)");
    const TSailTableDef &main = defs->Sails()[0];
    QStringList names;
    for (const TFieldDef *f : main.Fields)
        names << f->FieldName;
    // Fields keeps document order, shared fields first and last, with the table's own HB in
    // between.
    EXPECT_EQ(names.join(','), "SailId,HB,Comment");
    // fieldorder is split on commas and each name trimmed.
    EXPECT_EQ(main.FieldOrder, QStringList({"SailId", "HB", "Comment"}));
    EXPECT_EQ(main.LimitVPP, 3);
    // A sail without limitvpp gets 9999; an inventory item without Limit gets 5.
    EXPECT_EQ(defs->Sails()[1].LimitVPP, 9999);
    // HintOf also accepts a table-qualified name of the form code.field.
    EXPECT_EQ(defs->HintOf("main.HB"), "Head board");
    // the jib's Flying list is the program's own
    EXPECT_EQ(defs->Sails()[1].Fields[2]->Flags.size(), 3u);
    const TInvTableDef &solid = defs->Inventory()[0];
    EXPECT_EQ(solid.Limit, 10);
    EXPECT_EQ(defs->Inventory()[1].Limit, 5);
    ASSERT_EQ(solid.Aggregates.size(), 1u);
    // The aggregate expression is kept as its raw text.
    EXPECT_EQ(solid.Aggregates[0].Expression, "sum(WeightM*Deductible)+0");
    // the solid-item kinds replace the document's list
    ASSERT_EQ(solid.Fields[0]->Flags.size(), 10u);
    EXPECT_EQ(solid.Fields[0]->Flags[8].Value, "9");
    EXPECT_EQ(solid.Fields[0]->Flags[8].Description, "Engine (E)");
}

TEST(FieldDefinitionDocument, VersionAndOptionGroups) {
    // A document with no FIELDS, SAILS or INVENTORY still loads, and STRUTS sits outside METADATA.
    const auto defs = TFieldDefinitions::Parse(xml::Document::parseText(
        R"(<DATFIELDDEFS version="abc"><METADATA><MODERN><CANARD activation="Cnr_Active" fieldorder="Cnr_Active, Cnr_Span,Cnr_Chord"/></MODERN></METADATA>
           <STRUTS><STRUT name="S" values=".05,.18,.18,.11"/></STRUTS></DATFIELDDEFS>)"));
    // A version that is not a number loads as 0.0 instead of failing.
    EXPECT_EQ(defs->Version, 0.0);
    ASSERT_EQ(defs->Moderns().size(), 1u);
    // Each child of MODERN becomes an option group named after its element, with fieldorder split
    // and trimmed.
    EXPECT_EQ(defs->Moderns()[0].Name, "CANARD");
    EXPECT_EQ(defs->Moderns()[0].FieldOrder, QStringList({"Cnr_Active", "Cnr_Span", "Cnr_Chord"}));
    // Values written with a leading dot parse as reals.
    EXPECT_DOUBLE_EQ(defs->Struts()[0].Values[0], 0.05);
    // A bad strut value fails with the strut's name and the whole raw text, without a parser
    // message.
    EXPECT_EQ(ErrorOf([] {
                  TFieldDefinitions::Parse(xml::Document::parseText(
                      R"(<D><STRUTS><STRUT name="Bad" values="1,2,x,4"/></STRUTS></D>)"));
              }),
              "Strut \"Bad\": Invalid value \"1,2,x,4\"");
}

// ---------------------------------------------------------------- the override file

class OverrideDefinitions : public ::testing::Test {
protected:
    // Points the executable folder at the empty temporary directory and clears cached resources,
    // so the next request for definitions starts from nothing.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedFolder = program::ExecutableFolder();
        program::SetExecutableFolder(dir.path());
        TResourceDM::Instance().Reset();
    }
    // Restores the real folder and clears again, so later tests do not see the override file.
    void TearDown() override {
        program::SetExecutableFolder(savedFolder);
        TResourceDM::Instance().Reset();
    }
    // The QFile closes when it leaves scope, so the text is on disk before the test requests
    // definitions.
    void Write(const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    QString savedFolder;
};

TEST_F(OverrideDefinitions, ReplaceTheEmbeddedDocumentOnTheNextRequest) {
    // With no override file present, Current returns the embedded document.
    const auto embedded = TFieldDefinitions::Current();
    EXPECT_EQ(embedded->FieldCount(), 323);
    // A second request with nothing changed returns the same shared object.
    EXPECT_EQ(TFieldDefinitions::Current(), embedded);  // parsed once, not per request

    Write("DatFields1.xml", R"(<DATFIELDDEFS version="2030.5"><METADATA><FIELDS>
        <FIELD fieldname="Only" fieldtype="string" width="5"/></FIELDS></METADATA></DATFIELDDEFS>)");
    // After the file appears in the executable folder, the next request parses it instead of the
    // embedded document.
    const auto replaced = TFieldDefinitions::Current();
    EXPECT_EQ(replaced->FieldCount(), 1);
    // The resource module reports the version read from the override file.
    EXPECT_DOUBLE_EQ(TResourceDM::Instance().DefinitionsVersion(), 2030.5);
    EXPECT_EQ(TFieldDefinitions::Current(), replaced);  // same text: no new parse

    Write("DatFields1.xml", R"(<DATFIELDDEFS version="2031"><METADATA><FIELDS>
        <FIELD fieldname="One" fieldtype="string"/><FIELD fieldname="Two" fieldtype="i4"/></FIELDS></METADATA></DATFIELDDEFS>)");
    // Changed file text forces a new parse on the next request.
    EXPECT_EQ(TFieldDefinitions::Current()->FieldCount(), 2);
}

} // namespace
