/*
 * Computes sail areas from measured dimensions, first filling each missing measurement with a
 * default taken from the rig or from the sail's other dimensions. The WithDefaults functions
 * return completed copies, and the area functions apply the formulas to those copies. Asymmetric
 * spinnakers are also sorted into kinds and labels by the ratio of mid girth to foot. The
 * functions are pure and share no state.
 */
#include "record/sail_formulas.h"

#include "core/numeric.h"

#include <algorithm>
#include <cmath>

namespace sailcalc {

namespace {
// Positive values and NaN count as given, so a NaN measurement carries through to the result; zero
// and negative values take the fallback, e.g. Given(-1, 5) is 5.
double Given(double x, double fallback) { return x > 0 || std::isnan(x) ? x : fallback; }
// Unlike Given, a negative value counts as given here; only exactly zero takes the fallback.
double NonZero(double x, double fallback) { return x != 0 ? x : fallback; }
} // namespace

double IM_Calc(double J, double IG, double GO, double MW, double P, double BAS) {
    // A zero h would divide by zero, so that case returns 0 instead.
    const double h = J - GO + MW;
    if (h == 0)
        return 0;
    const double a = IG + IG * (GO - MW) / h;
    const double b = 0.65 * (P + BAS);
    // The larger of the two wins, e.g. IG 10, GO 1, MW 0, J 4 gives h 3 and a 13.33; P 12, BAS 1
    // gives b 8.45, so the result is 13.33.
    return a < b ? b : a;
}

double TRigValues::IM() const { return IM_Calc(J, IG, GO, MW, P, BAS); }

TMainsailGirths MainsailGirthsWithDefaults(const TMainsailGirths &g, double E) {
    TMainsailGirths r;
    r.MGU = NonZero(g.MGU, 0.41 * E);
    r.MGM = NonZero(g.MGM, 0.66 * E);
    r.MGT = NonZero(g.MGT, 0.25 * E);
    r.MGL = NonZero(g.MGL, 0.85 * E);
    r.HB = NonZero(g.HB, 0.05 * E);
    return r;
}

double MainsailArea(double P, double E, const TMainsailGirths &g) {
    const TMainsailGirths r = MainsailGirthsWithDefaults(g, E);
    // With P 16, E 4 and no girths, the defaults are MGL 3.4, MGM 2.64, MGU 1.64, MGT 1.0 and HB
    // 0.2. The bracket is 19.64, giving 2 · 19.64 = 39.28.
    return P / 8 * (E + 2 * r.MGL + 2 * r.MGM + 1.5 * r.MGU + r.MGT + 0.5 * r.HB);
}

THeadsail HeadsailWithDefaults(const THeadsail &h) {
    THeadsail r = h;
    // JH′ is settled first because every girth below interpolates between LPG and r.JH, at 1/4,
    // 1/2, 3/4 and 7/8 of the way up.
    r.JH = Given(h.JH, 0.02 * h.LPG);
    r.JGL = Given(h.JGL, 0.75 * h.LPG + 0.25 * r.JH);
    r.JGM = Given(h.JGM, 0.5 * h.LPG + 0.5 * r.JH);
    r.JGU = Given(h.JGU, 0.25 * h.LPG + 0.75 * r.JH);
    r.JGT = Given(h.JGT, 0.125 * h.LPG + 0.875 * r.JH);
    return r;
}

double HeadsailLuffDefault(bool flying, const TRigValues &rig) {
    if (flying) {
        const double a = Given(rig.ISP, rig.IG);
        const double b = Given(rig.TPS, rig.J + rig.SFJ);
        return std::sqrt(a * a + b * b);
    }
    const double im = rig.IM();
    return std::sqrt(rig.J * rig.J + im * im);
}

double HeadsailArea(const THeadsail &h, double luffDefault) {
    const THeadsail r = HeadsailWithDefaults(h);
    // luffDefault is used only when JIBLUFF is not positive.
    const double luff = Given(h.JIBLUFF, luffDefault);
    return 0.1125 * luff * (0.5 * r.JH + 1.4444444 * r.LPG + 2 * r.JGL + 2 * r.JGM + 1.5 * r.JGU + r.JGT);
}

double SpinnakerMeanLuff(const TSpinnaker &s) { return numeric::DecimalCeiling(2, (s.SLU + s.SLE) / 2); }

namespace {
// A missing luff copies the other one. When both are still zero after that, both become 95% of the
// given diagonal.
void CompleteLuffs(TSpinnaker &s, double diagonal) {
    if (s.SLU == 0)
        s.SLU = s.SLE;
    if (s.SLE == 0)
        s.SLE = s.SLU;
    if (SpinnakerMeanLuff(s) == 0)
        s.SLU = s.SLE = 0.95 * diagonal;
}
} // namespace

TSpinnaker SymWithDefaults(const TSpinnaker &in, const TRigValues &rig) {
    TSpinnaker s = in;
    // Any nonzero ISP, negative included, is used as the height here.
    const double a = rig.ISP != 0 ? rig.ISP : rig.IM();
    const double c = std::sqrt(rig.J * rig.J + a * a);
    // The default mid girth and foot are 1.8 times the larger of J and SPL, e.g. J 4 and SPL 5
    // give 9.
    const double h = 1.8 * std::max(rig.J, rig.SPL);
    CompleteLuffs(s, c);
    if (s.F == 0)
        s.F = h;
    if (s.MG == 0)
        s.MG = h;
    return s;
}

TSpinnaker AsymWithDefaults(const TSpinnaker &in, const TRigValues &rig) {
    TSpinnaker s = in;
    const double b = Given(rig.ISP, rig.IM());
    const double f = Given(rig.TPS, rig.J + rig.SFJ);
    // hh is never below J + SFJ, even when a given TPS is smaller.
    const double hh = std::max(f, rig.J + rig.SFJ);
    const double m = std::sqrt(rig.J * rig.J + b * b);
    // For example, SPL 5, J 4, SFJ 1 and no TPS give f = hh = 5 and dmax = max(9, 7.2, 8) = 9.
    const double dmax = std::max({1.8 * rig.SPL, 1.8 * rig.J, 1.6 * hh});
    CompleteLuffs(s, m);
    if (s.F == 0)
        s.F = dmax;
    if (s.MG == 0)
        s.MG = dmax;
    return s;
}

double SymArea(const TSpinnaker &s) { return (s.SLU + s.SLE) / 2 * (4 * s.MG + s.F) / 6; }

double AsymArea(const TSpinnaker &s) {
    // A sail with only one luff gets it counted twice; SymArea has no such step.
    const double slu = NonZero(s.SLU, s.SLE);
    const double sle = NonZero(s.SLE, s.SLU);
    return (4 * s.MG + s.F) / 6 * (slu + sle) / 2;
}

// A missing girth or foot gives ratio 1, which AsymKind treats as askAsym.
double AsymRatio(double AMG, double ASF) {
    if (AMG == 0 || ASF == 0)
        return 1;
    return numeric::DecimalCeiling(2, AMG) / numeric::DecimalCeiling(2, ASF);
}

TAsymKind AsymKind(double AMG, double ASF) {
    // Scaling to ten-thousandths and rounding keeps float noise off the bounds: 0.86 gives asym,
    // 0.75 gives asy85, 0.6 gives code 0, and 0.55 gives error.
    const double n = numeric::RoundHalfAwayFromZero(AsymRatio(AMG, ASF) * 10000, 0);
    if (n > 8500)
        return TAsymKind::askAsym;
    if (n >= 7500)
        return TAsymKind::askAsy85;
    if (n <= 5500)
        return TAsymKind::askError;
    return TAsymKind::askCode0;
}

QString AsymKindText(TAsymKind kind, double ratio) {
    switch (kind) {
    case TAsymKind::askAsym: return QStringLiteral("asym");
    case TAsymKind::askAsy85: {
        // the ceiling of the percentage; a product a hair above a whole number
        // (0.75 · 100 = 75.00000000000001) counts as that number
        const double pct = ratio * 100;
        const double rounded = std::round(pct);
        const double c = std::fabs(pct - rounded) < 1e-9 ? rounded : std::ceil(pct);
        return QStringLiteral("asy") + QString::number(static_cast<long long>(c));
    }
    // Code 0 and error both render as "error".
    case TAsymKind::askCode0:
    case TAsymKind::askError: return QStringLiteral("error");
    }
    // Reached only for a value matching no case above.
    return QStringLiteral("n/a");
}

QString AsymKindText(double AMG, double ASF) { return AsymKindText(AsymKind(AMG, ASF), AsymRatio(AMG, ASF)); }

// By Heron's formula in squared form, each t is 16 times a squared triangle area. T1 uses sides H,
// QFL and QCD; T2 uses QLE/2, QLM and QCD; T3 uses QLE/2, QLM and QHL. Each square root divided by
// 4 is therefore one triangle's area.
double QuadArea(double H, double QLE, double QHL, double QFL, double QCD, double QLM) {
    const auto sq = [](double x) { return x * x; };
    const double t1 = 4 * sq(H) * sq(QFL) - sq(sq(H) + sq(QFL) - sq(QCD));
    const double t2 = sq(QLM) * sq(QLE) - sq(sq(QLE) / 4 + sq(QLM) - sq(QCD));
    const double t3 = sq(QLM) * sq(QLE) - sq(sq(QLE) / 4 + sq(QLM) - sq(QHL));
    // A negative t means those sides break the triangle inequality; the NaN test catches NaN
    // inputs.
    if (t1 < 0 || t2 < 0 || t3 < 0 || std::isnan(t1 + t2 + t3))
        return 0;
    return (std::sqrt(t1) + std::sqrt(t2) + std::sqrt(t3)) * 0.25;
}

double MizssArea(double YSD, double YSMG, double YSF) { return (0.5 * YSMG + 0.25 * YSF) * YSD; }

} // namespace sailcalc
