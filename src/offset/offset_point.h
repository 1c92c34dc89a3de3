#pragma once
// One offset point of a station: a half-breadth Y, a height Z and a code that
// marks its role (sheer, poke-through, propeller, clip instruction, floater
// markers). Coordinates are in file units (millimetres in a metric file,
// hundredths of a foot in an imperial one) and always whole numbers.

#include "core/errors.h"
#include "geometry/vector.h"

#include <QColor>
#include <QFlags>
#include <QRect>
#include <QString>

#include <cstdint>

class TStation;
namespace geometry {
class TPantoGraph;
}

// Which view a drawing maps to: the station section (Y, Z), the plan (X, Y)
// or the profile (X, Z).
enum class TVisualKind { fvkStation, fvkPlan, fvkProfile };

// What a point drawing shows: a circle, a line from the canvas pen position to
// the point (antialiased with pdoArrow), a small cross; pdoIgnoreSheer draws a
// sheer point like any other.
enum TStPntDrOption { pdoCircle = 0x1, pdoLine = 0x2, pdoDot = 0x4, pdoArrow = 0x8, pdoIgnoreSheer = 0x10 };
Q_DECLARE_FLAGS(TStPntDrOptions, TStPntDrOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TStPntDrOptions)

// The pen colour of a point drawing: none (the pen stays as it is), the
// station's colour, or a colour of its own.
struct TDrawColor {
    enum TKind { dcNone, dcDefault, dcColor };
    TKind Kind = dcDefault;
    QColor Color;
    static TDrawColor None() { return {dcNone, QColor()}; }
    static TDrawColor Default() { return {dcDefault, QColor()}; }
    static TDrawColor Of(const QColor &AColor) { return {dcColor, AColor}; }
};

// A coordinate that cannot be stored (not a number, infinite, or beyond ±1e9
// file units), or an operation on a station that its data does not allow.
class EOffsetError : public ERavError {
public:
    using ERavError::ERavError;
};

// The largest coordinate magnitude a point or station accepts, in file units.
inline constexpr double MaxOffsetCoordinate = 1e9;

// The names of the point codes 0..18.
extern const char *const PointCodeName[19];

// The name of a point code, "?" outside 0..18.
QString CodeStr(int ACode);

// A half-breadth below this is a poke-through marker, whatever the point's code:
// −0.3 ft in file units (−30 imperial, −91.44 metric).
double PokeThreshold(bool AMetric);

// Rounds a coordinate to a whole number, halves away from zero; refuses a value
// that is not finite or lies beyond ±MaxOffsetCoordinate, naming `what`.
double RoundCoordinate(double AValue, const char *what);

class TStationPoint {
public:
    // A new point (code 0, at 0, 0), appended to AOwner, which owns it.
    static TStationPoint *Create(TStation &AOwner);
    TStationPoint() = default;
    TStationPoint(const TStationPoint &) = delete;
    TStationPoint &operator=(const TStationPoint &) = delete;

    TStation *Owner() const { return FOwner; }

    double Z() const { return FCoord[0]; }
    double Y() const { return FCoord[1]; }
    void SetZ(double AValue) { SetCoord(0, AValue); }
    void SetY(double AValue) { SetCoord(1, AValue); }
    double X() const; // the owner's X, 0 without owner

    int Code() const { return FCode; }
    // Codes above 17 are stored as 18; a negative code is refused.
    void SetCode(int ACode);

    int Index() const; // position in the owner, −1 without owner
    QColor Color() const;

    bool IsSheer() const { return FCode == 1; }
    bool IsSeparation() const { return FCode == 18; }
    bool IsPoke() const;
    bool IsClip() const;
    bool IsTopAppendage() const;
    bool IsBeforePoke() const;
    bool IsDeep() const;

    int DrawCount() const { return FDrawCount; }

    // True when this point's flag is set, or (for any but the first point) the
    // previous point's.
    bool IgnoreDoubleBack() const;
    bool OwnIgnoreDoubleBack() const { return FIgnoreDoubleBack; }
    void SetIgnoreDoubleBack(bool AValue) { FIgnoreDoubleBack = AValue; }

    bool Modified() const { return FModified; }
    void SetModified(bool AValue);

    // (station X, Y, Z); Y negated when the file is a floater drawn on the
    // starboard side.
    geometry::TVector As3D() const;
    // "X,Y,Z" of As3D with one decimal, Y negated on a port station.
    QString ToCSV() const;

    // Turns the point about (Y0, Z0) in the Y–Z plane by AAngle degrees.
    void Heel(double AAngle, double Y0, double Z0);
    // Turns the point's Z about (X0, Z0) in the X–Z plane by AAngle degrees (X
    // stays); returns how far X would have moved.
    double Pitch(double AAngle, double X0, double Z0);
    // Moves the point within its station to keep the station ordered by Z.
    void Place();
    // Hundredths of a foot to millimetres (rounded by the setters).
    void ConvertToMetric();

    QRect SPRect; // the point's marker as last drawn; used for hit testing

    // ---- drawing on the owning file's canvas (nothing without one)
    // Sizes are pixels at 96 dots per inch. The brush is the station colour,
    // hollow except for the clip point; AColor sets the pen. A circle of
    // radius 4 (its rectangle becomes SPRect; a sheer point gets a 2-pixel pen,
    // and on a freeboard station is a solid navy circle of radius 5), a line
    // from the canvas pen position ALineWidth wide (1 when negative), a cross
    // (black for a poke drawn in the default colour). The pen ends at the point.
    void Draw(TVisualKind Kind, TStPntDrOptions Options, const TDrawColor &AColor = TDrawColor::Default(),
              int ALineWidth = 1);
    // Places the pen at sp and draws this point with a line from there.
    void LineTo(TVisualKind Kind, const TStationPoint *sp, TStPntDrOptions Options,
                const TDrawColor &AColor = TDrawColor::Default(), int ALineWidth = 1);
    // The same at As3D mapped through the pantograph.
    void Draw3D(geometry::TPantoGraph &APG, TStPntDrOptions Options, const TDrawColor &AColor = TDrawColor::Default(),
                int ALineWidth = 1);

private:
    friend class TStation;
    void SetCoord(int AIndex, double AValue);
    // Where Heel would put the point, without storing it.
    void HeeledTo(double AAngle, double Y0, double Z0, double &AY, double &AZ) const;

    TStation *FOwner = nullptr;
    int FDrawCount = 0;
    std::uint16_t FCode = 0;
    double FCoord[2] = {0.0, 0.0}; // Z, Y
    bool FIgnoreDoubleBack = false;
    bool FModified = false;
};
