// The diagram document: the source document of a record, the three
// stylesheets' derivations (on hand-made source documents and on records of
// each family), the side, the LOA replacement, and the record left as it was.

#include "../qt_printers.h"
#include "diagram_fixtures.h"

#include "diagram/boat_diagram.h"
#include "diagram/diagram_document.h"
#include "core/program.h"
#include "record/dat_record.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

using TValues = std::vector<std::pair<const char *, const char *>>;

// A hand-made source document: INPUT with the fields, the inventories (XML
// text of INVITEM elements), OUTPUT (XML text) and gsd with the values.
struct TSource {
    // Name and value pairs written as INPUT FIELD elements, in order.
    TValues fields;
    // Name and text pairs written as child elements of gsd.
    TValues gsd;
    // Raw XML text placed inside INVENTORY.
    QString inventory;
    // Raw XML text placed inside OUTPUT; left empty, no OUTPUT element is written at all.
    QString output;

    // The text is built by plain concatenation with no escaping, so values must already be valid
    // XML; "&#13;" in a value becomes a carriage return once parsed.
    xml::Document Document() const {
        QString text = QStringLiteral("<ZAN><INPUT>");
        for (const auto &[name, value] : fields)
            text += QStringLiteral("<FIELD fieldname=\"%1\" value=\"%2\"/>").arg(name, value);
        // INVENTORY is always written, even when empty, so the stylesheets always find the
        // INPUT/INVENTORY path.
        text += QStringLiteral("<INVENTORY>%1</INVENTORY></INPUT>").arg(inventory);
        if (!output.isEmpty())
            text += QStringLiteral("<OUTPUT>%1</OUTPUT>").arg(output);
        // gsd is always present; with no pairs it is an empty element.
        text += QStringLiteral("<gsd>");
        for (const auto &[name, value] : gsd)
            text += QStringLiteral("<%1>%2</%1>").arg(name, value);
        text += QStringLiteral("</gsd></ZAN>");
        // "source" names the document in any parse error.
        return xml::Document::parseText(text.toUtf8(), QStringLiteral("source"));
    }
};

// The diagram document of a hand-made source.
xml::Document Transform(const TSource &source, TCertFamily family) {
    // Builds the source XML and runs the family's stylesheet on it, with no record involved.
    return diagram::TransformSource(source.Document(), family);
}

// The text of a top-level element; "(missing)" when there is none.
QString Text(const xml::Document &doc, const char *name) {
    // Only top-level children of the root are searched.
    const xml::Node n = doc.root().firstChildElement(name);
    return n.isNull() ? QStringLiteral("(missing)") : n.text();
}

double Number(const xml::Document &doc, const char *name) { return Text(doc, name).toDouble(); }

// The three families that have stylesheets of their own.
constexpr TCertFamily kFamilies[] = {TCertFamily::famZAN, TCertFamily::famMu, TCertFamily::famSY};

// A label for failure messages; every family other than multihull and superyacht is reported as
// standard.
const char *FamilyName(TCertFamily f) {
    return f == TCertFamily::famMu ? "multihull" : f == TCertFamily::famSY ? "superyacht" : "standard";
}

// ------------------------------------------------------------------ stylesheets on hand-made sources

TEST(DiagramStylesheets, VersionAndSizeOfEachFamily) {
    // The version attribute identifies which stylesheet ran: 1.13 for standard and multihull, 2.00
    // for superyacht.
    const std::map<TCertFamily, QString> versions = {
        {TCertFamily::famZAN, "1.13"}, {TCertFamily::famMu, "1.13"}, {TCertFamily::famSY, "2.00"}};
    for (TCertFamily f : kFamilies) {
        // An empty source still gives a boat with the default side of 1654.
        const xml::Document d = Transform({}, f);
        EXPECT_EQ(d.root().name(), "boat") << FamilyName(f);
        EXPECT_EQ(d.root().attribute("version"), versions.at(f)) << FamilyName(f);
        EXPECT_EQ(Text(d, "width"), "1654") << FamilyName(f);
        EXPECT_EQ(Text(d, "height"), "1654") << FamilyName(f);
    }
    // the light family and the others use the standard stylesheet
    for (TCertFamily f : {TCertFamily::famLight, TCertFamily::famDH, TCertFamily::famNS, TCertFamily::famUnknown})
        EXPECT_EQ(diagram::StylesheetFor(f), TZANXMLResourceEnum::xsl_BoatDrawing);
    EXPECT_EQ(diagram::StylesheetFor(TCertFamily::famMu), TZANXMLResourceEnum::xsl_MHDrawing);
    EXPECT_EQ(diagram::StylesheetFor(TCertFamily::famSY), TZANXMLResourceEnum::xsl_SYDrawing);
}

struct THullCase {
    TCertFamily family;
    TValues fields;
    QString output;
    // expected texts of the elements
    std::map<const char *, const char *> texts;
};

TEST(DiagramStylesheets, HullPlaceholdersFollowTheLengthOverall) {
    // Worked examples: LOA 10 gives sffp 0.5, safp 9, oh_fwd 0.15, y 0.06, ff 1 and fa 0.84;
    // without LOA, J 10 and E 15 give 1.16 × 25 = 29, safp 26.1, oh_fwd 0.435. An empty E counts
    // as 0, so 1.16 × 10 = 11.6. The multihull prefers the stored output's LOA 14.02 (safp
    // 12.618), while its own LOA field beats the output. Superyacht hull output counts only for
    // run type 0.
    const THullCase cases[] = {
        // LOA 10 (and J + E that do not count)
        {TCertFamily::famZAN,
         {{"LOA", "10"}, {"J", "4"}, {"E", "3"}},
         {},
         {{"loa", "10.000"}, {"sffp", "0.500"}, {"safp", "9.000"}, {"oh_fwd", "0.150"}, {"oh_aft", "9.000"},
          {"y", "0.060"}, {"ff", "1.000"}, {"fa", "0.840"}}},
        // no LOA: 1.16 * (J + E), here 10; a LOA of 0 the same
        {TCertFamily::famZAN,
         {{"J", "5"}, {"E", "3.620689655172414"}},
         {},
         {{"loa", "10.000"}, {"safp", "9.000"}, {"oh_fwd", "0.150"}, {"oh_aft", "9.000"}, {"y", "0.060"},
          {"ff", "1.000"}, {"fa", "0.840"}}},
        {TCertFamily::famZAN,
         {{"J", "10"}, {"E", "15"}},
         {},
         {{"loa", "29.000"}, {"safp", "26.100"}, {"oh_fwd", "0.435"}, {"y", "0.174"}, {"ff", "2.900"},
          {"fa", "2.436"}}},
        {TCertFamily::famZAN, {{"LOA", "0"}, {"J", "10"}, {"E", "15"}}, {}, {{"loa", "29.000"}}},
        {TCertFamily::famZAN, {{"LOA", ""}, {"J", "10"}, {"E", ""}}, {}, {{"loa", "11.600"}}},
        // the multihull takes the stored output's LOA before 1.16 * (J + E), and its own freeboards
        {TCertFamily::famMu,
         {{"J", "10"}, {"E", "15"}, {"FFM", "1.2"}, {"FAM", ""}, {"JZ", "0.9"}},
         "<rav_xml_datafile><version>2024</version><LOA>14.02</LOA></rav_xml_datafile>",
         {{"loa", "14.020"}, {"safp", "12.618"}, {"ff", "1.200"}, {"fa", "0.000"}, {"jz", "0.900"},
          {"hbi", "(missing)"}}},
        {TCertFamily::famMu, {{"LOA", "15.2"}}, "<x><LOA>14.02</LOA></x>", {{"loa", "15.200"}}},
        {TCertFamily::famMu, {{"J", "10"}, {"E", "15"}}, {}, {{"loa", "29.000"}}},
        // a superyacht without hull output of run type 0: the monohull placeholders, measured freeboards first
        {TCertFamily::famSY,
         {{"LOA", "10"}, {"FFM", "1.5"}},
         "<rav_xml_datafile><hxt_output hxtrun_type=\"1\"><general><LOA>30</LOA></general>"
         "<SFFP>2</SFFP></hxt_output></rav_xml_datafile>",
         {{"loa", "10.000"}, {"sffp", "0.500"}, {"safp", "9.000"}, {"oh_fwd", "0.150"}, {"oh_aft", "9.000"},
          {"y", "0.060"}, {"ff", "1.500"}, {"fa", "0.840"}, {"jz", "0"}}},
        {TCertFamily::famSY, {{"J", "10"}, {"E", "15"}}, {}, {{"loa", "29.000"}, {"safp", "26.100"}}},
        // with the hull output of run type 0
        {TCertFamily::famSY,
         {{"LOA", "41"}, {"FAM", "1.8"}},
         "<rav_xml_datafile><hxt_output hxtrun_type=\"1\"><general><LOA>30</LOA></general></hxt_output>"
         "<hxt_output hxtrun_type=\"0\" units=\"metric\"><general><LOA>42.6</LOA></general>"
         "<SFFP>1.1</SFFP><SAFP>38.4</SAFP><OH_FWD>0.9</OH_FWD><OH_AFT>36.5</OH_AFT><Y>0.75</Y>"
         "<mtrim><HBI>3.1</HBI><FF>3.4</FF><FA>2.6</FA><OH_FWD>1.3</OH_FWD><OH_AFT>5.8</OH_AFT><Y0>0.6</Y0></mtrim>"
         "</hxt_output></rav_xml_datafile>",
         {{"loa", "42.600"}, {"sffp", "1.100"}, {"safp", "38.400"}, {"oh_fwd", "0.900"}, {"oh_aft", "36.500"},
          {"y", "0.750"}, {"hbi", "3.1"}, {"ff", "3.400"}, {"fa", "1.800"}}},
        // the hull output without a forward overhang: the measurement-trim canoe body
        {TCertFamily::famSY,
         {},
         "<rav_xml_datafile><hxt_output hxtrun_type=\"0\" units=\"metric\"><general><LOA>42.6</LOA></general>"
         "<SFFP>1.1</SFFP><SAFP>38.4</SAFP><OH_AFT>36.5</OH_AFT><Y>0.75</Y>"
         "<mtrim><HBI>3.1</HBI><OH_FWD>1.3</OH_FWD><OH_AFT>5.8</OH_AFT><Y0>0.6</Y0></mtrim>"
         "</hxt_output></rav_xml_datafile>",
         {{"oh_fwd", "1.300"}, {"oh_aft", "36.800"}, {"y", "0.600"}, {"ff", "0.000"}}},
    };
    // Each expected element is checked by name; a failure reports the family, the element and the
    // OUTPUT text.
    for (const THullCase &c : cases) {
        TSource source;
        source.fields = c.fields;
        source.output = c.output;
        const xml::Document d = Transform(source, c.family);
        for (const auto &[name, text] : c.texts)
            EXPECT_EQ(Text(d, name), QString::fromUtf8(text)) << FamilyName(c.family) << " " << name << " of " << c.output.toStdString();
    }

    // the sheer height and the forestay's deck point are not rounded
    TSource ten;
    ten.fields = {{"LOA", "10"}};
    const xml::Document d = Transform(ten, TCertFamily::famZAN);
    // 0.092 × 10 = 0.92 for hbi, and jz equals it in the standard family; both are checked to
    // 1e-12 because they are not cut to three decimals.
    EXPECT_NEAR(Number(d, "hbi"), 0.92, 1e-12);
    EXPECT_NEAR(Number(d, "jz"), 0.92, 1e-12);
    ten.fields = {{"J", "5"}, {"E", "3.620689655172414"}};
    EXPECT_NEAR(Number(Transform(ten, TCertFamily::famZAN), "hbi"), 0.92, 1e-12);
    ten.fields = {{"LOA", "11.58"}};
    // 0.092 × 11.58 = 1.06536, which three-decimal rounding would turn into 1.065.
    EXPECT_NEAR(Number(Transform(ten, TCertFamily::famZAN), "hbi"), 0.092 * 11.58, 1e-12);
}

// SPN is the declared configuration, the two areas go to gsd (or to the declared fields for the
// superyacht), and spn is the configuration expected in the drawing.
struct TSpinnakerCase {
    TCertFamily family;
    const char *SPN, *areaSym, *areaAsym, *asymCLOnly;
    const char *spn;
};

TEST(DiagramStylesheets, SpinnakerConfigurationDrawn) {
    // Standard and multihull with SPN 2: a symmetric area larger than the asymmetric gives 0;
    // otherwise AsymCLOnly 1 gives 1 and anything else gives 2. For example 120.5 against 110
    // gives 0, and 100 against 110 with AsymCLOnly 0 gives 2. Other SPN values are kept. The
    // superyacht with SPN 0 or 2 gives 0 when the symmetric area is larger and 2 otherwise,
    // whatever AsymCLOnly is.
    const TSpinnakerCase cases[] = {
        // standard: a boat with both kinds shows the larger
        {TCertFamily::famZAN, "2", "120.5", "110", "0", "0"},
        {TCertFamily::famZAN, "2", "120.5", "110", "1", "0"},
        {TCertFamily::famZAN, "2", "110", "110", "1", "1"},
        {TCertFamily::famZAN, "2", "100", "110", "1", "1"},
        {TCertFamily::famZAN, "2", "100", "110", "0", "2"},
        {TCertFamily::famZAN, "2", "110", "110", "", "2"},
        // other configurations stay
        {TCertFamily::famZAN, "0", "100", "110", "0", "0"},
        {TCertFamily::famZAN, "1", "120", "110", "0", "1"},
        {TCertFamily::famZAN, "3", "0", "0", "0", "3"},
        {TCertFamily::famMu, "2", "80", "90", "1", "1"},
        {TCertFamily::famMu, "2", "95", "90", "1", "0"},
        // superyacht: from the declared areas, 0 or 2 for a boat that may carry a symmetric
        {TCertFamily::famSY, "0", "300", "250", "0", "0"},
        {TCertFamily::famSY, "0", "250", "250", "0", "2"},
        {TCertFamily::famSY, "2", "250", "300", "1", "2"},
        {TCertFamily::famSY, "2", "350", "300", "1", "0"},
        {TCertFamily::famSY, "1", "350", "300", "0", "1"},
        {TCertFamily::famSY, "3", "", "", "0", "3"},
    };
    for (const TSpinnakerCase &c : cases) {
        TSource source;
        source.fields = {{"SPN", c.SPN}, {"AsymCLOnly", c.asymCLOnly}};
        // The superyacht compares its declared areas, not the gsd ones.
        if (c.family == TCertFamily::famSY) {
            source.fields.push_back({"SY_SA_Sym", c.areaSym});
            source.fields.push_back({"SY_SA_Asym", c.areaAsym});
            // These gsd values would reverse the outcome if the stylesheet read them, so they
            // prove the declared areas are used.
            source.gsd = {{"area_sym", "1"}, {"area_asym", "2"}};   // not the declared ones
        } else {
            source.gsd = {{"area_sym", c.areaSym}, {"area_asym", c.areaAsym}};
        }
        EXPECT_EQ(Text(Transform(source, c.family), "spn"), c.spn)
            << FamilyName(c.family) << " SPN " << c.SPN << " sym " << c.areaSym << " asym " << c.areaAsym
            << " CL only " << c.asymCLOnly;
    }

    // the superyacht's spinnaker areas: declared, else the largest sails
    TSource sy;
    // The declared symmetric area is empty, so the gsd value 380.25 is used; the declared
    // asymmetric 410.5 wins over gsd and is written with two decimals.
    sy.fields = {{"SY_SA_Sym", ""}, {"SY_SA_Asym", "410.5"}, {"Metric", "1"}};
    sy.gsd = {{"area_sym", "380.25"}, {"area_asym", "400"}};
    const xml::Document d = Transform(sy, TCertFamily::famSY);
    EXPECT_EQ(Text(d, "area_sym"), "380.25");
    EXPECT_EQ(Text(d, "area_asym"), "410.50");
}

TEST(DiagramStylesheets, SpinnakerPoleStop) {
    struct {
        // With no ISP the stop is 0; ISP 16 gives 0.15 × 16 = 2.4; a configuration drawn on the
        // pole (SPN 2) gives 0.6 × BAS = 0.6 × 1.8 = 1.08 instead.
        const char *ISP, *SPN, *spn, *sps;
    } cases[] = {
        {"", "0", "0", "0"},            // no spinnaker hoist
        {"16", "0", "0", "2.400"},      // 0.15 * ISP
        {"16", "1", "1", "2.400"},
        {"16", "2", "2", "1.080"},      // drawn on the pole: 0.6 * BAS
    };
    for (const auto &c : cases) {
        TSource source;
        source.fields = {{"ISP", c.ISP}, {"BAS", "1.8"}, {"SPN", c.SPN}};
        // An asymmetric area only, so SPN stays as given.
        source.gsd = {{"area_sym", "0"}, {"area_asym", "100"}};
        const xml::Document d = Transform(source, TCertFamily::famZAN);
        EXPECT_EQ(Text(d, "spn"), c.spn) << c.ISP << " " << c.SPN;
        EXPECT_EQ(Text(d, "sps"), c.sps) << c.ISP << " " << c.SPN;
    }
}

TEST(DiagramStylesheets, RunningBackstayAttachment) {
    struct {
        const char *IG, *P, *BAS;
        // At IG / (P + BAS) ≥ 0.98 the attachment is lowered: 49 / 50 = 0.98 gives 0.9 × 49 = 44.1
        // in the standard family and 0.66 × 49 = 32.34 in the others. 48.9 / 50 = 0.978 keeps IG
        // itself. With no P and BAS, IG 12 is lowered to 10.8 and 7.92. An empty IG gives 0.
        const char *standard, *others;
    } cases[] = {
        {"49", "45", "5", "44.100", "32.340"},   // IG / (P + BAS) exactly 0.98
        {"48.9", "45", "5", "48.900", "48.900"},
        {"51", "45", "5", "45.900", "33.660"},
        {"12", "", "", "10.800", "7.920"},       // no P and BAS: the reduced height
        {"", "", "", "0.000", "0.000"},
    };
    for (const auto &c : cases) {
        TSource source;
        source.fields = {{"IG", c.IG}, {"P", c.P}, {"BAS", c.BAS}};
        for (TCertFamily f : kFamilies)
            EXPECT_EQ(Text(Transform(source, f), "iib"), f == TCertFamily::famZAN ? c.standard : c.others)
                << FamilyName(f) << " IG " << c.IG;
    }
}

TEST(DiagramStylesheets, FormatsUnitsAndFlags) {
    // One source checks the formats: SPR padded to two digits, lengths to three decimals, girths
    // and areas to two, and some values passed through as written (lpg, jl, mgl_height, j0). Empty
    // flags become 0, an empty code 0 area becomes 0.00, and "&#13;" in SailNo_IRC becomes a
    // carriage return in the sail number. Elements only other families write (jz0,
    // have_girths_jib, mdl1Print, foretriangles) are absent here.
    TSource source;
    source.fields = {{"Metric", "1"},  {"SPR", "3"},     {"FSD", "0.03"}, {"Trnsm", "4"},   {"SFJ", "0.4567"},
                     {"MDL1", "0.21"}, {"MFRL", ""},     {"ArtSprit", ""}, {"Jumpers", "1"}, {"IB", "1"},
                     {"IC", "2"},      {"FSTA", "3"},    {"INF", "0"},    {"NOBS", "0"},    {"Furl", "1"},
                     {"CMast", "1"},   {"BD", "0.3"},    {"YachtName", "Aurora"},           {"SailNo_IRC", "GRE&#13;4711"},
                     {"SailNo", "GRE 4711"}};
    source.gsd = {{"MGL", "4.3333"}, {"MGM", "3.48"}, {"MGU", "2.26"}, {"MGT", "1.42"}, {"HB", "0.18"},
                  {"area_main", "48.298"}, {"area_jib", "31.2"}, {"area_code0", ""}, {"LPG", "4.72"},
                  {"JL", "14.85"}, {"MGLH", "0.250000"}, {"J0", "5.1"}, {"JZ0", "0.7"}};
    xml::Document d = Transform(source, TCertFamily::famZAN);
    const std::map<const char *, const char *> texts = {
        {"spr", "03"},       {"headfoil", "1"},      {"trnsm", "4"},     {"sfj", "0.457"},  {"mdl1", "0.210"},
        {"mfrl", "0"},       {"artsprit", "0"},      {"jmp", "1"},       {"ib", "1"},       {"ic", "2"},
        {"fsta", "3"},       {"inf", "0"},           {"nobs", "0"},      {"furl", "1"},     {"cmast", "1"},
        {"bdm", "0.300"},    {"mgl", "4.33"},        {"hb", "0.180"},    {"area_main", "48.30"},
        {"area_jib", "31.20"}, {"area_code0", "0.00"}, {"lpg", "4.72"},  {"jl", "14.85"},   {"mgl_height", "0.250000"},
        {"j0", "5.1"},       {"yachtName", "Aurora"}, {"sailNumber", "GRE\r4711"}, {"jz0", "(missing)"},
        {"have_girths_jib", "(missing)"}, {"mdl1Print", "(missing)"}, {"foretriangles", "(missing)"},
    };
    for (const auto &[name, text] : texts)
        EXPECT_EQ(Text(d, name), QString::fromUtf8(text)) << name;
    const xml::Node root = d.root();
    // The measured MGL is 0.00 here because the source's fields hold no measured value.
    EXPECT_EQ(root.firstChildElement("mgl").attribute("measured"), "0.00");
    EXPECT_EQ(root.firstChildElement("area_main").attribute("units"), "m²");
    EXPECT_EQ(root.firstChildElement("area_code0").attribute("units"), "m²");
    EXPECT_EQ(root.firstChildElement("area_code0").attribute("color"), "$FF0000");

    // the headfoil by FSD
    for (const auto &[fsd, headfoil] : std::vector<std::pair<const char *, const char *>>{
             {"0.03", "1"}, {"-3", "1"}, {"-2", "0"}, {"0", "0"}, {"", "0"}}) {
        // The field list is replaced, so every other field is absent in these transforms.
        source.fields = {{"FSD", fsd}};
        EXPECT_EQ(Text(Transform(source, TCertFamily::famZAN), "headfoil"), headfoil) << fsd;
    }
    // areas in square feet for an imperial record, in every family
    source.fields = {{"Metric", "0"}};
    // An imperial record gives ft² on every area element in all three families.
    for (TCertFamily f : kFamilies) {
        d = Transform(source, f);
        for (const char *area : {"area_jib", "area_sym", "area_asym", "area_main", "area_mizzen", "area_code0"})
            EXPECT_EQ(d.root().firstChildElement(area).attribute("units"), "ft²") << FamilyName(f) << " " << area;
    }
}

TEST(DiagramStylesheets, MultihullDifferences) {
    TSource source;
    // SPR empty, FFM 0 and FAM 0.95 check the multihull's defaults and its freeboards taken from
    // the measured fields.
    source.fields = {{"SPR", ""}, {"Furl", "1"}, {"JZ", "0.85"}, {"FFM", "0"}, {"FAM", "0.95"}};
    source.gsd = {{"JZ0", "0.7"}};
    // Only the mhft inventory becomes foretriangles; the syinf record must be ignored by the
    // multihull stylesheet.
    source.inventory = QStringLiteral(
        "<INVITEM InvCode=\"mhft\">"
        "<RECORD><FIELD fieldname=\"FTId\" value=\"1\"/><FIELD fieldname=\"J\" value=\"4.5\"/>"
        "<FIELD fieldname=\"JZ\" value=\"0.8\"/><FIELD fieldname=\"I\" value=\"14.2\"/></RECORD>"
        "<RECORD><FIELD fieldname=\"FTId\" value=\"2\"/><FIELD fieldname=\"J\" value=\"6\"/>"
        "<FIELD fieldname=\"JZ\" value=\"0.6\"/><FIELD fieldname=\"I\" value=\"16\"/>"
        "<FIELD fieldname=\"Furler\" value=\"1\"/></RECORD>"
        "</INVITEM>"
        "<INVITEM InvCode=\"syinf\"><RECORD><FIELD fieldname=\"J\" value=\"9\"/></RECORD></INVITEM>");
    xml::Document d = Transform(source, TCertFamily::famMu);
    // An empty SPR is written as 4 by the multihull stylesheet.
    EXPECT_EQ(Text(d, "spr"), "4");
    EXPECT_EQ(Text(d, "furl"), "1");     // no furler credit: the furler flag
    EXPECT_EQ(Text(d, "jz"), "0.850");
    // jz0 is copied from gsd unformatted, while jz from the field gets three decimals.
    EXPECT_EQ(Text(d, "jz0"), "0.7");
    EXPECT_EQ(Text(d, "ff"), "0.000");
    EXPECT_EQ(Text(d, "fa"), "0.950");
    // The multihull writes no sheer height, and the loader then leaves hbi at 0.
    EXPECT_EQ(Text(d, "hbi"), "(missing)");

    TBoatDiagram loaded;
    loaded.load(d);
    // FTId, I, J and JZ come from each mhft record in order; a Furler of 1 gives ftfYes, and a
    // missing Furler gives ftfNo.
    const std::vector<TMuForetriangle> expected = {
        {QStringLiteral("1"), 14.2, 4.5, 0.8, TFTfurlervalue::ftfNo, false},
        {QStringLiteral("2"), 16, 6, 0.6, TFTfurlervalue::ftfYes, false},
    };
    EXPECT_EQ(loaded.foretriangles, expected);
    EXPECT_EQ(loaded.hbi, 0);

    // With a FurlCredit field present it decides furl, here 0 despite Furl 1; a given SPR of 2 is
    // kept.
    source.fields = {{"SPR", "2"}, {"Furl", "1"}, {"FurlCredit", "0"}};
    d = Transform(source, TCertFamily::famMu);
    EXPECT_EQ(Text(d, "spr"), "2");
    EXPECT_EQ(Text(d, "furl"), "0");     // the furler credit where the record has one
}

TEST(DiagramStylesheets, SuperyachtDifferences) {
    TSource source;
    // The sail number comes from SailNo rather than SailNo_IRC; the mainsail girths are written
    // only because the declared main area 410 rounds near enough to gsd's 409.99? No: 410 differs,
    // so this document has no mgl and no hb, as the table expects.
    source.fields = {{"SailNo", "CAY 42"}, {"SailNo_IRC", "CAY&#13;42"}, {"IG", "48.9"}, {"PY", "20"},
                     {"MDL1", ""},        {"MDL1Y", "0.4"},         {"FSTA", "0"},  {"Furl", "1"},
                     {"INF", "0"},        {"IB", "1"},              {"Jumpers", "1"}, {"FFurlers", "2"},
                     {"SY_SA_Main", "410"}, {"SY_SA_Mizzen", ""}};
    source.gsd = {{"MGL", "14.2"}, {"MGM", "10.5"}, {"MGU", "6.7"}, {"MGT", "3.9"}, {"HB", "1.1"},
                  {"area_main", "409.99"}, {"MGLY", "5"}, {"HBY", "0.4"}, {"area_mizzen", "80"},
                  {"have_girths_jib", "0"}, {"have_girths_code0", "1"}};
    // Builds one syinf inventory record with an id, J, IG and a Hide flag.
    const auto inner = [](const char *id, const char *j, const char *ig, const char *hide) {
        return QStringLiteral("<RECORD><FIELD fieldname=\"InvItemId\" value=\"%1\"/><FIELD fieldname=\"J\" value=\"%2\"/>"
                              "<FIELD fieldname=\"IG\" value=\"%3\"/><FIELD fieldname=\"Hide\" value=\"%4\"/></RECORD>")
            .arg(id, j, ig, hide);
    };
    // IF3 is hidden and IF4 has an empty Hide, which counts as not hidden.
    source.inventory = QStringLiteral("<INVITEM InvCode=\"syinf\">%1%2%3%4</INVITEM>")
                           .arg(inner("IF1", "8.5", "30", "0"), inner("IF2", "11.8", "38.6", "0"),
                                inner("IF3", "14", "44", "1"), inner("IF4", "6", "22", ""));
    // An imperial hull output of run type 0 whose measurement-trim HBI 3.9 becomes each
    // foretriangle's JZ.
    source.output = QStringLiteral("<rav_xml_datafile><hxt_output hxtrun_type=\"0\" units=\"imperial\">"
                                   "<mtrim><HBI>3.9</HBI></mtrim></hxt_output></rav_xml_datafile>");
    const xml::Document d = Transform(source, TCertFamily::famSY);
    // j1 and ig1 come from IF1, the first inventory record, not from the largest J. The mizzen
    // girths appear because no mizzen area is declared.
    const std::map<const char *, const char *> texts = {
        {"sailNumber", "CAY 42"}, {"jz", "0"},           {"ib", "0"},        {"fsta", "2"},
        {"furl", "0"},            {"inf", "2"},          {"jmp", "1"},       {"mdl1", "0.685"},
        {"mdl1Print", "0.000"},   {"mdl1y", "0.400"},    {"mdl1yPrint", "0.400"},
        {"j1", "8.500"},          {"ig1", "30.000"},     {"have_girths_jib", "0"}, {"have_girths_code0", "1"},
        {"mgl", "(missing)"},     {"hb", "(missing)"},   {"mgly", "5.00"},   {"hby", "0.400"},
    };
    for (const auto &[name, text] : texts)
        EXPECT_EQ(Text(d, name), QString::fromUtf8(text)) << name;
    // the hull output is imperial
    EXPECT_EQ(d.root().firstChildElement("area_main").attribute("units"), "ft²");

    TBoatDiagram loaded;
    loaded.load(d);
    // not hidden, J descending, the first FFurlers furled, at the sheer height
    const std::vector<TMuForetriangle> expected = {
        {QStringLiteral("IF2"), 38.6, 11.8, 3.9, TFTfurlervalue::ftfYes, false},
        {QStringLiteral("IF1"), 30, 8.5, 3.9, TFTfurlervalue::ftfYes, false},
        {QStringLiteral("IF4"), 22, 6, 3.9, TFTfurlervalue::ftfNo, false},
    };
    EXPECT_EQ(loaded.foretriangles, expected);
    EXPECT_FALSE(loaded.have_girths_jib);
    EXPECT_DOUBLE_EQ(loaded.mdl1Print, 0);
    EXPECT_DOUBLE_EQ(loaded.mdl1, 0.685);
    const QString xmlText = QString::fromUtf8(d.toBytes());
    // Furlers are written as the words true and false in the document.
    EXPECT_TRUE(xmlText.contains("<furler>true</furler>")) << xmlText.toStdString();
    EXPECT_TRUE(xmlText.contains("<furler>false</furler>"));

    // the main's girths when its area is the declared one (to the hundredth) or none is declared
    for (const auto &[declared, written] : std::vector<std::pair<const char *, bool>>{
             {"409.99", true}, {"409.994", true}, {"", true}, {"410", false}}) {
        // Each iteration replaces the field list, so only SY_SA_Main is set.
        source.fields = {{"SY_SA_Main", declared}};
        EXPECT_EQ(Text(Transform(source, TCertFamily::famSY), "mgl") == "14.20", written) << declared;
    }
    // A declared mizzen area of 75 differs from gsd's 80, so the mizzen girths are dropped.
    source.fields = {{"SY_SA_Mizzen", "75"}};
    EXPECT_EQ(Text(Transform(source, TCertFamily::famSY), "mgly"), "(missing)");
}

// ------------------------------------------------------------------ records

void SetField(TZanDatRecord &r, const char *name, const TFieldValue &v) { r.GetDatField(QString::fromLatin1(name))->SetValue(v); }
// Real values go through the same named lookup as SetField.
void SetFloat(TZanDatRecord &r, const char *name, double v) { SetField(r, name, TFieldValue::Real(v)); }

using diagramtest::AddSail;

// A small yacht of the certificate type `code`: rig, a mainsail, a headsail.
void SmallYacht(TZanDatRecord &r, const char *code, bool metric = true) {
    // The override code picks the certificate type and so the family and stylesheet.
    r.Field_Override->SetAsString(QString::fromLatin1(code));
    SetField(r, "Metric", TFieldValue::Integer(metric ? 1 : 0));
    r.Field_YachtName->SetAsString(QStringLiteral("Tern"));
    r.Field_SailNo->SetAsString(QStringLiteral("GBR 7"));
    // LOA is left unset, so the document derives it as 1.16 × (J + E) = 1.16 × 7.8.
    for (const auto &[name, v] : std::vector<std::pair<const char *, double>>{
             {"P", 12}, {"E", 4}, {"BAS", 1.5}, {"J", 3.8}, {"IG", 12.4}, {"ISP", 13}, {"SFJ", 0.1},
             {"MDL1", 0.2}, {"MDT1", 0.12}, {"TL", 1.5}})
        SetFloat(r, name, v);
    // The fixture adds an active sail of the given kind with these values.
    AddSail(r, TSailKind::skMain, {{"MGL", 3.4}, {"MGM", 2.5}, {"MGU", 1.5}, {"MGT", 0.8}, {"HB", 0.15}});
    AddSail(r, TSailKind::skJib, {{"LPG", 5.8}, {"JGM", 2.9}});
}

// A byte snapshot of the record, used to prove that building a diagram changes nothing.
QByteArray RecordXml(TZanDatRecord &r) {
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    const double version = r.Version;
    r.SaveToXML(doc.root());
    // Version is restored after SaveToXML so that taking the snapshot does not itself change the
    // record.
    r.Version = version;
    return doc.toBytes();
}

TEST(DiagramDocument, SourceDocumentOfARecord) {
    QFile file(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // stored output, and a gsd of an earlier diagram that must not survive
    text.replace("</ZAN>", "<OUTPUT><rav_xml_datafile><version>2025</version>"
                           "<hxt_output hxtrun_type=\"0\"><general><LOA>11.61</LOA></general></hxt_output>"
                           "</rav_xml_datafile></OUTPUT><gsd><MGL>99</MGL></gsd></ZAN>");
    TZanDatRecord r;
    r.LoadDatFromBytes(text, QStringLiteral("Aurora.dxt"));

    const xml::Document source = diagram::SourceDocument(r);
    const xml::Node root = source.root();
    EXPECT_EQ(root.name(), "ZAN");
    QStringList children;
    for (xml::Node c : xml::Children(root))
        children << c.name();
    // The root holds exactly INPUT, OUTPUT and gsd, in that order.
    EXPECT_EQ(children, (QStringList{"INPUT", "OUTPUT", "gsd"}));
    EXPECT_EQ(root.selectSingleNode("OUTPUT/rav_xml_datafile/hxt_output[@hxtrun_type='0']/general/LOA").text(),
              "11.61");
    EXPECT_FALSE(root.selectSingleNode("INPUT/FIELD[@fieldname='YachtName'][@value='Aurora']").isNull());
    EXPECT_FALSE(root.selectSingleNode("INPUT/SAILS").isNull());
    EXPECT_FALSE(root.selectSingleNode("INPUT/INVENTORY/INVITEM[@InvCode='syinf']").isNull());
    // gsd written afresh from the largest sails
    xml::Document gsd = xml::Document::create(QStringLiteral("ZAN"));
    // A reference gsd built directly from the record's largest sails, to compare against the one
    // in the source document.
    r.Greater_Sails_Dimensions(gsd.root());
    // The source is reparsed from its bytes so the comparison also covers its serialised form.
    EXPECT_EQ(xml::Document::parseText(source.toBytes()).root().firstChildElement("gsd").childElements().size(),
              gsd.root().firstChildElement("gsd").childElements().size());
    EXPECT_EQ(root.firstChildElement("gsd").firstChildElement("MGL").text(),
              gsd.root().firstChildElement("gsd").firstChildElement("MGL").text());
    EXPECT_NE(root.firstChildElement("gsd").firstChildElement("MGL").text(), "99");
}

// The performance features set here must appear only as legacy fields of the source document,
// while the record's own FSTA, IB and NOBS stay as they were.
TEST(DiagramDocument, PerformanceFeaturesAreLegacyFieldsOfTheDocumentOnly) {
    TZanDatRecord r;
    SmallYacht(r, "RAV");
    SetField(r, "FSTA", TFieldValue::Integer(2));
    SetField(r, "IB", TFieldValue());
    SetField(r, "NOBS", TFieldValue::Boolean(false));
    r.PerformanceFeatures.SetSelected(TPerformanceFeature::pfBackstay, 0);   // not installed
    r.PerformanceFeatures.SetSelected(TPerformanceFeature::pfForestay, 1);   // adjustable
    r.PerformanceFeatures.SetSelected(TPerformanceFeature::pfRunning_backstays, 1);
    r.PerformanceFeatures.SetSelected(TPerformanceFeature::pfInner_forestay, 2);
    r.RecalculateDerived();
    // Three snapshots of the record, its bytes, its field generation and its version, are compared
    // after the diagram is built.
    const QByteArray before = RecordXml(r);
    const std::uint64_t generation = r.FieldGeneration();
    const double version = r.Version;

    const xml::Document source = diagram::SourceDocument(r);
    const auto value = [&source](const char *name) {
        return source.root().selectSingleNode(QStringLiteral("INPUT/FIELD[@fieldname='%1']").arg(name)).attribute("value");
    };
    // Backstay not installed gives NOBS 1, an adjustable forestay gives FSTA 1 over the record's
    // 2, running backstays give IB 1 over a null, and inner forestay 2 gives IC 0 and INF 0.
    EXPECT_EQ(value("NOBS"), "1");
    EXPECT_EQ(value("FSTA"), "1");
    EXPECT_EQ(value("IB"), "1");
    EXPECT_EQ(value("IC"), "0");
    EXPECT_EQ(value("INF"), "0");
    const xml::Document d = diagram::DiagramDocument(r);
    EXPECT_EQ(Text(d, "nobs"), "1");
    EXPECT_EQ(Text(d, "fsta"), "1");
    EXPECT_EQ(Text(d, "ib"), "1");
    EXPECT_EQ(Text(d, "inf"), "0");

    // the caller's record is as it was
    EXPECT_EQ(r.GetDatField("FSTA")->AsInteger(), 2);
    EXPECT_TRUE(r.GetDatField("IB")->IsNull());
    EXPECT_FALSE(r.GetDatField("NOBS")->AsBoolean());
    EXPECT_EQ(r.FieldGeneration(), generation);
    EXPECT_EQ(r.Version, version);
    EXPECT_EQ(RecordXml(r), before);
    // CreateDiagramData also applies the features (fsta 1) and also leaves the record unchanged.
    const auto data = diagram::CreateDiagramData(r, 500);
    EXPECT_EQ(data->fsta, 1);
    EXPECT_EQ(r.FieldGeneration(), generation);
    EXPECT_EQ(RecordXml(r), before);
}

TEST(DiagramDocument, FamilyChoosesTheStylesheet) {
    // RAV and LITE use the standard stylesheet, MUIN the multihull one with no hbi, and SYCL the
    // superyacht one, version 2.00.
    for (const auto &[code, version, hasHbi] : std::vector<std::tuple<const char *, const char *, bool>>{
             {"RAV", "1.13", true}, {"LITE", "1.13", true}, {"MUIN", "1.13", false}, {"SYCL", "2.00", true}}) {
        TZanDatRecord r;
        SmallYacht(r, code);
        const xml::Document d = diagram::DiagramDocument(r);
        EXPECT_EQ(d.root().attribute("version"), version) << code;
        EXPECT_EQ(Text(d, "hbi") != "(missing)", hasHbi) << code;
    }
}

TEST(DiagramDocument, SideSetsWidthAndHeight) {
    TZanDatRecord r;
    SmallYacht(r, "RAV");
    // A side of 0 or below keeps the default 1654; 800 and 6000 are taken as given; width is
    // replaced in place, never duplicated.
    for (const auto &[side, expected] : std::vector<std::pair<int, const char *>>{
             {0, "1654"}, {-5, "1654"}, {800, "800"}, {6000, "6000"}}) {
        const xml::Document d = diagram::DiagramDocument(r, side);
        EXPECT_EQ(Text(d, "width"), expected) << side;
        EXPECT_EQ(Text(d, "height"), expected) << side;
        EXPECT_EQ(d.root().childElements("width").size(), 1u);
    }
    const auto data = diagram::CreateDiagramData(r, 800);
    EXPECT_EQ(data->width, 800);
    EXPECT_EQ(data->height, 800);

    // a document without size elements gets them
    xml::Document bare = xml::Document::parseText("<boat><loa>1</loa></boat>");
    // ApplySide adds width and height when the document has none.
    diagram::ApplySide(bare, 320);
    EXPECT_EQ(Text(bare, "width"), "320");
    EXPECT_EQ(Text(bare, "height"), "320");

    // The XML text begins with a UTF-8 declaration and keeps the unit characters unescaped.
    const QString text = diagram::DiagramDocumentXml(r, 800);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains("<boat version=\"1.13\">"));
    EXPECT_TRUE(text.contains("<width>800</width>"));
    EXPECT_TRUE(text.contains("units=\"m²\""));
}

TEST(DiagramDocument, LengthOverallOfTheRecordReplacesTheDocuments) {
    // the superyacht's hull output has its own LOA; the record's wins in the diagram
    TZanDatRecord sy;
    SmallYacht(sy, "SYIN");
    sy.Field_LOA->SetAsFloat(12.5);
    // The record's XML is created first when it has no root yet.
    if (sy.xmlDat.root().isNull())
        sy.InitXmlDat();
    sy.xmlDat.root().appendChild("OUTPUT").appendChild("rav_xml_datafile").appendChild("hxt_output").setAttribute(
        "hxtrun_type", QStringLiteral("0"));
    sy.OutputNode().selectSingleNode("rav_xml_datafile/hxt_output").appendChild("general").appendChild("LOA").setText(
        QStringLiteral("13"));
    // The document keeps the hull output's LOA, while CreateDiagramData replaces it with the
    // record's 12.5.
    EXPECT_EQ(Text(diagram::DiagramDocument(sy), "loa"), "13.000");
    EXPECT_DOUBLE_EQ(diagram::CreateDiagramData(sy)->loa, 12.5);

    // without LOA the document's 1.16 * (J + E)
    TZanDatRecord r;
    SmallYacht(r, "RAV");
    const auto d = diagram::CreateDiagramData(r);
    // 1.16 × 7.8 = 9.048 and 0.9 × 9.048 = 8.1432, each within 5e-4 because they are written to
    // three decimals; hbi is 0.092 × 9.048 = 0.832416, unrounded, hence 1e-9.
    EXPECT_NEAR(d->loa, 1.16 * 7.8, 5e-4);
    EXPECT_NEAR(d->safp, 0.9 * 1.16 * 7.8, 5e-4);
    EXPECT_NEAR(d->hbi, 0.092 * 1.16 * 7.8, 1e-9);
}

TEST(DiagramDocument, SmallYachtOfEachFamilyLoads) {
    // Every family in metric and imperial loads with the same rig and sail values; only the area
    // unit, the sail number form and whether measurements show differ.
    for (const char *code : {"RAV", "CLUB", "LITE", "MUIN", "SYIN"}) {
        for (const bool metric : {true, false}) {
            TZanDatRecord r;
            SmallYacht(r, code, metric);
            const auto d = diagram::CreateDiagramData(r);
            const std::string label = std::string(code) + (metric ? " metric" : " imperial");
            EXPECT_EQ(d->width, 1654) << label;
            EXPECT_DOUBLE_EQ(d->p, 12) << label;
            EXPECT_DOUBLE_EQ(d->ig, 12.4) << label;
            EXPECT_DOUBLE_EQ(d->mgl, 3.4) << label;
            EXPECT_DOUBLE_EQ(d->mgl_measured, 3.4) << label;
            EXPECT_GT(d->mgm_height, 0.3) << label;
            EXPECT_LT(d->mgm_height, 0.7) << label;
            EXPECT_DOUBLE_EQ(d->lpg, 5.8) << label;
            EXPECT_GT(d->area_main, 0) << label;
            EXPECT_EQ(d->area_main_unit, metric ? "m²" : "ft²") << label;
            EXPECT_EQ(d->area_code0_color, "$FF0000") << label;
            EXPECT_EQ(d->yachtName, "Tern") << label;
            // Families other than superyacht write the sail number with a carriage return in place
            // of the space.
            EXPECT_EQ(d->sailNumber, QString(code).startsWith("SY") ? "GBR 7" : "GBR\r7") << label;
            EXPECT_DOUBLE_EQ(d->mdl1, 0.2) << label;
            EXPECT_DOUBLE_EQ(d->mdl1Print, 0.2) << label;
            // Only the light certificate hides the measurements.
            EXPECT_EQ(d->ShowMeasurements(), std::string(code) != "LITE") << label;
        }
    }
}

TEST(DiagramDocument, ExampleYachts) {
    for (const char *name : {"Aurora", "Kittiwake", "Osprey_2019", "Albatross"}) {
        TZanDatRecord r;
        r.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/%1.dxt").arg(name));
        const auto d = diagram::CreateDiagramData(r);
        EXPECT_DOUBLE_EQ(d->loa, r.Field_LOA->AsFloat()) << name;
        EXPECT_DOUBLE_EQ(d->p, r.Field_P->AsFloat()) << name;
        EXPECT_GT(d->area_main, 0) << name;
        EXPECT_GT(d->hbi, 0) << name;
    }
    // the superyacht's inner foretriangle, furled on its furler
    TZanDatRecord albatross;
    albatross.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Albatross.dxt"));
    const auto d = diagram::CreateDiagramData(albatross);
    // Albatross has one foretriangle, IF1, furled, whose JZ is the sheer height.
    ASSERT_EQ(d->foretriangles.size(), 1u);
    EXPECT_EQ(d->foretriangles[0].ftid, "IF1");
    EXPECT_DOUBLE_EQ(d->foretriangles[0].j, 11.8);
    EXPECT_DOUBLE_EQ(d->foretriangles[0].i, 38.6);
    EXPECT_EQ(d->foretriangles[0].furler, TFTfurlervalue::ftfYes);
    EXPECT_DOUBLE_EQ(d->foretriangles[0].jz, d->hbi);
    EXPECT_DOUBLE_EQ(d->j1, 11.8);
    EXPECT_TRUE(d->superyacht());
}

TEST(DiagramDocument, GirthsThatCannotBePlacedFailTheDiagram) {
    TZanDatRecord r;
    SmallYacht(r, "RAV");
    // A second mainsail is added with MGM 4, equal to E, so the girth height cannot be computed.
    AddSail(r, TSailKind::skMain, {{"MGL", 4.5}, {"MGM", 4}, {"MGU", 3}, {"MGT", 2}, {"HB", 0.2}});   // MGM = E
    // ErrorOf runs the call and returns its error message.
    EXPECT_EQ(ErrorOf([&] { diagram::CreateDiagramData(r); }),
              "Error computing girth height, check mainsail girths (xa=xb)");
}

TEST(DiagramDocument, StylesheetsCompiledOncePerProcess) {
    TZanDatRecord r;
    SmallYacht(r, "MUIN");
    // The first call compiles the stylesheet if needed; further calls must reuse it.
    diagram::DiagramDocument(r);
    const int compiled = diagram::DiagramStylesheetCompileCount();
    for (int i = 0; i < 3; ++i)
        diagram::DiagramDocument(r);
    EXPECT_EQ(diagram::DiagramStylesheetCompileCount(), compiled);
}

// An override next to the executable replaces the embedded stylesheet on the
// next diagram and is compiled once; removed, the embedded one is back.
TEST(DiagramDocument, OverrideStylesheetNextToTheExecutable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString savedFolder = program::ExecutableFolder();
    program::SetExecutableFolder(dir.path());
    // The destructor puts back the executable folder and clears the resource cache, even when an
    // ASSERT ends the test early.
    struct Restore {
        QString folder;
        ~Restore() {
            program::SetExecutableFolder(folder);
            TResourceDM::Instance().Reset();
        }
    } restore{savedFolder};
    // The cache is cleared so a stylesheet cached by an earlier test cannot hide the override.
    TResourceDM::Instance().Reset();

    TZanDatRecord r;
    SmallYacht(r, "RAV");
    EXPECT_EQ(diagram::DiagramDocument(r).root().attribute("version"), "1.13");
    const int compiled = diagram::DiagramStylesheetCompileCount();

    QFile file(QDir(dir.path()).filePath(QStringLiteral("BoatDrawing1.xsl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A minimal stylesheet that writes only a version and loa 7.
    file.write("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
               "<xsl:template match='/'><boat version='9'><loa>7</loa></boat></xsl:template></xsl:stylesheet>");
    file.close();
    // Two diagrams with the override compile it once, so the count rises by one.
    for (int i = 0; i < 2; ++i) {
        const auto d = diagram::CreateDiagramData(r);
        EXPECT_DOUBLE_EQ(d->loa, 7);
        // A field the override does not write loads as 0.
        EXPECT_DOUBLE_EQ(d->p, 0);   // a field the override does not write loads as 0
        // have_girths_jib loads as true when the document has no such element.
        EXPECT_TRUE(d->have_girths_jib);
    }
    EXPECT_EQ(diagram::DiagramStylesheetCompileCount(), compiled + 1);

    ASSERT_TRUE(file.remove());
    // With the file removed, the embedded stylesheet is back and is compiled again, making two
    // compiles in all.
    EXPECT_EQ(diagram::DiagramDocument(r).root().attribute("version"), "1.13");
    EXPECT_EQ(diagram::DiagramStylesheetCompileCount(), compiled + 2);
}

} // namespace
