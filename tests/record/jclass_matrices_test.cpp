/*
 * Tests TMDMMatrix and TJClassCustomData: multiplier cells keyed by a speed row and an angle
 * column, and their load from and save to the INPUT element. Add stores a cell only when both keys
 * are exact members of Speeds and Angles, replaces an existing cell's multiplier in place and sets
 * Modified only when something changes. LoadFromXML replaces everything from a JCLASS element
 * through those same rules and ends with Modified false; non-numeric attributes throw a message
 * naming the element path. SaveToXML writes shortest round-trip decimals, reuses an existing
 * JCLASS element and clears Modified.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "record/jclass_matrices.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Cells = std::vector<TMaxDraftMultiplier>;


// Wraps the given markup in ZAN and INPUT elements, the element LoadFromXML and SaveToXML are
// given through Input.
xml::Document InputDoc(const char *inputContent) {
    return xml::Document::parseText(QStringLiteral("<ZAN><INPUT>%1</INPUT></ZAN>").arg(QString::fromUtf8(inputContent)).toUtf8(),
                                    "jclass test");
}

xml::Node Input(const xml::Document &doc) { return doc.root().firstChildElement("INPUT"); }

// Row keys 6 and 8.5 and column keys 0.3 and 0.45 with no cells yet; Add needs the keys in place
// before any cell can be stored.
TMDMMatrix KeyedMatrix() {
    TMDMMatrix m;
    m.TagName = QStringLiteral("rtmult");
    m.Speeds = {6, 8.5};
    m.Angles = {0.3, 0.45};
    return m;
}

// ---------------------------------------------------------------- Add

TEST(MDMMatrix, AddKeepsOnlyCellsOnTheKeysAndReplacesChangedMultipliers) {
    // Each step clears Modified, adds one cell and checks both the flag and the whole cell list,
    // which keeps insertion order.
    const struct {
        TMaxDraftMultiplier added;
        bool modifies;
        Cells after;
    } steps[] = {
        {{6, 0.3, 1.1}, true, {{6, 0.3, 1.1}}},
        {{7, 0.3, 1.2}, false, {{6, 0.3, 1.1}}},                  // speed not a row key
        {{6, 0.35, 1.2}, false, {{6, 0.3, 1.1}}},                 // angle not a column key
        {{6.0000001, 0.3, 1.2}, false, {{6, 0.3, 1.1}}},          // keys match exactly or not at all
        {{8.5, 0.45, 0.9}, true, {{6, 0.3, 1.1}, {8.5, 0.45, 0.9}}},
        {{6, 0.3, 1.1}, false, {{6, 0.3, 1.1}, {8.5, 0.45, 0.9}}},  // same multiplier: no change
        {{6, 0.3, 1.3}, true, {{6, 0.3, 1.3}, {8.5, 0.45, 0.9}}},   // replaced in place
    };
    TMDMMatrix m = KeyedMatrix();
    for (size_t i = 0; i < std::size(steps); ++i) {
        m.Modified = false;
        m.Add(steps[i].added);
        EXPECT_EQ(m.Modified, steps[i].modifies) << "step " << i;
        EXPECT_EQ(m.Multis, steps[i].after) << "step " << i;
    }
    // Find needs both keys: (8.5, 0.3) is a valid key pair without a cell, so it gives nullptr.
    ASSERT_NE(m.Find(8.5, 0.45), nullptr);
    EXPECT_EQ(m.Find(8.5, 0.45)->Multiplier, 0.9);
    EXPECT_EQ(m.Find(8.5, 0.3), nullptr);
}

TEST(JClassCustomData, DefaultsAndModifiedFollowsTheMatrices) {
    TJClassCustomData jc;
    // tmult starts at 0 and each matrix gets its tag and angle attribute name from the
    // constructor.
    EXPECT_EQ(jc.tmult, 0);
    EXPECT_EQ(jc.rtmult.TagName, "rtmult");
    EXPECT_EQ(jc.rtmult.AngleName, "Fn");
    EXPECT_EQ(jc.hdmult.TagName, "hdragmult");
    EXPECT_EQ(jc.hdmult.AngleName, "heel");
    EXPECT_FALSE(jc.Modified());

    jc.hdmult.Speeds = {5};
    jc.hdmult.Angles = {10};
    // One matrix being modified is enough for the aggregate flag.
    jc.hdmult.Add({5, 10, 1.5});
    EXPECT_TRUE(jc.Modified());
    // SetModified(false) clears the matrices' own flags too, as hdmult.Modified shows.
    jc.SetModified(false);
    EXPECT_FALSE(jc.Modified());
    EXPECT_FALSE(jc.hdmult.Modified);
    jc.SetModified(true);
    EXPECT_TRUE(jc.Modified());

    // Saving clears the flag even when the document had no JCLASS element yet.
    auto doc = InputDoc("");
    jc.rtmult.Modified = true;
    jc.SaveToXML(Input(doc));
    EXPECT_FALSE(jc.Modified());
}

// ---------------------------------------------------------------- load

TEST(JClassCustomData, LoadAppliesTheAddRules) {
    // The rows list has a space after a comma, which must still parse; the element with row 7, the
    // element named other and the repeated (6, 0.3) cell test the Add rules through loading.
    const auto doc = InputDoc(R"(<FIELD fieldname="LOA" value="30"/>
      <JCLASS tmult="1.025">
        <rtmult rows="6, 8.5,10" cols="0.3,0.45">
          <element row="6" col="0.3" multiplier="0.98"/>
          <element row="7" col="0.3" multiplier="5"/>
          <element row="8.5" col="0.45" multiplier="1.01"/>
          <element row="6" col="0.3" multiplier="0.97"/>
          <other row="10" col="0.3" multiplier="4"/>
          <element row="10" col="0.45"/>
        </rtmult>
        <hdragmult rows="4" cols="15,25"><element row="4" col="25" multiplier="1.2"/></hdragmult>
      </JCLASS>)");
    TJClassCustomData jc;
    jc.LoadFromXML(Input(doc));

    // tmult is read from the JCLASS attribute, the key lists from rows and cols.
    EXPECT_EQ(jc.tmult, 1.025);
    EXPECT_EQ(jc.rtmult.Speeds, (std::vector<double>{6, 8.5, 10}));
    EXPECT_EQ(jc.rtmult.Angles, (std::vector<double>{0.3, 0.45}));
    // row 7 is no key, the second cell (6, 0.3) replaces the first, a missing multiplier reads 0
    EXPECT_EQ(jc.rtmult.Multis, (Cells{{6, 0.3, 0.97}, {8.5, 0.45, 1.01}, {10, 0.45, 0}}));
    // The second matrix loads independently from its own element.
    EXPECT_EQ(jc.hdmult.Speeds, (std::vector<double>{4}));
    EXPECT_EQ(jc.hdmult.Multis, (Cells{{4, 25, 1.2}}));
    // Loading does not count as a modification.
    EXPECT_FALSE(jc.Modified());
}

TEST(JClassCustomData, MissingPartsLoadAsZeroAndEmpty) {
    const struct {
        const char *input;
        double tmult;
        size_t rtSpeeds, hdSpeeds;
    } cases[] = {
        {"", 0, 0, 0},                                                          // no JCLASS at all
        {"<JCLASS/>", 0, 0, 0},
        {R"(<JCLASS tmult="2"><rtmult rows="1,2"/></JCLASS>)", 2, 2, 0},       // no cols, no hdragmult
        {R"(<JCLASS><rtmult rows="" cols=" "/><hdragmult rows="3"/></JCLASS>)", 0, 0, 1},
    };
    // A list of only spaces or an empty list gives no keys; a missing cols gives no angles, and
    // every case ends with empty Angles and Multis.
    for (const auto &c : cases) {
        // start from a filled object: loading replaces, it does not merge
        TJClassCustomData jc;
        jc.tmult = 9;
        jc.rtmult.Speeds = {1};
        jc.rtmult.Angles = {1};
        jc.rtmult.Add({1, 1, 3});
        jc.hdmult.Speeds = {7, 8};

        const auto doc = InputDoc(c.input);
        jc.LoadFromXML(Input(doc));
        EXPECT_EQ(jc.tmult, c.tmult) << c.input;
        EXPECT_EQ(jc.rtmult.Speeds.size(), c.rtSpeeds) << c.input;
        EXPECT_TRUE(jc.rtmult.Angles.empty()) << c.input;
        EXPECT_TRUE(jc.rtmult.Multis.empty()) << c.input;
        EXPECT_EQ(jc.hdmult.Speeds.size(), c.hdSpeeds) << c.input;
        // Loading clears every flag the filled object had.
        EXPECT_FALSE(jc.Modified()) << c.input;
        // loading never writes into the document
        EXPECT_EQ(Input(doc).childElements("JCLASS").size(), QByteArray(c.input).isEmpty() ? 0u : 1u);
    }
}

TEST(JClassCustomData, NonNumericEntriesFailNamingTheElement) {
    const struct {
        const char *input, *message;
    } cases[] = {
        {R"(<JCLASS><rtmult rows="6,x" cols="1"/></JCLASS>)",
         "JCLASS/rtmult (line 1): \"x\" in attribute \"rows\" is not a number"},
        {R"(<JCLASS><hdragmult rows="6,,7" cols="1"/></JCLASS>)",
         "JCLASS/hdragmult (line 1): \"\" in attribute \"rows\" is not a number"},
        {R"(<JCLASS><rtmult rows="6" cols="0.3;0.4"/></JCLASS>)",
         "JCLASS/rtmult (line 1): \"0.3;0.4\" in attribute \"cols\" is not a number"},
        {R"(<JCLASS><rtmult rows="6" cols="1"><element row="6" col="1" multiplier="big"/></rtmult></JCLASS>)",
         "JCLASS/rtmult/element (line 1): \"big\" in attribute \"multiplier\" is not a number"},
        {R"(<JCLASS tmult="n/a"/>)", "JCLASS (line 1): \"n/a\" in attribute \"tmult\" is not a number"},
    };
    for (const auto &c : cases) {
        TJClassCustomData jc;
        // tmult is preset to 4 so the check below shows it survives the failed load.
        jc.tmult = 4;
        const auto doc = InputDoc(c.input);
        EXPECT_EQ(ErrorOf([&] { jc.LoadFromXML(Input(doc)); }), c.message) << c.input;
        EXPECT_EQ(jc.tmult, 4) << "a failed load keeps the data: " << c.input;
    }
}

// ---------------------------------------------------------------- save

TEST(JClassCustomData, SaveWritesShortestInvariantDecimals) {
    TJClassCustomData jc;
    jc.tmult = 1.025;
    jc.rtmult.Speeds = {6, 8.5};
    jc.rtmult.Angles = {0.3, 0.45};
    // 0.1 + 0.2 is not exactly 0.3 in binary, so the shortest text that reads back to the same
    // double is 0.30000000000000004.
    jc.rtmult.Add({8.5, 0.3, 0.1 + 0.2});
    jc.rtmult.Add({6, 0.45, 1});

    auto doc = InputDoc(R"(<FIELD fieldname="LOA"/>)");
    jc.SaveToXML(Input(doc));
    const xml::Node jclass = Input(doc).firstChildElement("JCLASS");
    ASSERT_TRUE(jclass);
    EXPECT_EQ(jclass.attribute("tmult"), "1.025");
    const xml::Node rt = jclass.firstChildElement("rtmult");
    // Keys are joined with commas and no spaces, in stored order.
    EXPECT_EQ(rt.attribute("rows"), "6,8.5");
    EXPECT_EQ(rt.attribute("cols"), "0.3,0.45");
    const auto elements = rt.childElements("element");
    ASSERT_EQ(elements.size(), 2u);
    // Elements follow the cell list in insertion order, so the 8.5 cell comes first; a whole
    // number is written without a decimal point.
    EXPECT_EQ(elements[0].attribute("row"), "8.5");
    EXPECT_EQ(elements[0].attribute("col"), "0.3");
    EXPECT_EQ(elements[0].attribute("multiplier"), "0.30000000000000004");
    EXPECT_EQ(elements[1].attribute("multiplier"), "1");
    // an empty matrix still gets its element with empty key lists
    const xml::Node hd = jclass.firstChildElement("hdragmult");
    ASSERT_TRUE(hd);
    EXPECT_TRUE(hd.hasAttribute("rows"));
    EXPECT_EQ(hd.attribute("rows"), "");
    EXPECT_TRUE(hd.childElements().empty());
}

TEST(JClassCustomData, SaveAndLoadRoundTripAndSavingAgainReusesTheElements) {
    TJClassCustomData jc;
    jc.tmult = 0.97;
    jc.rtmult.Speeds = {6, 8, 10.25};
    jc.rtmult.Angles = {0.3, 0.35};
    jc.rtmult.Add({10.25, 0.35, 1.0625});
    jc.rtmult.Add({6, 0.3, 0.875});
    jc.hdmult.Speeds = {4, 5};
    jc.hdmult.Angles = {-15, 0, 15};
    jc.hdmult.Add({5, -15, 1.1});

    auto doc = InputDoc("");
    // The second save, after one more cell, must reuse the JCLASS element: still one JCLASS with
    // two children, and three element nodes rather than five.
    jc.SaveToXML(Input(doc));
    jc.rtmult.Add({8, 0.35, 2});
    jc.SaveToXML(Input(doc));
    EXPECT_EQ(Input(doc).childElements("JCLASS").size(), 1u);
    EXPECT_EQ(Input(doc).firstChildElement("JCLASS").childElements().size(), 2u);
    EXPECT_EQ(Input(doc).firstChildElement("JCLASS").firstChildElement("rtmult").childElements("element").size(), 3u);

    // through the file text, as a record would see it
    const auto reread = xml::Document::parseText(doc.toBytes(), "saved");
    TJClassCustomData back;
    back.LoadFromXML(Input(reread));
    EXPECT_EQ(back.tmult, jc.tmult);
    // Compares both matrices through pointer pairs, naming the tag when one differs.
    for (const auto &[loaded, saved] : {std::pair(&back.rtmult, &jc.rtmult), std::pair(&back.hdmult, &jc.hdmult)}) {
        EXPECT_EQ(loaded->Speeds, saved->Speeds) << saved->TagName.toStdString();
        EXPECT_EQ(loaded->Angles, saved->Angles) << saved->TagName.toStdString();
        EXPECT_EQ(loaded->Multis, saved->Multis) << saved->TagName.toStdString();
    }
}

} // namespace
