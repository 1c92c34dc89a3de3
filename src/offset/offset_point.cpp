/*
 * Implements one station point: its Z and Y, its role code, and how it reports itself through its
 * owning station. Every coordinate write goes through SetCoord, which rounds and range-checks the
 * value and then marks the owner dirty and its area changed. Role queries such as IsClip or IsDeep
 * compare the point with the special points its station computes. The geometric edits (Heel,
 * Pitch, ConvertToMetric) work out new values first and store them through the setters, and an
 * ownerless point falls back to fixed defaults.
 */
#include "offset/offset_point.h"

#include "core/numeric.h"
#include "offset/offset_station.h"

#include <cmath>
#include <numbers>

// Indexed directly by point code; SetCode stores codes above 17 as 18, so any stored code is a
// valid index.
const char *const PointCodeName[19] = {
    "0 - Normal",
    "1 - Sheer",
    "2 - Poke",
    "3 - Propeller",
    "4 - Wing Keel",
    "5 - Centerline",
    "6 - Prop. Aperture Bottom",
    "7 - Prop. Aperture Top",
    "8 - Appendage Leading Edge Poke",
    "9 - Appendage Trailing Edge Poke",
    "10 - Appendage Close Hole Poke",
    "11 - Separate Appendage",
    "12 - Do NOT Clip Here",
    "13 - Do NOT Clip Station (3% MB)",
    "14 - Clip Entire Station",
    "15 - Never Clip Station",
    "16 - Force a Clip Here",
    "17 - Floater immersion point",
    "18 - First point of a separation (floater)",
};

QString CodeStr(int ACode) {
    if (ACode < 0 || ACode > 18)
        return QStringLiteral("?");
    return QString::fromLatin1(PointCodeName[ACode]);
}

double PokeThreshold(bool AMetric) { return AMetric ? -0.3 * 0.3048 * 1000.0 : -30.0; }

// The range is checked before rounding, so NaN, infinities and values past ±1e9 are refused with
// the coordinate's name. Halves round away from zero: 2.5 gives 3 and −2.5 gives −3. A value such
// as −0.4 rounds to −0, which is returned as plain 0.
double RoundCoordinate(double AValue, const char *what) {
    if (!std::isfinite(AValue) || std::fabs(AValue) > MaxOffsetCoordinate)
        throw EOffsetError(QStringLiteral("%1 value %2 is not a usable coordinate (a finite number within ±1e9 is expected)")
                               .arg(QString::fromLatin1(what), QString::number(AValue, 'g', 17)));
    const double r = numeric::RoundHalfAwayFromZero(AValue, 0);
    return r == 0.0 ? 0.0 : r; // no negative zero
}

// The station takes ownership of the new point and sets its owner, so the returned pointer lives
// as long as the point stays in that station.
TStationPoint *TStationPoint::Create(TStation &AOwner) { return AOwner.Add(std::make_unique<TStationPoint>()); }

double TStationPoint::X() const { return FOwner ? FOwner->X() : 0.0; }

// For example 25 is stored as 18, and 17 stays 17. The owner is marked dirty even when the code
// does not change.
void TStationPoint::SetCode(int ACode) {
    if (ACode < 0)
        throw EOffsetError(QStringLiteral("%1 is not a valid point code").arg(ACode));
    FCode = static_cast<std::uint16_t>(ACode > 17 ? 18 : ACode);
    if (FOwner)
        FOwner->SetDirty();
}

int TStationPoint::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

QColor TStationPoint::Color() const { return FOwner ? FOwner->Color() : QColor(128, 128, 128); }

// Codes 2 and 8 to 11 are always pokes. Any other point is a poke when its half-breadth is below
// the threshold: in an imperial file Y = −31 is a poke and Y = −30 is not. An ownerless point uses
// the metric threshold.
bool TStationPoint::IsPoke() const {
    if (FCode == 2 || (FCode >= 8 && FCode <= 11))
        return true;
    return Y() < PokeThreshold(FOwner ? FOwner->Metric() : true);
}

bool TStationPoint::IsClip() const { return FOwner && FOwner->ClipPoint() == this; }
bool TStationPoint::IsTopAppendage() const { return FOwner && FOwner->TopAppendagePoint() == this; }
bool TStationPoint::IsBeforePoke() const { return FOwner && FOwner->BeforePokePoint() == this; }
bool TStationPoint::IsDeep() const { return FOwner && FOwner->DeepPoint() == this; }

// The flag on the point before also counts, so setting it on one point excludes both that point
// and the next from the double-back search.
bool TStationPoint::IgnoreDoubleBack() const {
    if (FIgnoreDoubleBack)
        return true;
    if (!FOwner)
        return false;
    const int i = FOwner->IndexOf(this);
    return i > 0 && FOwner->Point(i - 1)->FIgnoreDoubleBack;
}

// Only setting the flag tells the owner; clearing it just changes the field.
void TStationPoint::SetModified(bool AValue) {
    FModified = AValue;
    if (AValue && FOwner) {
        FOwner->SetDirty();
        FOwner->AreaChanged();
    }
}

// Index 0 is Z and 1 is Y. When the rounded value equals the stored one, nothing is notified, so
// writing a value that rounds to the same number does not dirty the station.
void TStationPoint::SetCoord(int AIndex, double AValue) {
    const double v = RoundCoordinate(AValue, AIndex == 0 ? "Z" : "Y");
    if (v == FCoord[AIndex])
        return;
    FCoord[AIndex] = v;
    if (FOwner) {
        FOwner->ClearDoubleBack();
        // The bounds and the area depend on every coordinate.
        FOwner->SetDirty();
        FOwner->AreaChanged();
    }
}

geometry::TVector TStationPoint::As3D() const {
    double y = Y();
    // Only a floater drawn on the starboard side mirrors Y; every other file gives Y as stored.
    if (FOwner && FOwner->Owner() && FOwner->Owner()->IsFloater() && FOwner->Owner()->DrawSide() == TDrawSide::dsStbd)
        y = -y;
    return geometry::MakeVector3D(X(), y, Z());
}

QString TStationPoint::ToCSV() const {
    const geometry::TVector v = As3D();
    // The port mirror is applied on top of As3D, so a port station of a starboard-drawn floater
    // gets its Y negated twice and ends up as stored.
    const double y = FOwner && FOwner->SID() == 1 ? -v.y : v.y;
    return QString::asprintf("%.1f,%.1f,%.1f", v.x, y, v.z);
}

namespace {
constexpr double Deg = std::numbers::pi / 180.0;

// Turns (a, b) about (a0, b0) by AAngle degrees.
void Turn(double AAngle, double a0, double b0, double &a, double &b) {
    // Works in polar form about (a0, b0): the radius is kept and AAngle is added to the angle.
    // Turning (10, 0) about (0, 0) by 90° gives (0, 10), apart from floating rounding.
    const double r = std::hypot(a - a0, b - b0);
    const double theta = std::atan2(b - b0, a - a0);
    a = a0 + r * std::cos(theta + AAngle * Deg);
    b = b0 + r * std::sin(theta + AAngle * Deg);
}
} // namespace

void TStationPoint::HeeledTo(double AAngle, double Y0, double Z0, double &AY, double &AZ) const {
    AY = Y();
    AZ = Z();
    Turn(AAngle, Y0, Z0, AY, AZ);
}

void TStationPoint::Heel(double AAngle, double Y0, double Z0) {
    double y, z;
    HeeledTo(AAngle, Y0, Z0, y, z);
    // Both values are rounded and checked before either is stored, so a failing coordinate leaves
    // the point untouched.
    const double ry = RoundCoordinate(y, "Y"), rz = RoundCoordinate(z, "Z");
    SetY(ry);
    SetZ(rz);
}

double TStationPoint::Pitch(double AAngle, double X0, double Z0) {
    double x = X(), z = Z();
    // Both x and z are turned, but only z is stored; the point's X belongs to the station.
    Turn(AAngle, X0, Z0, x, z);
    SetZ(z);
    return std::fabs(X() - x);
}

void TStationPoint::Place() {
    if (FOwner)
        FOwner->Place(this);
}

void TStationPoint::ConvertToMetric() {
    // A hundredth of a foot is 3.048 mm, so 100 becomes 304.8 and is stored as 305. Both values
    // are checked before either setter runs.
    const double y = RoundCoordinate(Y() * 3.048, "Y"), z = RoundCoordinate(Z() * 3.048, "Z");
    SetZ(z);
    SetY(y);
}
