#pragma once
// Values derived from the measurements: the largest sail of each kind, the
// super-yacht sail totals, the righting moment of the inclining test and the
// projected propeller area. The record's RecalculateDerived writes them.

#include "record/sail_kinds.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TDataSet;

// Headsail flying kinds as a set; the empty set means every headsail.
using THeadsailFlying = TFlyingKinds;
inline constexpr THeadsailFlying kJibSet{TFlyingKind::flyNo, TFlyingKind::flyInner};
inline constexpr THeadsailFlying kCode0Set{TFlyingKind::flyYes, TFlyingKind::flyInsideShrouds};
inline constexpr THeadsailFlying kAnyHeadsail{};

enum class TSYSailKind : std::uint8_t { syskUnknown, syskMain, syskSym, syskAsym, syskMizzen, syskMizss, syskMizzenRc };
enum class TSYTWCourse : std::uint8_t { twcDownwind, twcReaching };

enum class TPropellerMeasurement : std::uint8_t { pmNoPropeller, pmClub, pmMeasured };

namespace derived {

// Reads an input by field name; a name the source lacks reads 0.
using TValueReader = std::function<double(const char *name)>;

// The super-yacht kind of a field name (case-insensitive); syskUnknown for others.
TSYSailKind SYSailKindOf(const QString &fieldName);

// The righting moment from the inclining readings W1..W4, PD1..PD4, WD, PLM, GSA, RSA.
// Mean of the single-reading moments when `meanOnly` or all used weights are equal,
// else from the slope of deflection over weight; 0 without a usable reading.
double RightingMoment(const TValueReader &read, bool meanOnly);

// The projected propeller area for the installation PI and the type Propeller;
// imperial inputs are converted to metres and the area back to square feet; twin
// screws (TWSC) double it. Raises on arithmetic failure (callers turn that into 0).
double ProjectedPropellerArea(const TValueReader &read, bool metric);

// Whether the propeller data are the club's (nothing measured) or measured.
TPropellerMeasurement DetectClubProp(const TValueReader &read);

// A reader over the current row of a dataset (a missing column reads 0).
TValueReader DataSetReader(const TDataSet &dataSet);

// The editor's row calculation: RMCcalc (mean-only off) and PIPACalc from the
// row's own columns (Metric = 1 selects metric units); a failed propeller
// computation gives no value.
double RightingMomentOfRow(const TDataSet &dataSet);
std::optional<double> PropellerAreaOfRow(const TDataSet &dataSet);

// (P + BAS) / 0.96, halves away from zero at 3 decimals.
double MaxISP(double P, double BAS);
double Sym_Minimum_Area(double SPL, double J, double ISP);
double Asym_Minimum_Area(double TPS, double SPL, double J, double ISP);

// The sail number as the other rating office writes it: letters of the first
// three places, a carriage return, the rest ("gbr 1234" → "GBR\r1234").
QString SailNoIRC(const QString &sailNo);

} // namespace derived
