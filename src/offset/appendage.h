#pragma once
// Appendages of an offset file, described by parameters instead of measured
// points: rudders, boards, foils, skegs. An appendage is a stack of chordwise
// strips (leading-edge point, chord vector, thickness) in its own local
// coordinates, placed in the hull by an anchor on the appendage, an anchor on
// the hull and two rotations. Also here: the legacy manual rudder of old files
// (eight dimensions, turned into a rudder appendage on load) and the hull's
// bounding box.

#include "geometry/vector.h"
#include "offset/offset_point.h"
#include "record/validation.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace xml {
class Node;
}
namespace geometry {
class TPantoGraph;
struct TMatrix;
}

class TStation;
class TAppendage;
class TAppendageList;

// ---- appendage types

struct TAppType {
    std::int16_t Code = 0;
    QString Name;
};

// The type table in its order: 2 "Rudder", 3 "Board", 7 "Asymmetric board",
// 4 "Pivoting centerboard", 8 "Lifting centerboard", 5 "DSS/Foil",
// 6 "Strut drive skeg", 9 "Above waterline".
const std::vector<TAppType> &AppTypes();
// (0, empty) for an unknown code or name; names compare without regard to case.
TAppType AppTypeByCode(int ACode);
TAppType AppTypeByName(const QString &AName);
// The position of a code in the table, −1 when unknown.
int AppTypeIndex(int ACode);
using TAppTypeSet = std::bitset<256>;

// ---- what an appendage needs of the file that holds it

// The offset file implements it. An appendage list without host behaves as in
// a file without stations.
class TAppendageHost {
public:
    virtual ~TAppendageHost() = default;
    virtual int AppendageStationCount() const = 0;
    // The X of a station, in the file's (sorted) order.
    virtual double AppendageStationX(int AIndex) const = 0;
    // An appendage, strip or the manual rudder changed: the file's derived data
    // must be rebuilt.
    virtual void AppendagesChanged() = 0;
};

// ---- strips

enum class TAppendageStripCode : std::uint8_t { scNone, scRoot, scRetracted };
// "0-none", "1-root", "2-retracted"
extern const char *const AppendageStripCodeName[3];
// none (an invalid QColor), fuchsia (255, 0, 255), lime (0, 255, 0)
QColor AppendageStripCodeColor(TAppendageStripCode ACode);

// The four corners of a strip in hull coordinates: Lead − t/2, Lead + t/2,
// Trail + t/2, Trail − t/2.
using TStripRect = std::array<geometry::TVector, 4>;
// A quadrilateral of an appendage's surface, for 3-D drawing.
using TFacet = std::array<geometry::TVector, 4>;

class TAppendageStrip {
public:
    // A new strip (Lead = Chord = 0, thickness 0), appended to AOwner, which owns it.
    static TAppendageStrip *Create(TAppendage &AOwner);
    TAppendageStrip() = default;
    TAppendageStrip(const TAppendageStrip &) = delete;
    TAppendageStrip &operator=(const TAppendageStrip &) = delete;

    TAppendage *Owner() const { return FOwner; }
    TAppendageStripCode Code() const { return FCode; }
    // Root and retracted are unique within an appendage: setting one resets the
    // strip that held it to scNone.
    void SetCode(TAppendageStripCode ACode);
    // Accepts 0..2; otherwise raises EOffsetError "%d is not a valid strip code".
    void SetCode(int ACode);
    QString Name() const;   // the code's name
    QColor Color() const;   // the code's colour

    geometry::TVector Lead{};   // leading-edge point, local coordinates
    geometry::TVector Chord{};  // leading edge to trailing edge
    double Thickness = 0.0;

    geometry::TVector Trail() const; // Lead + Chord
    TAppendageStrip *Previous() const;
    TAppendageStrip *Next() const;
    // The appendage's anchor point (local): see the implementation.
    geometry::TVector Anchor() const;
    // A local point in hull coordinates (rotated about the anchor, moved to the
    // parent anchor unless the appendage uses a local coordinate system).
    geometry::TVector Global(const geometry::TVector &V) const;
    TStripRect StripRect() const;

    void ToXML(xml::Node AParent) const;
    // Reads a `strip` element into a new strip of AOwner.
    static TAppendageStrip *FromXML(const xml::Node &ANode, TAppendage &AOwner);
    void AddToStream(QByteArray &AStream) const;
    // Hundredths of a foot to millimetres, rounded to whole numbers; the code stays.
    void ConvertToMetric();

private:
    friend class TAppendage;
    void Changed() const;
    TAppendage *FOwner = nullptr;
    TAppendageStripCode FCode = TAppendageStripCode::scNone;
};

// ---- appendages

class TAppendage {
public:
    TAppendage() = default;
    TAppendage(const TAppendage &) = delete;
    TAppendage &operator=(const TAppendage &) = delete;

    TAppendageList *Owner() const { return FOwner; }
    TAppendageHost *Parent() const;

    geometry::TVector ClientAnchor{}; // local point attached to the hull
    geometry::TVector ParentAnchor{}; // hull point, file coordinates
    geometry::TVector PowerAxis1{};
    geometry::TVector PowerAxis2{};
    geometry::TVector Rotation{};     // x, y: rotation angles in degrees
    double Fraction = 1.0;
    double SwingAngle = 0.0;          // degrees
    int ID = 0;
    int ParentID = 0;
    std::int16_t AppType = 0;
    bool LocalCoordinateSystem = false;

    QString Name() const; // the type name, empty for an unknown type

    // ---- strips
    int Count() const { return static_cast<int>(FStrips.size()); }
    TAppendageStrip *Strip(int AIndex) const { return FStrips.at(static_cast<size_t>(AIndex)).get(); }
    int IndexOf(const TAppendageStrip *AStrip) const;
    TAppendageStrip *Add(std::unique_ptr<TAppendageStrip> AStrip);
    TAppendageStrip *Insert(int AIndex, std::unique_ptr<TAppendageStrip> AStrip);
    void Delete(int AIndex);
    void Clear();
    TAppendageStrip *Root() const; // the first root strip, none when none

    // ---- geometry (hull coordinates)
    geometry::TVector MaxV() const;
    geometry::TVector MinV() const;
    int StationIndex() const;
    std::vector<TFacet> Facets() const;

    // Every facet as a quadrilateral on the offset file's canvas, navy, one
    // pixel: through APG when given, else in the view of AVisualKind. An
    // "Above waterline" appendage is filled silver first. The canvas pen and
    // brush are kept.
    void Draw(geometry::TPantoGraph *APG, TVisualKind AVisualKind) const;
    // Draw through the pantograph of the file's 3-D view.
    void Draw3D(const geometry::TMatrix &ATransform, const geometry::TVector &COR) const;

    // Copies ID, anchors but the parent's, rotation, power axes, type and every
    // strip's Lead, Chord and Thickness (new strips, code scNone).
    void CopyFrom(const TAppendage &Source);

    void ToXML(xml::Node AOffset) const;
    // An `appendage` element (name without regard to case) as a new appendage;
    // none for any other node.
    static std::unique_ptr<TAppendage> FromXML(const xml::Node &ANode);
    void AddToStream(QByteArray &AStream) const;
    void ConvertToMetric();
    void Validate(TZANValidation &VL) const;

    void Changed() const; // tells the host

private:
    friend class TAppendageList;
    TAppendageList *FOwner = nullptr;
    std::vector<std::unique_ptr<TAppendageStrip>> FStrips;
};

class TAppendageList {
public:
    explicit TAppendageList(TAppendageHost *AOwner = nullptr) : FOwner(AOwner) {}
    TAppendageList(const TAppendageList &) = delete;
    TAppendageList &operator=(const TAppendageList &) = delete;

    TAppendageHost *Owner() const { return FOwner; }
    void SetOwner(TAppendageHost *AOwner) { FOwner = AOwner; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TAppendage *Item(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    TAppendage *operator[](int AIndex) const { return Item(AIndex); }
    TAppendage *Add(std::unique_ptr<TAppendage> AAppendage);
    void Delete(int AIndex);
    void Clear();
    // Moves every appendage of AOther to the end of this list (a file taking
    // over what a load read into a fresh file).
    void TakeItems(TAppendageList &AOther) {
        for (auto &a : AOther.FItems) {
            a->FOwner = this;
            FItems.push_back(std::move(a));
        }
        AOther.FItems.clear();
    }

    // Reads every `appendage` child of the `offset` element (appended to the list;
    // nothing is added when one of them does not read).
    void Load(const xml::Node &AOffset);
    void ToXML(xml::Node AOffset) const;
    geometry::TVector MaxV() const;
    geometry::TVector MinV() const;
    int MaxID() const;
    void AddToStream(QByteArray &AStream) const;
    void ConvertToMetric();
    void Validate(TZANValidation &VL) const;

private:
    TAppendageHost *FOwner = nullptr;
    std::vector<std::unique_ptr<TAppendage>> FItems;
};

// ---- the manual rudder of legacy files

class TManualRudder {
public:
    enum TIndex { CLDist = 0, CG = 1, Span = 2, RootChord = 3, RootThick = 4, TipChord = 5, TipThick = 6, Angle = 7 };
    explicit TManualRudder(TAppendageHost *AOwner = nullptr) : FOwner(AOwner) {}

    double Value(int AIndex) const { return FValues.at(static_cast<size_t>(AIndex)); }
    void SetValue(int AIndex, double AValue); // marks the owner dirty
    void Init(const std::array<double, 8> &AValues);
    bool Active() const { return FValues[CG] > 0; }
    void Clear();

    // The rudder appendage (ID 1, type 2, root strip and tip strip) at the hull
    // bottom found from the stations (sorted by X).
    std::unique_ptr<TAppendage> ToAppendage(const std::vector<TStation *> &AStations) const;

private:
    TAppendageHost *FOwner = nullptr;
    std::array<double, 8> FValues{};
};

// ---- the hull's bounding box

class TBoatBox {
public:
    enum TIndex { Fore = 0, Aft = 1, Top = 2, Bottom = 3, Left = 4, Right = 5 };
    std::array<double, 6> Values{};
    double operator[](int AIndex) const { return Values.at(static_cast<size_t>(AIndex)); }
    double &operator[](int AIndex) { return Values.at(static_cast<size_t>(AIndex)); }
    // In cubic metres for a metric box (millimetres), cubic feet for an
    // imperial one (hundredths of a foot); the magnitude, whatever the sign.
    double Volume(bool AMetric) const;
    geometry::TVector Center() const;
};
