// The headsail figure.
//
// The luff runs from its start S (the sprit end of a flying headsail, else the tack)
// at the forestay angle θ; u = (cos θ, 0, sin θ) runs up the luff and
// n = (sin θ, 0, −cos θ) is square to it towards the clew. The LP perpendicular
// stands at k = 0.3 of the luff for a flying headsail, else at 0.15, and the girth
// stations lie at fractions f of the luff between that base (f = 0) and the head
// (f = 1): L(f) = S + JL·(k + (1 − k)·f)·u. Each leech point is its luff point moved
// by its width along n.

#include "sails/sail_geometry.h"

#include <cmath>

namespace {

// A, else B: A when A is greater than zero or not a number.
double Else(double a, double b) { return (a > 0 || std::isnan(a)) ? a : b; }

TSailPoint Add(const TSailPoint &a, const TSailPoint &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TSailPoint Times(double f, const TSailPoint &v) { return {f * v.x, f * v.y, f * v.z}; }

} // namespace

TJib::TJib(const TSailBoat &boat, const TJibRec &rec, bool active) : TCustomSail(boat, active), JibRec(rec) {}

double TJib::J() const { return Else(FJ, LPG()); }

double TJib::IM() const { return Else(FIM, JL()); }

double TJib::JL() const {
    const double luff = JibRec.Data.JIBLUFF;
    return luff != 0 || std::isnan(luff) ? luff : std::sqrt(FIM * FIM + FJ * FJ);
}

double TJib::JGL() const { return Else(JibRec.Data.JGL, JGL_Default()); }
double TJib::JGM() const { return Else(JibRec.Data.JGM, JGM_Default()); }
double TJib::JGU() const { return Else(JibRec.Data.JGU, JGU_Default()); }
double TJib::JGT() const { return Else(JibRec.Data.JGT, JGT_Default()); }

double TJib::ForeStayAngle() const { return Flying() ? std::atan2(ISP(), TPS()) : std::atan2(IM(), J()); }

TSailPoint TJib::GetVector(int index) const {
    const auto tack = [this] { return FJ != 0 ? MakeSailPoint(0, J() / 8) : MakeSailPoint(0, LPG() / 10); };
    const auto sprit = [&] { return Add(tack(), MakeSailPoint(J() - TPS(), 0)); };
    if (index == iTack)
        return tack();
    if (index == iSprit)
        return sprit();
    if (index == iTopIM)
        return MakeSailPoint(J(), IM());
    if (index == iTopISP)
        return MakeSailPoint(J(), ISP());
    if (index < 0 || index >= kPointCount)
        return Sentinel();

    const double theta = ForeStayAngle();
    const TSailPoint u = MakeSailPoint(std::cos(theta), std::sin(theta));
    const TSailPoint n = MakeSailPoint(std::sin(theta), -std::cos(theta));
    const bool flying = Flying();
    const double k = flying ? 0.3 : 0.15;
    const TSailPoint start = flying ? sprit() : tack();
    const double jl = JL();
    const auto luff = [&](double f) { return Add(start, Times(jl * (k + (1 - k) * f), u)); };
    const auto leech = [&](double f, double width) { return Add(luff(f), Times(width, n)); };

    switch (index) {
    case iBase: return luff(0);
    case iClew: return Add(luff(0), Times(LPG(), n));
    case iHead: return Add(start, Times(jl, u));
    case iLuffJH: return luff(1);
    case iLuffJGT: return luff(0.875);
    case iLuffJGU: return luff(0.75);
    case iLuffJGM: return luff(0.5);
    case iLuffJGL: return luff(0.25);
    case iLeechJH: return leech(1, JH());
    case iLeechJGT: return leech(0.875, JGT());
    case iLeechJGU: return leech(0.75, JGU());
    case iLeechJGM: return leech(0.5, JGM());
    case iLeechJGL: return leech(0.25, JGL());
    default: return Sentinel();
    }
}

QString TJib::PointName(int index) const {
    static const char *const kNames[kPointCount] = {
        "Tack",     "Sprit",    "Base",     "Clew",      "Head",      "LuffJH",    "LuffJGT",  "LuffJGU", "LuffJGM",
        "LuffJGL",  "LeechJH",  "LeechJGT", "LeechJGU",  "LeechJGM",  "LeechJGL",  "TopIM",    "TopISP"};
    return index >= 0 && index < kPointCount ? QString::fromLatin1(kNames[index]) : QString();
}

// The foretriangle and half a unit of slack around the sail.
double TJib::MaxX() const { return 1.1 * std::max({TCustomSail::MaxX(), J(), TPS()}); }
double TJib::MaxY() const { return 1.05 * TCustomSail::MaxY(); }
double TJib::MinX() const { return TCustomSail::MinX() - 0.5; }
double TJib::MinY() const { return TCustomSail::MinY() - 0.5; }

QPointF TJib::Project(const TSailPoint &v) const {
    CheckProjection();
    const double s = Scale();
    return {Pixel((MaxX() - v.x) * s + DrawRect.left()), Pixel((MaxY() - v.z) * s + DrawRect.top())};
}

std::vector<std::pair<QString, double>> TJib::Dimensions() const {
    const sailcalc::THeadsail &d = JibRec.Data;
    const TRig &r = JibRec.Rig;
    return {{"J", FJ},        {"IM", FIM},       {"ISP", FISP},         {"TPS", FTPS},         {"SFJ", FSFJ},
            {"LPG", d.LPG},   {"JIBLUFF", d.JIBLUFF}, {"JGL", d.JGL},    {"JGM", d.JGM},        {"JGU", d.JGU},
            {"JGT", d.JGT},   {"JH", d.JH},      {"rig J", r.J},        {"rig IG", r.IG},      {"rig ISP", r.ISP},
            {"rig TPS", r.TPS}, {"rig P", r.P},  {"rig BAS", r.BAS},    {"rig GO", r.GO},      {"rig MW", r.MW}};
}

std::vector<TSailPoint> TJib::OutlineVertices() const {
    return {LuffStart(), Head(), LeechJH(), LeechJGT(), LeechJGU(), LeechJGM(), LeechJGL(), Clew()};
}
