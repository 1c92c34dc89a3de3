#pragma once
// The rounding rules of the program, in one place.

namespace numeric {

// The scale rule for stored real values: cut to `scale` decimals and move one
// unit away from zero unless the remainder is within 0.009 of a unit.
// 2.0004 -> 2.001 and 2.000005 -> 2.0 at scale 3; -1.2311 -> -1.24 at scale 2.
double DecimalCeiling(int scale, double x);

// Round to `decimals` places, halves away from zero (1.0005 -> 1.001 at 3).
double RoundHalfAwayFromZero(double x, int decimals);

// Round to `decimals` places, halves to the even neighbour (0.125 -> 0.12 at 2).
double RoundHalfToEven(double x, int decimals);

// Integer part toward zero, as a double.
double Trunc(double x);

bool IsFinite(double x);

} // namespace numeric
