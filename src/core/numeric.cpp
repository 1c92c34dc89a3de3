/*
 * Decimal rounding helpers: each scales by a power of ten, rounds or pushes up in whole units,
 * then scales back. Ties are judged within a tolerance, so decimal ties stored slightly off in
 * binary still count. Values that are not finite pass through unchanged, and a zero result loses
 * its sign.
 */
#include "core/numeric.h"

#include <cfloat>
#include <cmath>

namespace numeric {

namespace {

double Pow10(int n) {
    static const double table[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                   1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    // An exact table covers 0 to 16; other exponents, negative ones included, go through std::pow.
    if (n >= 0 && n <= 16)
        return table[n];
    return std::pow(10.0, n);
}

// A value that is a tie in decimal terms (1.005 is 1.00499999... in binary) is
// recognised within a few units of the last binary place of the scaled value.
bool IsTie(double scaled, double &floorPart) {
    const double a = std::fabs(scaled);
    floorPart = std::floor(a);
    const double frac = a - floorPart;
    // The tolerance grows with the magnitude, as the spacing between doubles does.
    const double tolerance = 8.0 * DBL_EPSILON * (a > 1.0 ? a : 1.0);
    return std::fabs(frac - 0.5) <= tolerance;
}

} // namespace

double Trunc(double x) { return std::trunc(x); }

bool IsFinite(double x) { return std::isfinite(x); }

double DecimalCeiling(int scale, double x) {
    if (!std::isfinite(x))
        return x;
    const double p = Pow10(scale);
    double a = x * p;
    const double fraction = std::fabs(a - std::trunc(a));
    // Fractions up to 0.009 of a unit count as already whole: at scale 2, 1.23004 stays 1.23,
    // while 1.231 becomes 1.24.
    if (fraction > 0.009)
        a += (a > 0) ? 1.0 : -1.0;
    const double r = std::trunc(a) / p;
    return r == 0.0 ? 0.0 : r; // no negative zero
}

namespace {

enum class Tie { AwayFromZero, ToEven };

double RoundTo(double x, int decimals, Tie tie) {
    if (!std::isfinite(x))
        return x;
    const double p = Pow10(decimals);
    const double a = x * p;
    double fl;
    double r;
    // For ToEven, 2.5 stays 2 and 3.5 goes to 4.
    if (IsTie(a, fl))
        r = (tie == Tie::AwayFromZero || std::fmod(fl, 2.0) != 0.0) ? fl + 1.0 : fl;
    else
        r = std::round(std::fabs(a));
    r = std::copysign(r, a) / p;
    return r == 0.0 ? 0.0 : r;
}

} // namespace

double RoundHalfAwayFromZero(double x, int decimals) { return RoundTo(x, decimals, Tie::AwayFromZero); }

double RoundHalfToEven(double x, int decimals) { return RoundTo(x, decimals, Tie::ToEven); }

} // namespace numeric
