#!/usr/bin/env python3
"""Writes the example hull offset files of examples/:

  Shearwater.off     legacy text offset file, with a manual-rudder line
  Shearwater_v2.off  the same hull as an XML offset file (version 2.0), with
                     the rudder and a board as appendages, a mast ball and
                     comments

Shearwater is an imaginary 10 m cruiser-racer: a fine bow with a raked stem,
beam 3.4 m at 55 % of the length, a broad transom, a canoe body 0.45 m deep,
a fin keel of 1.9 m draught, a shallow daggerboard forward of it and a
spade rudder aft. Lengths in millimetres; X runs aft from the stem head,
Z is 0 at the design waterline, Y is the half-breadth.

Pure Python: run it again after changing the hull and commit the result.
"""
import math
import os

LOA = 10.0               # metres
L = 10000.0              # length of the hull in file units (mm)
BOW_WL, STERN_WL = 0.06, 0.93   # where the canoe body meets the waterline (fraction of L)
CANOE_DEPTH = 450.0
FIN_X = (3700.0, 4950.0)        # leading and trailing edge at the root
FIN_DRAUGHT = 1900.0
BOARD_X = (2700.0, 3350.0)
BOARD_DRAUGHT = 1450.0

STATIONS = [300, 800, 1300, 1800, 2300, 2800, 3250, 3800, 4100, 4400, 4750, 5200,
            5700, 6200, 6700, 7200, 7700, 8200, 8700, 9200, 9600, 9950]
FREEBOARD_FORWARD, FREEBOARD_AFT = 800, 9600

# the manual rudder of the legacy file, in metres and degrees
RUDDER = dict(CLDist=0.0, CG=9.0, Span=1.4, RootChord=0.38, TipChord=0.26,
              RootThick=0.045, TipThick=0.03, Angle=8.0)


def sheer_height(x):
    u = x / L
    return 1150.0 - 420.0 * u + 180.0 * u * u


def sheer_half_breadth(x):
    u = x / L
    if u < 0.55:
        return 1700.0 * (1.0 - ((0.55 - u) / 0.55) ** 2) ** 0.8
    return 1700.0 - 450.0 * ((u - 0.55) / 0.45) ** 2


def keel_height(x):
    """The canoe body's lowest point at the centreline."""
    u = x / L
    if u <= BOW_WL:
        return sheer_height(0) * (BOW_WL - u) / BOW_WL * 0.9
    if u >= STERN_WL:
        return 260.0 * (u - STERN_WL) / (1.0 - STERN_WL)
    s = math.sin(math.pi * (u - BOW_WL) / (STERN_WL - BOW_WL))
    return -CANOE_DEPTH * s ** 0.7


def section(x):
    """The canoe body from the keel to the sheer: (y, z, code), 12 points."""
    zk, zs, bs = keel_height(x), sheer_height(x), sheer_half_breadth(x)
    points = []
    n = 12
    for k in range(n):
        eta = k / (n - 1)
        z = zk + (zs - zk) * eta
        y = bs * (1.0 - (1.0 - eta) ** 2.6) * (0.93 + 0.07 * eta)
        points.append([round(y), round(z), 1 if k == n - 1 else 0])
    # whole millimetres must still rise
    for k in range(1, n):
        if points[k][1] <= points[k - 1][1]:
            points[k][1] = points[k - 1][1] + 1
    return points


def foil_points(x, xs, draught, max_half, zk):
    """A fin or board below the canoe body (from its lowest point up), then the poke."""
    c = (x - xs[0]) / (xs[1] - xs[0])
    t = max_half * max(0.25, math.sin(math.pi * c) ** 0.5)
    code = 8 if c < 0.25 else 9 if c > 0.75 else 2
    top = round(zk) - 40
    return [[round(0.35 * t), -round(draught)],
            [round(0.85 * t), -round(0.85 * draught)],
            [round(t), -round(0.55 * draught)],
            [round(t), top],
            [0, top + 20, code]]


def side(label):
    """The freeboard stations stand for both sides (SID 3), as a rating office
    needs one forward and one aft freeboard per side; the other stations are
    measured without a side (SID 0)."""
    return 3 if label else 0


def stations():
    result = []
    for x in STATIONS:
        label = 1 if x == FREEBOARD_FORWARD else 2 if x == FREEBOARD_AFT else 0
        pts = []
        zk = keel_height(x)
        if FIN_X[0] <= x <= FIN_X[1]:
            pts += foil_points(x, FIN_X, FIN_DRAUGHT, 62.0, zk)
        elif BOARD_X[0] <= x <= BOARD_X[1]:
            pts += foil_points(x, BOARD_X, BOARD_DRAUGHT, 18.0, zk)
        pts = [p if len(p) == 3 else p + [0] for p in pts]
        pts += section(x)
        result.append((x, label, pts))
    return result


def text_file(sts):
    lines = ["09:40,14.12.26,JDS,   3,SHW0001,SHEARWATER,    1",
             "  0.000,  0.000,  0.000,  0.000",
             "  0.000,  0.000,  0.000,  0.000",
             "%07d,%7.3f,%7.3f,%7.3f" % (len(sts), LOA, 0, 0)]
    for i, (x, label, pts) in enumerate(sts, 1):
        lines.append("%10d,%3d,%3d,%3d,%3d" % (x, len(pts), side(label), label, i))
        for y, z, code in pts:
            lines.append("%10d,%10d,%3d" % (z, y, code))
    r = RUDDER
    lines.append(",".join("%7.3f" % r[k] for k in
                          ("CLDist", "CG", "Span", "RootChord", "TipChord", "RootThick", "TipThick", "Angle")))
    return "\n".join(lines) + "\n"


def num(v):
    v = float(v)
    return str(int(v)) if v == int(v) else repr(v)


def vec(tag, v, indent):
    return '%s<%s x="%s" y="%s" z="%s"/>' % (indent, tag, num(v[0]), num(v[1]), num(v[2]))


def appendage(ident, apptype, client, parent, rotation, strips):
    out = ['  <appendage id="%d" parentid="0" apptype="%d">' % (ident, apptype),
           vec("clientanchor", client, "   "), vec("parentanchor", parent, "   "),
           vec("rotation", rotation, "   "), vec("poweraxis1", (0, 0, 0), "   "),
           vec("poweraxis2", (0, 0, 0), "   "),
           '   <fraction value="1"/>', '   <swingangle value="0"/>']
    for lead, chord, thickness, code in strips:
        out += ['   <strip thickness="%s" code="%d">' % (num(thickness), code),
                vec("lead", lead, "    "), vec("chord", chord, "    "), "   </strip>"]
    out.append("  </appendage>")
    return out


def rudder_anchor_height(sts):
    """The hull bottom at the rudder, as reading the legacy rudder line finds it:
    interpolated between the lowest points of the (plain) stations around it,
    so that the rudder written back to a text file is the same rudder line."""
    cg = RUDDER["CG"] * 1000
    for (x0, _, p0), (x1, _, p1) in zip(sts, sts[1:]):
        if x1 >= cg:
            z0, z1 = p0[0][1], p1[0][1]
            return z0 + (z1 - z0) * (cg - x0) / (x1 - x0)
    return sts[-1][2][0][1]


def xml_file(sts):
    out = ['<?xml version="1.0"?>', "<ZAN>",
           ' <offset time="09:40" date="14.12.26" measurer="JDS" machine="3" filename="SHW0001" '
           'yachtname="SHEARWATER" series="1" loa="%s">' % num(LOA),
           "  <comments>Example hull: a 10 m cruiser-racer with a fin keel, a daggerboard and a spade "
           "rudder (scripts/make_offset_example.py)</comments>",
           vec("mastball", (3350, 0, 14200), "  "), vec("doublekeelbulb", (0, 0, 0), "  ")]
    for x, label, pts in sts:
        out.append('  <station x="%d" label="%d" id="%d">' % (x, label, side(label)))
        out += ['   <point y="%d" z="%d" code="%d"/>' % (y, z, code) for y, z, code in pts]
        out.append("  </station>")
    r = {k: v * 1000 for k, v in RUDDER.items() if k != "Angle"}
    out += appendage(1, 2, (round(r["RootChord"] / 2), 0, 0), (r["CG"], r["CLDist"], rudder_anchor_height(sts)),
                     (RUDDER["Angle"], 0, 0),
                     [((0, 0, 0), (r["RootChord"], 0, 0), r["RootThick"], 1),
                      ((r["RootChord"] - r["TipChord"], 0, -r["Span"]), (r["TipChord"], 0, 0), r["TipThick"], 0)])
    board_root = round(keel_height(BOARD_X[0]))
    out += appendage(2, 3, (0, 0, 0), (BOARD_X[0], 0, board_root), (0, 0, 0),
                     [((0, 0, 0), (BOARD_X[1] - BOARD_X[0], 0, 0), 36, 1),
                      ((40, 0, -300), (600, 0, 0), 34, 2),
                      ((120, 0, -(BOARD_DRAUGHT + board_root)), (480, 0, 0), 22, 0)])
    out += [" </offset>", "</ZAN>"]
    return "\n".join(out) + "\n"


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    sts = stations()
    with open(os.path.join(top, "examples", "Shearwater.off"), "w", newline="\n") as f:
        f.write(text_file(sts))
    with open(os.path.join(top, "examples", "Shearwater_v2.off"), "w", newline="\n") as f:
        f.write(xml_file(sts))


if __name__ == "__main__":
    main()
