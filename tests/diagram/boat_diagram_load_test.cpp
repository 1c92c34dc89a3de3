// Loading a diagram document into TBoatDiagram: the reading rules, the
// defaults of missing elements, the special elements and the loader's messages.

#include "../qt_printers.h"
#include "diagram_fixtures.h"

#include "diagram/boat_diagram.h"
#include "record/dat_record.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Converts the text to UTF-8 and parses it with xml::Document::parseText.
xml::Document Parse(const QString &text) { return xml::Document::parseText(text.toUtf8(), QStringLiteral("test")); }

// A diagram loaded from `<boat>` + children + `</boat>`.
std::unique_ptr<TBoatDiagram> Loaded(const QString &children) {
    // Each call builds a fresh diagram with no record, so parts taken from a record stay empty.
    auto d = std::make_unique<TBoatDiagram>();
    d->load(Parse(QStringLiteral("<boat version=\"1.13\">%1</boat>").arg(children)));
    return d;
}

// Only EDiagramError is caught, so any other exception fails the test; a clean load gives the
// sentinel text.
QString LoadError(const QString &children) {
    try {
        Loaded(children);
    } catch (const EDiagramError &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

TEST(BoatDiagramLoad, AnEmptyDocumentLoadsEveryDefault) {
    TBoatDiagram d;
    // a loaded diagram first, so that the defaults are seen to be set, not kept
    d.load(Parse(QStringLiteral("<boat><loa>9</loa><y>0.2</y><trnsm>4</trnsm><yachtName>A</yachtName>"
                                "<mgl measured=\"2\">3</mgl><area_jib units=\"m²\">20</area_jib>"
                                "<have_girths_jib>0</have_girths_jib><mdl1>0.2</mdl1><mdl1Print>0.25</mdl1Print>"
                                "<foretriangles><ft><ftid>1</ftid></ft></foretriangles></boat>")));
    // These checks confirm the first load changed values away from their defaults.
    ASSERT_DOUBLE_EQ(d.loa, 9);
    ASSERT_FALSE(d.have_girths_jib);
    d.load(Parse(QStringLiteral("<boat/>")));
    const QJsonObject fields = d.FieldsJson();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString name = it.key();
        const std::string label = name.toStdString();
        if (name == "have_girths_jib")
            EXPECT_EQ(it.value(), QJsonValue(true)) << label;
        else if (name == "foretriangles")
            EXPECT_TRUE(it.value().toArray().isEmpty()) << label;
        else if (name == "mizm")
            continue;   // from the record, none here
        else if (it.value().isString())
            EXPECT_EQ(it.value().toString(), QString()) << label;
        else
            EXPECT_EQ(it.value().toDouble(-1), 0.0) << label;
    }
    // FieldsJson holds one entry per name in FieldNames plus mizm, so a field missing from either
    // side changes the count.
    EXPECT_EQ(fields.size(), TBoatDiagram::FieldNames().size() + 1);   // and mizm
}

// One reading rule: a fragment placed inside boat, an accessor returning the field as a QVariant,
// and the value expected after loading.
struct TReadCase {
    const char *document;                           // children of <boat>
    std::function<QVariant(const TBoatDiagram &)> field;
    QVariant expected;
};

// Each case loads into a fresh diagram; numbers tolerate surrounding spaces and leading zeros, NaN
// in any case or an empty element reads as 0, and furl reads true and False as 1 and 0.
TEST(BoatDiagramLoad, ReadingRules) {
    using D = const TBoatDiagram &;
    // The y element fills loay; yachtName is trimmed; a newline or &#13; in sailNumber becomes \r;
    // mdl1Print and mdl1yPrint take mdl1 and mdl1y when their own elements are absent, so an
    // explicit 0.000 stays; among these cases have_girths_jib is true only when absent or 1;
    // measured, units and color attributes fill their own fields, a NaN or missing one giving 0 or
    // empty; width and height pack as 800 * 10000 + 600 = 8000600.
    const TReadCase cases[] = {
        {"<loa>12.345</loa>", [](D d) { return d.loa; }, 12.345},
        {"<loa> 12.5 </loa>", [](D d) { return d.loa; }, 12.5},
        {"<loa>NaN</loa>", [](D d) { return d.loa; }, 0.0},
        {"<loa>nan</loa>", [](D d) { return d.loa; }, 0.0},
        {"<loa></loa>", [](D d) { return d.loa; }, 0.0},
        {"<loa>-1.5</loa>", [](D d) { return d.loa; }, -1.5},
        {"<y>0.06</y>", [](D d) { return d.loay; }, 0.06},
        {"<loay>0.06</loay>", [](D d) { return d.loay; }, 0.0},   // the element is `y`
        {"<trnsm>7</trnsm>", [](D d) { return d.trnsm; }, 7},
        {"<trnsm> 3 </trnsm>", [](D d) { return d.trnsm; }, 3},
        {"<trnsm></trnsm>", [](D d) { return d.trnsm; }, 0},
        {"<furl>true</furl>", [](D d) { return d.furl; }, 1},
        {"<furl>False</furl>", [](D d) { return d.furl; }, 0},
        {"<spr>04</spr>", [](D d) { return d.spr; }, 4},
        {"<spr>0</spr>", [](D d) { return d.spr; }, 0},
        {"<width>800</width><height>600</height>", [](D d) { return d.width * 10000 + d.height; }, 8000600},
        {"<yachtName>  Aurora  </yachtName>", [](D d) { return d.yachtName; }, QStringLiteral("Aurora")},
        {"<sailNumber>GRE\n4711</sailNumber>", [](D d) { return d.sailNumber; }, QStringLiteral("GRE\r4711")},
        {"<sailNumber>GRE&#13;4711</sailNumber>", [](D d) { return d.sailNumber; }, QStringLiteral("GRE\r4711")},
        {"<mdl1>0.2</mdl1>", [](D d) { return d.mdl1Print; }, 0.2},
        {"<mdl1>0.2</mdl1><mdl1Print>0.000</mdl1Print>", [](D d) { return d.mdl1Print; }, 0.0},
        {"<mdl1>0.2</mdl1><mdl1Print>0.19</mdl1Print>", [](D d) { return d.mdl1Print; }, 0.19},
        {"<mdl1y>0.15</mdl1y>", [](D d) { return d.mdl1yPrint; }, 0.15},
        {"<mdl1y>0.15</mdl1y><mdl1yPrint>0.1</mdl1yPrint>", [](D d) { return d.mdl1yPrint; }, 0.1},
        {"", [](D d) { return d.have_girths_jib; }, true},
        {"<have_girths_jib>0</have_girths_jib>", [](D d) { return d.have_girths_jib; }, false},
        {"<have_girths_jib>1</have_girths_jib>", [](D d) { return d.have_girths_jib; }, true},
        {"<have_girths_jib>2</have_girths_jib>", [](D d) { return d.have_girths_jib; }, false},
        {"<have_girths_jib/>", [](D d) { return d.have_girths_jib; }, false},
        {"<mgl measured=\"4.1\">4.33</mgl>", [](D d) { return d.mgl * 100 + d.mgl_measured; }, 433 + 4.1},
        {"<mgl>4.33</mgl>", [](D d) { return d.mgl_measured; }, 0.0},
        {"<hb measured=\"0.180\">0.18</hb>", [](D d) { return d.hb_measured; }, 0.18},
        {"<mgt measured=\"NaN\">1</mgt>", [](D d) { return d.mgt_measured; }, 0.0},
        {"<area_jib units=\"ft²\">250.5</area_jib>", [](D d) { return d.area_jib_unit; }, QStringLiteral("ft²")},
        {"<area_main units=\"m²\">48.3</area_main>", [](D d) { return d.area_main_unit; }, QStringLiteral("m²")},
        {"<area_code0 units=\"m²\" color=\"$FF0000\">80</area_code0>", [](D d) { return d.area_code0_color; },
         QStringLiteral("$FF0000")},
        {"<area_code0>80</area_code0>", [](D d) { return d.area_code0_color; }, QString()},
        {"<mgly measured=\"2\">2.5</mgly>", [](D d) { return d.mgly_height; }, 0.0},   // written, not read
    };
    // The mgl case packs value and attribute as 4.33 * 100 + 4.1 = 437.1, so one check covers
    // both.
    for (const TReadCase &c : cases) {
        const auto d = Loaded(QString::fromUtf8(c.document));
        const QVariant got = c.field(*d);
        // Doubles compare within 1e-12 because decimal text and packed sums such as 437.1 need not
        // come out exact in binary; other values must be equal.
        if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-12) << c.document;
        } else {
            EXPECT_EQ(got, c.expected) << c.document;
        }
    }
}

TEST(BoatDiagramLoad, ForetrianglesAreTheFtChildrenInOrder) {
    // Children named ft in any case are read in order and others such as note are skipped; ftid is
    // trimmed, a NaN jz and missing numbers read as 0, furler 2, true and false map to ftfYesTA,
    // ftfYes and ftfNo, and hide 1 is true.
    const auto d = Loaded(QStringLiteral(
        "<foretriangles>"
        "<ft><ftid>1</ftid><j>4.5</j><jz>0.8</jz><i>14.2</i><furler>2</furler></ft>"
        "<note>not a foretriangle</note>"
        "<FT><ftid> IF2 </ftid><j>3</j><jz>NaN</jz><i>11</i><furler>true</furler><hide>1</hide></FT>"
        "<Ft><ftid>IF3</ftid><furler>false</furler><hide>0</hide></Ft>"
        "</foretriangles>"));
    // Each entry lists id, i, j, jz, furler and hide in that order.
    const std::vector<TMuForetriangle> expected = {
        {QStringLiteral("1"), 14.2, 4.5, 0.8, TFTfurlervalue::ftfYesTA, false},
        {QStringLiteral("IF2"), 11, 3, 0, TFTfurlervalue::ftfYes, true},
        {QStringLiteral("IF3"), 0, 0, 0, TFTfurlervalue::ftfNo, false},
    };
    EXPECT_EQ(d->foretriangles, expected);
}

TEST(BoatDiagramLoad, TheLoadersMessages) {
    TBoatDiagram d;
    // SetField assigns a field by its name from text; the lambda returns the EDiagramError message
    // or the sentinel.
    const auto setError = [&d](const char *name, const char *text) {
        try {
            d.SetField(QString::fromLatin1(name), QString::fromLatin1(text));
        } catch (const EDiagramError &e) {
            return e.Message();
        }
        return QStringLiteral("(no error)");
    };
    EXPECT_EQ(setError("nosuchfield", "1"), "unknown field \"nosuchfield\"");
    EXPECT_EQ(setError("y", "1"), "unknown field \"y\"");   // `y` is an element name, the field is `loay`
    // foretriangles is a known name but cannot be set from text.
    EXPECT_EQ(setError("foretriangles", ""), "unhandled data type \"foretriangles\"");
    EXPECT_EQ(setError("loay", "0.5"), "(no error)");
    EXPECT_DOUBLE_EQ(d.loay, 0.5);

    // Load errors name the element, quote the text and end with [EConvertError]; integer fields
    // refuse 1.0, and float fields refuse a decimal comma and inf, although NaN reads as 0.
    EXPECT_EQ(LoadError("<trnsm>transom</trnsm>"), "trnsm: \"transom\" is not a valid integer value [EConvertError]");
    EXPECT_EQ(LoadError("<spn>1.0</spn>"), "spn: \"1.0\" is not a valid integer value [EConvertError]");
    EXPECT_EQ(LoadError("<loa>1,5</loa>"), "loa: \"1,5\" is not a valid floating point value [EConvertError]");
    EXPECT_EQ(LoadError("<y>low</y>"), "y: \"low\" is not a valid floating point value [EConvertError]");
    EXPECT_EQ(LoadError("<loa>inf</loa>"), "loa: \"inf\" is not a valid floating point value [EConvertError]");
    // A bad measured attribute is reported under the field name mgl_measured.
    EXPECT_EQ(LoadError("<mgl measured=\"x\">1</mgl>"),
              "mgl_measured: \"x\" is not a valid floating point value [EConvertError]");
    // have_girths_jib is read as an integer, so yes is refused rather than taken as true.
    EXPECT_EQ(LoadError("<have_girths_jib>yes</have_girths_jib>"),
              "have_girths_jib: \"yes\" is not a valid integer value [EConvertError]");
    // Inside a foretriangle the message names the child element, and a furler outside 0 to 2 is
    // reported without quotes.
    EXPECT_EQ(LoadError("<foretriangles><ft><furler>3</furler></ft></foretriangles>"),
              "furler: 3 is not a furler value (0 to 2) [EConvertError]");
    EXPECT_EQ(LoadError("<foretriangles><ft><j>far</j></ft></foretriangles>"),
              "j: \"far\" is not a valid floating point value [EConvertError]");
}

TEST(BoatDiagramLoad, FieldNamesAreTheSettersNames) {
    // FieldNames runs from width to foretriangles, leaves out the element name y and lists tly
    // ahead of mgly_height.
    const QStringList names = TBoatDiagram::FieldNames();
    EXPECT_EQ(names.first(), "width");
    EXPECT_EQ(names.last(), "foretriangles");
    EXPECT_EQ(names.indexOf("y"), -1);
    EXPECT_LT(names.indexOf("tly"), names.indexOf("mgly_height"));
    TBoatDiagram d;
    // Every name except foretriangles accepts the text 1 through SetField, so each listed name has
    // a working setter.
    for (const QString &name : names) {
        if (name != "foretriangles") {
            EXPECT_NO_THROW(d.SetField(name, QStringLiteral("1"))) << name.toStdString();
        }
    }
    EXPECT_EQ(d.FieldsJson().size(), names.size() + 1);   // and mizm
}

TEST(BoatDiagramLoad, FieldsJsonCarriesTheLoadedValues) {
    const auto d = Loaded(QStringLiteral(
        "<loa>11.58</loa><y>0.07</y><mdl1>0.21</mdl1><trnsm>3</trnsm><yachtName>Aurora</yachtName>"
        "<sailNumber>GRE\n4711</sailNumber><mgl measured=\"4.3\">4.33</mgl><have_girths_jib>0</have_girths_jib>"
        "<area_jib units=\"m²\">31.2</area_jib><area_code0 units=\"m²\" color=\"$FF0000\">60</area_code0>"
        "<foretriangles><ft><ftid>IF1</ftid><j>11.8</j><jz>3.9</jz><i>38.6</i><furler>1</furler></ft>"
        "</foretriangles>"));
    // FieldsJson uses field names, not element names: y appears as loay, mdl1 yields mdl1Print,
    // attributes appear under their own keys, and the newline is stored as \r.
    const QJsonObject f = d->FieldsJson();
    EXPECT_EQ(f["loa"], QJsonValue(11.58));
    EXPECT_EQ(f["loay"], QJsonValue(0.07));
    EXPECT_FALSE(f.contains("y"));
    EXPECT_EQ(f["mdl1Print"], QJsonValue(0.21));
    EXPECT_EQ(f["trnsm"], QJsonValue(3));
    EXPECT_EQ(f["yachtName"], QJsonValue("Aurora"));
    EXPECT_EQ(f["sailNumber"], QJsonValue("GRE\r4711"));
    EXPECT_EQ(f["mgl_measured"], QJsonValue(4.3));
    EXPECT_EQ(f["have_girths_jib"], QJsonValue(false));
    EXPECT_EQ(f["area_jib_unit"], QJsonValue("m²"));
    EXPECT_EQ(f["area_code0_color"], QJsonValue("$FF0000"));
    const QJsonArray fts = f["foretriangles"].toArray();
    ASSERT_EQ(fts.size(), 1);
    // A foretriangle becomes an object with ftid, i, j, jz, an integer furler and a boolean hide,
    // false here because the element is absent.
    EXPECT_EQ(fts[0].toObject(), (QJsonObject{{"ftid", "IF1"}, {"i", 38.6}, {"j", 11.8}, {"jz", 3.9},
                                              {"furler", 1}, {"hide", false}}));
}

// The Override code given to the record and the three flags the diagram should derive from it.
struct TFamilyCase {
    const char *code;
    bool multihull, superyacht, showMeasurements;
};

TEST(BoatDiagramLoad, FamilyAndCertificateFromTheRecord) {
    // In these cases MUIN and MUMC mark a multihull, SYIN and SYCR a superyacht, and only LITE
    // hides measurements; RAV, CLUB and an empty code set neither family flag.
    const TFamilyCase cases[] = {
        {"RAV", false, false, true},  {"CLUB", false, false, true}, {"MUIN", true, false, true},
        {"MUMC", true, false, true},  {"SYIN", false, true, true},  {"SYCR", false, true, true},
        {"LITE", false, false, false}, {"", false, false, true},
    };
    for (const TFamilyCase &c : cases) {
        TZanDatRecord r;
        r.Field_Override->SetAsString(QString::fromLatin1(c.code));
        const TBoatDiagram d(r);
        EXPECT_EQ(d.multihull(), c.multihull) << c.code;
        EXPECT_EQ(d.superyacht(), c.superyacht) << c.code;
        EXPECT_EQ(d.ShowMeasurements(), c.showMeasurements) << c.code;
        // dat returns the address of the record passed in, so the diagram keeps a pointer to that
        // record.
        EXPECT_EQ(d.dat(), &r);
    }
}

using diagramtest::AddSail;

TEST(BoatDiagramLoad, SailsTakenFromTheRecord) {
    TZanDatRecord r;
    r.Field_P->SetAsFloat(20);
    r.Field_PY->SetAsFloat(9);
    r.Field_EY->SetAsFloat(3);
    AddSail(r, TSailKind::skMizzen, {{"MGLY", 2.4}, {"MGMY", 1.8}, {"MGUY", 1.1}, {"MGTY", 0.6}, {"HBY", 0.1}});
    AddSail(r, TSailKind::skMizzen, {{"MGLY", 2.0}, {"MGMY", 1.5}});
    // Two quadrilaterals on mast 0 and one on mast 1; the checks show quad0 takes the first mast-0
    // sail and quad1 the mast-1 sail.
    AddSail(r, TSailKind::skQuad, {{"MastId", 0}, {"QLE", 21}, {"QHL", 8}, {"QFL", 9}, {"QCD", 14}, {"QLM", 10}});
    AddSail(r, TSailKind::skQuad, {{"MastId", 0}, {"QLE", 18}, {"QHL", 6}, {"QFL", 8}, {"QCD", 12}, {"QLM", 9}});
    AddSail(r, TSailKind::skQuad, {{"MastId", 1}, {"QLE", 8}, {"QHL", 3}, {"QFL", 4}, {"QCD", 6}, {"QLM", 5}});

    // Construction fills quad0 with P from Field_P (20) and quad1 with P from Field_PY (9), while
    // the mizzen stays empty until load.
    TBoatDiagram d(r);
    // the quadrilaterals on creation
    EXPECT_DOUBLE_EQ(d.quad0.QLE, 21);
    EXPECT_EQ(d.quad0.MastId, 0);
    EXPECT_DOUBLE_EQ(d.quad0.P, 20);
    EXPECT_DOUBLE_EQ(d.quad1.QLE, 8);
    EXPECT_DOUBLE_EQ(d.quad1.P, 9);
    // the mizzen while loading
    EXPECT_DOUBLE_EQ(d.mizm.Data.MGL, 0);
    d.load(Parse(QStringLiteral("<boat/>")));
    // Loading takes the first of the two mizzen sails (MGL 2.4, not 2.0) with P from Field_PY, and
    // FieldsJson exposes it under mizm.
    EXPECT_DOUBLE_EQ(d.mizm.Data.MGL, 2.4);
    EXPECT_DOUBLE_EQ(d.mizm.Data.HB, 0.1);
    EXPECT_DOUBLE_EQ(d.mizm.Rig.P, 9);
    EXPECT_DOUBLE_EQ(d.FieldsJson()["mizm"].toObject()["MGL"].toDouble(), 2.4);

    // without a record nothing is taken
    TBoatDiagram bare;
    // A diagram built without a record takes nothing on load, has no dat, shows measurements and
    // sets neither family flag.
    bare.load(Parse(QStringLiteral("<boat/>")));
    EXPECT_TRUE(bare.mizm.Data.MGL == 0 && bare.quad0.Empty() && bare.quad1.Empty());
    EXPECT_EQ(bare.dat(), nullptr);
    EXPECT_TRUE(bare.ShowMeasurements());
    EXPECT_FALSE(bare.multihull() || bare.superyacht());
}

TEST(BoatDiagramLoad, ConstructorState) {
    const TBoatDiagram d;
    // A fresh diagram starts with no slide offset, a zoom of 1, have_girths_jib true and a null
    // Offset.
    EXPECT_EQ(d.slide_x, 0);
    EXPECT_EQ(d.slide_y, 0);
    EXPECT_EQ(d.zoom, 1.0);
    EXPECT_TRUE(d.have_girths_jib);
    EXPECT_EQ(d.Offset, nullptr);
}

} // namespace
