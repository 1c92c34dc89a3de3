#pragma once
// One hull's offset file: a header (who measured it, when, on which machine,
// for which yacht), the measured stations, the parametric appendages, two
// reference points (mast ball, double-keel bulb) and the data derived from
// them (bounds, flags, clip points, box). It reads the XML offset file, the
// legacy text file (.off), its whitespace variant (.ofe) and the legacy binary
// file, and writes all four; the point and area CSV exports; the SHA-256
// digests that tell whether the hull was modified; conversion to metric.
//
// Units: Y and Z of points and the X of stations are whole numbers of
// millimetres (metric, machine number > 0) or hundredths of a foot
// (imperial); LOA is in metres or feet.
//
// Loading is all-or-nothing: the file is read into a fresh object and taken
// over only when the whole file was read; a failed load leaves the file (and
// its remembered name) as it was and raises EFileError naming the file and
// the place.

#include "geometry/matrix.h"
#include "geometry/plane.h"
#include "geometry/vector.h"
#include "offset/appendage.h"
#include "offset/offset_station.h"

#include <QByteArray>
#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace xml {
class Node;
}
class QPainter;

// What the 3-D view shows besides the outline: the stations, 41 waterlines,
// buttock lines.
enum T3DOption { d3Stations = 0x1, d3Waterlines = 0x2, d3VSections = 0x4 };
Q_DECLARE_FLAGS(T3DOptions, T3DOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(T3DOptions)
namespace geometry {
class TPantoGraph;
}

// A line between two hull points (a waterline or buttock segment).
struct TVectorPair {
    geometry::TVector P1{}, P2{};
};

enum class TOffsetFormat { ofXML, ofText, ofBinary, ofOFE };
// "xml", "text", "binary", "ofe"
QString OffsetFormatName(TOffsetFormat AFormat);
// The format of a file's first bytes: "<" (after a UTF-8 byte-order mark)
// XML; a byte below 9 among the first 1024 binary; else text, or .ofe when
// the caller says so.
TOffsetFormat DetectOffsetFormat(const QByteArray &ABytes, bool OFE);

// Where the profile waterline lies (see CalcProfWaterline).
struct TProfWaterline {
    double XF = 0, ZF = 0, XA = 0, ZA = 0;
};

class TOffsetFile : public TStationOwner, public TAppendageHost {
public:
    enum TBoundIndex { bMaxZ, bMinZ, bMaxY, bMinY, bMaxX, bMinX, bActualMinY, bActualMinZ, bFloaterY };
    // DatFFM, DatFAM, two unused places, HxtFF, HxtFA, DatVCGDe, DatRMCe
    enum TFBIndex { fbDatFFM = 0, fbDatFAM = 1, fbHxtFF = 4, fbHxtFA = 5, fbDatVCGDe = 6, fbDatRMCe = 7 };

    TOffsetFile();
    ~TOffsetFile() override;
    TOffsetFile(const TOffsetFile &) = delete;
    TOffsetFile &operator=(const TOffsetFile &) = delete;

    // ---- header
    QString LTime, LDate, LMeasurer;
    int LMachine = 1; // > 0: metric
    QString LFileName, LYachtName;
    int LSeries = 0;
    double LOA = 0.0; // metres or feet
    std::array<double, 4> Line2{}, Line3{}; // legacy header lines 2 and 3, kept unchanged
    QString LComments;
    geometry::TVector mastball{}, doublekeelbulb{};

    // ---- data taken from the measurement record
    // Setting one in an imperial file converts the metric value to feet.
    double FBData(int AIndex) const { return FFBData.at(static_cast<size_t>(AIndex)); }
    void SetFBData(int AIndex, double AMetricValue);
    double DatFFM() const { return FBData(fbDatFFM); }
    double DatFAM() const { return FBData(fbDatFAM); }
    double DatSG = 0.0, DatDWT = 0.0, DatDCG = 0.0, DatVCG = 0.0;

    // ---- units
    bool Metric() const override { return LMachine > 0; }
    int Multiplier() const { return Metric() ? 1000 : 100; }
    double ToMeters(double D) const;
    double ToFeet(double D) const;
    // LOA (or, when 0, MaxX / Multiplier) in metres or feet.
    double LOA_As(bool AMetric) const;

    // ---- drawing state used by the stations and views
    bool Overlayed() const override { return FOverlayed; }
    void SetOverlayed(bool AValue) { FOverlayed = AValue; }
    geometry::TVector Zero() const override { return FZero; }
    void SetZero(const geometry::TVector &AValue) { FZero = AValue; }
    TDrawSide DrawSide() const override { return FDrawSide; }
    void SetDrawSide(TDrawSide AValue) { FDrawSide = AValue; }
    bool IsFloater() const override { return FIsFloater; }
    void SetIsFloater(bool AValue); // marks every station dirty
    double SureClipZ() const override { return FSureClipZ; }
    void SetSureClipZ(double AValue);

    // ---- drawing (the views of the offset viewer and `rav offset draw`)
    // The caller sets the canvas (not owned) and the drawing rectangle, then
    // calls the drawing operations; sizes are pixels at 96 dots per inch,
    // scaled to the canvas device's resolution.
    QPainter *Canvas = nullptr;
    QPoint PenPos; // where the next line drawn from the pen starts
    // Device pixels per pixel at 96 dots per inch (1 without a canvas).
    double PixelScale() const;
    // The profile: stations (AStationIndex ≥ −1; −2 draws none) with the one at
    // AStationIndex (≥ 0) emphasised, canoe-body profile, outline, appendages,
    // profile waterline and bow knuckle.
    void DrawProfile(int AStationIndex);
    // The plan: each station as a line across its breadth, appendages, the
    // station AStationIndex (≥ 0) emphasised, the outline of each side.
    void DrawPlanOutline(int AStationIndex);
    // Unclipped and clipped section areas along the length.
    void DrawCurveOfAreas();
    // The 3-D view seen through ATransform about COR.
    void Draw3D(const geometry::TMatrix &ATransform, const geometry::TVector &COR, T3DOptions Options);
    // The axes of a view, one pixel.
    void Axis(TVisualKind vk);
    // A line between two hull points in a view, with the current pen.
    void Line(TVisualKind Kind, const geometry::TVector &V1, const geometry::TVector &V2, bool AAntiAlias);
    void Line(geometry::TPantoGraph &APG, const geometry::TVector &V1, const geometry::TVector &V2);
    // The section curves of AStation (or of the file: the first station and
    // every one at least 20 units beyond the previous one taken) in sky blue
    // and the outline of their union in red, in the station view or, with a
    // pantograph, at X = 0 in 3-D. False when the union cannot be traced (the
    // red outline is then left out).
    bool DrawSectionBoundary(TStation *AStation = nullptr, geometry::TPantoGraph *APG = nullptr);
    // The file's section curves (see DrawSectionBoundary), appended to R.
    void ToCCArray(geometry::TCCArray &R) const;

    // ---- stations (kept sorted by X, then SID; the file owns them)
    int Count() const { return static_cast<int>(FStations.size()); }
    TStation *Station(int AIndex) const { return FStations.at(static_cast<size_t>(AIndex)).get(); }
    TStation *operator[](int AIndex) const { return Station(AIndex); }
    const std::vector<TStation *> &Stations() const; // in list order
    TStation *CreateStation(double AX, int ASID) override;
    TStation *AddStation(std::unique_ptr<TStation> AStation);
    void DeleteStation(int AIndex);
    int StationIndex(const TStation *AStation) const override;
    // Ascending X, at equal X ascending SID; equal keys keep their order.
    void Sort();
    // The first station after index After whose X equals AX rounded.
    TStation *FindStation(double AX, int After = -1) const;
    // The stations of a side: dsBoth every SID, dsPort 0, 1, 3, dsStbd 0, 2, 3.
    std::vector<TStation *> StationArrayOf(TDrawSide ASide) const;
    std::vector<TStation *> StationArrayOf(std::initializer_list<int> SIDS) const;
    void StationChanged(TStation *AStation) override;

    // ---- appendages and the manual rudder
    TAppendageList &Appendages() { return FAppendages; }
    const TAppendageList &Appendages() const { return FAppendages; }
    TManualRudder &ManualRudder(); // created on first use
    bool HasManualRudder() const { return FManualRudder != nullptr; }
    int AppendageStationCount() const override { return Count(); }
    double AppendageStationX(int AIndex) const override;
    void AppendagesChanged() override { SetDirty(); }

    // Empties stations, manual rudder and appendages.
    void Clear();

    // ---- derived data (reading a bound first recomputes when dirty)
    bool Dirty() const { return FDirty; }
    void SetDirty();
    bool Loading() const { return FLoading; }
    std::function<void(TOffsetFile &)> OnChange; // the file became dirty outside a load

    void RecalcBounds();
    double Bound(TBoundIndex AIndex) const;
    double MaxZ() const { return Bound(bMaxZ); }
    double MinZ() const { return Bound(bMinZ); }
    double MaxY() const { return Bound(bMaxY); }
    double MinY() const { return Bound(bMinY); }
    double MaxX() const override { return Bound(bMaxX); }
    double MinX() const { return Bound(bMinX); }
    double ActualMinY() const { return Bound(bActualMinY); }
    double ActualMinZ() const { return Bound(bActualMinZ); }
    double FloaterY() const override { return Bound(bFloaterY); }
    bool HasFloater() const;
    bool IsAppendage() const;
    bool Catamaran() const override;
    const TBoatBox &Box() const; // rebuilt on demand
    void ClearBox();
    // Takes another file's box, converting between unit systems.
    void SetBox(const TOffsetFile &AOther);

    void FindClipPoints();
    void ClipCanoeBody();
    double MaxArea(bool Clipped) const; // −infinity without stations
    double MinArea() const;             // +infinity without stations
    double BMAX() const override;       // 0 without a station of positive breadth
    TStation *BMAXStation() const;
    // The mean sheer heights of the forward and aft freeboard stations.
    bool FB0(double &FF, double &FA) const;
    bool CalcProfWaterline(double &XF, double &ZF, double &XA, double &ZA) const override;

    // ---- validation
    // Checks the stations (labels, double-backs, sheer points, duplicates,
    // solitary poke-throughs, negative positions, freeboard stations) and then
    // the appendages, adding the findings to VL in a context of their own.
    // A station finding is added only when its severity is at least
    // AMinSeverity; the appendage findings are always added. Returns the worst
    // severity added by this call, sevValid when it added nothing.
    TZANValidationErrorSeverity Validate(TZANValidation &VL, TZANValidationErrorSeverity AMinSeverity);

    // ---- interpolated stations
    TIntStationStatus CanInterpolateStation(double X) const;
    // The station at X: the measured one when a station stands there, else a
    // new station (owned by the file; callers delete it when done) between the
    // two around X; nullptr when X lies outside MinX..MaxX or there are fewer
    // than two stations. CBOnly leaves out the appendage.
    TStation *InterpolateStation(double X, bool CBOnly);
    TStation *InterpolateStation2(TStation *s1, TStation *s2, double X, bool CBOnly);

    // ---- hull lines
    // The knuckle of the bow profile; false when none is found.
    bool BowKnuckle(double &X, double &Z) const;
    // One half-breadth per station X at height Z (both sides).
    std::vector<TY3> Waterplane(TMuPart mu, double Z) const;
    // The waterline at height Z of a side; the side becomes DrawSide.
    std::vector<TVectorPair> HorzPlaneIntersect(double Z, TDrawSide ASide);
    // The buttock line at Y of a side: one entry per station met.
    std::vector<TVPIntersection> VertPlaneIntersect(double Y, TDrawSide ASide) const;
    // Where the outline between two stations reaches height Z when exactly one
    // of them does: Y and X (as an offset from Station1's X); both MissingY and
    // false otherwise.
    bool OutlineXYat(const TStation *Station1, const TStation *Station2, double Z, double &Y, double &X) const;
    // Where the outline between two stations crosses the plane Y when the
    // plane misses exactly one of them: Z and X (an offset from Station1's X);
    // both MissingY and false otherwise.
    bool OutlineXZat(const TStation *Station1, const TStation *Station2, double Y, double &Z, double &X) const;
    // The lines joining the stations' outline points, for both sides, port
    // and starboard; built on first request, rebuilt after a change.
    const std::vector<TOutlineVector> &OutlineVectors() const;
    const std::vector<TOutlineVector> &OutlineVectorsPort() const;
    const std::vector<TOutlineVector> &OutlineVectorsStbd() const;

    // ---- transforms of the whole hull
    // Each applies the station transform to every station, all or nothing: a
    // coordinate leaving the usable range raises EOffsetError and leaves the
    // stations as they were. The appendages stay where they are.
    void Shift(double DY, double DZ, double DX);
    void Heel(double AAngle, double Y0, double Z0);
    // Pitch about (X0, Z0); a negative X0 pivots about ((MinX + MaxX)/2, 0).
    // Returns the largest X change of a station's point.
    double Pitch(double AAngle, double X0, double Z0);
    void ScaleTo(double DY, double DZ, double DX); // LOA scales with DX
    int Rarefy(double Tolerance);                  // the points removed
    void DetectDoubleBacks(bool ClearIgnoreFlag);
    int DoubleBackCount() const;

    // ---- view mapping (pixels of the drawing rectangle)
    static constexpr int ViewMargin = 10;
    int ProfXOff = ViewMargin, ProfYOff = ViewMargin, SectXOff = ViewMargin, SectYOff = ViewMargin;
    const QRect &DrawRect() const { return FDrawRect; }
    void SetDrawRect(const QRect &ARect); // resets the four offsets to the margin
    double Scale() const;                 // profile and plan
    double SectionScale() const;
    QPoint ProfC(double X, double Z) const;
    QPoint PlanC(double X, double Y) const;
    QPoint SectC(double Y, double Z) const;
    QPoint CurveC(double X, double Area) const;
    // The inverses of ProfC and SectC, rounded to a tenth; 0, 0 with no scale.
    void PointToXZ(const QPoint &p, double &X, double &Z) const;
    void PointToYZ(const QPoint &p, double &Y, double &Z) const;
    QRect ProfileDrawingRect() const;
    // The pantograph's pixel of vec (shifted by Zero for an overlay).
    void WTORP(geometry::TPantoGraph &PG, const geometry::TVector &vec, int &i, int &j) const;
    TStation *FindStationByCoord(int px, int py) const;

    // ---- reading
    const QString &Filename() const { return FFilename; }
    // Reads a file of any format (.ofe by its extension, without regard to
    // case); the name is remembered only when the load succeeds.
    void Load(const QString &AFileName);
    // Reads the bytes of a file; ASourceName names it in messages. The stations
    // are sorted before the loaded digest is taken, so a file loads unmodified.
    void LoadFromBytes(const QByteArray &ABytes, bool OFE, const QString &ASourceName);
    TOffsetFormat LoadedFormat() const { return FLoadedFormat; }

    // The format readers, each into this (fresh) object; LoadFromBytes calls
    // them on a new object and takes it over on success. Errors name the file
    // and the line or byte offset.
    void ReadXML(const QByteArray &ABytes, const QString &ASourceName);
    void ReadText(const QByteArray &ABytes, const QString &ASourceName);
    void ReadOFE(const QByteArray &ABytes, const QString &ASourceName);
    void ReadBinary(const QByteArray &ABytes, const QString &ASourceName);

    // ---- writing
    // The XML offset file; with an empty name the remembered one. Written
    // through the safe writer with a numbered backup of the replaced file.
    void Save2(const QString &AFileName = QString());
    // The names a replaced offset file's backup may take, in order: "hull.off"
    // gives "hull.obk001" to "hull.obk999".
    static QStringList BackupFileNames(const QString &AFileName);
    QByteArray ToXMLBytes() const;
    void ToXML(xml::Node R) const; // appends the `offset` element to R

    // What a format cannot hold of this file, one readable item each
    // ("appendages (2)", "comments", "code 12 at station 3 point 5"); empty
    // for XML.
    QStringList Unholdable(TOffsetFormat AFormat) const;
    // The legacy writers. Without ALossy a file holding something the format
    // cannot hold is refused with EOffsetError naming it; with ALossy it is
    // left out (or cut to fit) and named in ADropped.
    QByteArray ToText(bool ALossy = false, QStringList *ADropped = nullptr) const;
    QByteArray ToOFE(bool ALossy = false, QStringList *ADropped = nullptr) const;
    QByteArray ToBinary(bool ALossy = false, QStringList *ADropped = nullptr) const;
    // Any format's bytes (XML never drops anything).
    QByteArray ToBytes(TOffsetFormat AFormat, bool ALossy = false, QStringList *ADropped = nullptr) const;

    // ---- CSV exports ("." decimal separator)
    void ToCSV(QStringList &Strings) const;      // "X,Y,Z" and a line per point
    void SaveAsCSV(const QString &AFileName) const;
    QStringList AreasCSV() const;                // "X,Area,Clipped" and a line per station
    void SaveAreasAsCSV(const QString &AFileName) const;

    // ---- digests (64 upper-case hexadecimal digits)
    void AddHeaderToStream(QByteArray &AStream) const;
    QString SHA_Header() const;
    QString SHA_Appendages() const;
    QString SHA_Stations() const;
    QString SHA256() const;
    const QString &LoadedSHA256() const;
    // True when the digest differs from the one at load (or Unmodify), or when
    // something the digest leaves out (comments, parent IDs, fractions, swing
    // angles) changed.
    bool Modified() const;
    void Unmodify();

    // Raises EOffsetError "Offset is already metric!" on a metric file. The
    // record's data (FBData, kept in feet in an imperial file) goes back to
    // metres; nothing changes when a coordinate would leave the usable range.
    void ConvertToMetric();

private:
    // Moves everything read into AOther into this file (after a load).
    void TakeOver(TOffsetFile &AOther);
    QByteArray ExtraState() const; // what Modified compares beyond the digest
    QByteArray HeaderStream() const;
    void AddStationsToStream(QByteArray &AStream) const;
    QByteArray DigestStream() const; // header, appendages and stations

    QString FFilename;
    // The digest stream at the last load or Unmodify: Modified compares the
    // streams (equal streams, equal digests); the digest itself is taken when
    // first asked for.
    QByteArray FLoadedStream;
    mutable QString FLoadedSHA256;
    QByteArray FLoadedExtra;
    TOffsetFormat FLoadedFormat = TOffsetFormat::ofXML;
    double FSureClipZ = 200.0;
    std::array<double, 8> FFBData{};
    mutable std::array<double, 9> FBounds{};
    mutable bool FDirty = true;
    mutable bool FIsAppendage = false;
    mutable bool FCatamaran = false;
    mutable bool FHasBox = false;
    // While the bounds are recomputed, the largest half-breadth found in the
    // first pass (the clip-point search asks for it once per station).
    mutable bool FInBoundsPass = false;
    mutable double FPassBMAX = 0.0;
    mutable TBoatBox FBox;
    bool FLoading = false;
    bool FIsFloater = false;
    bool FOverlayed = false;
    geometry::TVector FZero{};
    TDrawSide FDrawSide = TDrawSide::dsBoth;
    QRect FDrawRect;
    // Outline vectors per side (dsBoth, dsPort, dsStbd), dropped when dirty.
    mutable std::array<std::vector<TOutlineVector>, 3> FOutline;
    mutable std::array<bool, 3> FHasOutline{};
    const std::vector<TOutlineVector> &OutlineOf(TDrawSide ASide) const;
    void TransformAll(const std::function<void(TStation &)> &AStep);
    std::vector<std::unique_ptr<TStation>> FStations;
    mutable std::vector<TStation *> FStationPtrs;
    TAppendageList FAppendages;
    std::unique_ptr<TManualRudder> FManualRudder;
    int FHash = 0;
};
