/*
 * Tests two kinds of list that are built from the field definitions. Option groups (TModerns) come
 * from the MODERN entries and are tied to the record's own boolean activation fields. Each group
 * keeps a lower-cased name, the raw field-order text and the trimmed field names. A build stops
 * with an error when an activation field is unknown. Standard strut drives come from STRUT
 * elements and are filled only once, from the first definitions that carry any, both in a list
 * object and in the process-wide list.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "fields/custom_zan_record.h"
#include "fields/field_definitions.h"
#include "fields/zan_dat_field.h"
#include "record/option_groups.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Wraps fragments in a small definitions document with three fields: Wing_On and Bulb_On (boolean)
// and WS (r8, scale 3). metadataRest goes inside METADATA after FIELDS, where a MODERN block
// belongs. rootRest goes after METADATA at the root, where STRUTS belongs. Either one may be
// empty.
std::shared_ptr<const TFieldDefinitions> ParseDefs(const QString &metadataRest, const QString &rootRest = QString()) {
    const QString text = QStringLiteral("<DATFIELDDEFS version=\"2026.0\"><METADATA><FIELDS>"
                                        "<FIELD fieldname=\"Wing_On\" fieldtype=\"boolean\"/>"
                                        "<FIELD fieldname=\"Bulb_On\" fieldtype=\"boolean\"/>"
                                        "<FIELD fieldname=\"WS\" fieldtype=\"r8\" scale=\"3\"/>"
                                        "</FIELDS>%1</METADATA>%2</DATFIELDDEFS>")
                             .arg(metadataRest, rootRest);
    return TFieldDefinitions::Parse(xml::Document::parseText(text.toUtf8(), "option group definitions"));
}


// ---------------------------------------------------------------- option groups

TEST(OptionGroups, BuiltFromDefinitionsInDocumentOrderWithLowerCasedNames) {
    // WING and KBulb become the groups "wing" and "kbulb", in document order. Text joins the
    // lower-cased name and the field-order text exactly as written, spaces included.
    const auto defs = ParseDefs(QStringLiteral("<MODERN>"
                                               "<WING activation=\"Wing_On\" fieldorder=\"Wing_On, WS ,Span\"/>"
                                               "<KBulb activation=\"bulb_on\" fieldorder=\"Bulb_On\"/>"
                                               "</MODERN>"));
    TCustomZanRecord record(defs);
    TModerns moderns;
    moderns.BuildFromDefinitions(*defs, record);

    ASSERT_EQ(moderns.Count(), 2);
    EXPECT_EQ(moderns.Text(0), "wing=Wing_On, WS ,Span");
    EXPECT_EQ(moderns.Name(1), "kbulb");
    EXPECT_EQ(moderns.FieldOrderText(0), "Wing_On, WS ,Span");
    // FieldNames trims each comma-separated item. Span is not among the parsed fields, yet the
    // build succeeds, because only the activation field is looked up.
    EXPECT_EQ(moderns.FieldNames(0), QStringList({"Wing_On", "WS", "Span"}));
    // the activation is the record's own field object, found case-insensitively
    EXPECT_EQ(moderns.Activation(0), record.GetDatField("Wing_On"));
    EXPECT_EQ(moderns.Activation(1), record.GetDatField("Bulb_On"));
    // IndexOfName also ignores case, so "KBULB" finds "kbulb". A name that is not present gives
    // -1.
    EXPECT_EQ(moderns.IndexOfName("KBULB"), 1);
    EXPECT_EQ(moderns.IndexOfName("dss"), -1);
}

TEST(OptionGroups, UnknownActivationFieldStopsTheBuildAndAddsNothing) {
    const auto defs = ParseDefs(QStringLiteral("<MODERN>"
                                               "<WING activation=\"Wing_On\" fieldorder=\"Wing_On\"/>"
                                               "<DSS activation=\"DSS_Active\" fieldorder=\"DSS_Active\"/>"
                                               "</MODERN>"));
    TCustomZanRecord record(defs);
    TModerns moderns;
    // WING is valid and comes first, yet Count stays 0 afterwards. A failed build leaves the list
    // empty rather than keeping the groups read before the unknown field.
    EXPECT_EQ(ErrorOf([&] { moderns.BuildFromDefinitions(*defs, record); }), "Datfield \"DSS_Active\" is unknown.");
    EXPECT_EQ(moderns.Count(), 0);
}

TEST(OptionGroups, ShippedDefinitionsGiveCanardBulbAndDss) {
    const auto defs = TFieldDefinitions::Current();
    TCustomZanRecord record(defs);
    TModerns moderns;
    // The shipped definitions must yield exactly three groups in this order. Each group is
    // activated by a boolean field that is also its first listed field.
    moderns.BuildFromDefinitions(*defs, record);

    const struct {
        const char *name, *activation, *firstField;
    } expected[] = {{"canard", "Cnr_Active", "Cnr_Active"}, {"cbulb", "KB_Active", "KB_Active"},
                    {"dss", "DSS_Active", "DSS_Active"}};
    ASSERT_EQ(moderns.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(moderns.Name(i), expected[i].name);
        EXPECT_EQ(moderns.Activation(i)->FieldName(), expected[i].activation);
        EXPECT_EQ(moderns.FieldNames(i).value(0), expected[i].firstField);
        EXPECT_EQ(moderns.Activation(i)->FieldType(), TZanFieldType::ftBoolean);
    }
    // DSS lists its activation field followed by five more fields; the other two groups are
    // checked only through their first field.
    EXPECT_EQ(moderns.FieldNames(2), QStringList({"DSS_Active", "DSSS", "DSSC", "DSST", "DSSD", "DSSA"}));
}

TEST(OptionGroups, EntryTextSplitsAtTheFirstEqualsSign) {
    const struct {
        const char *text, *name, *fieldOrder;
        QStringList fields;
    } cases[] = {
        {"canard=a, b ,c", "canard", "a, b ,c", {"a", "b", "c"}},
        {"dss=a,,  ,b", "dss", "a,,  ,b", {"a", "b"}},
        {"empty=", "empty", "", {}},
        {"odd=x=y", "odd", "x=y", {"x=y"}},
        {"noequals", "noequals", "", {}},
    };
    TModerns moderns;
    for (const auto &c : cases) {
        // AddModern takes a "name=fields" entry and an activation field, here none, and returns
        // the new index, which is always the last one. "odd=x=y" splits at the first '=' only, so
        // "x=y" is a single field name. "dss=a,,  ,b" drops the empty and the blank items.
        // "noequals" becomes a name with an empty field order and no fields.
        const int i = moderns.AddModern(c.text, nullptr);
        EXPECT_EQ(i, moderns.Count() - 1);
        EXPECT_EQ(moderns.Name(i), c.name) << c.text;
        EXPECT_EQ(moderns.FieldOrderText(i), c.fieldOrder) << c.text;
        EXPECT_EQ(moderns.FieldNames(i), c.fields) << c.text;
    }
    // Name and Activation raise ERavError for an index outside 0..Count()-1, on either side.
    EXPECT_THROW(moderns.Name(moderns.Count()), ERavError);
    EXPECT_THROW(moderns.Activation(-1), ERavError);
}

// ---------------------------------------------------------------- strut drives

TEST(StrutDrives, CreateReadsNameAndFirstFourValues) {
    const auto doc = xml::Document::parseText(
        R"(<STRUTS><STRUT name="Volvo" values=" 0.048, 0.170 ,0.2,1e-1"/><STRUT name="Extra" values="1,2,3,4,5"/></STRUTS>)");
    const std::vector<xml::Node> struts = doc.root().childElements();
    // Create trims each value, accepts exponent notation ("1e-1" gives 0.1) and keeps only the
    // first four numbers, so the fifth value of "Extra" is dropped.
    EXPECT_EQ(TStandardStrutDrive::Create(struts[0]), (TStandardStrutDrive{"Volvo", 0.048, 0.17, 0.2, 0.1}));
    EXPECT_EQ(TStandardStrutDrive::Create(struts[1]), (TStandardStrutDrive{"Extra", 1, 2, 3, 4}));
}

TEST(StrutDrives, CreateRejectsShortListsAndNonNumbersNamingTheStrut) {
    const struct {
        const char *values, *message;
    } cases[] = {
        {"1,2,3", "Strut \"Bukh\": \"values\" needs four numbers, found \"1,2,3\""},
        {"", "Strut \"Bukh\": \"values\" needs four numbers, found \"\""},
        {"1, x ,3,4", "Strut \"Bukh\": \"x\" is not a number"},
        {"1,2,3,", "Strut \"Bukh\": \"\" is not a number"},
        {"1;2;3;4", "Strut \"Bukh\": \"values\" needs four numbers, found \"1;2;3;4\""},
    };
    // Every message names the strut. A list with fewer than four items reports the whole values
    // text. "1,2,3," has four items, the last one empty, so it fails on "" as a number instead.
    // Semicolons are not separators, so "1;2;3;4" counts as one item.
    for (const auto &c : cases) {
        const auto doc = xml::Document::parseText(QStringLiteral("<STRUT name=\"Bukh\" values=\"%1\"/>")
                                                      .arg(QString::fromLatin1(c.values))
                                                      .toUtf8());
        EXPECT_EQ(ErrorOf([&] { TStandardStrutDrive::Create(doc.root()); }), c.message) << c.values;
    }
}

TEST(StrutDrives, ListIsFilledOnceFromTheFirstDefinitionsWithStruts) {
    const auto none = ParseDefs(QString());
    const auto first = ParseDefs(QString(), QStringLiteral("<STRUTS><STRUT name=\"A\" values=\"1,2,3,4\"/>"
                                                           "<STRUT name=\"B\" values=\"5,6,7,8\"/></STRUTS>"));
    const auto second = ParseDefs(QString(), QStringLiteral("<STRUTS><STRUT name=\"C\" values=\"9,9,9,9\"/></STRUTS>"));

    TStandardStrutDrives drives;
    // EnsureFrom returns true only for the call that fills the list. Definitions without STRUTS
    // return false and leave the list empty. Once the list is filled, later definitions return
    // false and are ignored, so C never appears.
    EXPECT_FALSE(drives.EnsureFrom(*none));
    EXPECT_TRUE(drives.Items().empty());
    EXPECT_TRUE(drives.EnsureFrom(*first));
    EXPECT_FALSE(drives.EnsureFrom(*second));
    const std::vector<TStandardStrutDrive> expected = {{"A", 1, 2, 3, 4}, {"B", 5, 6, 7, 8}};
    EXPECT_EQ(drives.Items(), expected);
}

TEST(StrutDrives, ShippedStrutsInDocumentOrder) {
    TStandardStrutDrives drives;
    drives.EnsureFrom(*TFieldDefinitions::Current());
    // The shipped definitions hold eight struts; only the first and last are pinned, with their
    // four values.
    ASSERT_EQ(drives.Items().size(), 8u);
    EXPECT_EQ(drives.Items().front(), (TStandardStrutDrive{"Volvo old or Nanni", 0.048, 0.170, 0.170, 0.098}));
    EXPECT_EQ(drives.Items().back(), (TStandardStrutDrive{"Mikro Lombardini", 0.042, 0.135, 0.135, 0.088}));
}

TEST(StrutDrives, ProcessWideListKeepsItsFirstContents) {
    // Other tests of this program may have filled the list already; whatever it
    // holds after the first fill must survive later definitions.
    EnsureStrutDrives(*TFieldDefinitions::Current());
    const std::vector<TStandardStrutDrive> before = StandardStrutDrives();
    ASSERT_FALSE(before.empty());
    // A second fill with a different strut, Z, must leave the list equal to the copy taken before
    // it.
    EnsureStrutDrives(*ParseDefs(QString(), QStringLiteral("<STRUTS><STRUT name=\"Z\" values=\"1,1,1,1\"/></STRUTS>")));
    EXPECT_EQ(StandardStrutDrives(), before);
}

} // namespace
