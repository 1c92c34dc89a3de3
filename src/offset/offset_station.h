#pragma once
// A station: one measured transverse section of the hull at a longitudinal
// position X, an ordered list of offset points (normally from the lowest point
// up to the sheer). Besides the points it derives its bounds, its special points
// (sheer, deep, poke, clip, …), its area below the waterline and the
// half-breadths at a height.

#include "geometry/plane.h"
#include "geometry/vector.h"
#include "offset/offset_point.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TStation;

// The side of the hull a file is drawn on.
enum class TDrawSide { dsBoth, dsPort, dsStbd };

// What a station needs to know of the file that holds it. The offset file
// implements it; a station without owner behaves as in a metric file without
// floater, catamaran or overlay, with its waterline at height 0.
class TStationOwner {
public:
    virtual ~TStationOwner() = default;
    virtual bool Metric() const = 0;
    // The file's floater line; +infinity when the file has no floater.
    virtual double FloaterY() const = 0;
    virtual bool IsFloater() const = 0;
    virtual bool Catamaran() const = 0;
    virtual bool Overlayed() const = 0;
    virtual TDrawSide DrawSide() const = 0;
    virtual geometry::TVector Zero() const = 0; // origin shift of the drawings
    virtual double MaxX() const = 0;
    // The largest half-breadth of the file. The owner computes it from
    // TStation::BoundsOnly(), never from the bound properties, which would run
    // the clip-point search again.
    virtual double BMAX() const = 0;
    virtual double SureClipZ() const = 0;
    // The profile waterline through (XF, ZF) and (XA, ZA); false when unknown.
    virtual bool CalcProfWaterline(double &XF, double &ZF, double &XA, double &ZA) const = 0;
    virtual int StationIndex(const TStation *AStation) const = 0; // 0-based, −1 unknown
    virtual TStation *CreateStation(double AX, int ASID) = 0;
    virtual void StationChanged(TStation *AStation) = 0; // the station became dirty
};

// The value of an interpolation that finds nothing.
inline constexpr double MissingY = -100000.0;

enum class TMuPart { mCanoe, mInner, mOuter };

// A half-breadth at a height, for one part of a multihull section.
struct TY3 {
    double X = MissingY;
    double Y = MissingY;
    double Z = 0.0;
    TMuPart MuPart = TMuPart::mCanoe;
    static TY3 Create(TMuPart AMuPart) {
        TY3 r;
        r.MuPart = AMuPart;
        return r;
    }
    bool missing() const { return Y == MissingY; }
};

// A picture shown behind a station (a scanned drawing of the section): where its
// origin lies and how many file units one pixel covers.
class TOffsetBackground {
public:
    const QString &Filename() const { return FFilename; }
    // Loads the picture; a file that cannot be read raises EFileError naming it
    // and leaves the background as it was.
    void SetFilename(const QString &AFilename);
    const QImage &Graphic() const { return FGraphic; }
    double XO = 0, YO = 0;
    double Scale = 1;

private:
    QString FFilename;
    QImage FGraphic;
};

// A line of a hull outline between two station points (not owned).
enum class TOutlineVectorLocation { splNeutral, splTopAppendage, splBeforePoke };
struct TOutlineVector {
    TStationPoint *Point1 = nullptr;
    TStationPoint *Point2 = nullptr;
    TOutlineVectorLocation Location = TOutlineVectorLocation::splNeutral;
};

// One station cut by a vertical plane Y = const (see TStation::InterpolateZ):
// the highest, the lowest point of the part at or outboard of the plane, and,
// when that part passes an appendage, the canoe-body point above the poke and
// the appendage's top point.
struct TVPIntersection {
    geometry::TVector Sheer{}, Canoe{}, TopAppendage{}, Deep{};
    bool Poke = false;   // the cut passes an appendage
    bool Active = false; // the cut meets the station
};

// Whether a station can be interpolated at an X (see TOffsetFile::CanInterpolateStation).
enum class TIntStationStatus { issNo, issOK, issOKPoke };

// Station side identifier.
enum TStationID : int { sidUndefined = 0, sidPort = 1, sidStarboard = 2, sidBoth = 3 };

extern const char *const StationIDName[4];     // "Undefined", "Port", "Starboard", "Both"
extern const char *const StationLabelName[5];  // "None", "Freeboard Forward", …
QString StationLabelToStr(int ALabel);         // "?" outside 0..4
QString StationIDToStr(int ASID);              // "?" outside 0..3

class TStation {
public:
    enum TBound { bMaxZ, bMinZ, bMaxY, bMinY, bActualMinY, bActualMinZ, bFloaterY };
    using TBounds = std::array<double, 7>;

    explicit TStation(TStationOwner *AOwner = nullptr);
    ~TStation();
    TStation(const TStation &) = delete;
    TStation &operator=(const TStation &) = delete;

    TStationOwner *Owner() const { return FOwner; }
    // Moves the station to another file. The station becomes dirty, its data
    // now depending on the new file, unless KeepDerived says that the new file
    // answers as the old one did (a load read into a fresh file set up alike).
    void SetOwner(TStationOwner *AOwner, bool KeepDerived = false);
    bool Metric() const { return FOwner ? FOwner->Metric() : true; }
    // The owning file's origin shift, (0, 0, 0) without owner.
    geometry::TVector Zero() const;

    // ---- points
    int Count() const { return static_cast<int>(FPoints.size()); }
    TStationPoint *Point(int AIndex) const { return FPoints.at(static_cast<size_t>(AIndex)).get(); }
    TStationPoint *operator[](int AIndex) const { return Point(AIndex); }
    TStationPoint *Last() const { return FPoints.empty() ? nullptr : FPoints.back().get(); }
    int IndexOf(const TStationPoint *APoint) const;
    TStationPoint *Add(std::unique_ptr<TStationPoint> APoint);
    TStationPoint *Insert(int AIndex, std::unique_ptr<TStationPoint> APoint);
    std::unique_ptr<TStationPoint> Extract(TStationPoint *APoint);
    int Remove(TStationPoint *APoint); // deletes the point; its former index, −1 when not held
    void Delete(int AIndex);
    void Move(int CurIndex, int NewIndex);
    void Clear();
    TStationPoint *CreatePoint(double AY, double AZ);
    // Clears and copies X, SID, SLabel and every point's Z, Y and code.
    void CopyFrom(const TStation &Source);
    // A new station of the same file with label and points copied; none without owner.
    TStation *CreateCopy() const;

    // ---- station data
    double X() const { return FX; }
    void SetX(double AValue);
    int SID() const { return FSID; }
    void SetSID(int AValue); // "unknown SID "%d"" outside 0..3
    int SLabel() const { return FSLabel; }
    void SetSLabel(int AValue);
    bool SLabelIsValid() const { return FSLabel < 5; }
    double Area() const { return FArea; }
    int AreaChangeCount() const { return FAreaChangeCount; }
    bool Dirty() const { return FDirty; }
    void SetDirty();
    void AreaChanged() { ++FAreaChangeCount; }
    QColor Color() const;
    QString Hint() const;
    // The picture behind the station, none until one is loaded.
    TOffsetBackground *Background() const { return FBackground.get(); }
    // Replaces the background with the picture of AFilename (kept as it was when
    // the picture cannot be read).
    void Loadbackground(const QString &AFilename);

    int HXTClipIndex = -1;
    int ClipPointIndex = -1;
    QRect PlanRect, ProfRect;

    // ---- bounds (reading one recomputes them first when the station is dirty)
    void RecalcBounds();
    double MaxZ() const { return Bound(bMaxZ); }
    double MinZ() const { return Bound(bMinZ); }
    double MaxY() const { return Bound(bMaxY); }
    double MinY() const { return Bound(bMinY); }
    double ActualMinY() const { return Bound(bActualMinY); }
    double ActualMinZ() const { return Bound(bActualMinZ); }
    double FloaterY() const { return Bound(bFloaterY); }
    double BMAX() const { return MaxY(); }
    // The bounds without the clip-point search that follows a recomputation (for
    // the owner's file-wide passes).
    const TBounds &BoundsOnly() const;

    // ---- special points (none is nullptr)
    TStationPoint *SheerPoint() const;
    TStationPoint *DeepPoint() const;
    TStationPoint *PokePoint() const;
    TStationPoint *TopAppendagePoint() const;
    TStationPoint *BeforePokePoint() const;
    TStationPoint *DeepNoPokePoint() const;
    TStationPoint *DeepPokePoint() const;
    TStationPoint *HullProfilePoint() const;
    TStationPoint *ClipPoint() const;
    TStationPoint *TopPoint() const;
    TStationPoint *SeparationPoint() const;
    TStationPoint *FloaterBottom() const;
    TStationPoint *FloaterTop() const;
    TStationPoint *DoubleBack();

    // ---- ordering and search
    void Sort(); // ascending Z, equal heights keep their order
    void SortClosestNeighbour();
    void Place(TStationPoint *APoint);
    TStationPoint *FindPoint(double AY, double AZ) const;
    TStationPoint *FindPointByCoord(int px, int py) const;

    // ---- measures
    double GetArea(bool Clipped);
    double InterpolateY(double AZ) const;
    TY3 InterpolateYMu(TMuPart mu, double AZ) const;
    double CanoeZAt(double AY) const;
    // The part of the section at or outboard of the plane Y = AY.
    TVPIntersection InterpolateZ(double AY) const;
    // The waterline height at this station's X (the mean height of both ends when
    // they share one X).
    double WaterlineZ() const;

    // ---- transforms
    void Shift(double DY, double DZ, double DX);
    void ScaleTo(double DY, double DZ, double DX);
    void Heel(double AAngle, double Y0, double Z0);
    double Pitch(double AAngle, double X0, double Z0);
    void ConvertToMetric();

    // ---- thinning, checks and repairs
    int Rarefy(double Tolerance);
    int RarefyEx(double Tolerance);
    int DetectDoubleBack(bool ClearIgnoreFlag); // the double-back index, −1 none
    int DoubleBackIndex() const { return FDoubleBackIndex; }
    void ClearDoubleBack() { FDoubleBackIndex = -1; }
    int FindClipPoint();
    void ClipAppendage();
    void ClipCanoeBody();
    void DirtyFix();

    // ---- drawing on the owning file's canvas (nothing without an offset file
    // or canvas)
    // The section in the station view: with EraseBkg the drawing rectangle is
    // filled white first; the background picture, the axes, the points joined
    // in the station colour (pokes black, no line to or from a poke; 2 wide
    // AsSelected; circles with ShowPoints), then the appendages standing here.
    void DrawSection(bool EraseBkg, bool AsSelected, bool ShowPoints);
    // The section in 3-D: lines between consecutive non-poke points in the
    // station colour, the separation point joined to the last point.
    void Draw3D(geometry::TPantoGraph &APG);
    // The closed curves of the section (Y, Z) from a copy thinned to 1 unit:
    // a poke or a separation point ends a curve; a last curve ending outboard
    // is closed to the centre line unless the file has a floater or is a
    // catamaran. Appended to R.
    void ToCCArray(geometry::TCCArray &R) const;

private:
    double Bound(TBound ABound) const;
    void ComputeBounds() const;
    void Structural(); // a point was added, inserted, extracted or deleted
    double FileFloaterY() const;
    bool HasFileFloater() const;
    int DeepIndex() const;
    int FirstPokeFrom(int AFrom) const;

    TStationOwner *FOwner = nullptr;
    std::vector<std::unique_ptr<TStationPoint>> FPoints;
    double FX = 0.0;
    double FArea = 0.0;
    int FAreaChangeCount = 0;
    mutable bool FDirty = true;
    mutable bool FClipPending = false; // bounds recomputed for the owner, clip search not yet run
    mutable TBounds FBounds{};
    std::uint16_t FSID = 0;
    std::uint16_t FSLabel = 0;
    int FDoubleBackIndex = -1;
    std::unique_ptr<TOffsetBackground> FBackground;
};
