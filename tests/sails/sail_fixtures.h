#pragma once
// The boat the sail figure tests build their sails on: a sloop with a sprit
// and a mizzen rig, its values chosen so that no default hides another.

#include "sails/sail_geometry.h"

namespace sailtest {

inline TSailBoat Boat() {
    TSailBoat b;
    b.J = 4.5;
    b.IM = 15;
    b.ISP = 15.5;
    b.P = 14;
    b.E = 5;
    b.BAS = 1.5;
    b.TPS = 6;
    b.SFJ = 0.3;
    b.EY = 3;
    b.PY = 9;
    b.BASY = 1.2;
    b.IY = 10;
    return b;
}

inline TRig RigOf(const TSailBoat &b) {
    TRig r;
    r.J = b.J;
    r.IG = 14;
    r.P = b.P;
    r.E = b.E;
    r.BAS = b.BAS;
    r.ISP = b.ISP;
    r.TPS = b.TPS;
    r.SFJ = b.SFJ;
    r.SPL = 5;
    return r;
}

} // namespace sailtest
