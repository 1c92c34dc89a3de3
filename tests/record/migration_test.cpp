/*
 * Tests the migration of older data files by building old-format XML in memory, running
 * migration::MigrateInput on its INPUT element and checking what comes out. The checks cover the
 * fields, the performance features, the inventory tables and the order of the children. Small
 * helpers turn migrated nodes into strings and string lists, so each expectation is a plain
 * QStringList comparison. Parameterised suites cover how features come from the rig fields, how
 * the VPP output version decides whether legacy fields stay, and how each old inventory table
 * converts. Other tests cover stylesheet compile caching, override stylesheets next to the
 * executable, how failures are reported, a complete example file, and byte equality with a
 * stand-alone application of the embedded stylesheets.
 */
#include "../qt_printers.h"

#include "core/program.h"
#include "record/dat_record.h"
#include "record/migration.h"
#include "record/performance_features.h"
#include "resources/resource_catalogue.h"
#include "xml/xsl_stylesheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Folder of checked-in test inputs, taken from a macro set at build time; the old-inventory
// fixture is read from its migration subfolder.
const QString kTestData = QStringLiteral(RAV_TEST_DATA_DIR);
// The examples folder, reached through adjacent string-literal concatenation with the same macro,
// so both paths always share one base.
const QString kExamples = QStringLiteral(RAV_TEST_DATA_DIR "/../../examples");

// Builds one FIELD element as text. The two-argument QString::arg fills %1 and %2 in a single
// pass, so a "%2" inside the name is not substituted again; the value goes in as given, so callers
// pass text that needs no XML escaping.
QString F(const QString &name, const QString &value) {
    return QStringLiteral("<FIELD fieldname=\"%1\" value=\"%2\"/>").arg(name, value);
}

// A data file of an older version with the given INPUT content and anything
// after INPUT (such as a VPP output).
QByteArray OldFile(const QString &inputBody, const QString &rootTail = QString()) {
    // Wraps the body in ZAN/INPUT with version 2019, the version every test treats as old. The
    // tail goes after INPUT but still inside ZAN, which is where the VPP OUTPUT must sit for
    // migration to find it.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZAN><INPUT version=\"2019\">%1</INPUT>%2</ZAN>")
        .arg(inputBody, rootTail)
        .toUtf8();
}

// Places the version text at OUTPUT/rav_xml_datafile/version; the VPP suite shows that this text
// decides whether legacy fields survive.
QString VppOutput(const QString &version) {
    return QStringLiteral("<OUTPUT><rav_xml_datafile><version>%1</version></rav_xml_datafile></OUTPUT>").arg(version);
}

// Carries the migrated document together with its INPUT element, so a test can inspect either one,
// for example the untouched OUTPUT beside INPUT.
struct Migrated {
    xml::Document doc;
    xml::Node input;
};

Migrated MigrateDocument(xml::Document doc) {
    // The document is moved into the struct first and the INPUT element is looked up afterwards,
    // so the node belongs to the stored document and not to the moved-from parameter.
    Migrated m{std::move(doc), {}};
    m.input = m.doc.root().firstChildElement("INPUT");
    // Migration works in place; the result is read back through m.input, which still points at the
    // same INPUT element.
    migration::MigrateInput(m.input);
    return m;
}

Migrated Migrate(const QString &inputBody, const QString &rootTail = QString()) {
    // The second argument names the source of the parsed text; every in-memory file uses the same
    // name.
    return MigrateDocument(xml::Document::parseText(OldFile(inputBody, rootTail), QStringLiteral("fixture")));
}

// Only direct FIELD children are searched, in document order, and duplicates are kept, so callers
// can tell one matching field from several.
std::vector<xml::Node> FieldsNamed(const xml::Node &parent, const QString &name) {
    std::vector<xml::Node> result;
    for (xml::Node f : xml::Children(parent, "FIELD"))
        if (f.attribute("fieldname") == name)
            result.push_back(f);
    return result;
}

// The value of the one field of that name, or a marker saying why there is none.
QString ValueOf(const xml::Node &parent, const QString &name) {
    // The angle-bracket markers cannot collide with the test values, so an expectation of
    // "<missing>" proves there is no field, "<2 fields>" proves a duplicate, and "<no value>"
    // proves the value attribute itself is absent.
    const auto fields = FieldsNamed(parent, name);
    if (fields.empty())
        return QStringLiteral("<missing>");
    if (fields.size() > 1)
        return QStringLiteral("<%1 fields>").arg(fields.size());
    if (!fields.front().hasAttribute("value"))
        return QStringLiteral("<no value>");
    return fields.front().attribute("value");
}

// True only for exactly one field whose _new_ attribute is "1". A missing field, a duplicate or a
// field without the marker all give false.
bool IsMarkedNew(const xml::Node &parent, const QString &name) {
    const auto fields = FieldsNamed(parent, name);
    return fields.size() == 1 && fields.front().attribute("_new_") == QLatin1String("1");
}

// "name=option" for every feature of the migrated performancefeatures, in order.
QStringList Features(const xml::Node &input) {
    // Example: a feature element with name pfBackstay and option 3 becomes "pfBackstay=3"; the
    // order follows the file, which is what FeatureList expects.
    QStringList result;
    const xml::Node pf = input.firstChildElement("performancefeatures");
    for (xml::Node f : xml::Children(pf, "feature"))
        result << f.attribute("name") + '=' + f.attribute("option");
    return result;
}

// Element names of the children; fields as "FIELD:name".
QStringList ChildNames(const xml::Node &node) {
    // Example: a YachtName field becomes "FIELD:YachtName" and an inventory element becomes
    // "INVENTORY", so field order and table order can be checked in one list.
    QStringList names;
    for (xml::Node c : xml::Children(node))
        names << (c.name() == QLatin1String("FIELD") ? QStringLiteral("FIELD:") + c.attribute("fieldname") : c.name());
    return names;
}

// Returns the first INVITEM under INVENTORY whose InvCode matches, or a null node when there is
// none; callers assert on isNull before reading rows.
xml::Node Table(const xml::Node &input, const QString &code) {
    const xml::Node inventory = input.firstChildElement("INVENTORY");
    for (xml::Node item : xml::Children(inventory, "INVITEM"))
        if (item.attribute("InvCode") == code)
            return item;
    return xml::Node();
}

// "name=value" (or just "name" for a field without value) per field of a row.
QStringList RowText(const xml::Node &record) {
    // An absent value attribute gives just the name, such as "SG", while an empty value gives
    // "LCG=". This lets the tank cases tell a dropped value apart from an empty one.
    QStringList result;
    for (xml::Node f : xml::Children(record, "FIELD"))
        result << (f.hasAttribute("value") ? f.attribute("fieldname") + '=' + f.attribute("value")
                                           : f.attribute("fieldname"));
    return result;
}

QStringList RowIds(const xml::Node &table) {
    // Uses ValueOf, so a row without an id shows up as "<missing>" and one with a duplicated id as
    // "<2 fields>".
    QStringList ids;
    for (xml::Node r : xml::Children(table, "RECORD"))
        ids << ValueOf(r, QStringLiteral("InvItemId"));
    return ids;
}

QByteArray ReadFile(const QString &path) {
    QFile f(path);
    // Yields empty bytes when the file cannot be opened; every caller then asserts that the result
    // is non-empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ------------------------------------------------------------ performance features

struct FeatureCase {
    // Printed by PrintTo as the name of the generated test.
    const char *label;
    QString fields;
    // Options of the 16 features, in the order they are written.
    QStringList expected;   // options of the 16 features, in the order they are written
};

// Pairs the i-th option with the i-th feature name. For example, options {"3","3"} give
// "pfBackstay=3" and "pfForestay=3". At most 16 options may be passed, since the name table has
// only 16 entries.
QStringList FeatureList(const QStringList &options) {
    // The order here has to match the order in which migration writes the features, because
    // Features keeps document order and the comparison is list equality.
    static const char *const names[] = {
        "pfBackstay",     "pfForestay",     "pfRunning_backstays", "pfCheckstays",
        "pfInner_forestay", "pfBase_of_mast", "pfNMP_halyards",     "pfNMP_sheets",
        "pfNMP_boomvang", "pfNMP_outhaul",  "pfNMP_mainsail_cunningham", "pfNMP_headsail_cunningham",
        "pfNMP_main_traveller", "pfSpinnaker_retriever", "pfNMP_tack_line", "pfNMP_jib_track",
    };
    QStringList result;
    for (int i = 0; i < options.size(); ++i)
        result << QString::fromLatin1(names[i]) + '=' + options[i];
    return result;
}

// Lets gtest print a case by its label instead of dumping the struct's bytes.
void PrintTo(const FeatureCase &c, std::ostream *os) { *os << c.label; }

class MigrationFeatures : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(MigrationFeatures, AreBuiltFromTheLegacyRigFields) {
    const FeatureCase &c = GetParam();
    // Only the field text varies between cases; each file has version 2019 and no VPP output.
    const Migrated m = Migrate(c.fields);
    EXPECT_EQ(Features(m.input), FeatureList(c.expected)) << c.label;
}

// Worked case: FSTA 3 with PowerWinch 1 gives backstay and forestay option 3, inner forestay 1
// from INF 1, and halyards and sheets 1. With no rig fields at all, the first five features get
// -1, base of mast gets an empty option and the rest get 0. Out-of-range values behave the same as
// missing ones.
INSTANTIATE_TEST_SUITE_P(
    Migration, MigrationFeatures,
    ::testing::Values(
        // backstay and forestay adjustable with power on rig and sails
        FeatureCase{"FSTA 3, PowerWinch 1",
                    F("FSTA", "3") + F("PowerWinch", "1") + F("IB", "0") + F("IC", "0") + F("INF", "1") +
                        F("MastFoot", "0") + F("NOBS", "0"),
                    {"3", "3", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // a fixed rig without backstay
        FeatureCase{"FSTA 2, NOBS 1",
                    F("FSTA", "2") + F("NOBS", "1") + F("PowerWinch", "0") + F("IB", "0") + F("IC", "0") +
                        F("INF", "2") + F("MastFoot", "0"),
                    {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // power on the rig only; runners; IC 0 wins over IB > 1; NOBS missing counts 0
        FeatureCase{"FSTA 1, PowerWinch 2",
                    F("FSTA", "1") + F("PowerWinch", "2") + F("IB", "2") + F("IC", "0") + F("INF", "0") +
                        F("MastFoot", "1"),
                    {"1", "3", "2", "0", "3", "2", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // power on the sails only; checkstays from IB > 1 when IC is missing
        FeatureCase{"FSTA 0, PowerWinch 3",
                    F("FSTA", "0") + F("PowerWinch", "3") + F("IB", "2") + F("INF", "0") + F("MastFoot", "1"),
                    {"2", "0", "1", "1", "2", "1", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // checkstays from IC alone
        FeatureCase{"IC 1 without runners",
                    F("FSTA", "2") + F("NOBS", "0") + F("IB", "0") + F("IC", "1") + F("INF", "1"),
                    {"1", "0", "0", "1", "1", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // no rig fields at all: nothing selected, base of mast empty
        FeatureCase{"no legacy fields", F("YachtName", "Bare"),
                    {"-1", "-1", "-1", "-1", "-1", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // values outside the old flag lists select nothing
        FeatureCase{"out of range",
                    F("FSTA", "4") + F("IB", "-1") + F("IC", "-1") + F("INF", "3") + F("MastFoot", "2") +
                        F("PowerWinch", "4"),
                    {"-1", "-1", "-1", "-1", "-1", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}}));

TEST(MigrationFeaturesKept, PerformanceFeaturesOfTheFileAreCopied) {
    // The attributes cake and slice, and the per-feature weight, are unknown to the test and are
    // there only to show the element is copied whole.
    const QString own = QStringLiteral(
        "<performancefeatures cake=\"59\" slice=\"5\"><feature name=\"pfBackstay\" option=\"2\" weight=\"5\"/>"
        "</performancefeatures>");
    // FSTA 3 and PowerWinch 1 would yield backstay and forestay 3 if derived. A single
    // pfBackstay=2 proves the file's own element wins and nothing is derived.
    const Migrated m = Migrate(F("FSTA", "3") + F("PowerWinch", "1") + own);
    EXPECT_EQ(Features(m.input), QStringList{"pfBackstay=2"});
    // An attribute on the copied element survives, which shows the element is copied and not
    // rebuilt.
    EXPECT_EQ(m.input.firstChildElement("performancefeatures").attribute("slice"), "5");
}

TEST(MigrationRecord, File2019WithFsta3AndPowerWinch1LoadsAdjustableNmpStays) {
    // FSTA 3 and PowerWinch 1 without performancefeatures, as written by a 2019 release
    Migrated m = Migrate(F("YachtName", "Test") + F("FSTA", "3") + F("PowerWinch", "1") + F("NOBS", "0"));
    TZanDatRecord r;
    // Loading the migrated INPUT checks that the derived features are accepted by the record, not
    // just written as XML.
    r.LoadFromXML(m.input);
    using PF = TPerformanceFeature;
    const auto optionName = [&](PF f) {
        const int sel = r.PerformanceFeatures.Selected(f);
        return sel < 0 ? QStringLiteral("<none>") : perffeatures::Options(f)[static_cast<size_t>(sel)].Name;
    };
    EXPECT_EQ(optionName(PF::pfBackstay), "Adjustable (NMP)");
    EXPECT_EQ(optionName(PF::pfForestay), "Adjustable (NMP)");
    EXPECT_EQ(optionName(PF::pfNMP_halyards), "Yes");
    EXPECT_EQ(optionName(PF::pfNMP_sheets), "Yes");
    // Index 3 is the option the first assertions named "Adjustable (NMP)", matching option "3" in
    // the feature suite.
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfBackstay), 3);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfForestay), 3);
}

// ------------------------------------------------------------ which fields are kept

struct VppCase {
    const char *label;
    QString rootTail;
    // True when every legacy field is expected to remain exactly once; false when each must be
    // gone.
    bool keepsLegacy;
};

void PrintTo(const VppCase &c, std::ostream *os) { *os << c.label; }

class MigrationVppYear : public ::testing::TestWithParam<VppCase> {};

TEST_P(MigrationVppYear, DecidesWhetherTheLegacyFieldsStay) {
    const VppCase &c = GetParam();
    // The legacy set mixes rig fields, FSP, JMP, comments and address lines, so one case covers
    // every field whose survival depends on the VPP output.
    const QString legacy = F("FSTA", "3") + F("PowerWinch", "1") + F("IB", "0") + F("IC", "0") + F("INF", "1") +
                           F("MastFoot", "0") + F("FSP", "0.1") + F("JMP", "1") + F("Comment1", "c1") +
                           F("Comment4", "c4") + F("Address1", "Quay 1") + F("Address3", "Harbour");
    const Migrated m = Migrate(F("YachtName", "Skua") + legacy, c.rootTail);
    for (const char *name : {"FSTA", "PowerWinch", "IB", "IC", "INF", "MastFoot", "FSP", "JMP", "Comment1",
                             "Comment4", "Address1", "Address3"}) {
        const auto fields = FieldsNamed(m.input, QString::fromLatin1(name));
        // Counts are exact: kept means one field, not a copy added next to the original.
        EXPECT_EQ(fields.size(), c.keepsLegacy ? 1u : 0u) << c.label << ": " << name;
    }
    // the features come from the fields as they were, also when those are dropped
    EXPECT_EQ(Features(m.input).mid(0, 2), (QStringList{"pfBackstay=3", "pfForestay=3"})) << c.label;
    // the address lines make a new Address in both cases
    EXPECT_EQ(ValueOf(m.input, "Address"), "Quay 1\nHarbour\n") << c.label;
    EXPECT_EQ(ValueOf(m.input, "YachtName"), "Skua") << c.label;
    // the VPP output itself is left alone
    EXPECT_EQ(m.doc.root().firstChildElement("OUTPUT").isNull(), c.rootTail.isEmpty()) << c.label;
}

// Versions 2024 and 2025 keep the legacy fields, as does a nested 2019 version, so the version is
// searched below OUTPUT at any depth. No output, a 2026 version or no version text all drop the
// fields.
INSTANTIATE_TEST_SUITE_P(
    Migration, MigrationVppYear,
    ::testing::Values(VppCase{"no VPP output", QString(), false},
                      VppCase{"VPP output 2024", VppOutput("2024.1.0"), true},
                      VppCase{"VPP output 2025", VppOutput("2025"), true},
                      VppCase{"VPP output 2026", VppOutput("2026.0"), false},
                      VppCase{"VPP output without version", QStringLiteral("<OUTPUT><rav_xml_datafile/></OUTPUT>"),
                              false},
                      VppCase{"deeply nested VPP output 2019",
                              QStringLiteral("<OUTPUT><run><rav_xml_datafile><version>2019-06</version>"
                                             "</rav_xml_datafile></run></OUTPUT>"),
                              true}));

// BoomFrl 1 gives MFRL 2 even when MFRL is 0. Without BoomFrl the old MFRL stays, and with neither
// field MFRL is written with an empty value. In every case BoomFrl is removed and MFRL carries no
// _new_ marker.
TEST(MigrationFields, MfrlAndBoomFrlBecomeOneMfrl) {
    struct Case {
        QString fields;
        QString mfrl;
    };
    const Case cases[] = {
        {F("BoomFrl", "1") + F("MFRL", "0"), "2"},
        {F("BoomFrl", "0") + F("MFRL", "1"), "1"},
        {F("MFRL", "1"), "1"},
        {F("BoomFrl", "1"), "2"},
        {F("YachtName", "x"), ""},
    };
    for (const Case &c : cases) {
        const Migrated m = Migrate(c.fields);
        EXPECT_EQ(ValueOf(m.input, "MFRL"), c.mfrl) << c.fields.toStdString();
        EXPECT_FALSE(IsMarkedNew(m.input, "MFRL")) << c.fields.toStdString();
        EXPECT_TRUE(FieldsNamed(m.input, "BoomFrl").empty()) << c.fields.toStdString();
    }
}

// A positive FSP is halved, so 0.084 gives 0.042. Zero and negative values are copied unchanged,
// while an empty or non-numeric FSP or a missing one gives an empty FSD. An existing FSD is kept
// as is.
TEST(MigrationFields, FsdIsHalfOfAPositiveFsp) {
    struct Case {
        QString fields;
        QString fsd;
    };
    const Case cases[] = {
        {F("FSP", "0.084"), "0.042"},
        {F("FSP", "-3"), "-3"},
        {F("FSP", "0"), "0"},
        {F("FSP", ""), ""},
        {F("FSP", "n/a"), ""},
        {F("YachtName", "no FSP"), ""},
        {F("FSP", "0.2") + F("FSD", "0.05"), "0.05"},   // an existing FSD stays as it is
    };
    for (const Case &c : cases) {
        const Migrated m = Migrate(c.fields);
        EXPECT_EQ(ValueOf(m.input, "FSD"), c.fsd) << c.fields.toStdString();
        // front() is called without a size check because every case above produces one FSD field;
        // none of them carries the _new_ attribute.
        EXPECT_FALSE(FieldsNamed(m.input, "FSD").front().hasAttribute("_new_")) << c.fields.toStdString();
    }
}

// An empty Address2 is skipped rather than joined as a blank line. Club is taken from Address3
// only when Address3 is present, otherwise it is empty and new. An existing Club is kept unmarked.
// A current file keeps its Address as it is, and two Address1 fields produce no Address at all.
TEST(MigrationFields, AddressLinesBecomeAddressAndClub) {
    struct Case {
        QString fields;
        QString address;
        bool addressNew;
        QString club;
        bool clubNew;
    };
    const Case cases[] = {
        {F("Address1", "Quay 1") + F("Address2", "") + F("Address3", "Harbour"), "Quay 1\nHarbour\n", true,
         "Harbour", true},
        {F("Address1", "Quay 1") + F("Address2", "Pier 4"), "Quay 1\nPier 4\n", true, "", true},
        {F("Address1", "") + F("Address3", "Harbour"), "Harbour\n", true, "Harbour", true},
        // an existing club is kept
        {F("Address1", "Quay 1") + F("Address3", "Harbour") + F("Club", "RHYC"), "Quay 1\nHarbour\n", true, "RHYC",
         false},
        // a current file: Address stays, Club is made empty
        {QStringLiteral("<FIELD fieldname=\"Address\" value=\"Mole 7&#10;Port\"/>"), "Mole 7\nPort", false, "", true},
        // two Address1 lines are not joined
        {F("Address1", "A") + F("Address1", "B"), "<missing>", false, "", true},
    };
    for (const Case &c : cases) {
        // Owner is always present, so even the file with only an Address field has other fields
        // around the ones being migrated.
        const Migrated m = Migrate(F("Owner", "Jo") + c.fields);
        EXPECT_EQ(ValueOf(m.input, "Address"), c.address) << c.fields.toStdString();
        EXPECT_EQ(IsMarkedNew(m.input, "Address"), c.addressNew) << c.fields.toStdString();
        EXPECT_EQ(ValueOf(m.input, "Club"), c.club) << c.fields.toStdString();
        EXPECT_EQ(IsMarkedNew(m.input, "Club"), c.clubNew) << c.fields.toStdString();
        // Address1 is removed in every case, including the duplicate case where no Address is
        // made.
        EXPECT_TRUE(FieldsNamed(m.input, "Address1").empty()) << c.fields.toStdString();
    }
}

// Only the super-yacht overrides SYIN and SYCL get Jumpers. JMP 0 maps to 1 and JMP 1 maps to 0,
// any other value or a missing JMP gives an empty value, and an existing Jumpers field is kept
// without the marker. CLUB or no Override gives no Jumpers field.
TEST(MigrationFields, JumpersOfSuperYachtsFromJmp) {
    struct Case {
        QString fields;
        QString jumpers;
        bool isNew;
    };
    const Case cases[] = {
        {F("Override", "SYIN") + F("JMP", "0"), "1", true},
        {F("Override", "SYCL") + F("JMP", "1"), "0", true},
        {F("Override", "SYIN") + F("JMP", "2"), "", true},
        {F("Override", "SYIN"), "", true},
        {F("Override", "SYIN") + F("JMP", "0") + F("Jumpers", "0"), "0", false},
        {F("Override", "CLUB") + F("JMP", "0"), "<missing>", false},
        {F("JMP", "0"), "<missing>", false},
    };
    for (const Case &c : cases) {
        const Migrated m = Migrate(c.fields);
        EXPECT_EQ(ValueOf(m.input, "Jumpers"), c.jumpers) << c.fields.toStdString();
        EXPECT_EQ(IsMarkedNew(m.input, "Jumpers"), c.isNew) << c.fields.toStdString();
    }
}

TEST(MigrationFields, MissingRigFieldsAreAddedAsNew) {
    // LentRig and NOBS are present, so they must be kept unmarked, while FiberRig, LightStn,
    // ArtSprit and RotMast are absent and must be added.
    const Migrated m = Migrate(F("LentRig", "1") + F("SY_Winch_SH_LS", "-1") + F("NOBS", "1"));
    for (const char *name : {"FiberRig", "LightStn", "ArtSprit", "RotMast"}) {
        EXPECT_EQ(ValueOf(m.input, QString::fromLatin1(name)), "0") << name;
        EXPECT_TRUE(IsMarkedNew(m.input, QString::fromLatin1(name))) << name;
    }
    // fields the file has are kept, without the marker
    EXPECT_EQ(ValueOf(m.input, "LentRig"), "1");
    EXPECT_FALSE(IsMarkedNew(m.input, "LentRig"));
    EXPECT_EQ(ValueOf(m.input, "NOBS"), "1");
    EXPECT_FALSE(IsMarkedNew(m.input, "NOBS"));
    // the spinnaker winch takes the value of the sheet winch
    EXPECT_EQ(ValueOf(m.input, "SY_Winch_SP_LS"), "-1");
    EXPECT_TRUE(IsMarkedNew(m.input, "SY_Winch_SP_LS"));
    // missing PowerWinch and MastFoot are new; existing ones that were dropped are not made again
    EXPECT_EQ(ValueOf(m.input, "PowerWinch"), "0");
    EXPECT_TRUE(IsMarkedNew(m.input, "PowerWinch"));
    // Without a VPP output, PowerWinch and MastFoot present in the file are dropped as legacy
    // fields and not recreated. When absent, PowerWinch is added as new with value 0.
    const Migrated dropped = Migrate(F("PowerWinch", "2") + F("MastFoot", "1"));
    EXPECT_EQ(ValueOf(dropped.input, "PowerWinch"), "<missing>");
    EXPECT_EQ(ValueOf(dropped.input, "MastFoot"), "<missing>");
}

// Every field migration could add is already present, so nothing is marked new and the order of
// the result depends only on the rules shown below.
TEST(MigrationFields, ResultKeepsTheOrderAndTheTables) {
    // a file that has every field the migration would add, and the legacy
    // fields, which are left out (no VPP output) and so not added again
    const QString body = F("YachtName", "Tern") + F("Address", "a") + F("Club", "c") + F("Jumpers", "1") +
                         F("FSD", "0") + F("MFRL", "0") + F("PowerWinch", "0") + F("LentRig", "0") +
                         F("FiberRig", "0") + F("NOBS", "0") + F("LightStn", "0") + F("ArtSprit", "0") +
                         F("RotMast", "0") + F("MastFoot", "0") + F("SY_Winch_SP_LS", "0") +
                         QStringLiteral("<performancefeatures/><JCLASS tmult=\"0\"/><INVENTORY/>"
                                        "<SAILS><SAIL SailCode=\"main\"><RECORD>") +
                         F("SailId", "M1") + QStringLiteral("</RECORD></SAIL></SAILS><STRAY/>");
    // Address and MFRL move after the other kept fields. The tables follow in the order SAILS,
    // JCLASS, performancefeatures and INVENTORY, and the unknown STRAY element is dropped.
    const Migrated m = Migrate(body);
    // kept fields in file order, then Address, MFRL, the tables in their fixed
    // order; the inventory is replaced by its own migration and so comes last;
    // other elements are left out
    EXPECT_EQ(ChildNames(m.input),
              (QStringList{"FIELD:YachtName", "FIELD:Club", "FIELD:Jumpers", "FIELD:FSD", "FIELD:LentRig",
                           "FIELD:FiberRig", "FIELD:NOBS", "FIELD:LightStn", "FIELD:ArtSprit", "FIELD:RotMast",
                           "FIELD:SY_Winch_SP_LS", "FIELD:Address", "FIELD:MFRL", "SAILS", "JCLASS",
                           "performancefeatures", "INVENTORY"}));
    // Sail records are copied with their content, not only their element names.
    EXPECT_EQ(ValueOf(m.input.firstChildElement("SAILS").firstChildElement("SAIL").firstChildElement("RECORD"),
                      "SailId"),
              "M1");
    for (xml::Node f : xml::Children(m.input, "FIELD"))
        EXPECT_FALSE(f.hasAttribute("_new_")) << f.attribute("fieldname").toStdString();
    // The version attribute of INPUT is left as 2019; the number is not changed.
    EXPECT_EQ(m.input.attribute("version"), "2019");
}

// Missing fields are appended after the file's own fields in a fixed order, and
// performancefeatures and an INVENTORY are added even though the file had neither.
TEST(MigrationFields, NewFieldsFollowInTheirOrder) {
    const Migrated m = Migrate(F("YachtName", "Tern") + F("Override", "SYIN") + F("Address1", "Quay"));
    EXPECT_EQ(ChildNames(m.input),
              (QStringList{"FIELD:YachtName", "FIELD:Override", "FIELD:Address", "FIELD:Club", "FIELD:Jumpers",
                           "FIELD:FSD", "FIELD:MFRL", "FIELD:PowerWinch", "FIELD:LentRig", "FIELD:FiberRig",
                           "FIELD:NOBS", "FIELD:LightStn", "FIELD:ArtSprit", "FIELD:RotMast", "FIELD:MastFoot",
                           "FIELD:SY_Winch_SP_LS", "performancefeatures", "INVENTORY"}));
}

// ------------------------------------------------------------ inventory

struct TableCase {
    // InvCode of the single old INVITEM written into the file.
    const char *oldTable;
    QString oldFields;
    // InvCode of the current table that must receive the converted row.
    const char *newTable;
    QStringList expected;
};

// Names a generated test such as "wbtank -> _ballast, InvItemId=WB", which tells apart the two
// tank and two sytank cases.
void PrintTo(const TableCase &c, std::ostream *os) {
    *os << c.oldTable << " -> " << c.newTable;
    if (!c.expected.isEmpty())
        *os << ", " << c.expected.front().toStdString();
}

class MigrationInventoryTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(MigrationInventoryTables, ConvertOneOldRow) {
    const TableCase &c = GetParam();
    const QString inventory = QStringLiteral("<INVENTORY><INVITEM InvCode=\"%1\"><RECORD>%2</RECORD></INVITEM>"
                                             "</INVENTORY>")
                                  .arg(QString::fromLatin1(c.oldTable), c.oldFields);
    // Inv_Active 1 makes every old table count. J 4.3 gives deck gear and forward items their
    // fixed longitudinal position.
    const Migrated m = Migrate(F("J", "4.3") + F("Inv_Active", "1") + inventory);
    // Exactly the three current tables result, whichever old table was given; the old INVITEM
    // itself is gone.
    EXPECT_EQ(ChildNames(m.input.firstChildElement("INVENTORY")), (QStringList{"INVITEM", "INVITEM", "INVITEM"}));
    for (const char *code : {"_ballast", "_solid", "_tank"}) {
        const xml::Node table = Table(m.input, QString::fromLatin1(code));
        ASSERT_FALSE(table.isNull()) << code;
        const auto rows = table.childElements("RECORD");
        // The row must land in one table only; the other two stay empty.
        if (QLatin1String(code) != QLatin1String(c.newTable)) {
            EXPECT_TRUE(rows.empty()) << c.oldTable << " in " << code;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.oldTable;
        EXPECT_EQ(RowText(rows.front()), c.expected) << c.oldTable;
    }
}

// Rows are renamed per table and get a Kind number. Deck gear and forward items take LCG from J
// and drop VCG. Engine keeps only maker and model joined as the description. A tank with a
// non-zero condition gets SG 0.9, while an empty one gets SG without a value. Use, type and
// description are joined with single spaces even when empty, so Use "Water" alone gives "Water  ".
INSTANTIATE_TEST_SUITE_P(
    Migration, MigrationInventoryTables,
    ::testing::Values(
        TableCase{"ballast",
                  F("InvItemId", "B1") + F("BallastWeight", "120") + F("BallastDistance", "5.2") +
                      F("BallastVCG", "-0.4") + F("BallastDescription", "Lead pigs"),
                  "_ballast",
                  {"InvItemId=B1", "Kind=0", "Weight=120", "LCG=5.2", "VCG=-0.4", "Description=Lead pigs"}},
        TableCase{"wbtank",
                  F("InvItemId", "WB") + F("wbtankVolume", "300") + F("wbtankDistance", "6") +
                      F("wbtankVCG", "-0.2") + F("wbtankTCG", "1.1") + F("wbtankDescription", "Port tank"),
                  "_ballast",
                  {"InvItemId=WB", "Kind=1", "Weight=300", "LCG=6", "VCG=-0.2", "TCG=1.1", "Description=Port tank"}},
        TableCase{"fwbtank",
                  F("InvItemId", "FW") + F("fwbtankVolume", "150") + F("fwbtankDistance", "3") +
                      F("fwbtankVCG", "0.1") + F("fwbtankTCG", "-0.9") + F("fwbtankDescription", "Fwd tank"),
                  "_ballast",
                  {"InvItemId=FW", "Kind=2", "Weight=150", "LCG=3", "VCG=0.1", "TCG=-0.9", "Description=Fwd tank"}},
        TableCase{"anchor",
                  F("InvItemId", "A1") + F("AnchorWeight", "16") + F("AnchorDistance", "0.4") +
                      F("AnchorVCG", "1.2") + F("AnchorDescription", "Delta"),
                  "_solid",
                  {"InvItemId=A1", "Kind=1", "WeightM=16", "LCG=0.4", "VCG=1.2", "Description=Delta"}},
        TableCase{"chain",
                  F("InvItemId", "C1") + F("AChainWeight", "40") + F("AChainDistance", "1.1") +
                      F("AChainVCG", "0.5") + F("AChainDescription", "30 m"),
                  "_solid",
                  {"InvItemId=C1", "Kind=2", "WeightM=40", "LCG=1.1", "VCG=0.5", "Description=30 m"}},
        TableCase{"tools",
                  F("InvItemId", "T1") + F("ToolsWeight", "9") + F("ToolsDistance", "7") + F("ToolsVCG", "0.3") +
                      F("ToolsDescription", "Box"),
                  "_solid",
                  {"InvItemId=T1", "Kind=3", "WeightM=9", "LCG=7", "VCG=0.3", "Description=Box"}},
        TableCase{"battery",
                  F("InvItemId", "BT") + F("BatteryWeight", "48") + F("BatteryDistance", "6.2") +
                      F("BatteryVCG", "-0.1") + F("BatteryDescription", "AGM"),
                  "_solid",
                  {"InvItemId=BT", "Kind=4", "WeightM=48", "LCG=6.2", "VCG=-0.1", "Description=AGM"}},
        TableCase{"misc",
                  F("InvItemId", "M1") + F("MiscWeight", "5") + F("MiscDistance", "4") + F("MiscVCG", "0.2") +
                      F("MiscDescription", "Cushions"),
                  "_solid",
                  {"InvItemId=M1", "Kind=0", "WeightM=5", "LCG=4", "VCG=0.2", "Description=Cushions"}},
        // deck gear and forward items sit at J, whatever position the old row had
        TableCase{"deck_gear",
                  F("InvItemId", "D1") + F("DGearWeight", "22") + F("DGearDistance", "9") + F("DGearVCG", "1") +
                      F("DGearDescription", "Fenders"),
                  "_solid",
                  {"InvItemId=D1", "Kind=5", "WeightM=22", "LCG=4.3", "Description=Fenders"}},
        TableCase{"fwditems",
                  F("InvItemId", "F1") + F("FwdItemsWeight", "12") + F("FwdItemsDescription", "Sails bag"),
                  "_solid",
                  {"InvItemId=F1", "Kind=6", "WeightM=12", "LCG=4.3", "Description=Sails bag"}},
        TableCase{"engine",
                  F("InvItemId", "E1") + F("EngineMaker", "Volvo") + F("EngineModel", "D1-20") +
                      F("EngineWeight", "110"),
                  "_solid",
                  {"InvItemId=E1", "Kind=7", "Description=Volvo D1-20"}},
        TableCase{"syanchor",
                  F("InvItemId", "SA") + F("Weight_M", "90") + F("Weight", "85") + F("LCG", "0.8") +
                      F("VCG", "1.4") + F("add_to_gyrad", "1") + F("Description", "Bower"),
                  "_solid",
                  {"InvItemId=SA", "Kind=8", "WeightM=90", "WeightS=85", "LCG=0.8", "VCG=1.4", "add_to_gyrad=1",
                   "Description=Bower"}},
        TableCase{"tank",
                  F("InvItemId", "TK") + F("TankCapacity", "80") + F("TankCondition", "40") +
                      F("TankDistance", "7.1") + F("TankVCG", "0.1") + F("TankUse", "Fuel") +
                      F("TankType", "Aluminium") + F("TankDescription", "under cockpit"),
                  "_tank",
                  {"InvItemId=TK", "Capacity=80", "SG=0.9", "ConditionM=40", "LCG=7.1", "VCG=0.1",
                   "Description=Fuel Aluminium under cockpit"}},
        // an empty tank gets no specific weight
        TableCase{"tank",
                  F("InvItemId", "TE") + F("TankCapacity", "80") + F("TankCondition", "0") + F("TankUse", "Water"),
                  "_tank",
                  {"InvItemId=TE", "Capacity=80", "SG", "ConditionM=0", "LCG=", "VCG=", "Description=Water  "}},
        TableCase{"sytank",
                  F("InvItemId", "ST") + F("Volume", "200") + F("SG", "1") + F("Level_M", "0.5") +
                      F("Level", "0.75") + F("LCG", "9.5") + F("VCG", "-0.3") + F("Use", "Water") +
                      F("Description", "Keel tank"),
                  "_tank",
                  {"InvItemId=ST", "Capacity=200", "SG=1", "ConditionM=100", "LevelS=0.75", "LCG=9.5", "VCG=-0.3",
                   "Description=Water Keel tank"}},
        // missing values count 0 in the content at measurement and give empty texts elsewhere
        TableCase{"sytank", F("InvItemId", "S0") + F("Volume", "200"), "_tank",
                  {"InvItemId=S0", "Capacity=200", "SG=", "ConditionM=0", "LevelS=", "LCG=", "VCG=",
                   "Description= "}},
        TableCase{"ballast", F("BallastWeight", "75"), "_ballast",
                  {"InvItemId=", "Kind=0", "Weight=75", "LCG=", "VCG=", "Description="}}));

// No J field exists, so deck gear gets LCG "0" instead of an empty value.
TEST(MigrationInventory, DeckGearWithoutJSitsAtZero) {
    const Migrated m =
        Migrate(F("Inv_Active", "1") + QStringLiteral("<INVENTORY><INVITEM InvCode=\"deck_gear\"><RECORD>") +
                F("DGearWeight", "22") + QStringLiteral("</RECORD></INVITEM></INVENTORY>"));
    const auto rows = Table(m.input, "_solid").childElements("RECORD");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ValueOf(rows.front(), "LCG"), "0");
}

// Only Inv_Active "1" lets the old ballast, solid and tank rows through. wbtank, fwbtank, syanchor
// and sytank rows are converted whatever Inv_Active says, and a missing Inv_Active acts like "0".
TEST(MigrationInventory, InvActiveDecidesWhichOldTablesCount) {
    struct Case {
        const char *invActive;   // nullptr: no Inv_Active field
        QStringList ballast, solid, tank;
    };
    const Case cases[] = {
        {"1",
         {"_ballast", "ballast", "wbtank", "fwbtank"},
         {"_solid", "anchor", "chain", "tools", "battery", "misc", "deck_gear", "fwditems", "engine", "syanchor"},
         {"_tank", "tank", "sytank"}},
        {"0", {"_ballast", "wbtank", "fwbtank"}, {"_solid", "syanchor"}, {"_tank", "sytank"}},
        {nullptr, {"_ballast", "wbtank", "fwbtank"}, {"_solid", "syanchor"}, {"_tank", "sytank"}},
    };
    for (const Case &c : cases) {
        // The file is parsed again for each case because the Inv_Active field is changed or
        // removed before migrating.
        xml::Document doc = xml::Document::parseFile(kTestData + "/migration/old_inventory.dxt");
        xml::Node active = doc.selectSingleNode("/ZAN/INPUT/FIELD[@fieldname='Inv_Active']");
        ASSERT_FALSE(active.isNull());
        if (c.invActive)
            active.setAttribute("value", QString::fromLatin1(c.invActive));
        else
            active.remove();
        const Migrated m = MigrateDocument(std::move(doc));
        const char *label = c.invActive ? c.invActive : "none";
        EXPECT_EQ(RowIds(Table(m.input, "_ballast")), c.ballast) << label;
        EXPECT_EQ(RowIds(Table(m.input, "_solid")), c.solid) << label;
        EXPECT_EQ(RowIds(Table(m.input, "_tank")), c.tank) << label;
        // the current tables follow as they were; the old ones are gone
        QStringList codes;
        for (xml::Node item : xml::Children(m.input.firstChildElement("INVENTORY")))
            codes << item.attribute("InvCode");
        // Current tables such as syinf, syusails and mhft are kept after the three converted ones,
        // with their rows and values unchanged.
        EXPECT_EQ(codes, (QStringList{"_ballast", "_solid", "_tank", "syinf", "syusails", "mhft"})) << label;
        EXPECT_EQ(RowIds(Table(m.input, "syinf")), QStringList{"syinf"}) << label;
        EXPECT_EQ(ValueOf(Table(m.input, "mhft").firstChildElement("RECORD"), "J"), "3.85") << label;
    }
}

// A file with no INVENTORY gets exactly one, holding the three current tables with no rows.
TEST(MigrationInventory, IsCreatedWhenTheFileHasNone) {
    const Migrated m = Migrate(F("YachtName", "Gannet"));
    const auto inventories = m.input.childElements("INVENTORY");
    ASSERT_EQ(inventories.size(), 1u);
    QStringList codes;
    for (xml::Node item : xml::Children(inventories.front(), "INVITEM")) {
        codes << item.attribute("InvCode");
        EXPECT_TRUE(item.childElements().empty());
    }
    EXPECT_EQ(codes, (QStringList{"_ballast", "_solid", "_tank"}));
}

// ------------------------------------------------------------ the module

TEST(MigrationModule, NeedsMigrationBelowTheCurrentVersion) {
    struct Case {
        double file, current;
        bool needs;
    };
    for (const Case &c : {Case{2019, 2026, true}, Case{2025.9, 2026, true}, Case{0, 2026, true},
                          Case{2026, 2026, false}, Case{2027, 2026, false}})
        EXPECT_EQ(migration::NeedsMigration(c.file, c.current), c.needs) << c.file;
}

// The first migration compiles at least the field and inventory stylesheets. Further runs reuse
// them, so the count stays flat.
TEST(MigrationModule, StylesheetsAreCompiledOncePerProcess) {
    Migrate(F("FSTA", "3"));
    const int compiled = migration::StylesheetCompileCount();
    EXPECT_GE(compiled, 2);
    Migrate(F("FSTA", "2"));
    Migrate(F("FSTA", "1"));
    EXPECT_EQ(migration::StylesheetCompileCount(), compiled);
    // a catalogue that hands out new documents gets them compiled again, once
    TResourceDM::Instance().Reset();
    Migrate(F("FSTA", "0"));
    EXPECT_EQ(migration::StylesheetCompileCount(), compiled + 2);
    Migrate(F("FSTA", "0"));
    EXPECT_EQ(migration::StylesheetCompileCount(), compiled + 2);
}

// INPUT may itself be the document root. The migrated fields and the new INVENTORY are then placed
// under the root.
TEST(MigrationModule, MigratesAnInputThatIsTheDocumentElement) {
    xml::Document doc = xml::Document::parseText(
        QStringLiteral("<INPUT version=\"2019\">%1</INPUT>").arg(F("BoomFrl", "1") + F("J", "2")).toUtf8());
    migration::MigrateInput(doc.root());
    EXPECT_EQ(ValueOf(doc.root(), "MFRL"), "2");
    EXPECT_FALSE(doc.root().firstChildElement("INVENTORY").isNull());
}

// Points the program's executable folder at a temporary directory, so override stylesheets written
// there are picked up. TearDown removes any override files and restores the previous folder, so
// later tests use the embedded sheets again.
class MigrationOverride : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        FPreviousFolder = program::ExecutableFolder();
        // The trailing slash keeps the same shape as a folder path ending in a separator, so a
        // file name can be appended directly.
        program::SetExecutableFolder(dir.path() + '/');
    }
    void TearDown() override {
        QFile::remove(dir.filePath("DataFieldsMigrate1.xsl"));
        QFile::remove(dir.filePath("InventoryMigrate1.xsl"));
        program::SetExecutableFolder(FPreviousFolder);
    }
    void Write(const QString &name, const QString &text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The stylesheet matches only the root and outputs exactly the given body, so the body fully
    // decides the result document.
    static QString Sheet(const QString &rootTemplateBody) {
        return QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"/\">%1</xsl:template></xsl:stylesheet>")
            .arg(rootTemplateBody);
    }
    QTemporaryDir dir;
    QString FPreviousFolder;
};

TEST_F(MigrationOverride, FileNextToTheExecutableIsCompiledAndUsed) {
    // Warms up the cache first, so the compile counts below measure only the override.
    Migrate(F("YachtName", "warm up"));
    const int before = migration::StylesheetCompileCount();
    Write("DataFieldsMigrate1.xsl", Sheet(QStringLiteral("<temp><FIELD fieldname=\"Marker\" value=\"override\"/>"
                                                         "</temp>")));
    Migrated m = Migrate(F("YachtName", "Puffin"));
    // The children of the override's temp root become the INPUT content, and INVENTORY is still
    // added afterwards by the inventory step.
    EXPECT_EQ(ChildNames(m.input), (QStringList{"FIELD:Marker", "INVENTORY"}));
    EXPECT_EQ(ValueOf(m.input, "Marker"), "override");
    // The override file is compiled once and then reused from the cache on the next run.
    EXPECT_EQ(migration::StylesheetCompileCount(), before + 1);
    Migrate(F("YachtName", "again"));
    EXPECT_EQ(migration::StylesheetCompileCount(), before + 1);
    // without the file the embedded stylesheet is back
    QFile::remove(dir.filePath("DataFieldsMigrate1.xsl"));
    // With the file removed, the embedded field stylesheet is used again and YachtName survives.
    m = Migrate(F("YachtName", "Puffin"));
    EXPECT_EQ(ValueOf(m.input, "YachtName"), "Puffin");
    EXPECT_EQ(ValueOf(m.input, "Marker"), "<missing>");
}

TEST_F(MigrationOverride, FailingStylesheetIsNamedAndInputStaysUnchanged) {
    struct Case {
        const char *file;
        QString body;
        const char *name;
    };
    // The cases cover a stylesheet that terminates, one whose result has no root element, and one
    // using an unknown instruction; each error message must contain the upper-case name of the
    // failing sheet.
    const Case cases[] = {
        {"DataFieldsMigrate1.xsl", QStringLiteral("<xsl:message terminate=\"yes\">broken</xsl:message>"),
         "DATAFIELDSMIGRATE"},
        {"InventoryMigrate1.xsl", QStringLiteral("<xsl:message terminate=\"yes\">broken</xsl:message>"),
         "INVENTORYMIGRATE"},
        // a result without a root element
        {"InventoryMigrate1.xsl", QString(), "INVENTORYMIGRATE"},
        {"DataFieldsMigrate1.xsl", QStringLiteral("<xsl:unknown-instruction/>"), "DATAFIELDSMIGRATE"},
    };
    for (const Case &c : cases) {
        Write(QString::fromLatin1(c.file), Sheet(c.body));
        xml::Document doc = xml::Document::parseText(OldFile(F("FSTA", "3") + F("BoomFrl", "1")));
        // A byte snapshot taken before migrating; equality afterwards shows that a failed
        // migration leaves the document unchanged.
        const QByteArray before = doc.toBytes();
        QString message;
        // The error is caught and its message read inside the loop, so every case runs even when
        // one fails.
        try {
            migration::MigrateInput(doc.root().firstChildElement("INPUT"));
        } catch (const xml::EXmlError &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QLatin1String(c.name))) << c.file << ": " << message.toStdString();
        EXPECT_EQ(doc.toBytes(), before) << c.file;
        QFile::remove(dir.filePath(QString::fromLatin1(c.file)));
    }
}

// ------------------------------------------------------------ the example of an older release

TEST(MigrationExample, Osprey2019MigratesAndLoads) {
    // A complete file from an older release, read from the examples folder.
    const QByteArray bytes = ReadFile(kExamples + "/Osprey_2019.dxt");
    ASSERT_FALSE(bytes.isEmpty());
    Migrated m = MigrateDocument(xml::Document::parseText(bytes, QStringLiteral("Osprey_2019.dxt")));
    EXPECT_EQ(m.input.attribute("version"), "2019");
    // no VPP output: the legacy fields are gone, FSD comes from FSP
    for (const char *gone : {"FSTA", "PowerWinch", "IB", "IC", "INF", "MastFoot", "Address1", "Address2",
                             "Address3", "Comment1", "Comment2", "FSP", "BoomFrl"})
        EXPECT_TRUE(FieldsNamed(m.input, QString::fromLatin1(gone)).empty()) << gone;
    // FSP in the example is halved into FSD 0.035.
    EXPECT_EQ(ValueOf(m.input, "FSD"), "0.035");

    TZanDatRecord r;
    r.LoadFromXML(m.input);
    EXPECT_EQ(r.Field_YachtName->AsString(), "Osprey");
    EXPECT_EQ(r.GetDatField("Club")->AsString(), "Blackwater Sailing Club");
    // Club comes from the third address line and keeps its new marker after loading into the
    // record.
    EXPECT_TRUE(r.GetDatField("Club")->_isnew_);
    EXPECT_EQ(r.GetDatField("Address")->AsString(),
              "Tom Ashby\n12 Quay Street\nBlackwater Sailing Club\n");
    using PF = TPerformanceFeature;
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfBackstay), 3);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfForestay), 3);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfRunning_backstays), 0);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfCheckstays), 0);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfInner_forestay), 1);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfBase_of_mast), 0);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfNMP_halyards), 1);
    EXPECT_EQ(r.PerformanceFeatures.Selected(PF::pfNMP_sheets), 1);

    // Inv returns a pointer to the table, which is dereferenced and bound to a reference for the
    // row checks.
    TInvRecord &ballast = *r.Inventory().Inv("_ballast");
    TInvRecord &solid = *r.Inventory().Inv("_solid");
    TInvRecord &tank = *r.Inventory().Inv("_tank");
    EXPECT_EQ(ballast.RowCount(), 2);   // the keel and the water ballast
    EXPECT_EQ(solid.RowCount(), 5);     // two anchors, chain, battery, deck gear
    EXPECT_EQ(tank.RowCount(), 2);
    // deck gear at J
    bool deckGearSeen = false;
    // The lambda reads the current row through solid.DataSet. deckGearSeen makes sure the LCG
    // check actually ran for at least one row.
    solid.ForEachRow([&] {
        if (solid.DataSet.FieldByName("Kind").AsInteger() == 5) {
            deckGearSeen = true;
            EXPECT_DOUBLE_EQ(solid.DataSet.FieldByName("LCG").AsFloat(), r.Field_J->AsFloat());
        }
    });
    EXPECT_TRUE(deckGearSeen);
    // A positive InvDeducWeight shows that the converted inventory rows feed the weight the record
    // computes.
    EXPECT_GT(r.GetDatField("InvDeducWeight")->AsFloat(), 0);
    EXPECT_GT(r.Sails().Count(), 0);
}

} // namespace

// ------------------------------------------------------------ the stylesheets on their own

namespace {

// The embedded stylesheets applied as a stand-alone processor would apply
// them: to the whole document, without the values the program passes in.
QByteArray MigrateStandAlone(const QByteArray &file) {
    const xml::Document doc = xml::Document::parseText(file, QStringLiteral("fixture"));
    const auto fieldsSheet = xml::Stylesheet::compile(
        *TResourceDM::Instance().Get(TZANXMLResourceEnum::xsl_DataFieldsMigrate), QStringLiteral("fields"));
    const auto inventorySheet = xml::Stylesheet::compile(
        *TResourceDM::Instance().Get(TZANXMLResourceEnum::xsl_InventoryMigrate), QStringLiteral("inventory"));
    xml::Document fields = fieldsSheet.apply(doc);
    xml::Document work = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node input = work.root().appendChild("INPUT");
    input.setAttribute("version", doc.root().firstChildElement("INPUT").attribute("version"));
    for (xml::Node c : xml::Children(fields.root()))
        input.appendCopy(c);
    // The inventory sheet always needs an INVENTORY element to work on, as the program provides.
    if (input.firstChildElement("INVENTORY").isNull())
        input.appendChild("INVENTORY");
    const xml::Document inventory = inventorySheet.apply(work);
    input.firstChildElement("INVENTORY").remove();
    input.appendCopy(inventory.root());
    return work.toBytes();
}

} // namespace

// Byte equality with the program's result shows that values the program computes for the
// stylesheets match what the sheets would find in the document on their own.
TEST(MigrationStandAlone, StylesheetsFindWhatTheProgramPassesThemselves) {
    const QByteArray inventory =
        QByteArrayLiteral("<INVENTORY><INVITEM InvCode=\"deck_gear\"><RECORD>") +
        F("InvItemId", "D1").toUtf8() + F("DGearWeight", "22").toUtf8() +
        QByteArrayLiteral("</RECORD></INVITEM><INVITEM InvCode=\"tank\"><RECORD>") + F("InvItemId", "T1").toUtf8() +
        QByteArrayLiteral("</RECORD></INVITEM></INVENTORY>");
    // The cases cover dropped and kept legacy fields, deck gear without J, old tables switched off
    // by Inv_Active 0, and the full example file.
    const QByteArray cases[] = {
        // the legacy fields dropped (no VPP output) and kept (VPP output 2024)
        OldFile(F("J", "4.3") + F("Inv_Active", "1") + F("FSTA", "3") + QString::fromUtf8(inventory)),
        OldFile(F("J", "4.3") + F("Inv_Active", "1") + F("FSTA", "3") + QString::fromUtf8(inventory),
                VppOutput("2024")),
        // no J: deck gear at 0; Inv_Active 0: the old tables do not count
        OldFile(F("Inv_Active", "1") + QString::fromUtf8(inventory)),
        OldFile(F("J", "4.3") + F("Inv_Active", "0") + QString::fromUtf8(inventory)),
        ReadFile(kExamples + "/Osprey_2019.dxt"),
    };
    for (const QByteArray &file : cases) {
        ASSERT_FALSE(file.isEmpty());
        xml::Document doc = xml::Document::parseText(file, QStringLiteral("fixture"));
        const xml::Node input = doc.root().firstChildElement("INPUT");
        migration::MigrateInput(input);
        // Only the migrated INPUT is copied under a new ZAN, so OUTPUT is dropped in the same way
        // as in MigrateStandAlone.
        xml::Document program = xml::Document::create(QStringLiteral("ZAN"));
        program.root().appendCopy(input);
        EXPECT_EQ(program.toBytes(), MigrateStandAlone(file)) << file.left(300).toStdString();
    }
}
