#pragma once
// The sail-area formulas and their default rules, in one place: the row
// calculation of the sail tables and the sail-dimension records both call them.
// Values are in the record's units. "x′" below means x when it is given
// (greater than zero, or differing from zero where said), else a default.

#include "record/sail_kinds.h"

namespace sailcalc {

// The rig values the formulas read.
struct TRigValues {
    double P = 0, E = 0, BAS = 0, J = 0, SFJ = 0, IG = 0, JZ = 0, ISP = 0, SPL = 0, TPS = 0, GO = 0, MW = 0;
    double IM() const;
};

// Foretriangle height: with h = J − GO + MW, max(IG + IG·(GO − MW)/h, 0.65·(P + BAS)); 0 when h is 0.
double IM_Calc(double J, double IG, double GO, double MW, double P, double BAS);

// Mainsail or mizzen: P/8 · (E + 2·MGL′ + 2·MGM′ + 1.5·MGU′ + MGT′ + 0.5·HB′), girths
// defaulting to 0.85, 0.66, 0.41, 0.25 and 0.05 of E when zero.
struct TMainsailGirths {
    double MGU = 0, MGM = 0, MGT = 0, MGL = 0, HB = 0;
};
TMainsailGirths MainsailGirthsWithDefaults(const TMainsailGirths &g, double E);
double MainsailArea(double P, double E, const TMainsailGirths &g);

// Headsail.
struct THeadsail {
    double LPG = 0, JIBLUFF = 0, JGL = 0, JGM = 0, JGU = 0, JGT = 0, JH = 0;
};
// The girths with their defaults from LPG and JH′ (JH′ = 0.02·LPG when JH is not positive).
THeadsail HeadsailWithDefaults(const THeadsail &h);
// The luff of a headsail without JIBLUFF: flying √(a² + b²) with a = ISP′ (else IG) and
// b = TPS′ (else J + SFJ); otherwise √(J² + IM²).
double HeadsailLuffDefault(bool flying, const TRigValues &rig);
// 0.1125 · luff · (0.5·JH′ + 1.4444444·LPG + 2·JGL′ + 2·JGM′ + 1.5·JGU′ + JGT′).
double HeadsailArea(const THeadsail &h, double luffDefault);

// Spinnakers: SLU, SLE, mid girth (SMG or AMG) and foot (SF or ASF).
struct TSpinnaker {
    double SLU = 0, SLE = 0, MG = 0, F = 0;
};
// (SLU + SLE)/2 by the scale rule at 2 decimals.
double SpinnakerMeanLuff(const TSpinnaker &s);
TSpinnaker SymWithDefaults(const TSpinnaker &s, const TRigValues &rig);
TSpinnaker AsymWithDefaults(const TSpinnaker &s, const TRigValues &rig);
double SymArea(const TSpinnaker &s);   // (SLU + SLE)/2 · (4·SMG + SF)/6
double AsymArea(const TSpinnaker &s);  // (4·AMG + ASF)/6 · (SLU′ + SLE′)/2

// AMG/ASF, each first by the scale rule at 2 decimals; 1 when either is 0.
double AsymRatio(double AMG, double ASF);
TAsymKind AsymKind(double AMG, double ASF);
// "asym", "asy" + ⌈ratio·100⌉, "error".
QString AsymKindText(double AMG, double ASF);
QString AsymKindText(TAsymKind kind, double ratio);

// Quadrilateral sail with luff height H: (√T1 + √T2 + √T3)/4, 0 when a triangle cannot close.
double QuadArea(double H, double QLE, double QHL, double QFL, double QCD, double QLM);

// Mizzen staysail: (0.5·YSMG + 0.25·YSF) · YSD.
double MizssArea(double YSD, double YSMG, double YSF);

} // namespace sailcalc
