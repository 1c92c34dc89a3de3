#include "offset/hydrostatics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

struct TPt {
    double y, z;
};

// A closed half-section shape: the points of one run with the two centre-line
// points that close it, and the factor that makes its area positive (+1 for a
// counter-clockwise outline in (y, z), −1 for a clockwise one).
struct TShape {
    std::vector<TPt> P;
    double Orientation = 1.0;
};

// Both halves of the hull at one X.
struct TSection {
    double X = 0.0;
    std::vector<TShape> Shapes;
};

// What one section contributes below a water line, in file units: area, its
// first moments about the centre line (y) and the datum (z), the projected
// breadth of the water line inside it and that line's first and second
// moments about the centre line.
struct TSlice {
    double A = 0, My = 0, Mz = 0, B = 0, C1 = 0, C2 = 0;
};

double SignedArea(const std::vector<TPt> &p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const TPt &u = p[i], &v = p[(i + 1) % n];
        a += u.y * v.z - v.y * u.z;
    }
    return a / 2;
}

// The runs of a station on one side (ASide +1 starboard, −1 port), each closed
// to the centre line.
void AddHalf(TSection &section, const TStation &station, double ASide) {
    std::vector<TPt> run;
    const auto flush = [&] {
        if (run.size() >= 2) {
            TShape s;
            s.P.reserve(run.size() + 2);
            s.P.push_back({0.0, run.front().z});
            s.P.insert(s.P.end(), run.begin(), run.end());
            s.P.push_back({0.0, run.back().z});
            const double a = SignedArea(s.P);
            // a run measured downwards is as good as one measured upwards
            s.Orientation = a > 0 ? 1.0 : a < 0 ? -1.0 : ASide;
            section.Shapes.push_back(std::move(s));
        }
        run.clear();
    };
    for (int i = 0; i < station.Count(); ++i) {
        const TStationPoint *p = station.Point(i);
        if (p->IsPoke() || p->Code() == 3) {
            flush();
            continue;
        }
        run.push_back({ASide * p->Y(), p->Z()});
    }
    flush();
}

std::vector<TSection> Sections(const TOffsetFile &f) {
    std::vector<TSection> sections;
    const int n = f.Count();
    for (int i = 0; i < n;) {
        const double x = f.Station(i)->X();
        const TStation *stbd = nullptr, *port = nullptr;
        int j = i;
        for (; j < n && f.Station(j)->X() == x; ++j) {
            const TStation *s = f.Station(j);
            const int sid = s->SID();
            if (!stbd && (sid == sidStarboard || sid == sidBoth || sid == sidUndefined))
                stbd = s;
            if (!port && (sid == sidPort || sid == sidBoth || sid == sidUndefined))
                port = s;
        }
        i = j;
        if (!stbd && !port)
            continue; // only stations of an unknown side
        TSection section;
        section.X = x;
        AddHalf(section, stbd ? *stbd : *port, +1.0);
        AddHalf(section, port ? *port : *stbd, -1.0);
        sections.push_back(std::move(section));
    }
    return sections;
}

// The part of a section with z − c − t·y ≤ 0 (exact clip of every shape), and
// the water line's crossings of the outlines.
TSlice Slice(const TSection &section, double c, double t) {
    TSlice r;
    for (const TShape &shape : section.Shapes) {
        const std::vector<TPt> &p = shape.P;
        const size_t n = p.size();
        double a = 0, my = 0, mz = 0, b = 0, c1 = 0, c2 = 0;
        bool have = false;
        TPt first{}, prev{};
        const auto put = [&](const TPt &q) {
            if (!have) {
                first = prev = q;
                have = true;
                return;
            }
            const double cross = prev.y * q.z - q.y * prev.z;
            a += cross;
            my += (prev.y + q.y) * cross;
            mz += (prev.z + q.z) * cross;
            prev = q;
        };
        for (size_t i = 0; i < n; ++i) {
            const TPt &u = p[i], &v = p[(i + 1) % n];
            const double fu = u.z - c - t * u.y, fv = v.z - c - t * v.y;
            const bool inU = fu <= 0, inV = fv <= 0;
            if (inU)
                put(u);
            if (inU != inV) {
                const double s = fu / (fu - fv);
                const TPt q{u.y + s * (v.y - u.y), u.z + s * (v.z - u.z)};
                put(q);
                // leaving the water adds the crossing's y, entering takes it off:
                // along the water line that is the length inside the outline
                const double sign = inU ? 1.0 : -1.0;
                b += sign * q.y;
                c1 += sign * q.y * q.y / 2;
                c2 += sign * q.y * q.y * q.y / 3;
            }
        }
        if (have) {
            const double cross = prev.y * first.z - first.y * prev.z;
            a += cross;
            my += (prev.y + first.y) * cross;
            mz += (prev.z + first.z) * cross;
        }
        const double o = shape.Orientation;
        r.A += o * a / 2;
        r.My += o * my / 6;
        r.Mz += o * mz / 6;
        r.B += o * b;
        r.C1 += o * c1;
        r.C2 += o * c2;
    }
    return r;
}

struct TTotals {
    double V = 0, Mx = 0, My = 0, Mz = 0; // volume and its moments (x about x_ref)
    double Awp = 0, Fx = 0, Fy = 0;       // waterplane area and its first moments
    double Ixx = 0, Iyy = 0;              // second moments of the waterplane about y = 0 and x = x_ref
    std::vector<TSlice> Slices;
};

// Every quantity summed along X by the trapezoidal rule.
TTotals Integrate(const std::vector<TSection> &sections, double xRef, double zRef, double tanTrim, double tanHeel,
                  bool keepSlices) {
    TTotals r;
    std::vector<TSlice> slices;
    slices.reserve(sections.size());
    for (const TSection &s : sections)
        slices.push_back(Slice(s, zRef + (s.X - xRef) * tanTrim, tanHeel));
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const double h = (sections[i + 1].X - sections[i].X) / 2;
        const double x0 = sections[i].X - xRef, x1 = sections[i + 1].X - xRef;
        const TSlice &p = slices[i], &q = slices[i + 1];
        r.V += h * (p.A + q.A);
        r.Mx += h * (p.A * x0 + q.A * x1);
        r.My += h * (p.My + q.My);
        r.Mz += h * (p.Mz + q.Mz);
        r.Awp += h * (p.B + q.B);
        r.Fx += h * (p.B * x0 + q.B * x1);
        r.Fy += h * (p.C1 + q.C1);
        r.Ixx += h * (p.C2 + q.C2);
        r.Iyy += h * (p.B * x0 * x0 + q.B * x1 * x1);
    }
    if (keepSlices)
        r.Slices = std::move(slices);
    return r;
}

double Ratio(double num, double den) { return den > 0 ? num / den : kNull; }

[[noreturn]] void Refuse(const QString &what) { throw EOffsetError(what); }

} // namespace

THydrostatics ComputeHydrostatics(const TOffsetFile &AFile, const THydroCondition &ACondition) {
    const THydroCondition &c = ACondition;
    if (!std::isfinite(c.Trim) || std::fabs(c.Trim) >= 45)
        Refuse(QStringLiteral("a trim of %1° cannot be computed (less than 45° either way is expected)").arg(c.Trim));
    if (!std::isfinite(c.Heel) || std::fabs(c.Heel) >= 90)
        Refuse(QStringLiteral("a heel of %1° cannot be computed (less than 90° either way is expected)").arg(c.Heel));
    if (c.HasDraft && !std::isfinite(c.Draft))
        Refuse(QStringLiteral("a draft of %1 cannot be computed (a finite length is expected)").arg(c.Draft));
    if (!std::isfinite(c.Density) || c.Density <= 0)
        Refuse(QStringLiteral("a density of %1 kg/m³ cannot be used (a positive number is expected)").arg(c.Density));
    if (AFile.IsFloater() || AFile.HasFloater() || AFile.Catamaran())
        Refuse(QStringLiteral("hydrostatics of multihulls are not supported"));

    const bool metric = AFile.Metric();
    const double unit = metric ? 1000.0 : 100.0; // file units per metre or foot

    // the lowest point that carries hull shape, and the stations' extent
    double lowest = std::numeric_limits<double>::infinity();
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    for (int i = 0; i < AFile.Count(); ++i) {
        const TStation *s = AFile.Station(i);
        minX = std::min(minX, s->X());
        maxX = std::max(maxX, s->X());
        for (int j = 0; j < s->Count(); ++j)
            if (!s->Point(j)->IsPoke())
                lowest = std::min(lowest, s->Point(j)->Z());
    }
    if (!std::isfinite(lowest))
        Refuse(QStringLiteral("the file has no hull points to compute hydrostatics from"));

    const std::vector<TSection> sections = Sections(AFile);
    const double xRef = (minX + maxX) / 2;
    const double tanTrim = std::tan(c.Trim * std::numbers::pi / 180);
    const double tanHeel = std::tan(c.Heel * std::numbers::pi / 180);
    double zRef = c.HasDraft ? lowest + c.Draft * unit : 0.0;

    if (c.KeepVolume && (c.Trim != 0 || c.Heel != 0)) {
        const double target = Integrate(sections, xRef, zRef, 0, 0, false).V;
        {
            // below every shape point the volume is 0, above all of them the
            // whole; the volume grows with z_ref in between
            double zMin = std::numeric_limits<double>::infinity(), zMax = -zMin, yMax = 0, dxMax = 0;
            for (const TSection &s : sections) {
                dxMax = std::max(dxMax, std::fabs(s.X - xRef));
                for (const TShape &shape : s.Shapes)
                    for (const TPt &p : shape.P) {
                        zMin = std::min(zMin, p.z);
                        zMax = std::max(zMax, p.z);
                        yMax = std::max(yMax, std::fabs(p.y));
                    }
            }
            const double spread = dxMax * std::fabs(tanTrim) + yMax * std::fabs(tanHeel) + 1;
            double lo = zMin - spread, hi = zMax + spread;
            const auto excess = [&](double z) { return Integrate(sections, xRef, z, tanTrim, tanHeel, false).V - target; };
            double fLo = -target, fHi = excess(hi);
            double z = hi, best = std::fabs(fHi);
            if (target <= 0) {
                // nothing immersed upright: the highest water that still immerses
                // nothing, found by halving
                for (int step = 0; step < 200; ++step) {
                    const double next = lo + (hi - lo) / 2;
                    if (!(next > lo && next < hi))
                        break;
                    (excess(next) > 0 ? hi : lo) = next;
                }
                fHi = 0; // no false-position steps
                z = lo;
            }
            // false position with the Illinois change, halving whenever two steps
            // did not halve the bracket; ends after a bounded number of steps
            int side = 0;
            double widthBefore = hi - lo, widthNow = hi - lo;
            for (int step = 0; step < 200 && fHi > 0; ++step) {
                double next = (lo * fHi - hi * fLo) / (fHi - fLo);
                if (step % 2 == 0) {
                    if (widthNow > widthBefore / 2)
                        next = lo + (hi - lo) / 2;
                    widthBefore = widthNow;
                }
                if (!(next > lo && next < hi))
                    next = lo + (hi - lo) / 2;
                if (!(next > lo && next < hi))
                    break; // as narrow as numbers allow
                const double f = excess(next);
                if (std::fabs(f) < best) {
                    best = std::fabs(f);
                    z = next;
                }
                if (std::fabs(f) <= 1e-12 * target)
                    break;
                if (f < 0) {
                    lo = next;
                    fLo = f;
                    if (side < 0)
                        fHi /= 2;
                    side = -1;
                } else {
                    hi = next;
                    fHi = f;
                    if (side > 0)
                        fLo /= 2;
                    side = 1;
                }
                widthNow = hi - lo;
            }
            if (std::isfinite(z)) // not when no run has two points
                zRef = z;
        }
    }

    const TTotals t = Integrate(sections, xRef, zRef, tanTrim, tanHeel, true);

    THydrostatics r;
    r.Metric = metric;
    r.Trim = c.Trim;
    r.Heel = c.Heel;
    const double k = 1.0 / unit;
    const double k2 = k * k, k3 = k2 * k;
    r.Volume = t.V * k3;
    const double cubicMetres = metric ? r.Volume : r.Volume * 0.3048 * 0.3048 * 0.3048;
    r.Displacement = cubicMetres * c.Density;
    r.LCB = t.V > 0 ? (xRef + t.Mx / t.V) * k : kNull;
    r.TCB = Ratio(t.My, t.V) * k;
    r.VCB = Ratio(t.Mz, t.V) * k;
    r.Awp = t.Awp * k2;
    r.LCF = t.Awp > 0 ? (xRef + t.Fx / t.Awp) * k : kNull;
    r.TCF = Ratio(t.Fy, t.Awp) * k;

    // the waterline length: from the station before the first with breadth to
    // the one after the last (or the end stations)
    int first = -1, last = -1;
    double bwl = 0, amax = 0, xAmax = kNull;
    for (size_t i = 0; i < sections.size(); ++i) {
        const TSlice &s = t.Slices[i];
        if (s.B > 0) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
        bwl = std::max(bwl, s.B);
        if (s.A > amax) {
            amax = s.A;
            xAmax = sections[i].X;
        }
        r.Sections.push_back({sections[i].X, s.A, s.B});
    }
    double lwl = 0;
    if (first >= 0) {
        const int a = std::max(first - 1, 0);
        const int b = std::min(last + 1, static_cast<int>(sections.size()) - 1);
        lwl = sections[static_cast<size_t>(b)].X - sections[static_cast<size_t>(a)].X;
    }
    const double draft = zRef - lowest;
    r.Lwl = lwl * k;
    r.Bwl = bwl * k;
    r.Amax = amax * k2;
    r.XAmax = xAmax * k;
    r.Draft = draft * k;
    r.XRef = xRef * k;
    r.ZRef = zRef * k;
    r.Cb = Ratio(t.V, lwl * bwl * draft);
    r.Cp = Ratio(t.V, amax * lwl);
    r.Cm = Ratio(amax, bwl * draft);
    r.Cwp = Ratio(t.Awp, lwl * bwl);
    if (t.V > 0) {
        // second moments about the centre of flotation
        double it = t.Ixx, il = t.Iyy;
        if (t.Awp > 0) {
            it -= t.Fy * t.Fy / t.Awp;
            il -= t.Fx * t.Fx / t.Awp;
        }
        r.BMT = it / t.V * k;
        r.BML = il / t.V * k;
    } else {
        r.BMT = r.BML = kNull;
    }
    return r;
}
