// The offset file: bounds and flags over its stations, clip points, profile
// waterline, the XML file (read, write, bad input), digests and Modified,
// CSV exports, metric conversion, all-or-nothing loading and saving.

#include "offset/offset_file.h"

#include "station_support.h"
#include "../qt_printers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {
// Infinity is the value an empty file gives for MinArea and the FloaterY bound of a hull with no
// floater, and both are compared with it exactly.
constexpr double Inf = std::numeric_limits<double>::infinity();

// Creates a station through the file at X x with side id sid, sets its label, and fills its points
// with Fill from station_support. It returns the station so a test can edit it and see the file
// react; the default label is 0.
TStation &Add(TOffsetFile &f, double x, int sid, std::initializer_list<TPt> points, int label = 0) {
    TStation *s = f.CreateStation(x, sid);
    s->SetSLabel(label);
    return Fill(*s, points);
}

QByteArray Xml(const char *body) {
    return QByteArray("<?xml version=\"1.0\"?>\n") + body;
}

// ASSERT_TRUE here leaves only this helper on failure, not the calling test, which then goes on
// without the file written.
void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a missing backup compares unequal to any
// expected non-empty content instead of throwing.
QByteArray ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a load must raise: EFileError with every fragment in its text.
void ExpectLoadError(const QByteArray &bytes, std::initializer_list<const char *> fragments, const char *what) {
    // A fresh file for each call, so the count check at the end shows that the failed load left no
    // stations behind.
    TOffsetFile f;
    try {
        // The name passed here must appear in the error text; the checks below look for it next to
        // the fragments.
        f.LoadFromBytes(bytes, false, QStringLiteral("bad-hull.off"));
        // Reached only when LoadFromBytes returns normally; the failure is recorded and the count
        // check still runs.
        ADD_FAILURE() << what << ": loaded without error";
    } catch (const EFileError &e) {
        // Each fragment is searched as a plain substring, so quotes around attribute names and the
        // case of words must match the message exactly.
        const std::string msg = e.Message().toStdString();
        EXPECT_NE(msg.find("bad-hull.off"), std::string::npos) << what << ": " << msg;
        for (const char *frag : fragments)
            EXPECT_NE(msg.find(frag), std::string::npos) << what << ": \"" << frag << "\" missing in " << msg;
    }
    EXPECT_EQ(f.Count(), 0) << what;
}
} // namespace

// ---------------------------------------------------------------- bounds, flags, box

TEST(OffsetFileBounds, EmptyFileHasZeroBoundsAndTheDefaultBox) {
    TOffsetFile f;
    // Walks the bound indices as integers from bMaxZ to bFloaterY, which needs every index between
    // them to be a valid bound.
    for (int b = TOffsetFile::bMaxZ; b <= TOffsetFile::bFloaterY; ++b)
        EXPECT_EQ(f.Bound(static_cast<TOffsetFile::TBoundIndex>(b)), 0.0) << "bound " << b;
    const TBoatBox &box = f.Box();
    // With every bound 0, each side of the box takes its default edge: the lower sides stay at 0
    // and the upper sides at 100, in TBoatBox index order.
    const double expected[6] = {0, 100, 100, 0, 0, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expected[i]) << "box " << i;
    EXPECT_FALSE(f.HasFloater());
    EXPECT_FALSE(f.Catamaran());
    EXPECT_FALSE(f.IsAppendage());
    // These are the starting values of a running maximum and minimum over stations, left unchanged
    // when there is no station to fold in.
    EXPECT_EQ(f.MaxArea(false), -Inf);
    EXPECT_EQ(f.MinArea(), Inf);
    EXPECT_EQ(f.BMAX(), 0.0);
    EXPECT_EQ(f.BMAXStation(), nullptr);
}

TEST(OffsetFileBounds, HullsBoundsAndFlags) {
    // A keeled monohull (fin pokes on two stations), a floater (separation
    // code 18 from Y 2500 out), a catamaran (three demihull sections crossing
    // Z 0 twice) and the same with only two such sections.
    auto keeled = [](TOffsetFile &f) {
        // Lowest Z is -1800 on the X 3000 station, and highest is 900 on the X -200 station, which
        // also gives MinX. The pokes at Y -200 give MinY -200, while ActualMinY stays 0 in the
        // expected row.
        Add(f, 500, 0, {{50, -1500}, {50, -700}, {-200, -600}, {0, -400}, {800, -200}, {1500, 400}});
        Add(f, 3000, 3, {{40, -1800}, {40, -650}, {-150, -600}, {0, -500}, {1200, -300}, {1900, 500, 1}});
        Add(f, -200, 0, {{0, 0}, {700, 300}, {1000, 900}});
    };
    // Both stations carry code 18, at Y 2500 and Y 2600. The expected FloaterY is 2500, the first
    // station's value and the smaller of the two, while MaxY 3300 comes from the last point past
    // it.
    auto floater = [](TOffsetFile &f) {
        Add(f, 1000, 0, {{0, -500}, {800, 200}, {2500, 300, 18}, {3000, -200}, {3300, 250}});
        Add(f, 2000, 0, {{0, -400}, {700, 300}, {2600, 250, 18}, {3100, -100}});
    };
    // Returns a builder of n identical sections at X 0, 1000, 2000 and so on. Each section runs
    // from Z 600 down to -400 and back up, so it crosses Z 0 twice and never touches Y 0, which
    // makes ActualMinY 1000. Three such sections give a catamaran and two do not.
    auto demihulls = [](int n) {
        return [n](TOffsetFile &f) {
            for (int i = 0; i < n; ++i)
                Add(f, 1000.0 * i, 0, {{1000, 600}, {1500, -400}, {2500, -400}, {3000, 600}});
        };
    };
    struct Case {
        const char *Name;
        std::function<void(TOffsetFile &)> Build;
        // Indexed by TBoundIndex from 0, the same order the loop below casts to.
        std::array<double, 9> Bounds; // MaxZ MinZ MaxY MinY MaxX MinX ActualMinY ActualMinZ FloaterY
        bool Appendage, Catamaran, Floater;
    } cases[] = {
        {"keeled", keeled, {900, -1800, 1900, -200, 3000, -200, 0, -1800, Inf}, false, false, false},
        {"floater", floater, {300, -500, 3300, 0, 2000, 1000, 0, -500, 2500}, false, false, true},
        {"catamaran", demihulls(3), {600, -400, 3000, 1000, 2000, 0, 1000, -400, Inf}, false, true, false},
        {"two demihulls", demihulls(2), {600, -400, 3000, 1000, 1000, 0, 1000, -400, Inf}, false, false, false},
    };
    for (const Case &c : cases) {
        // A new file per case, so no bound from an earlier hull carries over.
        TOffsetFile f;
        c.Build(f);
        for (int b = 0; b < 9; ++b)
            EXPECT_EQ(f.Bound(static_cast<TOffsetFile::TBoundIndex>(b)), c.Bounds[static_cast<size_t>(b)])
                << c.Name << " bound " << b;
        EXPECT_EQ(f.IsAppendage(), c.Appendage) << c.Name;
        EXPECT_EQ(f.Catamaran(), c.Catamaran) << c.Name;
        EXPECT_EQ(f.HasFloater(), c.Floater) << c.Name;
        const TBoatBox &box = f.Box();
        // Each side of the box is its bound pushed out to the default edge. For the keeled hull
        // Fore is min(-200, 0) = -200 and Top is max(900, 100) = 900, while a bound already inside
        // 0..100 is replaced by that edge.
        EXPECT_EQ(box[TBoatBox::Fore], std::min(c.Bounds[TOffsetFile::bMinX], 0.0)) << c.Name;
        EXPECT_EQ(box[TBoatBox::Aft], std::max(c.Bounds[TOffsetFile::bMaxX], 100.0)) << c.Name;
        EXPECT_EQ(box[TBoatBox::Top], std::max(c.Bounds[TOffsetFile::bMaxZ], 100.0)) << c.Name;
        EXPECT_EQ(box[TBoatBox::Bottom], std::min(c.Bounds[TOffsetFile::bMinZ], 0.0)) << c.Name;
        EXPECT_EQ(box[TBoatBox::Left], std::min(c.Bounds[TOffsetFile::bMinY], 0.0)) << c.Name;
        EXPECT_EQ(box[TBoatBox::Right], std::max(c.Bounds[TOffsetFile::bMaxY], 100.0)) << c.Name;
    }
}

// Each station has its sheer, the last point, at Y -200: a poke.
TEST(OffsetFileBounds, AppendageFileAndChangesRebuildTheBounds) {
    TOffsetFile f;
    // Rudder-only stations: the last point (the sheer) is a poke.
    Add(f, 100, 0, {{30, -900}, {40, -100}, {-200, 0}});
    // The file turns into an appendage file only once two such stations exist.
    EXPECT_FALSE(f.IsAppendage()) << "one station with a poke sheer is not yet an appendage file";
    TStation &second = Add(f, 300, 0, {{30, -800}, {40, -100}, {-200, 0}});
    EXPECT_TRUE(f.IsAppendage());
    EXPECT_EQ(f.MaxX(), 300);
    // The edit goes through the station's point, not the file, yet the next bound query already
    // sees it. Bounds are recomputed on demand after any point change, with no explicit call
    // needed.
    second.Point(0)->SetZ(-2500);
    EXPECT_EQ(f.MinZ(), -2500) << "a point's change makes the file dirty";
    EXPECT_EQ(f.Box()[TBoatBox::Bottom], -2500) << "and the box follows";
    // Moving a station along X invalidates the bounds the same way.
    second.SetX(900);
    EXPECT_EQ(f.MaxX(), 900);
}

TEST(OffsetFileBounds, FloaterFileMirrorsStarboardStationsAndClearEmptiesTheFile) {
    TOffsetFile f;
    // A side 2 station; in a normal file its points give Y bounds on the positive side only.
    Add(f, 1000, 2, {{0, -300}, {1500, 500}});
    EXPECT_EQ(f.MinY(), 0);
    EXPECT_EQ(f.MaxY(), 1500);
    // Setting the floater flag mirrors these stations, so Y 0..1500 becomes -1500..0, and clearing
    // the flag restores the original range.
    f.SetIsFloater(true);
    EXPECT_EQ(f.MinY(), -1500) << "every station is recomputed for the floater";
    EXPECT_EQ(f.MaxY(), 0);
    f.SetIsFloater(false);
    EXPECT_EQ(f.MaxY(), 1500);

    // A manual rudder and one appendage give Clear more to remove than stations, so each piece is
    // checked below.
    f.ManualRudder().SetValue(TManualRudder::CG, 100);
    f.Appendages().Add(std::make_unique<TAppendage>());
    int changes = 0;
    // OnChange counts notifications, and Clear must raise at least one.
    f.OnChange = [&changes](TOffsetFile &) { ++changes; };
    f.Clear();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(f.Appendages().Count(), 0);
    EXPECT_FALSE(f.HasManualRudder());
    EXPECT_EQ(f.MaxY(), 0);
    EXPECT_TRUE(f.Stations().empty());
}

TEST(OffsetFileBounds, BoxTakenFromAnotherFileConvertsUnits) {
    TOffsetFile imperial;
    // LMachine 0 makes this file imperial, with coordinates in hundredths of a foot as the units
    // test shows.
    imperial.LMachine = 0;
    Add(imperial, 1000, 0, {{0, -200}, {300, 400}});
    TOffsetFile metric;
    Add(metric, 50, 0, {{0, -10}, {20, 30}});
    metric.SetBox(imperial);
    // The imperial bounds, converted to metric: Aft 1000 × 3.048 = 3048, Top 400 → 1219.2, Bottom
    // -200 → -609.6, Right 300 → 914.4. Fore and Left stay 0. The metric file's own small station
    // plays no part in these values.
    const double expected[6] = {0, 3048, 1219.2, -609.6, 0, 914.4};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(metric.Box()[i], expected[i], 1e-9) << "box " << i;
    // The reverse conversion turns 3048 back into 1000 hundredths of a foot.
    imperial.SetBox(metric);
    EXPECT_NEAR(imperial.Box()[TBoatBox::Aft], 1000, 1e-9);
    metric.Station(0)->SetX(70);
    // A box taken from another file lasts only until the next change. After it, Aft comes back as
    // max(70, 100) = 100.
    EXPECT_EQ(metric.Box()[TBoatBox::Aft], 100) << "a change rebuilds the box from the bounds";
}

TEST(OffsetFileBounds, BMAXIsTheWidestStationFirstWinning) {
    TOffsetFile f;
    // The stations at X 100 and X 200 both reach Y 1200, and the expected winner is the X 100
    // station, so on a tie the earlier station is kept.
    Add(f, 0, 0, {{0, -100}, {800, 300}});
    TStation &a = Add(f, 100, 0, {{0, -100}, {1200, 300}});
    Add(f, 200, 0, {{0, -100}, {1200, 400}});
    EXPECT_EQ(f.BMAXStation(), &a);
    EXPECT_EQ(f.BMAX(), 1200);
    TOffsetFile negative;
    // Every Y here is negative, so no station is taken as the widest; BMAX stays 0 and BMAXStation
    // null.
    Add(negative, 0, 0, {{-50, -100}, {-10, 300}});
    EXPECT_EQ(negative.BMAXStation(), nullptr);
    EXPECT_EQ(negative.BMAX(), 0);
}

// Many stations whose clip points depend on the file's half-breadth, which
// depends on every station: the bounds are found without deep recursion.
TEST(OffsetFileBounds, ManyStationsComputeInPasses) {
    // 3000 stations, each of whose clip point depends on the file's half-breadth, which in turn
    // depends on all stations.
    TOffsetFile f;
    for (int i = 0; i < 3000; ++i)
        Add(f, i * 10.0, 0, {{50, -1500}, {50, -700}, {0, -400}, {800, -200}, {1500, 400}});
    EXPECT_EQ(f.MaxX(), 29990);
    EXPECT_EQ(f.BMAX(), 1500);
    // The expected clip point is the third point, Y 0 and Z -400, on the very last station too. So
    // clip points are settled for every station even though the breadth was needed first.
    EXPECT_EQ(f.Station(2999)->ClipPoint(), f.Station(2999)->Point(2));
}

// ---------------------------------------------------------------- order and search

TEST(OffsetFileStations, SortIsStableByXThenSideAndSearchFindsRoundedX) {
    TOffsetFile f;
    // labels mark the order of creation
    Add(f, 200, 1, {{0, 0}}, 1);
    Add(f, 100, 3, {{0, 0}}, 2);
    Add(f, 200, 1, {{0, 0}}, 3);
    Add(f, 100, 0, {{0, 0}}, 4);
    Add(f, 200, 0, {{0, 0}}, 5);
    Add(f, 200, 1, {{0, 0}}, 6);
    f.Sort();
    std::vector<int> labels;
    for (const TStation *s : f.Stations())
        labels.push_back(s->SLabel());
    // Sorting is by X, then by side id, with creation order kept among equal keys. X 100 gives
    // sides 0 then 3 (labels 4 and 2), and X 200 gives side 0 (label 5) and then the three side 1
    // stations in creation order 1, 3, 6.
    EXPECT_EQ(labels, (std::vector<int>{4, 2, 5, 1, 3, 6}));

    // 199.6 matches X 200, and the result is index 2, the first station at that X.
    EXPECT_EQ(f.FindStation(199.6), f.Station(2));
    // With a second argument of 2 the search returns index 3, the second of the four stations at X
    // 200, while 5 finds none. X 150 matches no station.
    EXPECT_EQ(f.FindStation(200, 2), f.Station(3));
    EXPECT_EQ(f.FindStation(200, 5), nullptr);
    EXPECT_EQ(f.FindStation(150), nullptr);
    EXPECT_EQ(f.StationIndex(f.Station(4)), 4);

    auto sids = [](const std::vector<TStation *> &v) {
        std::vector<int> r;
        for (const TStation *s : v)
            r.push_back(s->SID());
        return r;
    };
    // dsBoth and dsPort give all six stations in sorted order, while dsStbd keeps only those with
    // side 0 or 3. An explicit set of side ids such as {1} selects by SID.
    EXPECT_EQ(sids(f.StationArrayOf(TDrawSide::dsBoth)), (std::vector<int>{0, 3, 0, 1, 1, 1}));
    EXPECT_EQ(sids(f.StationArrayOf(TDrawSide::dsPort)), (std::vector<int>{0, 3, 0, 1, 1, 1}));
    EXPECT_EQ(sids(f.StationArrayOf(TDrawSide::dsStbd)), (std::vector<int>{0, 3, 0}));
    EXPECT_EQ(sids(f.StationArrayOf({1})), (std::vector<int>{1, 1, 1}));

    // Deleting index 0 leaves five stations, numbered 0 to 4, so index 5 is out of range and
    // throws EOffsetError.
    f.DeleteStation(0);
    EXPECT_EQ(f.Count(), 5);
    EXPECT_THROW(f.DeleteStation(5), EOffsetError);
}

TEST(OffsetFileStations, SortKeepsTheOrderOfEqualKeysInALongList) {
    // Long enough that a sort by partitioning would mix equal keys.
    TOffsetFile f;
    // i * 7919 % 3 spreads X over 0, 100 and 200, and i * 31 % 2 equals i % 2, so sides 0 and 1
    // alternate. Labels rise with i, so within each equal key the labels must still rise after
    // sorting.
    for (int i = 0; i < 200; ++i)
        Add(f, (i * 7919 % 3) * 100.0, i * 31 % 2, {{0, 0}}, i);
    f.Sort();
    for (int i = 1; i < f.Count(); ++i) {
        const TStation *a = f.Station(i - 1), *b = f.Station(i);
        ASSERT_TRUE(a->X() < b->X() || (a->X() == b->X() && a->SID() <= b->SID())) << i;
        if (a->X() == b->X() && a->SID() == b->SID()) {
            EXPECT_LT(a->SLabel(), b->SLabel()) << "equal X and SID keep their order, at " << i;
        }
    }
    // Taken after the first sort and compared after a second one over the same stations.
    const QString digest = f.SHA_Stations();
    f.Sort();
    EXPECT_EQ(f.SHA_Stations(), digest) << "sorting a sorted file changes nothing";
}

// ---------------------------------------------------------------- clip points

TEST(OffsetFileClip, LastPointAPokeClipsAtThePointBeforeAndClipCanoeBodyKeepsWhatLiesBelow) {
    TOffsetFile f;
    // The last point has Y -200, a poke, so the clip point is index 2, the point before it.
    TStation &poked = Add(f, 100, 0, {{300, -1000}, {400, -500}, {500, -200}, {-200, 0}});
    // With only two points, this station gets no clip point.
    Add(f, 200, 0, {{0, -100}, {300, 100}}); // two points: no clip point
    f.FindClipPoints();
    EXPECT_EQ(poked.ClipPointIndex, 2);
    EXPECT_EQ(poked.ClipPoint(), poked.Point(2));
    EXPECT_EQ(f.Station(1)->ClipPoint(), nullptr);

    // The station without a clip point is removed. The poked station keeps only the points before
    // its clip point: Z -1000 and -500 stay, while the clip point and the poke after it go.
    f.ClipCanoeBody();
    ASSERT_EQ(f.Count(), 1) << "the station without clip point is deleted";
    ASSERT_EQ(f.Station(0), &poked);
    ASSERT_EQ(poked.Count(), 2);
    EXPECT_EQ(poked.Point(1)->Z(), -500);
}

// ---------------------------------------------------------------- profile waterline

TEST(OffsetFileWaterline, NeedsBothKindsOfFreeboardStations) {
    TOffsetFile f;
    // An ordinary station with label 0, which counts as neither forward nor aft freeboard station.
    Add(f, 5000, 0, {{0, -500}, {1500, 900}});
    double xf = 1, zf = 1, xa = 1, za = 1, ff = 1, fa = 1;
    EXPECT_FALSE(f.CalcProfWaterline(xf, zf, xa, za)) << "no freeboard station";
    EXPECT_FALSE(f.FB0(ff, fa));
    // Labels 1 and 2 mark the forward and aft freeboard stations here, as the failure messages
    // show. On this station the point with code 1, at Z 1000, is the sheer, not the last point at
    // Z 1200.
    Add(f, 1000, 0, {{0, -100}, {900, 1000, 1}, {950, 1200}}, 1); // sheer by code, not the last point
    Add(f, 1200, 0, {{0, -100}, {900, 1100}}, 1);
    // The freeboards are given in metres; the checks below subtract them as 900 and 700.
    f.SetFBData(TOffsetFile::fbDatFFM, 0.9);
    f.SetFBData(TOffsetFile::fbDatFAM, 0.7);
    EXPECT_FALSE(f.CalcProfWaterline(xf, zf, xa, za)) << "only forward freeboard stations";
    Add(f, 9000, 0, {{0, 200}, {600, 800}}, 2);

    // ff = (1000 + 1100) / 2 = 1050, the mean sheer Z of the two forward stations. fa = 800 is the
    // only aft station's sheer, taken from its last point since it has no code 1 point.
    ASSERT_TRUE(f.FB0(ff, fa));
    EXPECT_DOUBLE_EQ(ff, 1050);
    EXPECT_DOUBLE_EQ(fa, 800);
    ASSERT_TRUE(f.CalcProfWaterline(xf, zf, xa, za));
    // xf is the mean X of the forward stations, (1000 + 1200) / 2. The waterline heights are sheer
    // minus freeboard: 1050 - 900 = 150 forward and 800 - 700 = 100 aft at X 9000.
    EXPECT_DOUBLE_EQ(xf, 1100);
    EXPECT_DOUBLE_EQ(zf, 1050 - 900);
    EXPECT_DOUBLE_EQ(xa, 9000);
    EXPECT_DOUBLE_EQ(za, 800 - 700);

    // With the aft freeboard 0, both heights come out 0, the forward one included, even though its
    // freeboard is still set.
    f.SetFBData(TOffsetFile::fbDatFAM, 0); // a missing freeboard: both from the sheer means
    ASSERT_TRUE(f.CalcProfWaterline(xf, zf, xa, za));
    EXPECT_DOUBLE_EQ(zf, 0);
    EXPECT_DOUBLE_EQ(za, 0);
}

TEST(OffsetFileUnits, ImperialFileStoresRecordDataInFeet) {
    TOffsetFile f;
    f.LMachine = 0;
    // In an imperial file the record data is held in feet, so 0.6096 m is stored as 2.
    f.SetFBData(TOffsetFile::fbDatFFM, 0.6096);
    EXPECT_DOUBLE_EQ(f.DatFFM(), 2.0);
    // Multiplier 100 together with ToMeters(1000) = 3.048 and ToFeet(250) = 2.5 shows that
    // coordinates are hundredths of a foot.
    EXPECT_EQ(f.Multiplier(), 100);
    EXPECT_DOUBLE_EQ(f.ToMeters(1000), 3.048);
    EXPECT_DOUBLE_EQ(f.ToFeet(250), 2.5);
    f.LOA = 30;
    // LOA stays in feet; asked for in metres, 30 × 0.3048 = 9.144.
    EXPECT_DOUBLE_EQ(f.LOA_As(false), 30);
    EXPECT_DOUBLE_EQ(f.LOA_As(true), 9.144);
    // Metric: the record data stays in metres, and coordinates are millimetres, so 3048 is 10
    // feet.
    f.LMachine = 1;
    f.SetFBData(TOffsetFile::fbDatFFM, 0.6096);
    EXPECT_DOUBLE_EQ(f.DatFFM(), 0.6096);
    EXPECT_DOUBLE_EQ(f.ToFeet(3048), 10);
    // Without an LOA, the largest station X is used instead: 12500 becomes 12.5 m.
    f.LOA = 0;
    Add(f, 12500, 0, {{0, 0}});
    EXPECT_DOUBLE_EQ(f.LOA_As(true), 12.5) << "without LOA the longest X";
}

// ---------------------------------------------------------------- areas

// A Wigley hull, y = B/2·(1−ξ²)(1−ζ²) below the waterline Z 0: the midship
// section's area is (1/3)·B·T less the trapezoid rule's error for a parabola,
// c·h²/(6T) with c = B/2, plus half a unit of rounding over the draught.
TEST(OffsetFileAreas, WigleyHullMaxAreaAtMidships) {
    const double L = 10000, B = 4000, T = 1000;
    const int steps = 20;
    // 20 steps over a draught of 1000, so h = 50.
    const double h = T / steps;
    TOffsetFile f;
    // Stations at X 1000, 3000, 5000, 7000 and 9000, from L/2 · (1 + ξ).
    for (double xi : {-0.8, -0.4, 0.0, 0.4, 0.8}) {
        TStation *s = f.CreateStation(L / 2 * (1 + xi), 0);
        // The waterline half-breadth of this station: 2000 at midships and 2000 × 0.36 = 720 at ξ
        // = ±0.8.
        const double c = B / 2 * (1 - xi * xi);
        for (int k = 0; k <= steps; ++k) {
            const double z = -T + k * h;
            // 21 points from the keel at Z -1000, where Y is 0, up to the waterline at Z 0, where
            // Y is c.
            s->CreatePoint(c * (1 - (z / T) * (z / T)), z);
        }
        // A sheer point above the waterline, which falls outside the area below Z 0 that the
        // expected values use.
        s->CreatePoint(c, 400);
    }
    // 4000 × 1000 / 3, about 1,333,333.
    const double exact = B * T / 3;
    // 2000 × 2500 / 6000, about 833.
    const double error = (B / 2) * h * h / (6 * T);
    EXPECT_NEAR(f.MaxArea(false), exact - error, 0.5 * T);
    EXPECT_LE(std::fabs(f.MaxArea(false) - exact), error + 0.5 * T);
    // The end stations have the smallest section: (1 − 0.64) of midships, about 480,000.
    EXPECT_NEAR(f.MinArea(), B * T * (1 - 0.64) / 3, error + 0.5 * T);
    EXPECT_EQ(f.BMAXStation(), f.Station(2));
    EXPECT_EQ(f.BMAX(), B / 2);
}

// ---------------------------------------------------------------- XML reading

TEST(OffsetFileXml, ReadsEveryField) {
    // The root element's name is not checked. Tags and the point element are matched without case,
    // and unknown elements such as something and note are skipped.
    const QByteArray bytes = Xml(R"(<Whatever>
  <offset time=" 10:30 " date="2026-12-14" measurer="JS" machine="7" filename="HULL" yachtname="Test Yacht" series="12" loa="11.55">
    <comments>line one
line two</comments>
    <mastball x="5000" y="0" z="12000.5"/>
    <doublekeelbulb x="NaN" y="" z="-1500"/>
    <legacy line2="1 2.5 3 4" line3="0 0 0 -7"/>
    <something x="not read"/>
    <STATION x="1000" label="1" id="2">
      <point y="100" z="-500" code="0"/>
      <Point y="nan" z="" code="1"/>
      <note/>
    </STATION>
    <station x="" label="0" id="0">
      <point y="12.5" z="-12.5" code="25"/>
      <point y="-12.5" z="3"/>
    </station>
  </offset>
</Whatever>)");
    TOffsetFile f;
    f.LoadFromBytes(bytes, false, QStringLiteral("hull.off"));
    EXPECT_EQ(f.LoadedFormat(), TOffsetFormat::ofXML);
    // The time keeps its surrounding spaces as read; the digest test shows they are trimmed only
    // when digesting.
    EXPECT_EQ(f.LTime, " 10:30 ");
    EXPECT_EQ(f.LDate, "2026-12-14");
    EXPECT_EQ(f.LMeasurer, "JS");
    EXPECT_EQ(f.LMachine, 7);
    EXPECT_EQ(f.LFileName, "HULL");
    EXPECT_EQ(f.LYachtName, "Test Yacht");
    EXPECT_EQ(f.LSeries, 12);
    EXPECT_DOUBLE_EQ(f.LOA, 11.55);
    EXPECT_EQ(f.LComments, "line one\nline two");
    EXPECT_EQ(f.mastball.x, 5000);
    EXPECT_EQ(f.mastball.z, 12000.5);
    EXPECT_EQ(f.doublekeelbulb.x, 0) << "NaN reads 0";
    EXPECT_EQ(f.doublekeelbulb.y, 0) << "empty reads 0";
    EXPECT_EQ(f.doublekeelbulb.z, -1500);
    // Each legacy attribute holds four numbers separated by blanks.
    EXPECT_EQ(f.Line2, (std::array<double, 4>{1, 2.5, 3, 4}));
    EXPECT_EQ(f.Line3, (std::array<double, 4>{0, 0, 0, -7}));
    EXPECT_EQ(f.Filename(), QString()) << "bytes have no file name";
    // A file just loaded counts as unmodified.
    EXPECT_FALSE(f.Modified());

    ASSERT_EQ(f.Count(), 2);
    // After reading, the stations are sorted, so the station with an empty x, which reads 0, comes
    // first.
    const TStation *a = f.Station(0); // sorted: X 0 first
    EXPECT_EQ(a->X(), 0);
    EXPECT_EQ(a->SID(), 0);
    ASSERT_EQ(a->Count(), 2);
    // Values are rounded to whole units, halves away from zero: 12.5 becomes 13 and -12.5 becomes
    // -13. Code 25 is stored as 18.
    EXPECT_EQ(a->Point(0)->Y(), 13);
    EXPECT_EQ(a->Point(0)->Z(), -13);
    EXPECT_EQ(a->Point(0)->Code(), 18);
    EXPECT_EQ(a->Point(1)->Y(), -13);
    EXPECT_EQ(a->Point(1)->Code(), 0) << "a missing code reads 0";
    const TStation *b = f.Station(1);
    EXPECT_EQ(b->X(), 1000);
    EXPECT_EQ(b->SID(), 2);
    EXPECT_EQ(b->SLabel(), 1);
    ASSERT_EQ(b->Count(), 2) << "point compared without case, other elements skipped";
    // "nan" and an empty value both read 0.
    EXPECT_EQ(b->Point(1)->Y(), 0);
    EXPECT_EQ(b->Point(1)->Z(), 0);
    EXPECT_EQ(b->Point(1)->Code(), 1);
}

TEST(OffsetFileXml, DetectionSkipsAByteOrderMark) {
    // A UTF-8 byte order mark in front of the declaration.
    const QByteArray bom = QByteArray("\xEF\xBB\xBF") + Xml("<ZAN><offset machine=\"3\"><station x=\"5\"/></offset></ZAN>");
    EXPECT_EQ(DetectOffsetFormat(bom, false), TOffsetFormat::ofXML);
    // The second argument makes plain text read as OFE, but content that starts with "<" is still
    // XML.
    EXPECT_EQ(DetectOffsetFormat("<", true), TOffsetFormat::ofXML);
    // Nine bytes ending in the control byte 0x02 mark a binary file.
    EXPECT_EQ(DetectOffsetFormat(QByteArray("12:00,x\n\x02", 9), false), TOffsetFormat::ofBinary);
    EXPECT_EQ(DetectOffsetFormat("12:00,x\n", false), TOffsetFormat::ofText);
    EXPECT_EQ(DetectOffsetFormat("12:00,x\n", true), TOffsetFormat::ofOFE);
    EXPECT_EQ(DetectOffsetFormat(QByteArray(1024, 'a') + '\x01', false), TOffsetFormat::ofText)
        << "only the first 1024 bytes are examined";
    TOffsetFile f;
    f.LoadFromBytes(bom, false, QStringLiteral("bom.off"));
    EXPECT_EQ(f.LMachine, 3);
    ASSERT_EQ(f.Count(), 1);
    EXPECT_EQ(f.Station(0)->X(), 5);
    for (TOffsetFormat fmt : {TOffsetFormat::ofXML, TOffsetFormat::ofText, TOffsetFormat::ofBinary, TOffsetFormat::ofOFE})
        EXPECT_FALSE(OffsetFormatName(fmt).isEmpty());
    EXPECT_EQ(OffsetFormatName(TOffsetFormat::ofBinary), "binary");
}

TEST(OffsetFileXml, BadInputNamesTheFileAndThePlace) {
    // Each entity repeats the one before it thirty times, four levels deep, so expanding e would
    // multiply a's text 30^4 = 810,000 times. The load must fail with an XML error.
    const QByteArray bomb = Xml(R"(<!DOCTYPE z [
<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
]>
<ZAN><offset yachtname="&e;"/></ZAN>)");
    struct Case {
        const char *What;
        QByteArray Bytes;
        std::initializer_list<const char *> Fragments;
    } cases[] = {
        {"not a number", Xml("<ZAN>\n<offset>\n<station x=\"12a\"/>\n</offset></ZAN>"), {"line 4", "\"x\"", "12a"}},
        {"point not a number", Xml("<ZAN><offset>\n<station x=\"1\">\n<point y=\"1\" z=\"1,5\"/></station></offset></ZAN>"),
         {"line 4", "\"z\"", "1,5"}},
        {"integer not whole", Xml("<ZAN><offset>\n<station x=\"1\">\n<point y=\"1\" z=\"1\" code=\"1.5\"/></station></offset></ZAN>"),
         {"line 4", "\"code\""}},
        {"machine not a number", Xml("<ZAN>\n<offset machine=\"one\"/></ZAN>"), {"line 3", "\"machine\""}},
        {"only <", "<", {"XML"}},
        {"no offset element", Xml("<ZAN>\n  <offsets/>\n</ZAN>"), {"line 2", "offset", "ZAN"}},
        {"entity bomb", bomb, {"XML"}},
        {"huge coordinate", Xml("<ZAN><offset>\n<station x=\"1\">\n\n<point y=\"1e12\" z=\"0\"/></station></offset></ZAN>"),
         {"line 5", "station 1, point 1"}},
        {"infinite coordinate", Xml("<ZAN><offset>\n<station x=\"inf\"/></offset></ZAN>"), {"line 3", "station 1"}},
        {"huge mast ball", Xml("<ZAN><offset>\n<mastball x=\"2e9\"/></offset></ZAN>"), {"line 3", "\"x\""}},
        {"side out of range", Xml("<ZAN><offset>\n<station x=\"1\" id=\"7\"/></offset></ZAN>"), {"line 3", "SID"}},
        {"negative code", Xml("<ZAN><offset><station x=\"1\">\n<point code=\"-1\"/></station></offset></ZAN>"), {"line 3"}},
        {"legacy line not numbers", Xml("<ZAN><offset>\n<legacy line2=\"1 x 3 4\"/></offset></ZAN>"), {"line 3", "line2"}},
        {"empty file", QByteArray(), {"empty"}},
        {"broken XML", Xml("<ZAN><offset>\n<station x=\"1\">\n</offset></ZAN>"), {"line"}},
    };
    // Each case gets its own empty file in ExpectLoadError.
    for (const Case &c : cases)
        ExpectLoadError(c.Bytes, c.Fragments, c.What);
}

// ---------------------------------------------------------------- XML writing

namespace {
// A file with something in every field the XML file holds.
void FillEveryField(TOffsetFile &f) {
    f.LTime = "09:15";
    f.LDate = "14/12/2026";
    f.LMeasurer = "ABC";
    f.LMachine = 42;
    f.LFileName = "HULL01";
    // Characters that XML has to escape, so the round trip shows they are escaped and read back.
    f.LYachtName = "Round <Trip> & \"Co\"";
    f.LSeries = 7;
    f.LOA = 0.1 + 0.2; // shortest round-trip form is needed to read this back equal
    f.Line2 = {1.5, -2, 0, 0.25};
    // Written although it is all zeros, because line2 is not; the expected bytes include line3="0
    // 0 0 0".
    f.Line3 = {0, 0, 0, 0};
    f.LComments = "first\nsecond ünïcode";
    f.mastball = geometry::MakeVector3D(4500.25, 0, 15000);
    f.doublekeelbulb = geometry::MakeVector3D(1, -2, 3);
    Add(f, 3000, 3, {{0, -1200}, {300, -600, 2}, {-200, -500}, {1400, 200, 1}}, 2);
    // Two stations at the same X with sides 1 and 2, so their written order depends on the side
    // key of the sort.
    Add(f, 1000, 1, {{0, -800}, {1100, 300, 16}, {1200, 900}}, 1);
    Add(f, 1000, 2, {{0, -800}, {1100, 300}, {1200, 900, 18}});
    // An appendage with two strips, the first marked as root. Its fields are all set so the round
    // trip can compare them.
    auto rudder = std::make_unique<TAppendage>();
    rudder->ID = 4;
    rudder->ParentID = 2;
    rudder->AppType = 2;
    rudder->Fraction = 0.75;
    rudder->SwingAngle = 12.5;
    rudder->ParentAnchor = geometry::MakeVector3D(400, 0, -300);
    // Create attaches the new strip to the appendage passed in; after the round trip the appendage
    // has two strips.
    TAppendageStrip *root = TAppendageStrip::Create(*rudder);
    root->Chord = geometry::MakeVector3D(350, 0, 0);
    root->Thickness = 40;
    root->SetCode(TAppendageStripCode::scRoot);
    TAppendageStrip *tip = TAppendageStrip::Create(*rudder);
    tip->Lead = geometry::MakeVector3D(60, 0, -900);
    tip->Chord = geometry::MakeVector3D(250, 0, 0);
    tip->Thickness = 25;
    // Ownership moves into the file's list; root and tip still point into that appendage.
    f.Appendages().Add(std::move(rudder));
}
} // namespace

TEST(OffsetFileBounds, AppendagesWidenTheBounds) {
    TOffsetFile f;
    Add(f, 1000, 0, {{0, -500}, {1500, 800}});
    Add(f, 3000, 0, {{0, -400}, {1400, 700}});
    auto a = std::make_unique<TAppendage>();
    a->ID = 1;
    // The anchor lies past the last station in X, to port in Y and below the hull in Z, so each
    // extreme is tested.
    a->ParentAnchor = geometry::MakeVector3D(3500, -150, -600);
    TAppendageStrip *root = TAppendageStrip::Create(*a);
    root->Chord = geometry::MakeVector3D(300, 0, 0);
    root->Thickness = 20;
    root->SetCode(TAppendageStripCode::scRoot);
    TAppendageStrip *tip = TAppendageStrip::Create(*a);
    tip->Lead = geometry::MakeVector3D(50, 0, -1000);
    tip->Chord = geometry::MakeVector3D(200, 0, 0);
    tip->Thickness = 10;
    EXPECT_EQ(f.MinZ(), -500);
    f.Appendages().Add(std::move(a));
    // The appendages' own extremes, which the file's bounds must take in.
    const geometry::TVector hi = f.Appendages().MaxV(), lo = f.Appendages().MinV();
    ASSERT_GT(hi.x, 3000);
    ASSERT_LT(lo.z, -500);
    ASSERT_LT(lo.y, 0);
    EXPECT_EQ(f.MaxX(), hi.x) << "adding an appendage makes the file dirty";
    EXPECT_EQ(f.MinZ(), lo.z);
    EXPECT_EQ(f.MinY(), lo.y);
    EXPECT_EQ(f.ActualMinY(), lo.y);
    EXPECT_EQ(f.MaxZ(), std::max(800.0, hi.z));
    EXPECT_EQ(f.MaxY(), std::max(1500.0, hi.y));
    EXPECT_EQ(f.MinX(), std::min(1000.0, lo.x)) << "the appendages' extremes include their origin";
    EXPECT_EQ(f.ActualMinZ(), -500) << "the actual bottom is the hull's";
}

TEST(OffsetFileXml, WriteThenReadKeepsEveryValueAndDigest) {
    TOffsetFile f;
    FillEveryField(f);
    // Loading sorts the stations, so f is sorted first to make its digests comparable with those
    // of the file read back.
    f.Sort();
    const QByteArray bytes = f.ToXMLBytes();
    EXPECT_TRUE(bytes.contains("<ZAN>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("loa=\"0.30000000000000004\"")) << "shortest round trip";
    EXPECT_TRUE(bytes.contains("<legacy line2=\"1.5 -2 0 0.25\" line3=\"0 0 0 0\"/>")) << bytes.constData();
    // Elements are written in this order: comments, mastball, doublekeelbulb, legacy, and then the
    // stations.
    const qsizetype order[] = {bytes.indexOf("<comments"), bytes.indexOf("<mastball"), bytes.indexOf("<doublekeelbulb"),
                               bytes.indexOf("<legacy"), bytes.indexOf("<station")};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1], order[i]) << "element order " << i;
    // Station attributes come in the order x, label, id, and point attributes in the order y, z,
    // code.
    EXPECT_TRUE(bytes.contains("<station x=\"1000\" label=\"1\" id=\"1\">"));
    EXPECT_TRUE(bytes.contains("<point y=\"1100\" z=\"300\" code=\"16\"/>"));

    TOffsetFile g;
    g.LoadFromBytes(bytes, false, QStringLiteral("trip.off"));
    EXPECT_EQ(g.SHA_Header(), f.SHA_Header());
    EXPECT_EQ(g.SHA_Stations(), f.SHA_Stations());
    EXPECT_EQ(g.SHA_Appendages(), f.SHA_Appendages());
    EXPECT_EQ(g.SHA256(), f.SHA256());
    EXPECT_EQ(g.LOA, f.LOA);
    EXPECT_EQ(g.LComments, f.LComments);
    EXPECT_EQ(g.LYachtName, f.LYachtName);
    EXPECT_EQ(g.Line2, f.Line2);
    EXPECT_EQ(g.mastball.x, 4500.25);
    ASSERT_EQ(g.Appendages().Count(), 1);
    EXPECT_EQ(g.Appendages()[0]->Fraction, 0.75);
    EXPECT_EQ(g.Appendages()[0]->ParentID, 2);
    EXPECT_EQ(g.Appendages()[0]->Count(), 2);
    EXPECT_FALSE(g.Modified());
    EXPECT_EQ(g.ToXMLBytes(), bytes) << "writing again gives the same bytes";

    TOffsetFile plain;
    Add(plain, 0, 0, {{0, 0}});
    EXPECT_FALSE(plain.ToXMLBytes().contains("<legacy")) << "written only when a legacy line is non-zero";
}

// ---------------------------------------------------------------- digests and Modified

namespace {
// Little-endian bytes built one at a time, independently of the file's own helpers.
struct TLE {
    QByteArray B;
    // Appends the low n bytes of v, least significant first.
    void U(quint64 v, int n) {
        for (int i = 0; i < n; ++i)
            B.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void I16(int v) { U(static_cast<quint16>(v), 2); }
    void I32(int v) { U(static_cast<quint32>(v), 4); }
    // The double's raw IEEE bits, as the digest stores them.
    void D(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        U(bits, 8);
    }
    // Each ASCII character becomes a 16-bit little-endian unit, which is UTF-16LE for this range,
    // with no length or terminator.
    void T(const char *ascii) {
        for (const char *p = ascii; *p; ++p)
            I16(static_cast<unsigned char>(*p));
    }
};

// Upper-case hex of the SHA-256, the form the file's digests take.
QString Hex(const QByteArray &b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()).toUpper();
}
} // namespace

TEST(OffsetFileDigest, TinyFileAgainstBytesBuiltByHand) {
    TOffsetFile f;
    // Leading and trailing spaces are trimmed before digesting: " 10:30 " goes in as "10:30" and
    // "F " as "F". The empty measurer adds no bytes at all.
    f.LTime = " 10:30 ";
    f.LDate = "d";
    f.LMeasurer = "";
    f.LMachine = 1;
    f.LFileName = "F ";
    f.LYachtName = "Y";
    f.LOA = 2.5;
    f.LSeries = 3;
    f.mastball = geometry::MakeVector3D(1, 2, 3);
    f.doublekeelbulb = geometry::MakeVector3D(0, 0, -4);
    f.LComments = "not digested";
    Add(f, 100, 2, {{10, -20, 1}, {-5, 7}}, 1);

    TLE h;
    // Header layout: time, date, measurer, machine as int32, file name, yacht name, LOA as double,
    // series as int32, then the mastball and bulb X, Y, Z. There are no separators between the
    // strings.
    h.T("10:30");
    h.T("d");
    h.I32(1);
    h.T("F");
    h.T("Y");
    h.D(2.5);
    h.I32(3);
    for (double v : {1.0, 2.0, 3.0, 0.0, 0.0, -4.0})
        h.D(v);
    // Station layout: X as double, side id and label as int16, then each point as Z, Y and code as
    // int16. Z comes before Y.
    TLE s;
    s.D(100);
    s.I16(2);
    s.I16(1);
    s.D(-20), s.D(10), s.I16(1);
    s.D(7), s.D(-5), s.I16(0);
    // The file has no appendages, so its appendage bytes are taken from the list's own writer
    // rather than built by hand.
    QByteArray app;
    f.Appendages().AddToStream(app);

    QByteArray header;
    f.AddHeaderToStream(header);
    EXPECT_EQ(header, h.B);
    EXPECT_EQ(f.SHA_Header(), Hex(h.B));
    EXPECT_EQ(f.SHA_Stations(), Hex(s.B));
    EXPECT_EQ(f.SHA_Appendages(), Hex(app));
    // The whole-file digest covers header, appendages and stations, in that order, with comments
    // left out.
    EXPECT_EQ(f.SHA256(), Hex(h.B + app + s.B));
    EXPECT_EQ(f.SHA256().size(), 64);
    EXPECT_EQ(f.SHA256(), f.SHA256().toUpper());
}

TEST(OffsetFileDigest, ModifiedFollowsDigestAndWhatItLeavesOut) {
    TOffsetFile src;
    FillEveryField(src);
    TOffsetFile f;
    int changes = 0;
    f.OnChange = [&changes](TOffsetFile &) { ++changes; };
    // src is not sorted here, but the load sorts the stations.
    f.LoadFromBytes(src.ToXMLBytes(), false, QStringLiteral("m.off"));
    EXPECT_EQ(changes, 0) << "a load raises no change event";
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.LoadedSHA256(), f.SHA256());
    src.Sort();
    // So the loaded digest is that of the sorted station list.
    EXPECT_EQ(f.LoadedSHA256(), src.SHA256()) << "the digest of the sorted stations";
    EXPECT_TRUE(TOffsetFile().Modified()) << "a new file was never loaded";
    EXPECT_EQ(TOffsetFile().LoadedSHA256(), QString());

    TStationPoint *p = f.Station(0)->Point(1);
    const double z = p->Z();
    // An edit made through a station point reaches the file's OnChange.
    p->SetZ(z + 1);
    EXPECT_TRUE(f.Modified());
    EXPECT_GT(changes, 0) << "an edit raises the change event";
    // Undoing the edit makes the file unmodified again: Modified compares against the loaded
    // state, not against a flag set by the edit.
    p->SetZ(z);
    EXPECT_FALSE(f.Modified()) << "changed back";

    const QString digest = f.SHA256();
    f.LComments += "!";
    EXPECT_EQ(f.SHA256(), digest) << "comments are not digested";
    EXPECT_TRUE(f.Modified()) << "but count as a modification";
    // Unmodify takes the present state as the new reference and resets LoadedSHA256 to the current
    // digest, as the checks after it show.
    f.Unmodify();
    EXPECT_FALSE(f.Modified());
    // LOA is part of the header digest, and LoadedSHA256 keeps the old value until Unmodify.
    f.LOA = 12;
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(f.LoadedSHA256(), digest);
    f.Unmodify();
    EXPECT_EQ(f.LoadedSHA256(), f.SHA256());
    EXPECT_NE(f.LoadedSHA256(), digest);
    // Line2 is not in the header bytes, yet changing it still counts as a modification.
    f.Line2[3] = 5;
    EXPECT_TRUE(f.Modified());

    // What the digest leaves out of an appendage still counts.
    for (const std::function<void(TAppendage &)> &edit :
         {std::function<void(TAppendage &)>([](TAppendage &a) { a.Fraction = 0.5; }),
          std::function<void(TAppendage &)>([](TAppendage &a) { a.SwingAngle = -3; }),
          std::function<void(TAppendage &)>([](TAppendage &a) { a.ParentID = 9; })}) {
        f.Unmodify();
        ASSERT_EQ(f.Appendages().Count(), 1);
        const QString before = f.SHA256();
        edit(*f.Appendages()[0]);
        EXPECT_EQ(f.SHA256(), before);
        EXPECT_TRUE(f.Modified());
    }
    f.Unmodify();
    // Strip thickness does enter the appendage digest, unlike the three fields above.
    f.Appendages()[0]->Strip(1)->Thickness = 30;
    EXPECT_NE(f.SHA_Appendages(), src.SHA_Appendages());
    EXPECT_TRUE(f.Modified());
}

// ---------------------------------------------------------------- metric conversion

TEST(OffsetFileMetric, ConvertsHundredthsOfAFootAndRefusesAMetricFile) {
    TOffsetFile f;
    // LMachine -2 is converted like an imperial file and ends as 1.
    f.LMachine = -2;
    f.LOA = 30;
    f.mastball = geometry::MakeVector3D(100, 0, 333);
    f.doublekeelbulb = geometry::MakeVector3D(-10, 5, 1);
    f.SetFBData(TOffsetFile::fbDatFFM, 0.6096); // stored as 2 ft
    // Values are converted by × 30.48 and rounded: Y 33 → 100.584 → 101, Z -17 → -51.816 → -52,
    // 100 → 305. The mastball's 333 becomes 1015, and the bulb's -10 and 5 become -30 and 15.
    Add(f, 1000, 0, {{33, -17, 2}, {100, 50}});
    f.ConvertToMetric();
    EXPECT_EQ(f.LMachine, 1);
    EXPECT_DOUBLE_EQ(f.LOA, 9.144);
    EXPECT_EQ(f.mastball.x, 305);
    EXPECT_EQ(f.mastball.z, 1015);
    EXPECT_EQ(f.doublekeelbulb.x, -30);
    EXPECT_EQ(f.doublekeelbulb.y, 15);
    EXPECT_DOUBLE_EQ(f.DatFFM(), 0.6096) << "the record's data back in metres";
    const TStation *s = f.Station(0);
    EXPECT_EQ(s->X(), 3048);
    EXPECT_EQ(s->Point(0)->Y(), 101);
    EXPECT_EQ(s->Point(0)->Z(), -52);
    EXPECT_EQ(s->Point(0)->Code(), 2);
    EXPECT_EQ(s->Point(1)->Y(), 305);
    // A second conversion throws with this exact message and leaves the stations as they were.
    try {
        f.ConvertToMetric();
        ADD_FAILURE() << "a metric file converted again";
    } catch (const EOffsetError &e) {
        EXPECT_EQ(e.Message(), "Offset is already metric!");
    }
    EXPECT_EQ(s->X(), 3048);

    TOffsetFile huge;
    huge.LMachine = 0;
    // 5e8 × 30.48 is about 1.5e10, which the conversion refuses. No value is changed, not even the
    // ones it would accept.
    Add(huge, 1000, 0, {{1, 1}, {1, 5e8}});
    EXPECT_THROW(huge.ConvertToMetric(), EOffsetError);
    EXPECT_EQ(huge.LMachine, 0) << "nothing converted when one coordinate would leave the range";
    EXPECT_EQ(huge.Station(0)->X(), 1000);
}

// ---------------------------------------------------------------- CSV

TEST(OffsetFileCsv, PointAndAreaLines) {
    TOffsetFile f;
    // The side 1 station's Y values come out negated in the CSV, while the side 2 station's stay
    // as stored. Every value is written with one decimal.
    Add(f, 1000, 1, {{250, -300}, {500, 100}});
    Add(f, 2000, 2, {{0, -1000}, {1000, 0}, {1000, 500}});
    QStringList lines;
    f.ToCSV(lines);
    EXPECT_EQ(lines, (QStringList{"X,Y,Z", "1000.0,-250.0,-300.0", "1000.0,-500.0,100.0", "2000.0,0.0,-1000.0",
                                  "2000.0,1000.0,0.0", "2000.0,1000.0,500.0"}));
    // A header line, then one line per station with X, area and clipped area.
    const QStringList areas = f.AreasCSV();
    ASSERT_EQ(areas.size(), 3);
    EXPECT_EQ(areas[0], "X,Area,Clipped");
    // waterline Z 0 (no freeboard stations): a triangle 1000 wide and 1000 deep
    EXPECT_EQ(areas[2], "2000.0,500000.0,500000.0");
    // Station 1 crosses Z 0 at Y 250 + 250 × 300 / 400 = 437.5. The area is the trapezoid (250 +
    // 437.5) / 2 × 300 = 103,125, a half-breadth area like the 500,000 triangle of station 2.
    const double a1 = (250 + 250 + 250 * 300.0 / 400.0) / 2 * 300;
    EXPECT_EQ(areas[1], QString::asprintf("1000.0,%.1f,%.1f", a1, a1));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The saved file holds the same lines joined by newlines, with a final newline, in UTF-8.
    f.SaveAsCSV(dir.filePath("p.csv"));
    EXPECT_EQ(ReadFile(dir.filePath("p.csv")), (lines.join('\n') + '\n').toUtf8());
    f.SaveAreasAsCSV(dir.filePath("a.csv"));
    EXPECT_EQ(ReadFile(dir.filePath("a.csv")), (areas.join('\n') + '\n').toUtf8());
}

// ---------------------------------------------------------------- loading and saving files

TEST(OffsetFileLoad, FailedLoadKeepsContentAndNameAndEachLoadStartsAfresh) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOffsetFile src;
    FillEveryField(src);
    const QString good = dir.filePath("good.off");
    WriteFile(good, src.ToXMLBytes());
    const QString bad = dir.filePath("bad.off");
    WriteFile(bad, Xml("<ZAN><offset machine=\"1\">\n<station x=\"5\"><point y=\"1\" z=\"1\"/></station>\n"
                       "<station x=\"6\"><point y=\"1\" z=\"nope\"/></station></offset></ZAN>"));

    TOffsetFile f;
    f.Load(good);
    EXPECT_EQ(f.Filename(), good);
    const QString digest = f.SHA256();
    const int count = f.Count();
    try {
        // The error comes after part of the file was read, yet the file keeps the good content,
        // name, digest, comments and unmodified state.
        f.Load(bad);
        ADD_FAILURE() << "bad file loaded";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("line 4")) << e.Message().toStdString();
    }
    EXPECT_EQ(f.Filename(), good);
    EXPECT_EQ(f.Count(), count);
    EXPECT_EQ(f.SHA256(), digest);
    EXPECT_EQ(f.LComments, src.LComments);
    EXPECT_FALSE(f.Modified());
    // A file that cannot be opened also throws and leaves the name unchanged.
    EXPECT_THROW(f.Load(dir.filePath("missing.off")), EFileError);
    EXPECT_EQ(f.Filename(), good);

    const QString plain = dir.filePath("plain.off");
    WriteFile(plain, Xml("<ZAN><offset machine=\"1\"><station x=\"5\"><point y=\"1\" z=\"1\"/></station></offset></ZAN>"));
    // A successful load replaces everything, and header fields absent from the new file are back
    // at their defaults.
    f.Load(plain);
    EXPECT_EQ(f.Filename(), plain);
    EXPECT_EQ(f.Count(), 1);
    EXPECT_EQ(f.LComments, QString()) << "nothing of the previous file's header stays";
    EXPECT_EQ(f.Line2, (std::array<double, 4>{}));
    EXPECT_EQ(f.mastball.x, 0);
    EXPECT_EQ(f.Station(0)->Owner(), &f) << "the stations belong to the file that took them over";
}

TEST(OffsetFileLoad, TheBlankSeparatedFormIsChosenByItsExtensionInAnyCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The same bytes are read as the blank-separated form for each spelling of the .ofe extension.
    // Two stations are read, at X 3000 and 1000.
    const QByteArray ofe = "Blank-separated\n2\n3000   2\n-400 0\n900 700\n1000 2\n-300 0\n800 600\n";
    for (const char *name : {"HULL.OFE", "hull.Ofe", "hull.ofe"}) {
        const QString path = dir.filePath(name);
        WriteFile(path, ofe);
        TOffsetFile f;
        f.Load(path);
        EXPECT_EQ(f.LoadedFormat(), TOffsetFormat::ofOFE) << name;
        ASSERT_EQ(f.Count(), 2) << name;
        EXPECT_EQ(f.Station(0)->X(), 1000) << name << ": sorted after reading";
        EXPECT_EQ(f.Filename(), path);
        EXPECT_FALSE(f.Modified());
    }
    // The same content under .off is read as legacy text and fails. The fresh file stays empty and
    // gets no name.
    const QString off = dir.filePath("hull.off");
    WriteFile(off, ofe);
    TOffsetFile f;
    // As a legacy text file the fourth line asks for 30002 stations.
    try {
        f.Load(off);
        ADD_FAILURE() << "read as the blank-separated form";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(off)) << e.Message().toStdString();
    }
    EXPECT_EQ(f.Filename(), QString());
    EXPECT_EQ(f.Count(), 0);
}

TEST(OffsetFileSave, Save2SortsRemembersTheNameAndBacksUpTheReplacedFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOffsetFile f;
    // With no name given and none remembered, Save2 throws.
    EXPECT_THROW(f.Save2(), EFileError) << "no name yet";
    Add(f, 2000, 0, {{0, -100}, {500, 300}});
    Add(f, 1000, 0, {{0, -100}, {400, 300}});
    const QString path = dir.filePath("hull.off");
    // Saving under a name sorts the stations, writes the XML and remembers the name for later
    // Save2 calls.
    f.Save2(path);
    EXPECT_EQ(f.Filename(), path);
    EXPECT_EQ(f.Station(0)->X(), 1000) << "sorted before writing";
    const QByteArray first = ReadFile(path);
    EXPECT_EQ(first, f.ToXMLBytes());
    EXPECT_FALSE(QFile::exists(dir.filePath("hull.obk001"))) << "a new file has no backup";

    // The second save copies the previous content to .obk001 next to the file, and the third save
    // adds .obk002, the next free number.
    f.Station(0)->Point(0)->SetY(77);
    f.Save2();
    EXPECT_EQ(ReadFile(dir.filePath("hull.obk001")), first);
    EXPECT_EQ(ReadFile(path), f.ToXMLBytes());
    f.Save2();
    EXPECT_TRUE(QFile::exists(dir.filePath("hull.obk002")));

    TOffsetFile g;
    g.Load(path);
    EXPECT_EQ(g.SHA256(), f.SHA256());
    // Only the file name's extension is replaced, not the dot in the directory name. A name with
    // no extension gets .obk added, and the numbers run from 001 to 999.
    EXPECT_EQ(TOffsetFile::BackupFileNames("/a/b.c/hull.off").front(), "/a/b.c/hull.obk001");
    EXPECT_EQ(TOffsetFile::BackupFileNames("/a/hull").back(), "/a/hull.obk999");
}
