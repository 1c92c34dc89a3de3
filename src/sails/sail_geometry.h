#pragma once
// Sail figures. One class per sail kind turns one measured sail (the dimension
// record of its row, record/sail_dimensions.h) and the boat's rig into a plane
// figure: named corner and girth points, an area, bounds and a mapping to pixels.
//
// Figures lie in the boat's centreline plane: x runs along the boat (aft is
// positive, the tack of a headsail at x = 0), z is height, y is always 0. Lengths
// are in the record's units.
//
// The classes read the record through values: a TSailBoat (the boat's rig fields)
// and the dimension record of the sail. CreateSail builds both from a table row
// without moving the table's cursor; tests build them in code.
//
// A sail object is a snapshot: later edits of the row do not reach it. Points that
// cannot be built (a spinnaker whose half foot is longer than its leech, a triangle
// that cannot close) are not finite; they are never rounded to integers, and
// Project keeps them not finite.

#include "record/sail_dimensions.h"
#include "record/sail_kinds.h"
#include "xml/xml_document.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class TSailRecord;
class TZanDatRecord;

namespace sails {
class TSailOutput;
}

// A point of a sail figure.
struct TSailPoint {
    double x = 0, y = 0, z = 0;
    bool IsFinite() const;
    bool operator==(const TSailPoint &) const = default;
};

inline TSailPoint MakeSailPoint(double x, double z) { return {x, 0, z}; }

// The mapping of the figure's points onto the drawing; only the side view (x, z) is drawn.
enum class TSailProjection : std::uint8_t { pOrthoXY, pOrthoXZ, pOrthoYZ, pPerspective };

// The boat's values a sail figure reads, in the record's units.
struct TSailBoat {
    double J = 0, IM = 0, ISP = 0, P = 0, E = 0, BAS = 0, TPS = 0, SFJ = 0;
    double EY = 0, PY = 0, BASY = 0, IY = 0;
};

// J, ISP, BAS, E, P, TPS, SFJ, EY, PY, BASY, IY of the record; IM of the record's rig.
TSailBoat SailBoatOf(const TZanDatRecord &record);

// A length beyond which a value is taken as absurd: the figures mark the end of
// their points with 999999, and no yacht measures a hundred kilometres.
inline constexpr double kSailLengthLimit = 99999;

class TCustomSail {
public:
    virtual ~TCustomSail() = default;
    TCustomSail(const TCustomSail &) = delete;
    TCustomSail &operator=(const TCustomSail &) = delete;

    // Output settings ----------------------------------------------------------------
    QRect DrawRect;                 // target rectangle in pixels
    double FontHeightMult = 1.0;    // scales label fonts
    TSailProjection Projection = TSailProjection::pOrthoXZ;
    int Drawing_Margin = 0;         // pixels kept free inside DrawRect
    bool AntiAlias = false;
    bool HideRig = false;           // no rig lines
    bool Active = true;             // the row's "Active"

    // The mizzen rig of the record.
    double BASY = 0, EY = 0, PY = 0, IY = 0;

    // Readers of the rig dimensions; the setters write the field.
    virtual double Area() const = 0;
    virtual double IM() const { return FIM; }
    virtual double J() const { return FJ; }
    virtual double ISP() const { return FISP; }
    virtual double P() const { return FP; }
    virtual double E() const { return FE; }
    virtual double BAS() const { return FBAS; }
    // J when FTPS is not larger, else FTPS.
    virtual double TPS() const;
    double SFJ() const { return FSFJ; }
    void SetIM(double v) { FIM = v; }
    void SetJ(double v) { FJ = v; }
    void SetISP(double v) { FISP = v; }
    void SetP(double v) { FP = v; }
    void SetE(double v) { FE = v; }
    void SetBAS(double v) { FBAS = v; }
    void SetTPS(double v) { FTPS = v; }

    virtual TSailKind SailKind() const = 0;
    // "TJib", "TSymSpin", ...
    QString ClassName() const;
    // The class name without its "T", in lower case: "jib", "symspin", ...
    QString SvgName() const;

    // Points ------------------------------------------------------------------------
    // The point with that index; the sentinel (999999, 999999, 999999) for an index
    // the class does not define.
    virtual TSailPoint GetVector(int index) const;
    // How many points the class defines (indices 0 .. PointCount() - 1).
    virtual int PointCount() const = 0;
    // The point's name ("Tack", "Head", ...; the quadrilateral's "tack", "head", ...).
    virtual QString PointName(int index) const = 0;
    static TSailPoint Sentinel() { return {999999, 999999, 999999}; }
    // The on-curve vertices of the sail's closed outline, in order, a vertex equal
    // to the one before it (or, last, to the first) dropped: headsail: luff start,
    // Head, LeechJH, LeechJGT, LeechJGU, LeechJGM, LeechJGL, Clew; symmetric: Head,
    // MidGL, ClewL, ClewR, MidGR; asymmetric: Tack, MGU, Head, MGE, Clew; mainsail
    // and mizzen: Tack, Head, Head + (HB, 0, 0) when HB is measured, the girth ends
    // of MGT, MGU, MGM, MGL (raises the girth-height messages), Clew; mizzen
    // staysail: Tack, Head, MGLeech, Clew; quadrilateral: tack, clew, girth point,
    // peak, head. Points that are not finite are kept (a drawing leaves them out).
    std::vector<TSailPoint> Outline() const;

    // Bounds and mapping --------------------------------------------------------------
    // Largest (smallest) x and z over the points; points that are not finite do not count.
    TSailPoint MaxVector() const;
    TSailPoint MinVector() const;
    virtual double MaxX() const { return MaxVector().x; }
    virtual double MaxY() const { return MaxVector().z; }
    virtual double MinX() const { return MinVector().x; }
    virtual double MinY() const { return MinVector().z; }
    // Pixels per length unit that fit the bounds (plus one unit of slack each way)
    // into DrawRect less the margin; 1 when that cannot be computed.
    virtual double Scale() const;
    // The pixel point of a world point, each coordinate rounded to a whole number
    // (not finite stays not finite). Raises "projection not supported" for any
    // projection but the side view.
    virtual QPointF Project(const TSailPoint &v) const = 0;

    // Raises ERavError naming the first value the figure reads that is not a finite
    // number or is absurdly large (beyond kSailLengthLimit).
    void CheckDimensions() const;
    // The values the figure reads, by name, for CheckDimensions.
    virtual std::vector<std::pair<QString, double>> Dimensions() const;

    // Drawing (sail_draw.cpp) ----------------------------------------------------------
    // The `svg` element the drawing fills; null for no SVG output.
    xml::Node SVG;
    // Draws the figure with its labels: on `painter` when one is given (through
    // Project into DrawRect, smoothed when AntiAlias), and into SVG when it is set,
    // whose `sail` and `viewBox` are written at the end. The dimensions are checked
    // first (CheckDimensions). An error of the figure (the girth-height messages)
    // propagates; what was drawn before it stays, and SVG still gets `sail` and
    // `viewBox`.
    void Draw(QPainter *painter = nullptr);
    // The same into any output; `onCanvas` tells whether it draws pixels (the
    // leech is then sampled every 20 pixels, else at most P/50 apart).
    void Draw(sails::TSailOutput &out, bool onCanvas);
    // The figure of the class: rig, outline, lines and labels.
    virtual void DrawSail(sails::TSailOutput &out) const = 0;

protected:
    // The height step of a sampled curve in this drawing: 20 pixels on a canvas, at
    // most `printStep` (and never coarser) when an SVG is written.
    double CurveStep(double printStep) const;
    // A distance in length units that keeps a label clear of its line: a hundredth
    // of the figure's larger span, times FontHeightMult.
    double LabelGap() const;
    bool FOnCanvas = false;   // set by Draw
    bool FOnSvg = false;
    // While a drawing runs the figure cannot change: its bounds and scale are
    // kept instead of being walked again for every projected point.
    struct TDrawCache {
        TSailPoint max, min;
        double scale = 1;
    };
    mutable std::optional<TDrawCache> FDrawCache;
    explicit TCustomSail(const TSailBoat &boat, bool active = true);
    virtual std::vector<TSailPoint> OutlineVertices() const = 0;
    void CheckProjection() const;
    // The rounding of pixel coordinates.
    static double Pixel(double v);

    double FJ = 0, FIM = 0, FISP = 0, FP = 0, FE = 0, FBAS = 0, FTPS = 0, FSFJ = 0;
};

// Headsail. Points: 0 Tack, 1 Sprit, 2 Base, 3 Clew, 4 Head, 5 LuffJH, 6 LuffJGT,
// 7 LuffJGU, 8 LuffJGM, 9 LuffJGL, 10 LeechJH, 11 LeechJGT, 12 LeechJGU,
// 13 LeechJGM, 14 LeechJGL, 15 TopIM, 16 TopISP.
class TJib : public TCustomSail {
public:
    TJib(const TSailBoat &boat, const TJibRec &rec, bool active = true);
    TJibRec JibRec;

    enum TPointIndex {
        iTack, iSprit, iBase, iClew, iHead, iLuffJH, iLuffJGT, iLuffJGU, iLuffJGM, iLuffJGL,
        iLeechJH, iLeechJGT, iLeechJGU, iLeechJGM, iLeechJGL, iTopIM, iTopISP, kPointCount
    };

    double Area() const override { return JibRec.Area(); }
    double J() const override;    // the boat's J, else LPG
    double IM() const override;   // the boat's IM, else JL
    TSailKind SailKind() const override { return TSailKind::skJib; }

    // As measured.
    double LPG() const { return JibRec.Data.LPG; }
    double JH() const { return JibRec.Data.JH; }
    // Measured, else the drawing default (from JH as measured).
    double JGL() const;
    double JGM() const;
    double JGU() const;
    double JGT() const;
    double JGL_Default() const { return 0.75 * LPG() + 0.25 * JH(); }
    double JGM_Default() const { return 0.5 * LPG() + 0.5 * JH(); }
    double JGU_Default() const { return 0.25 * LPG() + 0.75 * JH(); }
    double JGT_Default() const { return 0.125 * LPG() + 0.875 * JH(); }
    // The figure's luff: JIBLUFF if non-zero, else √(IM² + J²) of the boat's fields.
    double JL() const;
    bool Flying() const { return JibRec.IsFlying(); }
    // atan2(ISP, TPS) for a flying headsail, else atan2(IM, J).
    double ForeStayAngle() const;

    TSailPoint Tack() const { return GetVector(iTack); }
    TSailPoint Sprit() const { return GetVector(iSprit); }
    TSailPoint Base() const { return GetVector(iBase); }
    TSailPoint Clew() const { return GetVector(iClew); }
    TSailPoint Head() const { return GetVector(iHead); }
    TSailPoint LuffJH() const { return GetVector(iLuffJH); }
    TSailPoint LuffJGT() const { return GetVector(iLuffJGT); }
    TSailPoint LuffJGU() const { return GetVector(iLuffJGU); }
    TSailPoint LuffJGM() const { return GetVector(iLuffJGM); }
    TSailPoint LuffJGL() const { return GetVector(iLuffJGL); }
    TSailPoint LeechJH() const { return GetVector(iLeechJH); }
    TSailPoint LeechJGT() const { return GetVector(iLeechJGT); }
    TSailPoint LeechJGU() const { return GetVector(iLeechJGU); }
    TSailPoint LeechJGM() const { return GetVector(iLeechJGM); }
    TSailPoint LeechJGL() const { return GetVector(iLeechJGL); }
    TSailPoint TopIM() const { return GetVector(iTopIM); }
    TSailPoint TopISP() const { return GetVector(iTopISP); }
    // Where the luff starts: Sprit for a flying headsail, else Tack.
    TSailPoint LuffStart() const { return Flying() ? Sprit() : Tack(); }

    TSailPoint GetVector(int index) const override;
    int PointCount() const override { return kPointCount; }
    QString PointName(int index) const override;
    double MaxX() const override;
    double MaxY() const override;
    double MinX() const override;
    double MinY() const override;
    QPointF Project(const TSailPoint &v) const override;
    std::vector<std::pair<QString, double>> Dimensions() const override;
    void DrawSail(sails::TSailOutput &out) const override;

protected:
    std::vector<TSailPoint> OutlineVertices() const override;
};

// Symmetric spinnaker. Points: 0 Head, 1 ClewL, 2 ClewR, 3 MidGL, 4 MidGR.
class TSymSpin : public TCustomSail {
public:
    // `measured` as the row holds it; the figure uses it with the defaults applied.
    TSymSpin(const TSailBoat &boat, const TSymRec &measured, bool active = true);
    TSymRec FDefault;   // defaults applied
    TSymRec Spin;       // as measured

    enum TPointIndex { iHead, iClewL, iClewR, iMidGL, iMidGR, kPointCount };

    double Area() const override { return FDefault.Area(); }
    double ISP() const override;   // the boat's ISP, else SL with defaults
    TSailKind SailKind() const override { return TSailKind::skSym; }

    TSailPoint Head() const { return GetVector(iHead); }
    TSailPoint ClewL() const { return GetVector(iClewL); }
    TSailPoint ClewR() const { return GetVector(iClewR); }
    TSailPoint MidGL() const { return GetVector(iMidGL); }
    TSailPoint MidGR() const { return GetVector(iMidGR); }

    TSailPoint GetVector(int index) const override;
    int PointCount() const override { return kPointCount; }
    QString PointName(int index) const override;
    QPointF Project(const TSailPoint &v) const override;
    std::vector<std::pair<QString, double>> Dimensions() const override;
    void DrawSail(sails::TSailOutput &out) const override;

protected:
    std::vector<TSailPoint> OutlineVertices() const override;
};

// Asymmetric spinnaker. Points: 0 Head, 1 Clew, 2 Tack, 3 MGU, 4 MGE.
class TAsymSpin : public TCustomSail {
public:
    TAsymSpin(const TSailBoat &boat, const TAsymRec &measured, bool active = true);
    TAsymRec FDefault;
    TAsymRec Spin;

    enum TPointIndex { iHead, iClew, iTack, iMGU, iMGE, kPointCount };

    double Area() const override { return FDefault.Area(); }
    double ISP() const override;   // the boat's ISP, else ASL with defaults
    TSailKind SailKind() const override { return TSailKind::skAsym; }

    TSailPoint Head() const { return GetVector(iHead); }
    TSailPoint Clew() const { return GetVector(iClew); }
    TSailPoint Tack() const { return GetVector(iTack); }
    TSailPoint MGU() const { return GetVector(iMGU); }
    TSailPoint MGE() const { return GetVector(iMGE); }

    TSailPoint GetVector(int index) const override;
    int PointCount() const override { return kPointCount; }
    QString PointName(int index) const override;
    QPointF Project(const TSailPoint &v) const override;
    std::vector<std::pair<QString, double>> Dimensions() const override;
    void DrawSail(sails::TSailOutput &out) const override;

protected:
    std::vector<TSailPoint> OutlineVertices() const override;
};

// What a mainsail and a mizzen share. Points: 0 MastBase, 1 Clew, 2 Head, 3 Tack.
class TMainsailFigure : public TCustomSail {
public:
    enum TPointIndex { iMastBase, iClew, iHead, iTack, kPointCount };

    double Area() const override { return Rec().Area(); }

    TSailPoint MastBase() const { return GetVector(iMastBase); }
    TSailPoint Clew() const { return GetVector(iClew); }
    TSailPoint Head() const { return GetVector(iHead); }
    TSailPoint Tack() const { return GetVector(iTack); }

    // The girths as measured and with their defaults (from the sail's E).
    const sailcalc::TMainsailGirths &Girths() const { return Rec().Data; }
    sailcalc::TMainsailGirths GirthsWithDefaults() const { return Rec().WithDefaults(); }
    // Heights of the girths above the tack as fractions of P; raises the
    // girth-height messages "(xa=xb)" / "(ya=yb)" when they cannot be placed.
    TGirthHeights GirthHeights() const { return Rec().GirthHeights(); }
    // The luff height, foot and boom height the figure is built from: P, E, BAS
    // for a mainsail, PY, EY, BASY for a mizzen.
    virtual double SailP() const = 0;
    virtual double SailE() const = 0;
    virtual double SailBAS() const = 0;
    // The record the figure is built from (Main, Mizzen).
    virtual const TMainsailRec &Rec() const = 0;

    TSailPoint GetVector(int index) const override;
    int PointCount() const override { return kPointCount; }
    QString PointName(int index) const override;
    std::vector<std::pair<QString, double>> Dimensions() const override;
    void DrawSail(sails::TSailOutput &out) const override;

protected:
    using TCustomSail::TCustomSail;
    std::vector<TSailPoint> OutlineVertices() const override;
};

class TMainsail : public TMainsailFigure {
public:
    TMainsail(const TSailBoat &boat, const TMainsailRec &rec, bool active = true);
    TMainsailRec Main;

    TSailKind SailKind() const override { return TSailKind::skMain; }
    double SailP() const override { return P(); }
    double SailE() const override { return E(); }
    double SailBAS() const override { return BAS(); }
    const TMainsailRec &Rec() const override { return Main; }

    // Also reaches the widest girth (defaults applied).
    double MaxX() const override;
    QPointF Project(const TSailPoint &v) const override;
};

class TMizzen : public TMainsailFigure {
public:
    TMizzen(const TSailBoat &boat, const TMainsailRec &rec, bool active = true);
    TMainsailRec Mizzen;

    TSailKind SailKind() const override { return TSailKind::skMizzen; }
    double SailP() const override { return PY; }
    double SailE() const override { return EY; }
    double SailBAS() const override { return BASY; }
    const TMainsailRec &Rec() const override { return Mizzen; }

    // Also reaches the widest girth as measured.
    double MaxX() const override;
    QPointF Project(const TSailPoint &v) const override;
};

// Mizzen staysail. Points: 0 MastBase, 1 Head, 2 Clew, 3 Tack, 4 MGLuff, 5 MGLeech.
class TMizzenStaysail : public TCustomSail {
public:
    TMizzenStaysail(const TSailBoat &boat, const TMizssRec &rec, bool active = true);
    TMizssRec Staysail;

    enum TPointIndex { iMastBase, iHead, iClew, iTack, iMGLuff, iMGLeech, kPointCount };

    double Area() const override { return Staysail.Area(); }
    TSailKind SailKind() const override { return TSailKind::skMizss; }

    TSailPoint MastBase() const { return GetVector(iMastBase); }
    TSailPoint Head() const { return GetVector(iHead); }
    TSailPoint Clew() const { return GetVector(iClew); }
    TSailPoint Tack() const { return GetVector(iTack); }
    TSailPoint MGLuff() const { return GetVector(iMGLuff); }
    TSailPoint MGLeech() const { return GetVector(iMGLeech); }

    TSailPoint GetVector(int index) const override;
    int PointCount() const override { return kPointCount; }
    QString PointName(int index) const override;
    QPointF Project(const TSailPoint &v) const override;
    std::vector<std::pair<QString, double>> Dimensions() const override;
    void DrawSail(sails::TSailOutput &out) const override;

protected:
    std::vector<TSailPoint> OutlineVertices() const override;
};

// Quadrilateral sail. Points: 0 tack, 1 head, 2 peak, 3 clew, 4 girth point.
class TQuadSail : public TCustomSail {
public:
    TQuadSail(const TSailBoat &boat, const TQuadRec &rec, bool active = true);
    TQuadRec QuadSail;

    enum TPointIndex { iTack, iHead, iPeak, iClew, iGirth, kPointCount };

    double Area() const override { return QuadSail.Area(0); }
    TSailKind SailKind() const override { return TSailKind::skQuad; }

    TSailPoint GetVector(int index) const override;
    int PointCount() const override { return kPointCount; }
    QString PointName(int index) const override;
    QPointF Project(const TSailPoint &v) const override;
    std::vector<std::pair<QString, double>> Dimensions() const override;
    void DrawSail(sails::TSailOutput &out) const override;

protected:
    std::vector<TSailPoint> OutlineVertices() const override;
};

namespace sailgeom {

// The point at distance a from A and b from B, on the left of the direction from A
// to B (with B straight below A: aft). Not finite when the circles do not meet.
TSailPoint ThirdPoint(const TSailPoint &A, const TSailPoint &B, double a, double b);

// The five points of a quadrilateral sail (tack, head, peak, clew, girth point),
// from its record alone; the boat diagram places the sail with them too.
std::array<TSailPoint, 5> QuadPoints(const TQuadRec &q);

} // namespace sailgeom

// The class of a sail kind, and how to create one from a table row.
struct TSailClass {
    TSailKind Kind;
    const char *Name;   // "TJib", ...
    // The sail of the row the table is reading (else its current row).
    std::unique_ptr<TCustomSail> (*Create)(const TSailRecord &table);
};

// The class for a sail table's kind; nullptr for skUnknown.
const TSailClass *SailClassOf(TSailKind kind);
const TSailClass *SailClassOf(const TSailRecord &table);

// The sail of one row of the table's view (0-based), read in place: the cursor, the
// state and a pending edit stay as they are. nullptr for a table of unknown kind;
// ERavError for a row that does not exist.
std::unique_ptr<TCustomSail> CreateSail(const TSailRecord &table, int row);
// The sail of the row the table is reading, else of its current row.
std::unique_ptr<TCustomSail> CreateSail(const TSailRecord &table);
