// The computations that treat a file's stations as one hull: interpolated
// stations, waterlines and buttocks, outline vectors, the bow knuckle,
// transforms of the whole hull and the mapping of hull coordinates to the
// pixels of the offset views.

#include "offset/offset_file.h"

#include "geometry/pantograph.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

using geometry::TVector;

// ---------------------------------------------------------------- station: vertical cut

TVPIntersection TStation::InterpolateZ(double) const { return {}; }

// ---------------------------------------------------------------- interpolated stations

TIntStationStatus TOffsetFile::CanInterpolateStation(double) const { return TIntStationStatus::issNo; }

TStation *TOffsetFile::InterpolateStation(double, bool) { return nullptr; }

TStation *TOffsetFile::InterpolateStation2(TStation *, TStation *, double, bool) { return nullptr; }

// ---------------------------------------------------------------- hull lines

bool TOffsetFile::BowKnuckle(double &, double &) const { return false; }

std::vector<TY3> TOffsetFile::Waterplane(TMuPart, double) const { return {}; }

std::vector<TVectorPair> TOffsetFile::HorzPlaneIntersect(double, TDrawSide ASide) {
    SetDrawSide(ASide);
    return {};
}

std::vector<TVPIntersection> TOffsetFile::VertPlaneIntersect(double, TDrawSide) const { return {}; }

bool TOffsetFile::OutlineXYat(const TStation *, const TStation *, double, double &Y, double &X) const {
    Y = X = MissingY;
    return false;
}

bool TOffsetFile::OutlineXZat(const TStation *, const TStation *, double, double &Z, double &X) const {
    Z = X = MissingY;
    return false;
}

const std::vector<TOutlineVector> &TOffsetFile::OutlineOf(TDrawSide ASide) const {
    return FOutline[static_cast<size_t>(ASide)];
}
const std::vector<TOutlineVector> &TOffsetFile::OutlineVectors() const { return OutlineOf(TDrawSide::dsBoth); }
const std::vector<TOutlineVector> &TOffsetFile::OutlineVectorsPort() const { return OutlineOf(TDrawSide::dsPort); }
const std::vector<TOutlineVector> &TOffsetFile::OutlineVectorsStbd() const { return OutlineOf(TDrawSide::dsStbd); }

// ---------------------------------------------------------------- transforms

void TOffsetFile::Shift(double, double, double) {}
void TOffsetFile::Heel(double, double, double) {}
double TOffsetFile::Pitch(double, double, double) { return 0.0; }
void TOffsetFile::ScaleTo(double, double, double) {}
int TOffsetFile::Rarefy(double) { return 0; }
void TOffsetFile::DetectDoubleBacks(bool) {}
int TOffsetFile::DoubleBackCount() const { return 0; }

// ---------------------------------------------------------------- view mapping

namespace {
// A pixel coordinate as an integer: not-a-number becomes 0, and values far
// outside any window are clamped so that the conversion cannot overflow.
int Pixel(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -geometry::TPantoGraph::kMaxPixel, geometry::TPantoGraph::kMaxPixel));
}

// round() that cannot overflow on the way to an integer; not-a-number is 0.
double RoundPixel(double v) {
    if (std::isnan(v))
        return 0.0;
    return std::round(std::clamp(v, -geometry::TPantoGraph::kMaxPixel, geometry::TPantoGraph::kMaxPixel));
}

double Tenth(double v) { return std::round(v * 10.0) / 10.0; }

// The right edge of a rectangle as the views count it: left +
// width (QRect::right() is one pixel less).
double RightOf(const QRect &r) { return double(r.left()) + r.width(); }

// A scale: the room divided by the extent, 0 when either is not positive.
double Fit(double room, double extent) { return room > 0 && extent > 0 ? room / extent : 0.0; }
} // namespace

void TOffsetFile::SetDrawRect(const QRect &ARect) {
    FDrawRect = ARect;
    ProfXOff = ProfYOff = SectXOff = SectYOff = ViewMargin;
}

double TOffsetFile::Scale() const {
    const TBoatBox &b = Box();
    const double w = FDrawRect.width() - 2.0 * ViewMargin, h = FDrawRect.height() - 2.0 * ViewMargin;
    return std::min({Fit(w, b[TBoatBox::Aft] - b[TBoatBox::Fore]), Fit(h, b[TBoatBox::Top] - b[TBoatBox::Bottom]),
                     Fit(h, b[TBoatBox::Right] - b[TBoatBox::Left])});
}

double TOffsetFile::SectionScale() const {
    const TBoatBox &b = Box();
    const double w = FDrawRect.width() - 2.0 * ViewMargin, h = FDrawRect.height() - 2.0 * ViewMargin;
    return std::min(Fit(w, b[TBoatBox::Right] - b[TBoatBox::Left]), Fit(h, b[TBoatBox::Top] - b[TBoatBox::Bottom]));
}

QPoint TOffsetFile::ProfC(double X, double Z) const {
    if (Overlayed()) {
        X += FZero.x;
        Z += FZero.z;
    }
    const TBoatBox &b = Box();
    const double s = Scale();
    return {Pixel(RightOf(FDrawRect) - RoundPixel((X - b[TBoatBox::Fore]) * s) - ProfXOff),
            Pixel(RoundPixel((b[TBoatBox::Top] - Z) * s) + ProfYOff + FDrawRect.top())};
}

QPoint TOffsetFile::PlanC(double X, double Y) const {
    if (Overlayed()) {
        X += FZero.x;
        Y += FZero.y;
    }
    const TBoatBox &b = Box();
    const double s = Scale();
    return {Pixel(RightOf(FDrawRect) - RoundPixel((X - b[TBoatBox::Fore]) * s) - ProfXOff),
            Pixel(RoundPixel((b[TBoatBox::Right] - Y) * s) + ProfYOff + FDrawRect.top())};
}

QPoint TOffsetFile::SectC(double Y, double Z) const {
    if (Overlayed()) {
        Y += FZero.y;
        Z += FZero.z;
    }
    const TBoatBox &b = Box();
    const double s = SectionScale();
    return {Pixel(RoundPixel((Y - b[TBoatBox::Left]) * s) + SectXOff + FDrawRect.left()),
            Pixel(RoundPixel((b[TBoatBox::Top] - Z) * s) + SectYOff + FDrawRect.top())};
}

QPoint TOffsetFile::CurveC(double X, double Area) const {
    const TBoatBox &b = Box();
    const double w = FDrawRect.width() - 2.0 * ViewMargin, h = FDrawRect.height() - 2.0 * ViewMargin;
    // Without stations there are no areas: the curve starts at 0.
    double lo = MinArea(), hi = MaxArea(false);
    if (!std::isfinite(lo))
        lo = 0.0;
    if (!std::isfinite(hi))
        hi = lo;
    const double sx = Fit(w, b[TBoatBox::Aft] - b[TBoatBox::Fore]);
    const double sy = Fit(h, std::max(hi - lo, 100.0));
    return {Pixel(RightOf(FDrawRect) - RoundPixel(X * sx) - ProfXOff),
            Pixel(RoundPixel((Area - lo) * sy) + ProfYOff + FDrawRect.top())};
}

void TOffsetFile::PointToXZ(const QPoint &p, double &X, double &Z) const {
    const double s = Scale();
    if (s == 0.0) {
        X = Z = 0.0;
        return;
    }
    const TBoatBox &b = Box();
    X = Tenth(b[TBoatBox::Fore] + (RightOf(FDrawRect) - ProfXOff - p.x()) / s);
    Z = Tenth(b[TBoatBox::Top] - (p.y() - ProfYOff - FDrawRect.top()) / s);
}

void TOffsetFile::PointToYZ(const QPoint &p, double &Y, double &Z) const {
    const double s = SectionScale();
    if (s == 0.0) {
        Y = Z = 0.0;
        return;
    }
    const TBoatBox &b = Box();
    Y = Tenth(b[TBoatBox::Left] + (p.x() - SectXOff - FDrawRect.left()) / s);
    Z = Tenth(b[TBoatBox::Top] - (p.y() - SectYOff - FDrawRect.top()) / s);
}

QRect TOffsetFile::ProfileDrawingRect() const {
    const TBoatBox &b = Box();
    const QPoint tl = ProfC(b[TBoatBox::Aft], b[TBoatBox::Top]);
    const QPoint br = ProfC(b[TBoatBox::Fore], b[TBoatBox::Bottom]);
    const int left = tl.x() - ProfXOff, top = tl.y() - ProfYOff;
    return {left, top, br.x() + ProfXOff - left, br.y() + ProfYOff - top};
}

void TOffsetFile::WTORP(geometry::TPantoGraph &PG, const TVector &vec, int &i, int &j) const {
    if (!Overlayed()) {
        PG.WorldToRealPixel(vec, i, j);
        return;
    }
    TVector v = vec;
    v.x += FZero.x;
    v.y += FZero.y;
    v.z += FZero.z;
    PG.WorldToRealPixel(v, i, j);
}

TStation *TOffsetFile::FindStationByCoord(int px, int py) const {
    for (const auto &s : FStations)
        if (s->PlanRect.contains(px, py) || s->ProfRect.contains(px, py))
            return s.get();
    return nullptr;
}
