// The mainsail, the mizzen and the mizzen staysail figures.

#include "sails/sail_geometry.h"

#include <cmath>

// ------------------------------------------------------------------ mainsail and mizzen
//
// The mast from its base (0, 0) up, the tack at the boom height, the head P above
// it, the clew E aft at the boom height. The girths are placed by GirthHeights.

TSailPoint TMainsailFigure::GetVector(int index) const {
    switch (index) {
    case iMastBase: return MakeSailPoint(0, 0);
    case iClew: return MakeSailPoint(SailE(), SailBAS());
    case iHead: return MakeSailPoint(0, SailBAS() + SailP());
    case iTack: return MakeSailPoint(0, SailBAS());
    default: return Sentinel();
    }
}

QString TMainsailFigure::PointName(int index) const {
    static const char *const kNames[kPointCount] = {"MastBase", "Clew", "Head", "Tack"};
    return index >= 0 && index < kPointCount ? QString::fromLatin1(kNames[index]) : QString();
}

std::vector<std::pair<QString, double>> TMainsailFigure::Dimensions() const {
    const bool mizzen = SailKind() == TSailKind::skMizzen;
    const sailcalc::TMainsailGirths &g = Rec().Data;
    const TMainsailRec &r = Rec();
    return {{mizzen ? "PY" : "P", SailP()},        {mizzen ? "EY" : "E", SailE()},
            {mizzen ? "BASY" : "BAS", SailBAS()},  {mizzen ? "MGUY" : "MGU", g.MGU},
            {mizzen ? "MGMY" : "MGM", g.MGM},      {mizzen ? "MGTY" : "MGT", g.MGT},
            {mizzen ? "MGLY" : "MGL", g.MGL},      {mizzen ? "HBY" : "HB", g.HB},
            {"rig P", r.Rig.P},                    {"rig E", r.Rig.E}};
}

TMainsail::TMainsail(const TSailBoat &boat, const TMainsailRec &rec, bool active)
    : TMainsailFigure(boat, active), Main(rec) {}

double TMainsail::MaxX() const {
    const sailcalc::TMainsailGirths g = GirthsWithDefaults();
    return std::max({TCustomSail::MaxX(), g.MGT, g.MGU, g.MGM, g.MGL});
}

QPointF TMainsail::Project(const TSailPoint &v) const {
    CheckProjection();
    const double s = Scale();
    return {Pixel((MaxX() - v.x) * s + DrawRect.left()), Pixel((P() + BAS() - v.z) * s + DrawRect.top())};
}

TMizzen::TMizzen(const TSailBoat &boat, const TMainsailRec &rec, bool active)
    : TMainsailFigure(boat, active), Mizzen(rec) {}

double TMizzen::MaxX() const {
    const sailcalc::TMainsailGirths &g = Girths();
    return std::max({TCustomSail::MaxX(), g.MGT, g.MGU, g.MGM, g.MGL});
}

// Half a unit of slack on the right and at the top.
QPointF TMizzen::Project(const TSailPoint &v) const {
    CheckProjection();
    const double s = Scale();
    return {Pixel((MaxX() - v.x + 0.5) * s + DrawRect.left()), Pixel((BASY + PY - v.z + 0.5) * s + DrawRect.top())};
}

// ------------------------------------------------------------------ mizzen staysail
//
// Set from the mizzen mast's head (0, IY) to a tack on deck forward of the mast
// base; the luff is √(YSD² + YSF²), at least IY. The foot YSF runs from the tack at
// the angle δ between the luff and the sail's own right angle, and the half width
// YSMG stands on the middle of the luff.

TMizzenStaysail::TMizzenStaysail(const TSailBoat &boat, const TMizssRec &rec, bool active)
    : TCustomSail(boat, active), Staysail(rec) {}

TSailPoint TMizzenStaysail::GetVector(int index) const {
    const double ysd = Staysail.YSD, ysmg = Staysail.YSMG, ysf = Staysail.YSF;
    const TSailPoint head = MakeSailPoint(0, IY);
    double luff = std::sqrt(ysd * ysd + ysf * ysf);
    if (IY > luff)
        luff = IY;
    const TSailPoint tack = MakeSailPoint(std::sqrt(luff * luff - IY * IY), 0);
    const double alpha = std::atan2(ysd, ysf);
    const double beta = std::atan2(IY, tack.x);
    const double delta = beta - alpha;
    const TSailPoint mgLuff = MakeSailPoint((head.x + tack.x) / 2, (head.z + tack.z) / 2);
    switch (index) {
    case iMastBase: return MakeSailPoint(0, 0);
    case iHead: return head;
    case iClew: return MakeSailPoint(tack.x - ysf * std::cos(delta), ysf * std::fabs(std::sin(delta)));
    case iTack: return tack;
    case iMGLuff: return mgLuff;
    case iMGLeech: return MakeSailPoint(mgLuff.x - ysmg * std::cos(delta), mgLuff.z + ysmg * std::sin(delta));
    default: return Sentinel();
    }
}

QString TMizzenStaysail::PointName(int index) const {
    static const char *const kNames[kPointCount] = {"MastBase", "Head", "Clew", "Tack", "MGLuff", "MGLeech"};
    return index >= 0 && index < kPointCount ? QString::fromLatin1(kNames[index]) : QString();
}

QPointF TMizzenStaysail::Project(const TSailPoint &v) const {
    CheckProjection();
    const double s = Scale();
    const int m = Drawing_Margin;
    return {Pixel((v.x - MinX()) * s + DrawRect.left() + m), Pixel((MaxY() - v.z) * s + DrawRect.top() + m)};
}

std::vector<std::pair<QString, double>> TMizzenStaysail::Dimensions() const {
    return {{"IY", IY}, {"YSD", Staysail.YSD}, {"YSMG", Staysail.YSMG}, {"YSF", Staysail.YSF}};
}

std::vector<TSailPoint> TMainsailFigure::OutlineVertices() const {
    std::vector<TSailPoint> v{Tack(), Head()};
    const sailcalc::TMainsailGirths &measured = Girths();
    if (measured.HB != 0)
        v.push_back(MakeSailPoint(Head().x + measured.HB, Head().z));
    const TGirthHeights h = GirthHeights();
    const sailcalc::TMainsailGirths g = GirthsWithDefaults();
    const double p = SailP(), bas = SailBAS();
    v.push_back(MakeSailPoint(g.MGT, bas + p * h.MGTh));
    v.push_back(MakeSailPoint(g.MGU, bas + p * h.MGUh));
    v.push_back(MakeSailPoint(g.MGM, bas + p * h.MGMh));
    v.push_back(MakeSailPoint(g.MGL, bas + p * h.MGLh));
    v.push_back(Clew());
    return v;
}

std::vector<TSailPoint> TMizzenStaysail::OutlineVertices() const { return {Tack(), Head(), MGLeech(), Clew()}; }
