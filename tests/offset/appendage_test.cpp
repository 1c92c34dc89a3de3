// Appendages: type table, strip codes, placement in the hull, facets, bounds,
// XML and digest stream forms, metric conversion, validation, the manual rudder
// of legacy files and the bounding box.

#include "offset/appendage.h"
#include "offset/offset_station.h"
#include "station_support.h"
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <bit>
#include <cmath>
#include <cstring>

using geometry::MakeVector3D;
using geometry::TVector;

namespace {

// The file side of an appendage list: station X values and a change counter.
struct THost : TAppendageHost {
    // Station X positions in the order the list reports them. The StationIndex test fills this
    // before it adds an appendage.
    std::vector<double> X;
    // Counts AppendagesChanged calls. Tests take a value, make one change, then check the count
    // grew, so the exact number per change matters only where a test states it (the manual rudder
    // test).
    int Changes = 0;
    int AppendageStationCount() const override { return static_cast<int>(X.size()); }
    // at() throws std::out_of_range for an index the list should never ask for. A wrong index
    // fails the test loudly instead of reading past the vector.
    double AppendageStationX(int AIndex) const override { return X.at(static_cast<size_t>(AIndex)); }
    void AppendagesChanged() override { ++Changes; }
};

// Builds a strip owned by the appendage and sets its shape. The pointer stays valid while the
// appendage keeps the strip. The default code scNone leaves every other strip's code as it is.
TAppendageStrip *AddStrip(TAppendage &a, TVector lead, TVector chord, double thickness,
                          TAppendageStripCode code = TAppendageStripCode::scNone) {
    TAppendageStrip *s = TAppendageStrip::Create(a);
    s->Lead = lead;
    s->Chord = chord;
    s->Thickness = thickness;
    // The code is set last and through SetCode, so the uniqueness rule applies. Giving a second
    // strip scRoot here takes the root code from the strip that had it, as the strip code test
    // checks.
    s->SetCode(code);
    return s;
}

// Absolute tolerance of 1e-9 on each coordinate. The optional label names the case in a failure
// message, since many tests loop over case tables.
void ExpectVector(const TVector &actual, double x, double y, double z, const char *what = "") {
    EXPECT_NEAR(actual.x, x, 1e-9) << what;
    EXPECT_NEAR(actual.y, y, 1e-9) << what;
    EXPECT_NEAR(actual.z, z, 1e-9) << what;
}

// Compares bit patterns, not values. 0.0 and −0.0 count as different, and any rounding in a text
// round trip shows up. The XML and copy tests need exactness, not nearness.
bool SameBits(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

void ExpectSameVector(const TVector &a, const TVector &b, const char *what) {
    EXPECT_TRUE(SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z))
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// An `offset` element holding the given appendage markup, parsed.
xml::Document OffsetDocument(const QByteArray &inner) {
    return xml::Document::parseText("<?xml version=\"1.0\"?>\n<root>\n<offset>\n" + inner + "</offset>\n</root>\n",
                                    QStringLiteral("test.xml"));
}

xml::Node OffsetOf(const xml::Document &doc) { return doc.root().firstChildElement("offset"); }

// One "severity: description" string per validation item, in the order the items were added. Tests
// compare whole lists, so both order and count are checked.
QStringList Messages(const TZANValidation &vl) {
    QStringList r;
    for (const auto &item : vl.Items())
        r << validation::SeverityName(item.Severity) + QStringLiteral(": ") + item.Description;
    return r;
}

// ---------------------------------------------------------------- type table

TEST(AppendageTypes, TableOrderAndLookups) {
    // The table is not sorted by code: 7 comes before 4, and 8 and 9 come after 5. AppTypeIndex
    // must return the table position, not anything derived from the code.
    const std::vector<std::pair<int, const char *>> expected = {
        {2, "Rudder"}, {3, "Board"}, {7, "Asymmetric board"}, {4, "Pivoting centerboard"},
        {8, "Lifting centerboard"}, {5, "DSS/Foil"}, {6, "Strut drive skeg"}, {9, "Above waterline"}};
    ASSERT_EQ(AppTypes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto &[code, name] = expected[i];
        EXPECT_EQ(AppTypes()[i].Code, code);
        EXPECT_EQ(AppTypes()[i].Name, QString::fromLatin1(name));
        EXPECT_EQ(AppTypeIndex(code), static_cast<int>(i));
        EXPECT_EQ(AppTypeByCode(code).Name, QString::fromLatin1(name));
        // The name is upper-cased before the lookup, so a match here shows the name search ignores
        // case.
        EXPECT_EQ(AppTypeByName(QString::fromLatin1(name).toUpper()).Code, code) << "names ignore case";
    }
    // Codes outside the table give index −1 and an empty entry (code 0, empty name) instead of
    // throwing.
    for (int unknown : {0, 1, 10, -2, 255}) {
        EXPECT_EQ(AppTypeIndex(unknown), -1) << unknown;
        EXPECT_EQ(AppTypeByCode(unknown).Code, 0) << unknown;
        EXPECT_TRUE(AppTypeByCode(unknown).Name.isEmpty()) << unknown;
    }
    EXPECT_EQ(AppTypeByName(QStringLiteral("Keel")).Code, 0);
    EXPECT_TRUE(AppTypeByName(QStringLiteral("Keel")).Name.isEmpty());
    // Name() is looked up from AppType in the table each time. Changing AppType to the unknown 1
    // gives an empty name.
    TAppendage a;
    a.AppType = 8;
    EXPECT_EQ(a.Name(), QStringLiteral("Lifting centerboard"));
    a.AppType = 1;
    EXPECT_TRUE(a.Name().isEmpty());
}

// ---------------------------------------------------------------- strip codes

TEST(AppendageStripCode, RootAndRetractedAreUniqueWithinAnAppendage) {
    TAppendage a;
    TAppendageStrip *s1 = TAppendageStrip::Create(a);
    TAppendageStrip *s2 = TAppendageStrip::Create(a);
    TAppendageStrip *s3 = TAppendageStrip::Create(a);
    s1->SetCode(TAppendageStripCode::scRoot);
    s3->SetCode(TAppendageStripCode::scRetracted);
    EXPECT_EQ(a.Root(), s1);
    // The integer overload with 1 means root. s1 loses the root code to s2, and the retracted
    // strip s3 is left alone.
    s2->SetCode(1);
    EXPECT_EQ(s1->Code(), TAppendageStripCode::scNone) << "the second root resets the first";
    EXPECT_EQ(s2->Code(), TAppendageStripCode::scRoot);
    EXPECT_EQ(s3->Code(), TAppendageStripCode::scRetracted) << "a root leaves the retracted strip alone";
    EXPECT_EQ(a.Root(), s2);
    // Code 2 is retracted and behaves the same way: s3 gives it up to s1, and the root strip is
    // untouched.
    s1->SetCode(2);
    EXPECT_EQ(s3->Code(), TAppendageStripCode::scNone);
    EXPECT_EQ(s1->Code(), TAppendageStripCode::scRetracted);
    EXPECT_EQ(s2->Code(), TAppendageStripCode::scRoot);
    // Clearing the root leaves no root at all; no other strip is promoted. Setting none never
    // resets another strip, because none is not unique.
    s2->SetCode(0);
    EXPECT_EQ(a.Root(), nullptr);
    EXPECT_EQ(s1->Code(), TAppendageStripCode::scRetracted) << "none is not unique";
    s3->SetCode(0);
    EXPECT_EQ(s1->Code(), TAppendageStripCode::scRetracted);

    // a strip brought in with a unique code takes it over
    auto extra = std::make_unique<TAppendageStrip>();
    extra->SetCode(TAppendageStripCode::scRetracted);
    // Insert takes ownership of the detached strip, sets its owner, and places it at index 0. Its
    // retracted code then takes over, so s1 drops to none.
    TAppendageStrip *inserted = a.Insert(0, std::move(extra));
    EXPECT_EQ(inserted->Owner(), &a);
    EXPECT_EQ(a.IndexOf(inserted), 0);
    EXPECT_EQ(s1->Code(), TAppendageStripCode::scNone);
}

TEST(AppendageStripCode, IntegerOutsideZeroToTwoIsRefused) {
    TAppendage a;
    TAppendageStrip *s = TAppendageStrip::Create(a);
    s->SetCode(TAppendageStripCode::scRoot);
    // 3 is just past the range and −1 just before it. 256 would become the valid 0 if it were cut
    // to a byte, so its refusal shows the whole integer is checked.
    for (int bad : {3, -1, 256}) {
        try {
            s->SetCode(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const EOffsetError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("%1 is not a valid strip code").arg(bad));
        }
        EXPECT_EQ(s->Code(), TAppendageStripCode::scRoot) << "a refused code changes nothing";
    }
}

TEST(AppendageStripCode, NamesAndColours) {
    TAppendageStrip s;
    // Each code's display name carries its number. Only none has the default, invalid QColor; root
    // and retracted have fixed colours.
    const struct {
        int code;
        const char *name;
        QColor color;
    } cases[] = {{0, "0-none", QColor()}, {1, "1-root", QColor(255, 0, 255)}, {2, "2-retracted", QColor(0, 255, 0)}};
    for (const auto &c : cases) {
        s.SetCode(c.code);
        EXPECT_EQ(s.Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(s.Color(), c.color) << c.name;
        EXPECT_EQ(s.Color().isValid(), c.code != 0);
    }
}

// Trail is Lead + Chord: (1, 2, 3) + (10, −1, 0.5) = (11, 1, 3.5). A strip made by Create alone
// has zero lead, chord and thickness and code none.
TEST(AppendageStrip, TrailAndNeighbours) {
    TAppendage a;
    TAppendageStrip *s1 = AddStrip(a, MakeVector3D(1, 2, 3), MakeVector3D(10, -1, 0.5), 4);
    TAppendageStrip *s2 = TAppendageStrip::Create(a);
    ExpectVector(s1->Trail(), 11, 1, 3.5);
    EXPECT_EQ(s1->Previous(), nullptr);
    EXPECT_EQ(s1->Next(), s2);
    EXPECT_EQ(s2->Previous(), s1);
    EXPECT_EQ(s2->Next(), nullptr);
    ExpectVector(s2->Lead, 0, 0, 0);
    ExpectVector(s2->Chord, 0, 0, 0);
    EXPECT_EQ(s2->Thickness, 0);
    EXPECT_EQ(s2->Code(), TAppendageStripCode::scNone);
    // Deleting index 0 relinks the neighbours, so s2 is first and has no previous strip. With one
    // strip left, index 1 is out of range and throws EOffsetError.
    a.Delete(0);
    EXPECT_EQ(s2->Previous(), nullptr);
    EXPECT_THROW(a.Delete(1), EOffsetError);
}

// ---------------------------------------------------------------- placement

TEST(AppendageGeometry, AnchorFollowsTheRootElseTheFirstStrip) {
    TAppendage a;
    a.ClientAnchor = MakeVector3D(7, 8, 9);
    // Not created through an appendage, so it has no owner to take an anchor from.
    TAppendageStrip lone;
    lone.Lead = MakeVector3D(1, 2, 3);
    ExpectVector(lone.Anchor(), 1, 2, 3, "a strip of no appendage: its own leading edge");

    TAppendageStrip *s1 = AddStrip(a, MakeVector3D(1, 2, 3), MakeVector3D(10, 0, 0), 1);
    TAppendageStrip *s2 = AddStrip(a, MakeVector3D(4, 5, 6), MakeVector3D(10, 0, 0), 1);
    // With no root, x is the client anchor's 7 plus the first strip's lead x of 1, giving 8. y and
    // z come from that strip's lead alone, (2, 3). The anchor belongs to the appendage, so asking
    // s2 gives the first strip's value.
    ExpectVector(s2->Anchor(), 8, 2, 3, "no root: client anchor's x on the first strip's lead");
    s2->SetCode(TAppendageStripCode::scRoot);
    // With s2 as root, the anchor is the client anchor plus the root's lead: (7, 8, 9) + (4, 5, 6)
    // = (11, 13, 15), whichever strip is asked.
    ExpectVector(s1->Anchor(), 11, 13, 15, "client anchor + root lead");
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
}

// Rotation about X by −Rotation.x, then about Y by Rotation.y, about the anchor,
// then onto the parent anchor. With the anchor at (5, 1, 2) and V = (15, 1, −18)
// the offset from the anchor is d = (10, 0, −20).
TEST(AppendageGeometry, GlobalRotatesAboutTheAnchorThenMovesToTheParentAnchor) {
    // Sine and cosine of 30°, used to write the expected values of the ±30° cases exactly.
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    const struct {
        double rx, ry;
        bool local;
        double x, y, z;
    } cases[] = {
        {0, 0, false, 110, 0, -70},
        {90, 0, false, 110, 20, -50},             // (y, z) → (y cos − z sin, y sin + z cos)
        {0, 90, false, 120, 0, -40},              // (x, z) → (x cos − z sin, x sin + z cos)
        {90, 90, false, 100, 20, -40},            // X first: (10, 20, 0), then Y: (0, 20, 10)
        {30, 0, false, 110, 20 * s30, -50 - 20 * c30},
        {0, -30, false, 100 + 10 * c30 - 20 * s30, 0, -50 - 10 * s30 - 20 * c30},
        {-90, 0, false, 110, -20, -50},
        {90, 0, true, 10, 20, 0},                 // a local coordinate system stays at the anchor
        {0, 0, true, 10, 0, -20},
    };
    for (const auto &c : cases) {
        TAppendage a;
        a.ClientAnchor = MakeVector3D(5, 1, 2);
        a.ParentAnchor = MakeVector3D(100, 0, -50);
        a.Rotation = MakeVector3D(c.rx, c.ry, 0);
        a.LocalCoordinateSystem = c.local;
        TAppendageStrip *root = AddStrip(a, MakeVector3D(0, 0, 0), MakeVector3D(10, 0, 0), 1,
                                         TAppendageStripCode::scRoot);
        // The root lead is the origin, so the anchor is the client anchor (5, 1, 2) and d = V −
        // anchor = (10, 0, −20). Without rotation the result is (100, 0, −50) + d = (110, 0, −70).
        // In local mode the parent anchor is not added, giving (10, 0, −20).
        const TVector g = root->Global(MakeVector3D(15, 1, -18));
        const std::string what = "rx " + std::to_string(c.rx) + " ry " + std::to_string(c.ry) +
                                 (c.local ? " local" : "");
        ExpectVector(g, c.x, c.y, c.z, what.c_str());
        // Global returns a homogeneous point with h 1, not a direction.
        EXPECT_EQ(g.size, 4);
        EXPECT_EQ(g.h, 1);
    }
}

// The anchor is client anchor (0) plus root lead (0), so the parent anchor moves the rectangle to
// X 1000, Z −300. The trail is 400 further along X. The 30 thickness spreads ±15 in Y because a
// single strip has no stack direction.
TEST(AppendageGeometry, SingleStripRectangleIsThicknessWideInY) {
    TAppendage a;
    a.ParentAnchor = MakeVector3D(1000, 0, -300);
    TAppendageStrip *s = AddStrip(a, MakeVector3D(0, 0, 0), MakeVector3D(400, 0, 0), 30,
                                  TAppendageStripCode::scRoot);
    const TStripRect r = s->StripRect();
    ExpectVector(r[0], 1000, -15, -300, "lead − t/2");
    ExpectVector(r[1], 1000, 15, -300, "lead + t/2");
    ExpectVector(r[2], 1400, 15, -300, "trail + t/2");
    ExpectVector(r[3], 1400, -15, -300, "trail − t/2");
}

TEST(AppendageGeometry, StackedStripsAreThickAcrossTheStackWithCornersOnTheSameSides) {
    // a vertical stack: thickness along Y; a slanting one: perpendicular to the slant
    const struct {
        // The stack runs from the root lead (0, 0, 0) to the tip lead (100, dy, dz). With no
        // parent or client anchor, the global points equal the local ones.
        double dy, dz; // from the root's lead to the tip's lead
    } cases[] = {{0, -500}, {300, -400}, {-120, -50}};
    for (const auto &c : cases) {
        TAppendage a;
        TAppendageStrip *root = AddStrip(a, MakeVector3D(0, 0, 0), MakeVector3D(400, 0, 0), 40,
                                         TAppendageStripCode::scRoot);
        TAppendageStrip *tip = AddStrip(a, MakeVector3D(100, c.dy, c.dz), MakeVector3D(250, 0, 0), 10);
        const double len = std::hypot(c.dy, c.dz);
        const TStripRect r1 = root->StripRect(), r2 = tip->StripRect();
        const struct {
            const TStripRect &rect;
            double thickness, chord;
        } rects[] = {{r1, 40, 400}, {r2, 10, 250}};
        for (const auto &[rect, t, chord] : rects) {
            // The width vector runs from corner 0 to corner 1 across the leading edge. Its length
            // must equal the strip's thickness.
            const double wy = rect[1].y - rect[0].y, wz = rect[1].z - rect[0].z;
            EXPECT_NEAR(std::hypot(wy, wz), t, 1e-9) << "thickness across";
            // A zero dot product with the stack direction (dy, dz) means the thickness is laid out
            // perpendicular to the stack, not always along Y.
            EXPECT_NEAR(wy * c.dy + wz * c.dz, 0, 1e-9) << "perpendicular to the stack";
            // Corner 3 to corner 2 must be the same width vector, so the trailing edge is offset
            // the same way as the leading edge.
            EXPECT_NEAR(rect[2].y - rect[3].y, wy, 1e-9);
            EXPECT_NEAR(rect[2].z - rect[3].z, wz, 1e-9);
            // Corner 0 to corner 3 spans the chord along X, because every chord here has only an X
            // part.
            EXPECT_NEAR(rect[3].x - rect[0].x, chord, 1e-9);
        }
        // corner 1 of both rectangles on the same side of the stack's line
        const double side1 = (r1[0].y * c.dz - r1[0].z * c.dy) / len;
        // Same measure for the tip, taken relative to its own lead (dy, dz). −5 is minus half of
        // 10, so both rectangles put corner 0 on the same side and the side facets do not twist.
        const double side2 = ((r2[0].y - c.dy) * c.dz - (r2[0].z - c.dz) * c.dy) / len;
        EXPECT_NEAR(side1, -20, 1e-9) << c.dy << " " << c.dz;
        EXPECT_NEAR(side2, -5, 1e-9) << c.dy << " " << c.dz;
    }
}

// An appendage without strips has no facets. With three strips the expected list is the root
// rectangle, four side quads for each adjacent pair, then the tip rectangle: 1 + 4 + 4 + 1 = 10.
TEST(AppendageGeometry, FacetsAreEndRectanglesAndFourSidesPerPair) {
    TAppendage a;
    EXPECT_TRUE(a.Facets().empty());
    TAppendageStrip *s1 = AddStrip(a, MakeVector3D(0, 0, 0), MakeVector3D(400, 0, 0), 40, TAppendageStripCode::scRoot);
    TAppendageStrip *s2 = AddStrip(a, MakeVector3D(50, 0, -300), MakeVector3D(300, 0, 0), 20);
    TAppendageStrip *s3 = AddStrip(a, MakeVector3D(100, 0, -600), MakeVector3D(200, 0, 0), 10);
    const std::vector<TFacet> f = a.Facets();
    ASSERT_EQ(f.size(), 1u + 4u + 4u + 1u);
    const TStripRect r1 = s1->StripRect(), r2 = s2->StripRect(), r3 = s3->StripRect();
    auto same = [](const TFacet &a, const TFacet &b) {
        for (size_t i = 0; i < 4; ++i)
            if (!geometry::SameVector(a[i], b[i]))
                return false;
        return true;
    };
    EXPECT_TRUE(same(f.front(), r1));
    EXPECT_TRUE(same(f.back(), r3));
    for (size_t k = 0; k < 4; ++k) {
        // k1 wraps 3 back to 0, closing the loop. Side k joins edge k→k1 of one rectangle to the
        // same edge of the next, with the second pair's corners reversed so each quad is a closed
        // loop.
        const size_t k1 = (k + 1) % 4;
        EXPECT_TRUE(same(f[1 + k], TFacet{r1[k], r1[k1], r2[k1], r2[k]})) << "side " << k << " of the first pair";
        EXPECT_TRUE(same(f[5 + k], TFacet{r2[k], r2[k1], r3[k1], r3[k]})) << "side " << k << " of the second pair";
    }
}

// An empty list reports MaxID 0 and a maximum at the origin.
TEST(AppendageGeometry, BoundsIncludeTheOrigin) {
    TAppendageList list;
    EXPECT_EQ(list.MaxID(), 0);
    ExpectVector(list.MaxV(), 0, 0, 0);
    auto a = std::make_unique<TAppendage>();
    a->ID = 3;
    a->ParentAnchor = MakeVector3D(-800, -50, -200);
    AddStrip(*a, MakeVector3D(0, 0, 0), MakeVector3D(300, 0, 0), 20, TAppendageStripCode::scRoot);
    AddStrip(*a, MakeVector3D(100, 0, -400), MakeVector3D(150, 0, 0), 10);
    // Appendage a lies wholly at negative coordinates, yet its maximum is the origin, so the
    // bounds always include it. The minimum Z is −200 − 400 = −600 from the tip lead. Y stays at
    // −50, so the thickness 20 does not widen these bounds.
    ExpectVector(a->MaxV(), 0, 0, 0, "an appendage at negative X, Y and Z still reaches the origin");
    ExpectVector(a->MinV(), -800, -50, -600);
    // Add takes ownership, returns the stored pointer, and sets the list as owner.
    TAppendage *first = list.Add(std::move(a));
    EXPECT_EQ(first->Owner(), &list);

    auto b = std::make_unique<TAppendage>();
    b->ID = 7;
    b->ParentAnchor = MakeVector3D(200, 30, 10);
    AddStrip(*b, MakeVector3D(0, 0, 0), MakeVector3D(50, 5, 0), 20, TAppendageStripCode::scRoot);
    // The root's trail is parent (200, 30, 10) + chord (50, 5, 0) = (250, 35, 10). Its minimum is
    // clamped to the origin, as a's maximum was.
    ExpectVector(b->MaxV(), 250, 35, 10);
    ExpectVector(b->MinV(), 0, 0, 0);
    list.Add(std::move(b));
    auto c = std::make_unique<TAppendage>();
    c->ID = 5;
    // c has no strips and default anchors, so the list bounds below come from a and b only.
    list.Add(std::move(c));
    ExpectVector(list.MaxV(), 250, 35, 10);
    ExpectVector(list.MinV(), -800, -50, -600);
    // MaxID is the largest ID (7), not the last added (5).
    EXPECT_EQ(list.MaxID(), 7);
}

TEST(AppendageGeometry, StationIndex) {
    const struct {
        std::vector<double> x;
        double anchor;
        int expected;
    } cases[] = {
        {{}, 100, -1},
        {{100}, 100, -1},                   // fewer than two stations
        {{0, 1000, 2000}, 1500, 1},
        {{0, 1000, 2000}, 1000, 1},         // at a station: that station
        {{0, 1000, 2000}, 2500, 2},
        {{0, 1000, 2000}, -10, 2},          // before every station: the last one
        {{0, 1000, 1000, 2000}, 1000, 2},   // the last of equal ones
    };
    for (const auto &c : cases) {
        THost host;
        host.X = c.x;
        // The list passes its host to every appendage added, which is where StationIndex reads the
        // station X values.
        TAppendageList list(&host);
        auto a = std::make_unique<TAppendage>();
        a->ParentAnchor = MakeVector3D(c.anchor, 0, 0);
        // Before Add the appendage has no host, so no stations and −1, whatever its anchor.
        EXPECT_EQ(a->StationIndex(), -1) << "no file: no station";
        EXPECT_EQ(list.Add(std::move(a))->StationIndex(), c.expected) << c.anchor << " among " << c.x.size();
    }
}

TEST(AppendageList, ChangesReachTheHost) {
    THost host;
    TAppendageList list(&host);
    TAppendage *a = list.Add(std::make_unique<TAppendage>());
    // An added appendage reports the list's host as its parent, which connects strip changes to
    // the host's counter.
    EXPECT_EQ(a->Parent(), &host);
    int before = host.Changes;
    // Add alone notifies the host at least once.
    EXPECT_GT(before, 0);
    TAppendageStrip *s = TAppendageStrip::Create(*a);
    EXPECT_GT(host.Changes, before);
    before = host.Changes;
    s->SetCode(TAppendageStripCode::scRoot);
    EXPECT_GT(host.Changes, before);
    before = host.Changes;
    list.Delete(0);
    EXPECT_GT(host.Changes, before);
    EXPECT_EQ(list.Count(), 0);
    // Deleting from an empty list throws EOffsetError instead of doing nothing.
    EXPECT_THROW(list.Delete(0), EOffsetError);
}

// ---------------------------------------------------------------- copy

TEST(AppendageCopy, CopiesShapeButNotPlacementNorCodes) {
    TAppendage src;
    src.ID = 4;
    src.ParentID = 9;
    src.AppType = 3;
    src.ClientAnchor = MakeVector3D(1, 2, 3);
    src.ParentAnchor = MakeVector3D(4, 5, 6);
    src.Rotation = MakeVector3D(7, 8, 9);
    src.PowerAxis1 = MakeVector3D(10, 11, 12);
    src.PowerAxis2 = MakeVector3D(13, 14, 15);
    src.Fraction = 0.5;
    src.SwingAngle = 12;
    src.LocalCoordinateSystem = true;
    AddStrip(src, MakeVector3D(0, 1, 2), MakeVector3D(100, 0, 0), 12, TAppendageStripCode::scRoot);
    AddStrip(src, MakeVector3D(3, 4, 5), MakeVector3D(90, 1, 0), 8, TAppendageStripCode::scRetracted);

    TAppendage dst;
    // The target starts with a strip of its own, to check that CopyFrom replaces the strips
    // instead of appending.
    TAppendageStrip::Create(dst);
    dst.CopyFrom(src);
    EXPECT_EQ(dst.ID, 4);
    EXPECT_EQ(dst.AppType, 3);
    ExpectVector(dst.ClientAnchor, 1, 2, 3);
    ExpectVector(dst.Rotation, 7, 8, 9);
    ExpectVector(dst.PowerAxis1, 10, 11, 12);
    ExpectVector(dst.PowerAxis2, 13, 14, 15);
    // Placement is not copied: the parent anchor, parent ID, fraction (1), swing angle (0) and
    // local flag keep the defaults of a fresh appendage.
    ExpectVector(dst.ParentAnchor, 0, 0, 0, "parent anchor not copied");
    EXPECT_EQ(dst.ParentID, 0);
    EXPECT_EQ(dst.Fraction, 1);
    EXPECT_EQ(dst.SwingAngle, 0);
    EXPECT_FALSE(dst.LocalCoordinateSystem);
    ASSERT_EQ(dst.Count(), 2) << "the strips it had are replaced";
    for (int i = 0; i < 2; ++i) {
        // Each strip is a new object owned by the target, with the same bits for lead, chord and
        // thickness. Codes are dropped, so the copy has no root.
        EXPECT_NE(dst.Strip(i), src.Strip(i));
        EXPECT_EQ(dst.Strip(i)->Owner(), &dst);
        ExpectSameVector(dst.Strip(i)->Lead, src.Strip(i)->Lead, "lead");
        ExpectSameVector(dst.Strip(i)->Chord, src.Strip(i)->Chord, "chord");
        EXPECT_EQ(dst.Strip(i)->Thickness, src.Strip(i)->Thickness);
        EXPECT_EQ(dst.Strip(i)->Code(), TAppendageStripCode::scNone);
    }
}

// ---------------------------------------------------------------- XML

std::unique_ptr<TAppendage> Sample() {
    // The values stress decimal output: 1/3, 2/3 and 1/7 need 17 significant digits, −1e-300 is
    // near the bottom of the double range, and 0.1 + 0.2 is 0.30000000000000004.
    auto a = std::make_unique<TAppendage>();
    a->ID = 12;
    a->ParentID = -3;
    a->AppType = 7;
    a->ClientAnchor = MakeVector3D(0.1, 1.0 / 3, -2.5e-7);
    a->ParentAnchor = MakeVector3D(12345.678901234567, -0.2, 987654321);
    a->Rotation = MakeVector3D(4.25, -1e-300, 0.30000000000000004);
    a->PowerAxis1 = MakeVector3D(1, 2, 3);
    a->PowerAxis2 = MakeVector3D(-4, 5.5, 2.0 / 3);
    a->Fraction = 0.1 + 0.2;
    a->SwingAngle = -17.125;
    AddStrip(*a, MakeVector3D(0, 0, 0), MakeVector3D(650.5, 0, 1.1), 55.25);
    // The root is the second strip and the retracted one the third, so the round trip must keep
    // codes by position, not by order.
    AddStrip(*a, MakeVector3D(100.01, 3, -1200), MakeVector3D(480, 0.7, 0), 1.0 / 7, TAppendageStripCode::scRoot);
    AddStrip(*a, MakeVector3D(300, 0, -1500), MakeVector3D(200, 0, 0), 9, TAppendageStripCode::scRetracted);
    return a;
}

TEST(AppendageXml, RoundTripKeepsEveryFieldBitForBit) {
    THost host;
    TAppendageList list(&host);
    list.Add(Sample());
    auto second = std::make_unique<TAppendage>();
    second->ID = 2;
    second->AppType = 9;
    list.Add(std::move(second));

    // the user's locale has a decimal comma: the file must not
    const QLocale previous;
    // A locale with a decimal comma is set while writing, so a number formatted through the
    // default locale would show up as "0,3…". The old locale is restored right after toBytes.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    xml::Document doc = xml::Document::create(QStringLiteral("root"));
    xml::Node offset = doc.root().appendChild("offset");
    // A station element comes before the appendages, so Load has to skip elements that are not
    // appendages.
    offset.appendChild("station");
    list.ToXML(offset);
    const QByteArray bytes = doc.toBytes();
    QLocale::setDefault(previous);
    // The fraction is written with the fewest digits that read back to the same double:
    // 0.30000000000000004.
    EXPECT_TRUE(bytes.contains("<fraction value=\"0.30000000000000004\"/>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<swingangle value=\"-17.125\"/>")) << bytes.constData();
    // The attributes are expected in the order id, parentid, apptype, and the strip element
    // carries thickness before code.
    EXPECT_TRUE(bytes.contains("<appendage id=\"12\" parentid=\"-3\" apptype=\"7\">")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<strip thickness=\"55.25\" code=\"0\">")) << bytes.constData();

    xml::Document back = xml::Document::parseText(bytes, QStringLiteral("back.xml"));
    TAppendageList read;
    read.Load(back.root().firstChildElement("offset"));
    ASSERT_EQ(read.Count(), 2);
    // a is the original and b the one read back. Comparing bits shows no value was rounded through
    // the text.
    const TAppendage &a = *list[0], &b = *read[0];
    EXPECT_EQ(b.ID, a.ID);
    EXPECT_EQ(b.ParentID, a.ParentID);
    EXPECT_EQ(b.AppType, a.AppType);
    ExpectSameVector(b.ClientAnchor, a.ClientAnchor, "client anchor");
    ExpectSameVector(b.ParentAnchor, a.ParentAnchor, "parent anchor");
    ExpectSameVector(b.Rotation, a.Rotation, "rotation");
    ExpectSameVector(b.PowerAxis1, a.PowerAxis1, "power axis 1");
    ExpectSameVector(b.PowerAxis2, a.PowerAxis2, "power axis 2");
    EXPECT_TRUE(SameBits(b.Fraction, a.Fraction));
    EXPECT_TRUE(SameBits(b.SwingAngle, a.SwingAngle));
    ASSERT_EQ(b.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        ExpectSameVector(b.Strip(i)->Lead, a.Strip(i)->Lead, "lead");
        ExpectSameVector(b.Strip(i)->Chord, a.Strip(i)->Chord, "chord");
        EXPECT_TRUE(SameBits(b.Strip(i)->Thickness, a.Strip(i)->Thickness)) << i;
        EXPECT_EQ(b.Strip(i)->Code(), a.Strip(i)->Code()) << i;
    }
    // An appendage with no strips reads back with its ID and type and no strips, instead of being
    // dropped.
    EXPECT_EQ(read[1]->ID, 2);
    EXPECT_EQ(read[1]->AppType, 9);
    EXPECT_EQ(read[1]->Count(), 0);

    // the same digest stream both ways
    QByteArray s1, s2;
    list.AddToStream(s1);
    read.AddToStream(s2);
    // Equal digest streams from the original and the read list show that every streamed field
    // survived the round trip.
    EXPECT_EQ(s1, s2);
}

TEST(AppendageXml, MissingPartsReadAsDefaultsAndAnAppendageWithoutStripsHasNoRoot) {
    // The capitalised Appendage is read as an appendage, while the station element and the loose
    // strip directly under offset are skipped.
    xml::Document doc = OffsetDocument("<station/>\n<Appendage id=\"1\" apptype=\"2\"/>\n<strip/>\n"
                                       "<appendage><clientanchor x=\"5\"/><fraction/><swingangle value=\"\"/>"
                                       "<rotation x=\"nan\" y=\"NaN\" z=\" 2 \"/></appendage>\n");
    TAppendageList list;
    list.Load(OffsetOf(doc));
    ASSERT_EQ(list.Count(), 2) << "elements that are not appendages are skipped";
    const TAppendage &a = *list[0];
    EXPECT_EQ(a.ID, 1);
    EXPECT_EQ(a.AppType, 2);
    EXPECT_EQ(a.ParentID, 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Root(), nullptr);
    // A missing fraction reads as 1, not 0.
    EXPECT_EQ(a.Fraction, 1);
    EXPECT_EQ(a.SwingAngle, 0);
    for (const TVector *v : {&a.ClientAnchor, &a.ParentAnchor, &a.Rotation, &a.PowerAxis1, &a.PowerAxis2})
        ExpectVector(*v, 0, 0, 0);
    TZANValidation vl;
    a.Validate(vl);
    // With no strips there is no root, so validation gives one serious message. "Rudder" comes
    // from apptype 2 and the ID follows in parentheses.
    EXPECT_EQ(Messages(vl), QStringList{QStringLiteral("serious: Invalid root strip declaration in Rudder (1)")});

    const TAppendage &b = *list[1];
    EXPECT_EQ(b.ID, 0);
    EXPECT_EQ(b.AppType, 0);
    ExpectVector(b.ClientAnchor, 5, 0, 0);
    EXPECT_EQ(b.Fraction, 1) << "a fraction without value";
    EXPECT_EQ(b.SwingAngle, 0);
    // A clientanchor with only x leaves y and z at 0. A fraction without a value and an empty
    // swing angle take their defaults. In the rotation, "nan" in either case reads as 0 and " 2 "
    // reads as 2.
    ExpectVector(b.Rotation, 0, 0, 2, "NaN reads as 0, blanks around a number are allowed");
}

TEST(AppendageXml, StripCodesWhenRead) {
    const struct {
        const char *codes[3];
        TAppendageStripCode expected[3];
    } cases[] = {
        // none is root: the first becomes it
        {{"0", "0", "2"}, {TAppendageStripCode::scRoot, TAppendageStripCode::scNone, TAppendageStripCode::scRetracted}},
        // missing or invalid codes read as none
        {{nullptr, "7", "x"}, {TAppendageStripCode::scRoot, TAppendageStripCode::scNone, TAppendageStripCode::scNone}},
        {{"-1", "1", ""}, {TAppendageStripCode::scNone, TAppendageStripCode::scRoot, TAppendageStripCode::scNone}},
        // a later root or retracted strip takes the code over
        {{"1", "2", "1"}, {TAppendageStripCode::scNone, TAppendageStripCode::scRetracted, TAppendageStripCode::scRoot}},
        {{"2", "1", "2"}, {TAppendageStripCode::scNone, TAppendageStripCode::scRoot, TAppendageStripCode::scRetracted}},
    };
    for (const auto &c : cases) {
        QByteArray inner = "<appendage>";
        // A null entry writes a strip without a code attribute, the "missing" case.
        for (const char *code : c.codes)
            inner += code ? QByteArray("<strip code=\"") + code + "\"/>" : QByteArray("<strip/>");
        inner += "</appendage>\n";
        xml::Document doc = OffsetDocument(inner);
        TAppendageList list;
        // Unlike SetCode(int), invalid code text such as "7", "x", "-1" or "" reads as none
        // without throwing. After reading, a file with no root gets its first strip promoted.
        list.Load(OffsetOf(doc));
        ASSERT_EQ(list.Count(), 1);
        ASSERT_EQ(list[0]->Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list[0]->Strip(i)->Code(), c.expected[i]) << inner.constData() << " strip " << i;
    }
}

TEST(AppendageXml, AttributeThatIsNoNumberNamesElementLineAndAttribute) {
    const struct {
        const char *inner;
        const char *element;
        int line;
        const char *attribute;
    } cases[] = {
        {"<appendage id=\"one\"/>\n", "appendage", 4, "id"},
        {"<appendage id=\"1.5\"/>\n", "appendage", 4, "id"},
        {"<appendage apptype=\"40000\"/>\n", "appendage", 4, "apptype"},
        {"<appendage parentid=\"9999999999\"/>\n", "appendage", 4, "parentid"},
        {"<appendage>\n<parentanchor x=\"1\" y=\"2,5\" z=\"0\"/>\n</appendage>\n", "parentanchor", 5, "y"},
        {"<appendage>\n<fraction value=\"half\"/>\n</appendage>\n", "fraction", 5, "value"},
        {"<appendage>\n<swingangle value=\"inf\"/>\n</appendage>\n", "swingangle", 5, "value"},
        {"<appendage>\n<strip code=\"1\">\n<lead x=\"1\"/>\n<chord z=\"1e400\"/>\n</strip>\n</appendage>\n", "chord", 7, "z"},
        {"<appendage>\n\n<strip thickness=\"2e9\"/>\n</appendage>\n", "strip", 6, "thickness"},
        {"<appendage>\n<rotation x=\"1234567890123456789012345678901234567890123456789012345678901234567890\"/>\n"
         "</appendage>\n", "rotation", 5, "x"},
    };
    for (const auto &c : cases) {
        // A valid appendage with id 8 comes first on the same line, so the bad element keeps its
        // line number. The list already holds an appendage with ID 3.
        xml::Document doc = OffsetDocument("<appendage id=\"8\"/>" + QByteArray(c.inner));
        TAppendageList list;
        list.Add(std::make_unique<TAppendage>())->ID = 3;
        try {
            list.Load(OffsetOf(doc));
            ADD_FAILURE() << c.inner << " accepted";
        } catch (const EOffsetError &e) {
            const QString m = e.Message();
            EXPECT_TRUE(m.startsWith(QStringLiteral("%1 element (line %2): attribute %3 ")
                                         .arg(QString::fromLatin1(c.element))
                                         .arg(c.line)
                                         .arg(QString::fromLatin1(c.attribute))))
                << m.toStdString();
            // The 70-digit rotation value alone would make a long message, so the value is
            // expected to be shortened to keep the whole message under 160 characters.
            EXPECT_LT(m.size(), 160) << "a long value is cut";
        }
        // A failed load adds nothing, not even the valid id 8 appendage read before the bad one,
        // and keeps the appendage that was already there.
        ASSERT_EQ(list.Count(), 1) << "nothing of a failed load is added";
        EXPECT_EQ(list[0]->ID, 3);
    }
}

// ---------------------------------------------------------------- stream form

void PutLE(QByteArray &out, quint64 bits, int bytes) {
    // Writes the lowest `bytes` bytes of `bits`, least significant first, matching the
    // little-endian stream form.
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Puts a double's IEEE bits as eight little-endian bytes.
void PutD(QByteArray &out, double v) { PutLE(out, std::bit_cast<quint64>(v), 8); }

TEST(AppendageStream, BytesOfASmallAppendage) {
    TAppendageList list;
    auto a = std::make_unique<TAppendage>();
    a->ClientAnchor = MakeVector3D(1, 2, 3);
    a->ParentAnchor = MakeVector3D(-1.5, 0, 1e6);
    a->Rotation = MakeVector3D(10, 0, 0);
    a->PowerAxis1 = MakeVector3D(0, 0, 0.25);
    a->PowerAxis2 = MakeVector3D(0, 8, 0);
    a->ID = -2;
    a->AppType = 0x0102;
    // Fraction, swing angle and parent ID are set to values other than their defaults, so the byte
    // comparison proves the stream leaves them out.
    a->Fraction = 0.5;      // not in the stream
    a->SwingAngle = 3;      // not in the stream
    a->ParentID = 77;       // not in the stream
    AddStrip(*a, MakeVector3D(0, 0, 0), MakeVector3D(400, 0, 0), 30, TAppendageStripCode::scRoot);
    AddStrip(*a, MakeVector3D(50, 0, -900), MakeVector3D(300, 0, 0), 12.5, TAppendageStripCode::scRetracted);
    list.Add(std::move(a));

    QByteArray expected;
    // First the five vectors of three doubles: client anchor, parent anchor, rotation, power axis
    // 1 and power axis 2.
    for (double v : {1.0, 2.0, 3.0, -1.5, 0.0, 1e6, 10.0, 0.0, 0.0, 0.0, 0.0, 0.25, 0.0, 8.0, 0.0})
        PutD(expected, v);
    // The ID is four bytes, two's complement, low byte first: −2 is FE FF FF FF.
    expected.append("\xFE\xFF\xFF\xFF", 4); // ID −2
    // AppType is two bytes, low first: 0x0102 is 02 01.
    expected.append("\x02\x01", 2);         // AppType 0x0102
    // Each strip is lead, chord and thickness as seven doubles, followed by one code byte: 01 for
    // root, 02 for retracted.
    for (double v : {0.0, 0.0, 0.0, 400.0, 0.0, 0.0, 30.0})
        PutD(expected, v);
    expected.append('\x01');
    for (double v : {50.0, 0.0, -900.0, 300.0, 0.0, 0.0, 12.5})
        PutD(expected, v);
    expected.append('\x02');
    // 5 × 24 + 4 + 2 + 2 × 57 = 240 bytes. This checks the expected bytes before the stream is
    // compared.
    ASSERT_EQ(expected.size(), 5 * 24 + 4 + 2 + 2 * (7 * 8 + 1));

    QByteArray stream;
    list.AddToStream(stream);
    // Comparing hex with spaces gives a readable byte-by-byte difference on failure.
    EXPECT_EQ(stream.toHex(' '), expected.toHex(' '));
    // a double's bytes, lowest first: 1.0 is 00 … F0 3F
    EXPECT_EQ(stream.left(8), QByteArray("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
}

// ---------------------------------------------------------------- metric

TEST(AppendageMetric, HundredthsOfAFootToWholeMillimetresKeepingCodes) {
    TAppendageList list;
    TAppendage *a = list.Add(Sample());
    a->ClientAnchor = MakeVector3D(10, 0.5, -0.5);     // 30.48, 1.524, −1.524
    a->ParentAnchor = MakeVector3D(1000, -3.3, 250);   // 3048, −10.0584, 762
    a->Strip(0)->Lead = MakeVector3D(1, 2, -4);         // 3.048, 6.096, −12.192
    a->Strip(0)->Chord = MakeVector3D(164, 0, 0.25);    // 499.872, 0, 0.762
    a->Strip(0)->Thickness = 15;                        // 45.72
    // These fields are copied before the conversion: rotation, power axes, fraction and swing
    // angle are angles or ratios and must come out with the same bits.
    const TVector rotation = a->Rotation, axis1 = a->PowerAxis1, axis2 = a->PowerAxis2;
    const double fraction = a->Fraction, swing = a->SwingAngle;
    const auto codes = std::array{a->Strip(0)->Code(), a->Strip(1)->Code(), a->Strip(2)->Code()};
    const TVector lead1 = a->Strip(1)->Lead;

    list.ConvertToMetric();
    // Each length is multiplied by 3.048 and rounded to whole millimetres. 30.48 gives 30, 1.524
    // gives 2, and −1.524 gives −2.
    ExpectVector(a->ClientAnchor, 30, 2, -2);
    ExpectVector(a->ParentAnchor, 3048, -10, 762);
    ExpectVector(a->Strip(0)->Lead, 3, 6, -12);
    ExpectVector(a->Strip(0)->Chord, 500, 0, 1);
    EXPECT_EQ(a->Strip(0)->Thickness, 46);
    // The second strip keeps Sample's lead (100.01, 3, −1200). It is checked with the same
    // std::round, which rounds halves away from zero.
    ExpectVector(a->Strip(1)->Lead, std::round(lead1.x * 3.048), std::round(lead1.y * 3.048),
                 std::round(lead1.z * 3.048));
    ExpectSameVector(a->Rotation, rotation, "rotation unchanged");
    ExpectSameVector(a->PowerAxis1, axis1, "power axis 1 unchanged");
    ExpectSameVector(a->PowerAxis2, axis2, "power axis 2 unchanged");
    EXPECT_EQ(a->Fraction, fraction);
    EXPECT_EQ(a->SwingAngle, swing);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a->Strip(i)->Code(), codes[static_cast<size_t>(i)]) << "root and retracted strips stay";
    EXPECT_EQ(codes[1], TAppendageStripCode::scRoot);
    EXPECT_EQ(codes[2], TAppendageStripCode::scRetracted);
}

TEST(AppendageMetric, ValueBeyondTheRangeChangesNothing) {
    TAppendageList list;
    TAppendage *a = list.Add(Sample());
    a->ParentAnchor = MakeVector3D(100, 0, -50);
    auto b = std::make_unique<TAppendage>();
    // 4e8 × 3.048 = 1.2192e9 mm is beyond the range, so conversion throws.
    AddStrip(*b, MakeVector3D(0, 0, 0), MakeVector3D(4e8, 0, 0), 1);   // 1.2192e9 mm
    list.Add(std::move(b));
    const TVector client = a->ClientAnchor;
    const TVector lead = a->Strip(1)->Lead;
    EXPECT_THROW(list.ConvertToMetric(), EOffsetError);
    // The first appendage comes earlier in the list but is unchanged, so the whole list is checked
    // before any value is written.
    ExpectSameVector(a->ClientAnchor, client, "first appendage untouched");
    ExpectSameVector(a->Strip(1)->Lead, lead, "first appendage's strips untouched");
    EXPECT_EQ(list[1]->Strip(0)->Chord.x, 4e8);
}

// ---------------------------------------------------------------- validation

TEST(AppendageValidation, Messages) {
    // AppType 3 is "Board" in the table and the ID is 4. Strips in messages are counted from 1, so
    // "strip 2" is the second strip.
    const QString rootMissing = QStringLiteral("serious: Invalid root strip declaration in Board (4)");
    const struct {
        const char *what;
        double chord2, thick2;
        int code1, code2;
        double swing;
        QStringList expected;
    } cases[] = {
        {"valid", 300, 10, 1, 0, 0, {}},
        {"valid, retracted without swing", 300, 10, 1, 2, 0, {}},
        {"zero chord", 0, 10, 1, 0, 0,
         {QStringLiteral("fatal: Chord length and/or thickness of strip 2 in Board (4) must be greater than zero")}},
        {"negative thickness", 300, -1, 1, 0, 0,
         {QStringLiteral("fatal: Chord length and/or thickness of strip 2 in Board (4) must be greater than zero")}},
        {"no root", 300, 10, 0, 0, 0, {rootMissing}},
        {"retracted with swing", 300, 10, 1, 2, 5,
         {QStringLiteral("fatal: Retracted strip may not coexist with non-zero swing angle")}},
        {"swing without retracted", 300, 10, 1, 0, 5, {}},
        {"all at once, strips first", -5, 0, 2, 0, -1,
         {QStringLiteral("fatal: Chord length and/or thickness of strip 2 in Board (4) must be greater than zero"),
          rootMissing, QStringLiteral("fatal: Retracted strip may not coexist with non-zero swing angle")}},
    };
    for (const auto &c : cases) {
        TAppendage a;
        a.ID = 4;
        a.AppType = 3;
        a.SwingAngle = c.swing;
        // Code integers 0 to 2 are cast to the enum directly, because every case uses codes inside
        // that range.
        AddStrip(a, MakeVector3D(0, 0, 0), MakeVector3D(400, 0, 0), 20, static_cast<TAppendageStripCode>(c.code1));
        AddStrip(a, MakeVector3D(0, 0, -500), MakeVector3D(c.chord2, 0, 0), c.thick2,
                 static_cast<TAppendageStripCode>(c.code2));
        TZANValidation vl;
        a.Validate(vl);
        // In the last case both chord and thickness are bad, but one message covers the strip.
        // Messages come in the order strips, root, then the retracted and swing check.
        EXPECT_EQ(Messages(vl), c.expected) << c.what;
    }
}

TEST(AppendageValidation, ListValidatesEveryAppendageInOrder) {
    TAppendageList list;
    for (int id : {5, 6}) {
        auto a = std::make_unique<TAppendage>();
        a->ID = id;
        // 99 is not in the type table, so the second message has an empty name, leaving two spaces
        // before "(6)".
        a->AppType = static_cast<std::int16_t>(id == 5 ? 2 : 99);
        list.Add(std::move(a));
    }
    TZANValidation vl;
    list.Validate(vl);
    EXPECT_EQ(Messages(vl), (QStringList{QStringLiteral("serious: Invalid root strip declaration in Rudder (5)"),
                                         QStringLiteral("serious: Invalid root strip declaration in  (6)")}));
}

// ---------------------------------------------------------------- manual rudder

TEST(ManualRudder, ValuesActiveClearAndDirt) {
    THost host;
    TManualRudder r(&host);
    EXPECT_FALSE(r.Active());
    r.SetValue(TManualRudder::CG, 0);
    // Setting a value notifies the host even when it is 0.
    EXPECT_EQ(host.Changes, 1) << "setting a value marks the file dirty";
    EXPECT_FALSE(r.Active());
    r.SetValue(TManualRudder::CG, 0.5);
    EXPECT_TRUE(r.Active());
    r.SetValue(TManualRudder::CG, -3);
    // With only CG set, 0.5 makes the rudder active, while 0 and −3 do not.
    EXPECT_FALSE(r.Active());
    r.Init({1, 2, 3, 4, 5, 6, 7, 8});
    // Changes goes from 3 to 4: Init sends one notification for all eight values, not one per
    // value.
    EXPECT_EQ(host.Changes, 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.Value(i), i + 1);
    // Index 4 is RootThick and index 5 is TipChord, matching the order of Init's values.
    EXPECT_EQ(r.Value(TManualRudder::RootThick), 5);
    EXPECT_EQ(r.Value(TManualRudder::TipChord), 6);
    EXPECT_TRUE(r.Active());
    r.Clear();
    EXPECT_FALSE(r.Active());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.Value(i), 0);
    // There are eight values, so index 8 throws std::out_of_range.
    EXPECT_THROW(r.SetValue(8, 1), std::out_of_range);
}

TEST(ManualRudder, AppendageShape) {
    TManualRudder r;
    //        CLDist CG    Span RootChord RootThick TipChord TipThick Angle
    r.Init({0, 2000, 900, 45, 8, 30, 4, 2.5});
    const auto a = r.ToAppendage({});
    EXPECT_EQ(a->ID, 1);
    EXPECT_EQ(a->ParentID, 0);
    EXPECT_EQ(a->AppType, 2);
    EXPECT_EQ(a->Name(), QStringLiteral("Rudder"));
    // The client anchor's x is half the root chord, 45 / 2 = 22.5, rounded to 23. The rotation's x
    // is the angle, 2.5.
    ExpectVector(a->ClientAnchor, 23, 0, 0, "half the root chord, rounded");
    ExpectVector(a->Rotation, 2.5, 0, 0);
    // The parent anchor is (CG, CLDist, hull height). With no stations the height is 0.
    ExpectVector(a->ParentAnchor, 2000, 0, 0, "no stations: height 0");
    ASSERT_EQ(a->Count(), 2);
    const TAppendageStrip *root = a->Strip(0), *tip = a->Strip(1);
    EXPECT_EQ(a->Root(), root);
    ExpectVector(root->Lead, 0, 0, 0);
    ExpectVector(root->Chord, 45, 0, 0);
    EXPECT_EQ(root->Thickness, 8);
    EXPECT_EQ(tip->Code(), TAppendageStripCode::scNone);
    // The tip lead x is 45 − 30 = 15, so both trailing edges meet at 45. The tip sits the span
    // (900) below the root, and only the root strip has a code.
    ExpectVector(tip->Lead, 15, 0, -900);
    ExpectVector(tip->Chord, 30, 0, 0);
    EXPECT_EQ(tip->Thickness, 4);
    TZANValidation vl;
    a->Validate(vl);
    EXPECT_TRUE(vl.Items().empty()) << Messages(vl).join('\n').toStdString();
}

TEST(ManualRudder, HullBottomAtTheRudder) {
    // hull profile point (the deep point) and canoe-body height at Y = 500:
    // A (X 1000): −1000, −500; B (X 3000): −600, −300; C (X 5000): −200, 100
    TTestOwner file;
    // Each station has its deep point at (0, bottom) and a canoe-body point at Y 1000, Z 0. Z at Y
    // 500 is then half of bottom: A −500, B −300, C −200 → 100 on the upper segment as the header
    // states.
    auto station = [&file](double x, double bottom) {
        TStation &s = *file.CreateStation(x, 0);
        return &Fill(s, {{0, bottom}, {1000, 0}, {1200, 1000}});
    };
    TStation *A = station(1000, -1000), *B = station(3000, -600), *C = station(5000, -200);
    ASSERT_EQ(A->HullProfilePoint(), A->Point(0));
    ASSERT_DOUBLE_EQ(B->CanoeZAt(500), -300);
    // its last point is a poke: no hull profile point; its lowest canoe-body point is −800
    TTestOwner other;
    // The poked station belongs to another owner. Its last point carries the extra flag, so it has
    // no hull profile point and ActualMinZ (−800) is used for its height.
    TStation *poked = &Fill(*other.CreateStation(2000, 0), {{0, -800}, {40, -500}, {-200, -400, 2}});
    ASSERT_EQ(poked->HullProfilePoint(), nullptr);
    const double pokedBottom = poked->ActualMinZ();
    ASSERT_EQ(pokedBottom, -800);
    // The twin sits at A's X with a shallower bottom, to check which of two equal-X stations wins.
    TStation *twin = station(1000, -400); // the same X as A

    const struct {
        const char *what;
        std::vector<TStation *> stations;
        double clDist, cg, expected;
    } cases[] = {
        {"between two stations on the centre line", {A, B, C}, 0, 2000, -800},
        {"a quarter of the way, off the centre line", {A, B, C}, 500, 1500, -450},
        {"negative distance uses the profile", {A, B, C}, -10, 4000, -400},
        {"at a station", {A, B, C}, 0, 3000, -600},
        {"before the first station", {A, B, C}, 0, 500, -1000},
        {"beyond the last: the last pair's first", {A, B, C}, 0, 6000, -600},
        {"unsorted input is sorted by X", {C, A, B}, 0, 2000, -800},
        {"one station", {B}, 0, 2000, -600},
        {"one station off the centre line", {B}, 500, 9000, -300},
        {"no stations", {}, 0, 2000, 0},
        {"no hull profile point: lowest canoe-body point", {A, poked}, 0, 1500, (-1000 + pokedBottom) / 2},
        {"two stations at the rudder's X: the first one's height", {A, twin}, 0, 1000, -1000},
    };
    for (const auto &c : cases) {
        TManualRudder r;
        // Only CLDist and CG vary. The other values are a valid rudder shape and do not affect the
        // parent anchor.
        r.Init({c.clDist, c.cg, 900, 400, 40, 250, 20, 0});
        const auto a = r.ToAppendage(c.stations);
        // The parent anchor should be (CG, CLDist, height). CG 2000 sits halfway from A (−1000) to
        // B (−600), giving −800. Off the centre line the canoe heights are used instead: at 1500,
        // a quarter of the way from −500 to −300 gives −450.
        ExpectVector(a->ParentAnchor, c.cg, c.clDist, c.expected, c.what);
    }
}

// ---------------------------------------------------------------- box

TEST(BoatBox, VolumeInTheFilesUnitAndCentre) {
    TBoatBox box;
    box[TBoatBox::Fore] = 10000;
    box[TBoatBox::Aft] = 0;
    box[TBoatBox::Top] = 1000;
    box[TBoatBox::Bottom] = -1000;
    box[TBoatBox::Left] = -1500;
    box[TBoatBox::Right] = 1500;
    // True means millimetres: 10000 × 2000 × 3000 mm is 10 × 2 × 3 = 60 m³. False means hundredths
    // of a foot: 100 × 20 × 30 = 60000 ft³.
    EXPECT_DOUBLE_EQ(box.Volume(true), 60) << "10 m × 2 m × 3 m";
    EXPECT_DOUBLE_EQ(box.Volume(false), 60000) << "100 ft × 20 ft × 30 ft";
    // The centre is the midpoint of each opposite pair: ((10000 + 0) / 2, 0, 0).
    ExpectVector(box.Center(), 5000, 0, 0);
    box[TBoatBox::Left] = 500;
    box[TBoatBox::Bottom] = -500;
    EXPECT_DOUBLE_EQ(box.Volume(true), 15);
    // After the changes the box is 10 m × 1 m × 1.5 m = 15 m³. The centre is Y (500 + 1500) / 2 =
    // 1000 and Z (1000 − 500) / 2 = 250.
    ExpectVector(box.Center(), 5000, 1000, 250);
    // The six sides use indices 0 to 5, so 6 throws std::out_of_range.
    EXPECT_THROW(box[6], std::out_of_range);
}

} // namespace
