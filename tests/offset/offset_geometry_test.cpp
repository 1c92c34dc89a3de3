// The whole-hull computations of an offset file: view mapping, outline
// vectors, interpolated stations, plane cuts, bow knuckle and transforms.

#include "offset/offset_file.h"

#include "geometry/pantograph.h"
#include "wigley_support.h"

#include <gtest/gtest.h>

#include <QRect>

#include <cmath>
#include <initializer_list>
#include <memory>

using geometry::MakeVector3D;
using geometry::TVector;

namespace {

struct P {
    double Y, Z;
    int Code = 0;
};

TStation *AddStation(TOffsetFile &f, double x, std::initializer_list<P> pts, int sid = 0, int label = 0) {
    TStation *s = f.CreateStation(x, sid);
    s->SetSLabel(label);
    for (const P &p : pts)
        s->CreatePoint(p.Y, p.Z)->SetCode(p.Code);
    return s;
}

// Two wall-sided stations: at X 0 half-breadth 100, at X 1000 half-breadth
// 300, both from Z −200 to 600. Box: Fore 0, Aft 1000, Top 600, Bottom −200,
// Left 0, Right 300. Areas below Z 0: 20000 and 60000.
std::unique_ptr<TOffsetFile> TwoBoxes() {
    auto f = std::make_unique<TOffsetFile>();
    AddStation(*f, 0, {{100, -200}, {100, 600, 1}});
    AddStation(*f, 1000, {{300, -200}, {300, 600, 1}});
    f->Sort();
    return f;
}

class FakeSurface : public geometry::TPantoSurface {
public:
    QRect ClipRect() const override { return {0, 0, 400, 300}; }
    void SetPenColor(const QColor &) override {}
};

} // namespace

// ---------------------------------------------------------------- view mapping

TEST(OffsetViewMapping, ScalesAndPixelsOnAKnownRectangle) {
    auto f = TwoBoxes();
    f->ProfXOff = f->SectYOff = 3;
    f->SetDrawRect(QRect(5, 7, 420, 420));
    EXPECT_EQ(f->ProfXOff, 10); // assigning the rectangle resets the offsets
    EXPECT_EQ(f->SectYOff, 10);
    EXPECT_EQ(f->DrawRect(), QRect(5, 7, 420, 420));
    // profile/plan: min(400/1000, 400/800, 400/300); section: min(400/300, 400/800)
    EXPECT_DOUBLE_EQ(f->Scale(), 0.4);
    EXPECT_DOUBLE_EQ(f->SectionScale(), 0.5);

    struct Case {
        const char *what;
        QPoint got, want;
    } cases[] = {
        // x = left + width − round((X − Fore)·s) − 10: the right edge is 425, not QRect::right() 424
        {"ProfC", f->ProfC(250, 100), QPoint(425 - 100 - 10, 200 + 10 + 7)},
        {"ProfC fore top", f->ProfC(0, 600), QPoint(415, 17)},
        {"PlanC", f->PlanC(250, 100), QPoint(315, 80 + 17)},
        {"SectC", f->SectC(100, 100), QPoint(50 + 10 + 5, 250 + 17)},
        // CurveC: X itself, areas from MinArea 20000 over max(40000, 100)
        {"CurveC", f->CurveC(500, 40000), QPoint(425 - 200 - 10, 200 + 17)},
        {"CurveC min", f->CurveC(0, 20000), QPoint(415, 17)},
        {"CurveC max", f->CurveC(1000, 60000), QPoint(15, 417)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;

    EXPECT_EQ(f->ProfileDrawingRect(), QRect(5, 7, 420, 340));
}

TEST(OffsetViewMapping, InversesRoundToATenthAndSurviveAZeroScale) {
    auto f = TwoBoxes();
    f->SetDrawRect(QRect(5, 7, 420, 420));
    double x = -1, z = -1;
    f->PointToXZ(f->ProfC(250, 100), x, z);
    EXPECT_DOUBLE_EQ(x, 250);
    EXPECT_DOUBLE_EQ(z, 100);
    f->PointToXZ(QPoint(316, 218), x, z); // (425 − 10 − 316)/0.4, 600 − (218 − 17)/0.4
    EXPECT_DOUBLE_EQ(x, 247.5);
    EXPECT_DOUBLE_EQ(z, 97.5);
    double y = -1;
    f->PointToYZ(QPoint(66, 268), y, z); // (66 − 15)/0.5, 600 − (268 − 17)/0.5
    EXPECT_DOUBLE_EQ(y, 102);
    EXPECT_DOUBLE_EQ(z, 98);
    f->SetDrawRect(QRect(0, 0, 7, 300)); // narrower than the margins: no scale
    EXPECT_EQ(f->Scale(), 0.0);
    f->PointToXZ(QPoint(3, 3), x, z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(z, 0.0);
    f->PointToYZ(QPoint(3, 3), y, z);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
}

TEST(OffsetViewMapping, AnOverlayIsShiftedByZeroExceptOnTheCurveOfAreas) {
    auto f = TwoBoxes();
    f->SetDrawRect(QRect(5, 7, 420, 420));
    const QPoint prof = f->ProfC(250, 100), plan = f->PlanC(250, 100), sect = f->SectC(100, 100),
                 curve = f->CurveC(500, 40000);
    f->SetZero(MakeVector3D(10, 20, 30));
    EXPECT_EQ(f->ProfC(250, 100), prof); // Zero counts only for an overlay
    f->SetOverlayed(true);
    EXPECT_EQ(f->ProfC(240, 70), prof);
    EXPECT_EQ(f->PlanC(240, 80), plan);
    EXPECT_EQ(f->SectC(80, 70), sect);
    EXPECT_EQ(f->CurveC(500, 40000), curve);
    double x, z;
    f->PointToXZ(prof, x, z); // the inverse takes no shift
    EXPECT_DOUBLE_EQ(x, 250);

    FakeSurface surface;
    geometry::TPantoGraph pg(surface);
    pg.SetProjection(geometry::TProjection::pOrthoXZ);
    pg.WorldCoordinatesRange(-100, 1100, -300, 700);
    int i1, j1, i2, j2;
    f->WTORP(pg, MakeVector3D(240, 0, 70), i1, j1);
    pg.WorldToRealPixel(MakeVector3D(250, 20, 100), i2, j2);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(j1, j2);
}

TEST(OffsetViewMapping, FarPointsAreClampedNotOverflowed) {
    auto f = TwoBoxes();
    f->SetDrawRect(QRect(0, 0, 420, 420));
    const QPoint p = f->ProfC(-1e300, 1e300);
    EXPECT_GT(p.x(), 0);
    EXPECT_LT(p.y(), 0);
    const QPoint q = f->SectC(std::nan(""), 0);
    EXPECT_EQ(q.x(), 10); // not a number → 0 before the offsets
}

TEST(OffsetViewMapping, FindStationByCoordTakesTheFirstRectangleHit) {
    auto f = TwoBoxes();
    EXPECT_EQ(f->FindStationByCoord(5, 5), nullptr);
    f->Station(1)->ProfRect = QRect(0, 0, 10, 10);
    f->Station(0)->PlanRect = QRect(100, 100, 10, 10);
    EXPECT_EQ(f->FindStationByCoord(5, 5), f->Station(1));
    EXPECT_EQ(f->FindStationByCoord(105, 109), f->Station(0));
    EXPECT_EQ(f->FindStationByCoord(105, 110), nullptr);
}
