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

void TOffsetFile::SetDrawRect(const QRect &ARect) {
    FDrawRect = ARect;
    ProfXOff = ProfYOff = SectXOff = SectYOff = ViewMargin;
}
double TOffsetFile::Scale() const { return 0.0; }
double TOffsetFile::SectionScale() const { return 0.0; }
QPoint TOffsetFile::ProfC(double, double) const { return {}; }
QPoint TOffsetFile::PlanC(double, double) const { return {}; }
QPoint TOffsetFile::SectC(double, double) const { return {}; }
QPoint TOffsetFile::CurveC(double, double) const { return {}; }
void TOffsetFile::PointToXZ(const QPoint &, double &X, double &Z) const { X = Z = 0; }
void TOffsetFile::PointToYZ(const QPoint &, double &Y, double &Z) const { Y = Z = 0; }
QRect TOffsetFile::ProfileDrawingRect() const { return {}; }
void TOffsetFile::WTORP(geometry::TPantoGraph &PG, const TVector &vec, int &i, int &j) const {
    PG.WorldToRealPixel(vec, i, j);
}
TStation *TOffsetFile::FindStationByCoord(int, int) const { return nullptr; }
