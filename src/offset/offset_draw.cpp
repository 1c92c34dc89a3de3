// Drawing of an offset file: the station section, profile, plan, curve of
// areas and 3-D views, the points of a station and the appendages. Everything
// paints on the file's canvas (a QPainter on a picture, an SVG generator or a
// window) through the view mappings of the file or, in 3-D, a pantograph.
// Sizes are pixels at 96 dots per inch, scaled to the canvas device.

#include "offset/offset_file.h"

#include "geometry/curve_union.h"
#include "geometry/pantograph.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>

using geometry::MakeVector3D;
using geometry::TPantoGraph;
using geometry::TVector;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kSkyBlue(166, 202, 240);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kOrange(255, 165, 0);
const QColor kEmphasis(242, 242, 0);
const QColor kAreaFill(240, 255, 255);
const QColor kClippedFill(240, 231, 255);
const QColor kAreaCurve(0, 240, 240);
const QColor kClippedCurve(192, 151, 255);

// Stations of a file whose X lie closer than this give one section curve.
constexpr double kCurveSpacing = 20.0;

// Null for a null station and for any owner that is not a TOffsetFile, such as the TDetachedOwner
// of a thinned copy, so every draw method on such a station returns at once.
TOffsetFile *FileOf(const TStation *s) { return s ? dynamic_cast<TOffsetFile *>(s->Owner()) : nullptr; }

// Saves the painter's state and restores it when the drawing ends.
class TPainterScope {
public:
    // Saving in the constructor and restoring in the destructor means pen, brush and render hints
    // set inside a drawing method are undone on every return path; copying is deleted so the
    // restore runs exactly once per save.
    explicit TPainterScope(QPainter &p) : FPainter(p) { FPainter.save(); }
    ~TPainterScope() { FPainter.restore(); }
    TPainterScope(const TPainterScope &) = delete;
    TPainterScope &operator=(const TPainterScope &) = delete;

private:
    QPainter &FPainter;
};

// A pen `width` pixels wide (at 96 dots per inch).
QPen MakePen(const QColor &color, double width, double scale, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(color);
    // The width is raised to at least one pixel before scaling, so a width of 0.5 on a 144 dpi
    // device (scale 1.5) gives 1.5 device pixels.
    pen.setWidthF(std::max(width, 1.0) * scale);
    pen.setStyle(style);
    // Square caps on solid lines make joined segments meet without gaps at the corners; dashed and
    // dotted lines get flat caps so the pattern is not lengthened at each end.
    pen.setCapStyle(style == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap);
    return pen;
}

void SetPen(QPainter &p, const QColor &color, double width, double scale, Qt::PenStyle style = Qt::SolidLine) {
    p.setPen(MakePen(color, width, scale, style));
}

// A line, antialiased only when asked.
void DrawLine(QPainter &p, const QPoint &a, const QPoint &b, bool antialias = false) {
    // Only the antialiasing hint is switched and put back, so the caller's pen and brush stay in
    // force for the line.
    const bool was = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.drawLine(a, b);
    p.setRenderHint(QPainter::Antialiasing, was);
}

// Rounds to the nearest device pixel: 4 pixels at scale 1.5 gives 6, at scale 1.25 gives 5.
int Px(double pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

// The mapping of a hull point into a 2-D view.
QPoint MapTo(const TOffsetFile &f, TVisualKind kind, double x, double y, double z) {
    // Each view keeps two of the three coordinates (station Y–Z, plan X–Y, profile X–Z) and
    // ignores the third.
    switch (kind) {
    case TVisualKind::fvkStation: return f.SectC(y, z);
    case TVisualKind::fvkPlan: return f.PlanC(x, y);
    case TVisualKind::fvkProfile: return f.ProfC(x, z);
    }
    return {};
}

QPoint MapPoint(const TOffsetFile &f, TVisualKind kind, const TStationPoint &pt) {
    // The plan shows the side the file is drawn on (a floater's starboard side
    // at negative Y).
    const double y = kind == TVisualKind::fvkPlan ? pt.As3D().y : pt.Y();
    return MapTo(f, kind, pt.X(), y, pt.Z());
}

// The pantograph's world-to-pixel result comes back through the two out-parameters and is packed
// into a QPoint.
QPoint Pixel(const TOffsetFile &f, TPantoGraph &pg, const TVector &v) {
    int i = 0, j = 0;
    f.WTORP(pg, v, i, j);
    return {i, j};
}

// Stations labelled 1 or 2 get the larger filled sheer marker, the dotted drop line in the profile
// and the top-point circle in the plan.
bool IsFreeboard(const TStation *s) { return s && (s->SLabel() == 1 || s->SLabel() == 2); }

// The marker, line and cross of a point at pixel `at` (see TStationPoint::Draw).
void DrawPointAt(TOffsetFile &f, TStationPoint &pt, const QPoint &at, TStPntDrOptions options,
                 const TDrawColor &color, int lineWidth) {
    // Callers have already checked that the canvas exists.
    QPainter &p = *f.Canvas;
    const double scale = f.PixelScale();
    const TStation *s = pt.Owner();
    const QColor stationColor = s ? s->Color() : kGrey;
    // dcNone keeps the painter's current pen colour, dcDefault takes the station's colour (grey
    // for a point without a station), any other kind uses the colour it carries.
    const QColor penColor = color.Kind == TDrawColor::dcNone      ? p.pen().color()
                            : color.Kind == TDrawColor::dcDefault ? stationColor
                                                                  : color.Color;
    const TPainterScope scope(p);
    // The line runs from the pixel of the previously drawn point, kept in PenPos, to this one; it
    // is antialiased only when the arrow flag is set.
    if (options & pdoLine) {
        // A negative line width falls back to one pixel.
        SetPen(p, penColor, lineWidth < 0 ? 1 : lineWidth, scale);
        DrawLine(p, f.PenPos, at, options.testFlag(pdoArrow));
    }
    if (options & pdoCircle) {
        const bool sheer = pt.IsSheer() && !options.testFlag(pdoIgnoreSheer);
        int r = Px(4, scale);
        // A sheer point of a station labelled 1 or 2 gets a 5-pixel filled navy marker; other
        // sheer points a 4-pixel ring with a 2-pixel pen; the station's clip point is filled with
        // the station colour.
        if (sheer && IsFreeboard(s)) {
            r = Px(5, scale);
            SetPen(p, kNavy, 1, scale);
            p.setBrush(kNavy);
        } else {
            SetPen(p, penColor, sheer ? 2 : 1, scale);
            if (s && s->ClipPoint() == &pt)
                p.setBrush(stationColor);
            else
                p.setBrush(Qt::NoBrush);
        }
        p.drawEllipse(at, r, r);
        // The marker's pixel square is stored on the point: r = 4 at (100, 50) gives left 96, top
        // 46 and a 9 × 9 size.
        pt.SPRect = QRect(at.x() - r, at.y() - r, 2 * r + 1, 2 * r + 1);
    }
    if (options & pdoDot) {
        // A poke drawn in the default colour gets a black cross so it stands apart from the hull
        // points.
        const QColor c = pt.IsPoke() && color.Kind == TDrawColor::dcDefault ? kBlack : penColor;
        SetPen(p, c, 1, scale);
        // The cross arms are unequal, two pixels left and up and one right and down, so at scale 1
        // it spans x − 2 to x + 1.
        const int a = Px(2, scale), b = Px(1, scale);
        DrawLine(p, QPoint(at.x() - a, at.y()), QPoint(at.x() + b, at.y()));
        DrawLine(p, QPoint(at.x(), at.y() - a), QPoint(at.x(), at.y() + b));
    }
    // Leaving PenPos at this point lets the next call with pdoLine join from here; this is how a
    // chain of point draws becomes a polyline.
    f.PenPos = at;
}

// A station that answers for the file of `real` but never reports a change to
// it: the thinned copy a section curve is taken from must not mark the file
// modified or drop what the file has derived.
class TDetachedOwner : public TStationOwner {
public:
    // Holds only a reference, so the real owner must outlive this object; ToCCArray keeps it just
    // for the lifetime of its copy.
    explicit TDetachedOwner(const TStationOwner &real) : FReal(real) {}
    bool Metric() const override { return FReal.Metric(); }
    double FloaterY() const override { return FReal.FloaterY(); }
    bool IsFloater() const override { return FReal.IsFloater(); }
    bool Catamaran() const override { return FReal.Catamaran(); }
    bool Overlayed() const override { return FReal.Overlayed(); }
    TDrawSide DrawSide() const override { return FReal.DrawSide(); }
    TVector Zero() const override { return FReal.Zero(); }
    double MaxX() const override { return FReal.MaxX(); }
    double BMAX() const override { return FReal.BMAX(); }
    double SureClipZ() const override { return FReal.SureClipZ(); }
    bool CalcProfWaterline(double &XF, double &ZF, double &XA, double &ZA) const override {
        return FReal.CalcProfWaterline(XF, ZF, XA, ZA);
    }
    // -1 because the copy is not one of any file's stations.
    int StationIndex(const TStation *) const override { return -1; }
    // The copy may not add stations through its owner.
    TStation *CreateStation(double, int) override { return nullptr; }
    // Swallowing the change notice is what keeps thinning the copy from touching the file's
    // modified state.
    void StationChanged(TStation *) override {}

private:
    const TStationOwner &FReal;
};

// The pantograph of the 3-D view: Cartesian input, no clipping, perspective,
// window [0, 1] x [0, 1], the transform about COR and a square viewport that
// the pantograph centres on the surface.
void Setup3D(TPantoGraph &pg, const geometry::TMatrix &ATransform, const TVector &COR) {
    pg.SetCoordinateType(geometry::TCoordinate::coordCartesian);
    pg.SetClipping(false);
    pg.SetProjection(geometry::TProjection::pPerspective);
    pg.WorldCoordinatesRange(0, 1, 0, 1);
    // The translation by −COR combined with ATransform makes the view transform act about COR
    // rather than the origin.
    pg.SetTransform(geometry::MultiplyMatrices(geometry::TranslationMatrix(MakeVector3D(-COR.x, -COR.y, -COR.z)),
                                               ATransform));
    // The viewport gets the short-to-long side ratio: an 800 × 400 clip rectangle passes 400/800 =
    // 0.5 as the upper bound of the first range and 1 for the second.
    const QRect r = pg.Canvas().ClipRect();
    const double w = r.width(), h = r.height();
    // An empty or flat clip rectangle would divide by zero below, so the viewport is then left as
    // it was.
    if (w <= 0 || h <= 0)
        return;
    if (w > h)
        pg.ViewPort(0, h / w, 0, 1);
    else
        pg.ViewPort(0, 1, 0, w / h);
}

// The height of the line through (XF, ZF) and (XA, ZA) at X.
double WaterlineAt(double XF, double ZF, double XA, double ZA, double X) {
    // Both ends at the same X leave no slope, so their mean height is used everywhere.
    if (XA == XF)
        return (ZF + ZA) / 2;
    // Linear interpolation, extended beyond the two ends: with (0, 1) and (10, 2), X = 5 gives 1.5
    // and X = 20 gives 3.
    return ZF + (X - XF) * (ZA - ZF) / (XA - XF);
}

} // namespace

// ---------------------------------------------------------------- points

void TStationPoint::Draw(TVisualKind Kind, TStPntDrOptions Options, const TDrawColor &AColor, int ALineWidth) {
    TOffsetFile *f = FileOf(FOwner);
    if (!f || !f->Canvas)
        return;
    // The point is mapped into the 2-D view and drawn at that pixel.
    DrawPointAt(*f, *this, MapPoint(*f, Kind, *this), Options, AColor, ALineWidth);
}

void TStationPoint::LineTo(TVisualKind Kind, const TStationPoint *sp, TStPntDrOptions Options,
                           const TDrawColor &AColor, int ALineWidth) {
    TOffsetFile *f = FileOf(FOwner);
    if (!f || !f->Canvas || !sp)
        return;
    // PenPos is moved to `sp` first, so the forced line runs from `sp` to this point.
    f->PenPos = MapPoint(*f, Kind, *sp);
    Draw(Kind, Options | pdoLine, AColor, ALineWidth);
}

void TStationPoint::Draw3D(TPantoGraph &APG, TStPntDrOptions Options, const TDrawColor &AColor, int ALineWidth) {
    TOffsetFile *f = FileOf(FOwner);
    if (!f || !f->Canvas)
        return;
    // Uses As3D, the point on the side the file is drawn on, through the pantograph.
    DrawPointAt(*f, *this, Pixel(*f, APG, As3D()), Options, AColor, ALineWidth);
}

// ---------------------------------------------------------------- stations

void TStation::DrawSection(bool EraseBkg, bool AsSelected, bool ShowPoints) {
    TOffsetFile *f = FileOf(this);
    if (!f || !f->Canvas)
        return;
    QPainter &p = *f->Canvas;
    const double scale = f->PixelScale();
    const TPainterScope scope(p);
    // White is the brush left for anything drawn without setting its own; point markers replace
    // it.
    p.setBrush(kWhite);
    if (EraseBkg)
        p.fillRect(f->DrawRect(), kWhite);

    if (FBackground && !FBackground->Graphic().isNull()) {
        // A background offset of zero counts as unset: the picture's top-left corner then goes to
        // the station's leftmost Y and highest Z.
        const double y0 = FBackground->XO != 0 ? FBackground->XO : MinY();
        const double z0 = FBackground->YO != 0 ? FBackground->YO : MaxZ();
        // The picture is sized by the section scale times its own scale: a 1000-pixel-wide image
        // with k = 0.5 is drawn 500 pixels wide.
        const double k = f->SectionScale() * FBackground->Scale;
        const QImage &g = FBackground->Graphic();
        const QSize size(static_cast<int>(std::lround(g.width() * k)), static_cast<int>(std::lround(g.height() * k)));
        // A picture rounded to zero size is skipped instead of drawn into an empty rectangle.
        if (!size.isEmpty())
            p.drawImage(QRect(f->SectC(y0, z0), size), g);
    }

    f->Axis(TVisualKind::fvkStation);
    const int width = AsSelected ? 2 : 1;
    SetPen(p, Color(), width, scale);
    // A point is joined to the one before unless either is a poke or it is a
    // separation point.
    const auto joined = [&](int i) {
        return i > 0 && !Point(i)->IsPoke() && !Point(i - 1)->IsPoke() && !Point(i)->IsSeparation();
    };
    if (!ShowPoints) {
        // Without marks each run of joined points is one polyline.
        QPolygon run;
        // A run of a single point draws nothing.
        const auto flush = [&] {
            if (run.size() > 1)
                p.drawPolyline(run);
            run.clear();
        };
        for (int i = 0; i < Count(); ++i) {
            if (!joined(i))
                flush();
            run << MapPoint(*f, TVisualKind::fvkStation, *Point(i));
        }
        flush();
        // PenPos ends on the last point so a later LineTo continues from there.
        if (Count() > 0)
            f->PenPos = MapPoint(*f, TVisualKind::fvkStation, *Last());
    } else {
        for (int i = 0; i < Count(); ++i) {
            TStationPoint *pt = Point(i);
            TStPntDrOptions options = pdoCircle;
            // The first point only sets PenPos; later points draw a line from the previous point
            // when joined.
            if (i == 0)
                f->PenPos = MapPoint(*f, TVisualKind::fvkStation, *pt);
            else if (joined(i))
                options |= pdoLine;
            // Pokes are marked in black; all others take the station colour.
            pt->Draw(TVisualKind::fvkStation, options, pt->IsPoke() ? TDrawColor::Of(kBlack) : TDrawColor::Default(),
                     width);
        }
    }
    // Draws a line from the last point back to the separation point, closing the shape that starts
    // there; options hold only the line, so the separation point's marker is not drawn again.
    if (TStationPoint *sep = SeparationPoint(); sep && sep != Last())
        sep->LineTo(TVisualKind::fvkStation, Last(), {}, TDrawColor::Default(), width);

    // Appendages recorded against this station's index are drawn over the section.
    const int index = f->StationIndex(this);
    for (int a = 0; a < f->Appendages().Count(); ++a)
        if (f->Appendages()[a]->StationIndex() == index)
            f->Appendages()[a]->Draw(nullptr, TVisualKind::fvkStation);
}

void TStation::Draw3D(TPantoGraph &APG) {
    TOffsetFile *f = FileOf(this);
    if (!f || !f->Canvas)
        return;
    QPainter &p = *f->Canvas;
    const TPainterScope scope(p);
    SetPen(p, Color(), 1, f->PixelScale());
    // Uses the same joining rule as the flat section, starting from the second point.
    for (int i = 1; i < Count(); ++i) {
        const TStationPoint *a = Point(i - 1), *b = Point(i);
        if (!a->IsPoke() && !b->IsPoke() && !b->IsSeparation())
            f->Line(APG, a->As3D(), b->As3D());
    }
    // Closes the separated shape in 3-D from the last point to the separation point.
    if (const TStationPoint *sep = SeparationPoint(); sep && sep != Last())
        f->Line(APG, Last()->As3D(), sep->As3D());
}

void TStation::ToCCArray(geometry::TCCArray &R) const {
    // An empty station adds no curve.
    if (Count() == 0)
        return;
    // A thinned copy: the file is not changed.
    std::unique_ptr<TDetachedOwner> owner = FOwner ? std::make_unique<TDetachedOwner>(*FOwner) : nullptr;
    TStation copy(owner.get());
    copy.CopyFrom(*this);
    // The copy is thinned with RarefyEx(1), leaving this station's points as they are.
    copy.RarefyEx(1);

    geometry::TPointFArray curve;
    // A curve is kept only with at least three points, enough to enclose an area.
    const auto close = [&] {
        if (curve.size() > 2)
            R.push_back(curve);
        curve.clear();
    };
    for (int i = 0; i < copy.Count(); ++i) {
        const TStationPoint *pt = copy.Point(i);
        // Code-3 points are left out without ending the current curve.
        if (pt->Code() == 3)
            continue;
        // A poke ends the current curve and is not itself part of any curve.
        if (pt->IsPoke()) {
            close();
            continue;
        }
        // A separation point ends the previous curve and starts the next one.
        if (pt->IsSeparation())
            close();
        curve.push_back({static_cast<float>(pt->Y()), static_cast<float>(pt->Z())});
    }
    // A finite FloaterY or the catamaran flag counts as a multihull.
    const bool multihull = FOwner && (std::isfinite(FOwner->FloaterY()) || FOwner->Catamaran());
    // (X, Y) of a curve point are the hull's (Y, Z).
    if (curve.size() > 2 && curve.back().X > 0 && !multihull)
        curve.push_back({0.0F, curve.back().Y});
    close();
}

// ---------------------------------------------------------------- appendages

void TAppendage::Draw(TPantoGraph *APG, TVisualKind AVisualKind) const {
    auto *f = dynamic_cast<TOffsetFile *>(Parent());
    if (!f || !f->Canvas)
        return;
    QPainter &p = *f->Canvas;
    const TPainterScope scope(p);
    // Facets are mapped once, so the fill and the outline use the same polygons.
    std::vector<QPolygon> quads;
    for (const TFacet &facet : Facets()) {
        QPolygon q;
        for (const TVector &v : facet)
            q << (APG ? Pixel(*f, *APG, v) : MapTo(*f, AVisualKind, v.x, v.y, v.z));
        quads.push_back(q);
    }
    // Appendages of type 9 are first filled silver without an outline; every type then gets the
    // navy outline below.
    if (AppType == 9) {
        p.setPen(Qt::NoPen);
        p.setBrush(kSilver);
        for (const QPolygon &q : quads)
            p.drawPolygon(q);
    }
    SetPen(p, kNavy, 1, f->PixelScale());
    p.setBrush(Qt::NoBrush);
    for (const QPolygon &q : quads)
        p.drawPolygon(q);
}

void TAppendage::Draw3D(const geometry::TMatrix &ATransform, const TVector &COR) const {
    auto *f = dynamic_cast<TOffsetFile *>(Parent());
    if (!f || !f->Canvas)
        return;
    geometry::TPainterSurface surface(*f->Canvas);
    TPantoGraph pg(surface);
    // Builds its own pantograph on the file's canvas with the same 3-D setup as the file view.
    Setup3D(pg, ATransform, COR);
    Draw(&pg, TVisualKind::fvkStation);
}

// ---------------------------------------------------------------- the file

double TOffsetFile::PixelScale() const {
    // With no canvas or device the scale is 1; a device at 144 dpi gives 1.5.
    if (!Canvas || !Canvas->device())
        return 1.0;
    const int dpi = Canvas->device()->logicalDpiX();
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void TOffsetFile::Line(TVisualKind Kind, const TVector &V1, const TVector &V2, bool AAntiAlias) {
    if (!Canvas)
        return;
    DrawLine(*Canvas, MapTo(*this, Kind, V1.x, V1.y, V1.z), MapTo(*this, Kind, V2.x, V2.y, V2.z), AAntiAlias);
}

void TOffsetFile::Line(TPantoGraph &APG, const TVector &V1, const TVector &V2) {
    if (!Canvas)
        return;
    const QPoint a = Pixel(*this, APG, V1);
    const QPoint b = Pixel(*this, APG, V2);
    DrawLine(*Canvas, a, b);
}

// Draws the two axes of the view across the boat box: the station view at Z = 0 and Y = 0, the
// profile at Z = 0 and X = 0, the plan along Y = 0 and from the centre line out to the right edge
// only.
void TOffsetFile::Axis(TVisualKind vk) {
    if (!Canvas)
        return;
    QPainter &p = *Canvas;
    const TPainterScope scope(p);
    const TBoatBox b = Box();
    // Station axes are grey; the other views keep whatever pen colour is current.
    const QColor color = vk == TVisualKind::fvkStation ? kGrey : p.pen().color();
    SetPen(p, color, 1, PixelScale());
    switch (vk) {
    case TVisualKind::fvkStation:
        Line(vk, MakeVector3D(0, b[TBoatBox::Left], 0), MakeVector3D(0, b[TBoatBox::Right], 0), false);
        Line(vk, MakeVector3D(0, 0, b[TBoatBox::Bottom]), MakeVector3D(0, 0, b[TBoatBox::Top]), false);
        break;
    case TVisualKind::fvkProfile:
        Line(vk, MakeVector3D(b[TBoatBox::Fore], 0, 0), MakeVector3D(b[TBoatBox::Aft], 0, 0), false);
        Line(vk, MakeVector3D(0, 0, b[TBoatBox::Bottom]), MakeVector3D(0, 0, b[TBoatBox::Top]), false);
        break;
    case TVisualKind::fvkPlan:
        Line(vk, MakeVector3D(b[TBoatBox::Fore], 0, 0), MakeVector3D(b[TBoatBox::Aft], 0, 0), false);
        Line(vk, MakeVector3D(0, 0, 0), MakeVector3D(0, b[TBoatBox::Right], 0), false);
        break;
    }
}

void TOffsetFile::DrawProfile(int AStationIndex) {
    if (!Canvas)
        return;
    QPainter &p = *Canvas;
    const double scale = PixelScale();
    const TPainterScope scope(p);
    p.setBrush(kWhite);
    Axis(TVisualKind::fvkProfile);
    // The file's lowest Z is where the dotted lines of labelled stations end.
    const double minZ = MinZ();

    for (TStation *s : Stations()) {
        // Empty stations are skipped; the code below reads their first and last points.
        if (s->Count() == 0)
            continue;
        SetPen(p, s->Color(), 1, scale);
        // For a labelled station the sheer point is circled and a dotted line drops from its last
        // point to the file's lowest Z.
        if (IsFreeboard(s)) {
            if (TStationPoint *sheer = s->SheerPoint())
                sheer->Draw(TVisualKind::fvkProfile, pdoCircle);
            const TStationPoint *last = s->Last();
            const TPainterScope dotted(p);
            SetPen(p, s->Color(), 1, scale, Qt::DotLine);
            Line(TVisualKind::fvkProfile, MakeVector3D(s->X(), 0, last->Z()), MakeVector3D(s->X(), 0, minZ), false);
        }
        // A station index below -1 leaves out the station points and their lines.
        if (AStationIndex >= -1) {
            for (int i = 0; i < s->Count(); ++i) {
                TStationPoint *pt = s->Point(i);
                TStPntDrOptions options = pdoDot;
                if (i == 0)
                    PenPos = MapPoint(*this, TVisualKind::fvkProfile, *pt);
                else if (!pt->IsPoke() && !s->Point(i - 1)->IsPoke())
                    options |= pdoLine;
                pt->Draw(TVisualKind::fvkProfile, options);
            }
        }
        const QPoint last = MapPoint(*this, TVisualKind::fvkProfile, *s->Last());
        const QPoint first = MapPoint(*this, TVisualKind::fvkProfile, *s->Point(0));
        // The profile rectangle spans from the last to the first point, padded by 2 pixels before
        // and 3 after; normalising it makes the padding work whichever point lies higher.
        s->ProfRect = QRect(QPoint(last.x() - 2, last.y() - 2), QPoint(first.x() + 3, first.y() + 3)).normalized();
    }

    // The chosen station is drawn again as a 3-pixel yellow line from its last to its first point,
    // over everything drawn so far.
    if (AStationIndex >= 0 && AStationIndex < Count() && Station(AStationIndex)->Count() > 0) {
        const TStation *s = Station(AStationIndex);
        SetPen(p, kEmphasis, 3, scale);
        DrawLine(p, MapPoint(*this, TVisualKind::fvkProfile, *s->Last()),
                 MapPoint(*this, TVisualKind::fvkProfile, *s->Point(0)));
    }

    if (!IsAppendage()) {
        // One polyline through the hull profile point of each station that has one.
        QPolygon profile;
        for (const TStation *s : Stations())
            if (const TStationPoint *hp = s->HullProfilePoint())
                profile << MapPoint(*this, TVisualKind::fvkProfile, *hp);
        SetPen(p, kBlack, 1, scale);
        p.setBrush(Qt::NoBrush);
        if (profile.size() > 1)
            p.drawPolyline(profile);
    }

    SetPen(p, kBlack, 1, scale);
    const auto outline = [&](const std::vector<TOutlineVector> &vectors) {
        for (const TOutlineVector &v : vectors)
            if (v.Point1 && v.Point2)
                DrawLine(p, MapPoint(*this, TVisualKind::fvkProfile, *v.Point1),
                         MapPoint(*this, TVisualKind::fvkProfile, *v.Point2));
    };
    // A floater has separate port and starboard outline vectors; other files have one set.
    if (IsFloater()) {
        outline(OutlineVectorsPort());
        outline(OutlineVectorsStbd());
    } else {
        outline(OutlineVectors());
    }

    for (int a = 0; a < Appendages().Count(); ++a)
        Appendages()[a]->Draw(nullptr, TVisualKind::fvkProfile);

    double XF = 0, ZF = 0, XA = 0, ZA = 0;
    // The waterline is drawn dashed from X = 0 to MaxX, extended past its two defining points by
    // WaterlineAt.
    if (CalcProfWaterline(XF, ZF, XA, ZA)) {
        SetPen(p, kBlue, 1, scale, Qt::DashLine);
        const double x1 = MaxX();
        Line(TVisualKind::fvkProfile, MakeVector3D(0, 0, WaterlineAt(XF, ZF, XA, ZA, 0)),
             MakeVector3D(x1, 0, WaterlineAt(XF, ZF, XA, ZA, x1)), false);
    }

    double kx = 0, kz = 0;
    if (BowKnuckle(kx, kz)) {
        SetPen(p, kOrange, 1, scale);
        p.setBrush(Qt::NoBrush);
        const int r = Px(4, scale);
        p.drawEllipse(ProfC(kx, kz), r, r);
    }
}

void TOffsetFile::DrawPlanOutline(int AStationIndex) {
    if (!Canvas)
        return;
    QPainter &p = *Canvas;
    const double scale = PixelScale();
    const TPainterScope scope(p);
    p.setBrush(kWhite);
    Axis(TVisualKind::fvkPlan);
    const bool floater = IsFloater();

    // The line of a station across its breadth; false without a non-poke point.
    const auto breadth = [&](const TStation *s, QPoint &a, QPoint &b) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        // In a floater file every station with an SID other than 1 is mirrored to negative Y.
        const bool negate = floater && s->SID() != 1;
        for (int i = 0; i < s->Count(); ++i) {
            const TStationPoint *pt = s->Point(i);
            if (pt->IsPoke())
                continue;
            const double y = negate ? -pt->Y() : pt->Y();
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        if (!std::isfinite(lo))
            return false;
        a = PlanC(s->X(), lo);
        b = PlanC(s->X(), hi);
        return true;
    };

    for (TStation *s : Stations()) {
        QPoint a, b;
        if (!breadth(s, a, b))
            continue;
        SetPen(p, s->Color(), 1, scale);
        DrawLine(p, a, b);
        // The plan rectangle is the breadth line padded by 2 pixels before and 3 after.
        s->PlanRect = QRect(a, b).normalized().adjusted(-2, -2, 3, 3);
        if (IsFreeboard(s) && !IsAppendage())
            if (TStationPoint *top = s->TopPoint())
                top->Draw(TVisualKind::fvkPlan, pdoCircle);
    }

    for (int a = 0; a < Appendages().Count(); ++a)
        Appendages()[a]->Draw(nullptr, TVisualKind::fvkPlan);

    // The chosen station's breadth line is drawn again as a 3-pixel yellow line.
    if (AStationIndex >= 0 && AStationIndex < Count()) {
        QPoint a, b;
        if (breadth(Station(AStationIndex), a, b)) {
            SetPen(p, kEmphasis, 3, scale);
            DrawLine(p, a, b);
        }
    }

    // The loop sets each side in turn; the side saved here is restored after it.
    const TDrawSide side = DrawSide();
    for (TDrawSide s : {TDrawSide::dsStbd, TDrawSide::dsPort}) {
        SetDrawSide(s);
        const std::vector<TStation *> stations = StationArrayOf(s);
        QPolygon line;
        for (const TStation *st : stations) {
            // An appendage file uses each station's greatest Y; other files use the top point on
            // the current side.
            if (IsAppendage()) {
                if (st->Count() > 0)
                    line << PlanC(st->X(), st->MaxY());
            } else if (const TStationPoint *top = st->TopPoint()) {
                line << PlanC(st->X(), top->As3D().y);
            }
        }
        if (line.size() > 1) {
            // A side's line is coloured like the last station of that side.
            SetPen(p, stations.back()->Color(), 1, scale);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(line);
        }
    }
    SetDrawSide(side);
}

void TOffsetFile::DrawCurveOfAreas() {
    // An empty file returns here; the base line below reads the first and last points of the
    // clipped polygon.
    if (!Canvas || Count() == 0)
        return;
    QPainter &p = *Canvas;
    const double scale = PixelScale();
    const TPainterScope scope(p);
    QPolygon unclipped, clipped;
    std::vector<double> areas;
    for (TStation *s : Stations()) {
        // Each station gives two areas, unclipped (false) and clipped (true); the unclipped one is
        // kept for the station lines.
        const double a = s->GetArea(false);
        areas.push_back(a);
        unclipped << CurveC(s->X(), a);
        clipped << CurveC(s->X(), s->GetArea(true));
    }
    // Both polygons are filled without an edge, the clipped one over the unclipped, before any
    // line is drawn over them.
    p.setPen(Qt::NoPen);
    p.setBrush(kAreaFill);
    p.drawPolygon(unclipped);
    p.setBrush(kClippedFill);
    p.drawPolygon(clipped);
    p.setBrush(Qt::NoBrush);

    for (int i = 0; i < Count(); ++i) {
        const TStation *s = Station(i);
        SetPen(p, s->Color(), 1, scale);
        // Each station gets a vertical line in its colour from zero up to its unclipped area.
        DrawLine(p, CurveC(s->X(), 0), CurveC(s->X(), areas[static_cast<size_t>(i)]));
    }
    SetPen(p, kGrey, 1, scale);
    // The grey base line runs at the pixel height of the first station's clipped area, between the
    // first and last stations.
    const int base = clipped.first().y();
    DrawLine(p, QPoint(clipped.first().x(), base), QPoint(clipped.last().x(), base));
    SetPen(p, kAreaCurve, 1, scale);
    p.drawPolyline(unclipped);
    SetPen(p, kClippedCurve, 1, scale);
    p.drawPolyline(clipped);
}

void TOffsetFile::ToCCArray(geometry::TCCArray &R) const {
    const TStation *taken = nullptr;
    for (const TStation *s : Stations()) {
        // A station closer than 20 in X to the last one taken is skipped, not just to the one
        // before: X 0, 15, 25 and 40 give curves at 0 and 25.
        if (taken && s->X() - taken->X() < kCurveSpacing)
            continue;
        s->ToCCArray(R);
        taken = s;
    }
}

bool TOffsetFile::DrawSectionBoundary(TStation *AStation, TPantoGraph *APG) {
    // With no canvas the call does nothing and still returns true.
    if (!Canvas)
        return true;
    // Bounds are recalculated before curves are taken and mapped through the file's views.
    RecalcBounds();
    geometry::TCCArray curves;
    if (AStation)
        AStation->ToCCArray(curves);
    else
        ToCCArray(curves);

    QPainter &p = *Canvas;
    const double scale = PixelScale();
    const TPainterScope scope(p);
    const auto map = [&](const geometry::TPointF &pt) {
        // In 3-D a curve point (X, Y) is placed at hull (0, X, Y), so every section is drawn in
        // the plane X = 0.
        return APG ? Pixel(*this, *APG, MakeVector3D(0, pt.X, pt.Y)) : SectC(pt.X, pt.Y);
    };
    // Every section curve is drawn sky blue before the outline is traced.
    SetPen(p, kSkyBlue, 1, scale);
    p.setBrush(Qt::NoBrush);
    for (const geometry::TPointFArray &c : curves) {
        QPolygon q;
        for (const geometry::TPointF &pt : c)
            q << map(pt);
        p.drawPolygon(q);
    }

    // The widest curves first: where several curves share the lowest point
    // (sections meeting at the keel), the outline then starts on the outermost
    // one; the tracer does not change over to another curve at its start.
    std::stable_sort(curves.begin(), curves.end(), [](const geometry::TPointFArray &a, const geometry::TPointFArray &b) {
        return std::fabs(geometry::SignedArea2(a)) > std::fabs(geometry::SignedArea2(b));
    });
    geometry::TCCArray outline;
    // If tracing the union throws, the method returns false with the sky-blue curves already
    // drawn.
    try {
        geometry::UnionOutline(curves, outline);
    } catch (const std::exception &) {
        return false;
    }
    const QPen red = MakePen(kRed, 2, scale);
    p.setPen(red);
    for (const geometry::TPointFArray &c : outline) {
        if (c.empty())
            continue;
        QPolygon q;
        for (const geometry::TPointF &pt : c)
            q << map(pt);
        const int r = Px(2, scale);
        // A small circle marks where each outline starts.
        p.drawEllipse(q.first(), r, r);
        // Only the red outline is antialiased; the hint is switched back straight after it.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawPolygon(q);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    return true;
}

void TOffsetFile::Draw3D(const geometry::TMatrix &ATransform, const TVector &COR, T3DOptions Options) {
    if (!Canvas)
        return;
    QPainter &p = *Canvas;
    const double scale = PixelScale();
    const TPainterScope scope(p);
    geometry::TPainterSurface surface(p);
    TPantoGraph pg(surface);
    Setup3D(pg, ATransform, COR);
    // A floater file (an outrigger hull) shows its starboard side at negative Y.
    const bool floater = IsFloater();
    const TDrawSide side = DrawSide();

    // The stations.
    if (Options & d3Stations) {
        // A floater draws its stations side by side with the draw side set, then the saved side is
        // restored.
        if (floater) {
            for (TDrawSide s : {TDrawSide::dsStbd, TDrawSide::dsPort}) {
                SetDrawSide(s);
                for (TStation *st : StationArrayOf(s))
                    st->Draw3D(pg);
            }
            SetDrawSide(side);
        } else {
            for (TStation *st : Stations())
                st->Draw3D(pg);
        }
    }

    // The outline.
    SetPen(p, kBlack, 1, scale);
    const auto outline = [&](const std::vector<TOutlineVector> &vectors) {
        for (const TOutlineVector &v : vectors)
            if (v.Point1 && v.Point2)
                Line(pg, v.Point1->As3D(), v.Point2->As3D());
    };
    // Each side's outline vectors are drawn with that side set as the draw side.
    if (floater) {
        SetDrawSide(TDrawSide::dsPort);
        outline(OutlineVectorsPort());
        SetDrawSide(TDrawSide::dsStbd);
        outline(OutlineVectorsStbd());
        SetDrawSide(side);
    } else {
        outline(OutlineVectors());
    }

    // A side's lines at negative Y for the starboard side of a floater.
    const auto mirrored = [](TVector v, bool mirror) {
        if (mirror)
            v.y = -v.y;
        return v;
    };
    // A floater is cut side by side; any other file once, for both sides.
    const std::vector<TDrawSide> sides =
        floater ? std::vector<TDrawSide>{TDrawSide::dsPort, TDrawSide::dsStbd} : std::vector<TDrawSide>{TDrawSide::dsBoth};

    // Buttock lines.
    if (Options & d3VSections) {
        SetPen(p, kSilver, 1, scale);
        // Buttock planes start at Y = 10.04 and step by BMAX()/10.5 while Y stays below MaxY().
        const double step = BMAX() / 10.5;
        const double maxY = MaxY();
        for (TDrawSide s : sides) {
            const bool mirror = s == TDrawSide::dsStbd;
            for (double y = 10.04; y < maxY; y += step) {
                const std::vector<TVPIntersection> cut = VertPlaneIntersect(y, s);
                for (size_t k = 1; k < cut.size(); ++k) {
                    const TVPIntersection &a = cut[k - 1], &b = cut[k];
                    // An entry that does not meet its station is where the
                    // outline crosses the plane: the top and bottom lines meet there.
                    const TVector aTop = a.Active ? a.Sheer : a.Deep, bTop = b.Active ? b.Sheer : b.Deep;
                    Line(pg, mirrored(a.Deep, mirror), mirrored(b.Deep, mirror));
                    Line(pg, mirrored(aTop, mirror), mirrored(bTop, mirror));
                    // Where both entries hold a poke, the canoe line and the top-appendage line
                    // are joined as well.
                    if (a.Poke && b.Poke) {
                        Line(pg, mirrored(a.Canoe, mirror), mirrored(b.Canoe, mirror));
                        Line(pg, mirrored(a.TopAppendage, mirror), mirrored(b.TopAppendage, mirror));
                    }
                }
                // A step that is zero, negative or NaN ends the loop after the first plane;
                // otherwise Y would never grow.
                if (!(step > 0))
                    break;
            }
        }
        SetDrawSide(side);
    }

    for (int a = 0; a < Appendages().Count(); ++a)
        Appendages()[a]->Draw(&pg, TVisualKind::fvkStation);

    // The half-breadths at Z = 0 along the length (a line over the stations
    // that reach the datum, on the centre line elsewhere).
    const auto breadthLine = [&](const std::vector<TVector> &start, const auto &heightAt) {
        std::vector<TVector> line = start;
        bool previousReaches = false;
        for (size_t k = 0; k < Stations().size(); ++k) {
            const TStation *s = Stations()[k];
            const double z = heightAt(s->X());
            // InterpolateY gives MissingY when the station does not reach the height asked for.
            const double y = s->InterpolateY(z);
            const bool reaches = y != MissingY;
            // The first station and any station next to one that does not reach the height sit on
            // the centre line: of stations A, B and C all reaching it, A is at Y 0 and B and C at
            // their breadths.
            line.push_back(MakeVector3D(s->X(), k > 0 && reaches && previousReaches ? y : 0.0, z));
            previousReaches = reaches;
        }
        for (size_t k = 1; k < line.size(); ++k)
            Line(pg, line[k - 1], line[k]);
    };
    SetPen(p, kGrey, 1, scale);
    // Starts at the origin and follows the half-breadths at Z = 0.
    breadthLine({MakeVector3D(0, 0, 0)}, [](double) { return 0.0; });

    // Waterlines.
    if (Options & d3Waterlines) {
        // The Z range covers every point of every station, pokes included.
        double zmin = std::numeric_limits<double>::infinity(), zmax = -zmin;
        for (const TStation *s : Stations())
            for (int i = 0; i < s->Count(); ++i) {
                zmin = std::min(zmin, s->Point(i)->Z());
                zmax = std::max(zmax, s->Point(i)->Z());
            }
        if (std::isfinite(zmin)) {
            SetPen(p, kSilver, 1, scale);
            // 41 evenly spaced waterline planes from zmin to zmax inclusive: zmin −2 and zmax 2
            // give a spacing of 0.1.
            for (int k = 0; k <= 40; ++k) {
                const double z = zmin + k * (zmax - zmin) / 40;
                for (TDrawSide s : sides) {
                    const bool mirror = s == TDrawSide::dsStbd;
                    for (const TVectorPair &pair : HorzPlaneIntersect(z, s))
                        Line(pg, mirrored(pair.P1, mirror), mirrored(pair.P2, mirror));
                }
            }
            SetDrawSide(side);
        }
    }

    // The profile waterline at the hull's sides.
    double XF = 0, ZF = 0, XA = 0, ZA = 0;
    if (CalcProfWaterline(XF, ZF, XA, ZA)) {
        SetPen(p, kBlue, 1, scale);
        // The line starts at the forward waterline point and takes its height at each station from
        // the line through the two profile waterline points.
        breadthLine({MakeVector3D(XF, 0, ZF)}, [&](double x) { return WaterlineAt(XF, ZF, XA, ZA, x); });
    }
}
