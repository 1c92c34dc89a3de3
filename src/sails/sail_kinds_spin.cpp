// The spinnaker figures, built from the sail's values with their defaults applied.

#include "sails/sail_geometry.h"

#include <cmath>

namespace {

double Else(double a, double b) { return (a > 0 || std::isnan(a)) ? a : b; }

TSailPoint Midpoint(const TSailPoint &a, const TSailPoint &b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

std::vector<std::pair<QString, double>> SpinDimensions(const TSailBoat &boat, const TRig &rig, double slu, double sle,
                                                      const char *mgName, double mg, const char *fName, double f) {
    return {{"J", boat.J},     {"IM", boat.IM},     {"ISP", boat.ISP},   {"TPS", boat.TPS},   {"SFJ", boat.SFJ},
            {"SLU", slu},      {"SLE", sle},        {mgName, mg},        {fName, f},          {"rig J", rig.J},
            {"rig IG", rig.IG}, {"rig ISP", rig.ISP}, {"rig SPL", rig.SPL}, {"rig TPS", rig.TPS}, {"rig P", rig.P},
            {"rig BAS", rig.BAS}};
}

TSailBoat BoatOf(double J, double IM, double ISP, double TPS, double SFJ) {
    TSailBoat b;
    b.J = J;
    b.IM = IM;
    b.ISP = ISP;
    b.TPS = TPS;
    b.SFJ = SFJ;
    return b;
}

} // namespace

// ------------------------------------------------------------------ symmetric
//
// Drawn upright and symmetric about x = c = max(SMG, SF)/2: the head at the height
// H = √(SL² − (SF/2)²) of the leech over the half foot, the mid girth at H/2.

TSymSpin::TSymSpin(const TSailBoat &boat, const TSymRec &measured, bool active)
    : TCustomSail(boat, active), FDefault(measured), Spin(measured) {
    FDefault.Defaults();
}

double TSymSpin::ISP() const { return Else(FISP, FDefault.SL()); }

TSailPoint TSymSpin::GetVector(int index) const {
    const double sl = FDefault.SL(), sf = FDefault.SF, smg = FDefault.SMG;
    const double h = std::sqrt(sl * sl - (sf / 2) * (sf / 2));
    const double c = std::max(smg, sf) / 2;
    switch (index) {
    case iHead: return MakeSailPoint(c, h);
    case iClewL: return MakeSailPoint(c + sf / 2, 0);
    case iClewR: return MakeSailPoint(c - sf / 2, 0);
    case iMidGL: return MakeSailPoint(c + smg / 2, h / 2);
    case iMidGR: return MakeSailPoint(c - smg / 2, h / 2);
    default: return Sentinel();
    }
}

QString TSymSpin::PointName(int index) const {
    static const char *const kNames[kPointCount] = {"Head", "ClewL", "ClewR", "MidGL", "MidGR"};
    return index >= 0 && index < kPointCount ? QString::fromLatin1(kNames[index]) : QString();
}

// The one figure that keeps x increasing to the right.
QPointF TSymSpin::Project(const TSailPoint &v) const {
    CheckProjection();
    const double s = Scale();
    const int m = Drawing_Margin;
    const double height = MaxVector().z - MinVector().z;
    return {Pixel(v.x * s + DrawRect.left() + m), Pixel((height - v.z) * s + DrawRect.top() + m)};
}

std::vector<std::pair<QString, double>> TSymSpin::Dimensions() const {
    return SpinDimensions(BoatOf(FJ, FIM, FISP, FTPS, FSFJ), Spin.Rig, Spin.SLU, Spin.SLE, "SMG", Spin.SMG, "SF",
                          Spin.SF);
}

// ------------------------------------------------------------------ asymmetric
//
// The foot on the base line from the tack (0, 0) to the clew (ASF, 0), the head
// where the luff SLU and the leech SLE meet; the half-height girth runs between
// the midpoints of luff and leech, each moved outwards so that it is AMG long.

TAsymSpin::TAsymSpin(const TSailBoat &boat, const TAsymRec &measured, bool active)
    : TCustomSail(boat, active), FDefault(measured), Spin(measured) {
    FDefault.Defaults();
}

double TAsymSpin::ISP() const { return Else(FISP, FDefault.ASL()); }

TSailPoint TAsymSpin::GetVector(int index) const {
    const double slu = FDefault.SLU, sle = FDefault.SLE, asf = FDefault.ASF, amg = FDefault.AMG;
    const TSailPoint tack = MakeSailPoint(0, 0);
    const TSailPoint clew = MakeSailPoint(asf, 0);
    const auto head = [&] {
        const double cosA = (slu * slu + asf * asf - sle * sle) / (2 * slu * asf);
        const double a = slu * cosA;
        return MakeSailPoint(a, std::sqrt(slu * slu - a * a));
    };
    const double w = (amg - asf / 2) / 2;
    switch (index) {
    case iHead: return head();
    case iClew: return clew;
    case iTack: return tack;
    case iMGU: {
        TSailPoint p = Midpoint(tack, head());
        p.x -= w;
        return p;
    }
    case iMGE: {
        TSailPoint p = Midpoint(clew, head());
        p.x += w;
        return p;
    }
    default: return Sentinel();
    }
}

QString TAsymSpin::PointName(int index) const {
    static const char *const kNames[kPointCount] = {"Head", "Clew", "Tack", "MGU", "MGE"};
    return index >= 0 && index < kPointCount ? QString::fromLatin1(kNames[index]) : QString();
}

QPointF TAsymSpin::Project(const TSailPoint &v) const {
    CheckProjection();
    const double s = Scale();
    const int m = Drawing_Margin;
    const TSailPoint max = MaxVector();
    const double height = max.z - MinVector().z;
    return {Pixel((max.x - v.x) * s + DrawRect.left() + m), Pixel((height - v.z) * s + DrawRect.top() + m)};
}

std::vector<std::pair<QString, double>> TAsymSpin::Dimensions() const {
    return SpinDimensions(BoatOf(FJ, FIM, FISP, FTPS, FSFJ), Spin.Rig, Spin.SLU, Spin.SLE, "AMG", Spin.AMG, "ASF",
                          Spin.ASF);
}

std::vector<TSailPoint> TSymSpin::OutlineVertices() const { return {Head(), MidGL(), ClewL(), ClewR(), MidGR()}; }

std::vector<TSailPoint> TAsymSpin::OutlineVertices() const { return {Tack(), MGU(), Head(), MGE(), Clew()}; }
