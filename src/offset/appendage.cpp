/*
 * Appendages made of strips stacked along a span, together with their list, a rudder built from
 * eight manual values, and a bounding box. A TAppendageList owns its appendages and each appendage
 * owns its strips through unique_ptr. Each keeps an FOwner back-pointer, so a change climbs from
 * strip to appendage to list and reaches the host's AppendagesChanged. Geometry is computed in
 * each appendage's own frame and carried into the parent frame by TAppendageStrip::Global, which
 * feeds the bounds, strip rectangles and facets. The same data is written to and read from XML,
 * appended as little-endian bytes to a digest stream, converted from hundredths of a foot to
 * millimetres, and checked into a validation list.
 */
#include "offset/appendage.h"

#include "core/numeric.h"
#include "core/text_format.h"
#include "geometry/matrix.h"
#include "offset/offset_station.h"
#include "xml/xml_document.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

using geometry::MakeVector3D;
using geometry::TVector;

namespace {

// Multiplies degrees into radians, for the Rotation angles that are stored in degrees.
constexpr double Deg = std::numbers::pi / 180.0;

// Both return fresh 3-D vectors: the inputs' size, h and bookkeeping fields are dropped.
TVector Sum(const TVector &a, const TVector &b) { return MakeVector3D(a.x + b.x, a.y + b.y, a.z + b.z); }
TVector Difference(const TVector &a, const TVector &b) { return MakeVector3D(a.x - b.x, a.y - b.y, a.z - b.z); }

// ---- stream form: little-endian numbers appended to the digest stream

void PutDouble(QByteArray &AStream, double AValue) {
    // The bit pattern goes out as 8 little-endian bytes, so the digest is the same on any host
    // byte order, and NaN or -0 keep their exact bits.
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(AValue));
    AStream.append(reinterpret_cast<const char *>(&bits), sizeof bits);
}

// Only x, y and z, 24 bytes in all; h and the bookkeeping fields never reach the digest.
void PutVector(QByteArray &AStream, const TVector &V) {
    PutDouble(AStream, V.x);
    PutDouble(AStream, V.y);
    PutDouble(AStream, V.z);
}

void PutInt32(QByteArray &AStream, std::int32_t AValue) {
    const qint32 v = qToLittleEndian(static_cast<qint32>(AValue));
    AStream.append(reinterpret_cast<const char *>(&v), sizeof v);
}

void PutInt16(QByteArray &AStream, std::int16_t AValue) {
    const qint16 v = qToLittleEndian(static_cast<qint16>(AValue));
    AStream.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// ---- XML numbers

QString Num(double AValue) { return textformat::FloatToInvariant(AValue); }

[[noreturn]] void BadAttribute(const xml::Node &ANode, const char *AAttribute, const char *AValue,
                               const char *AExpected) {
    // a long value is shown by its beginning
    QString value = QString::fromUtf8(AValue);
    // The text is cut to 40 characters plus an ellipsis, so a huge attribute cannot flood the
    // message.
    if (value.size() > 40)
        value = value.left(40) + QStringLiteral("…");
    throw EOffsetError(QStringLiteral("%1 element (line %2): attribute %3 \"%4\" is not %5")
                           .arg(ANode.name())
                           .arg(ANode.line())
                           .arg(QString::fromLatin1(AAttribute), value, QString::fromLatin1(AExpected)));
}

// An empty string counts as blank, so an empty attribute and a missing one read the same.
bool IsBlankText(const char *AText) {
    for (const char *p = AText; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    return true;
}

// A real attribute: missing, empty or "NaN" (any case) reads ADefault; anything
// else must be a finite number within the coordinate range.
double ReadReal(const xml::Node &ANode, const char *AAttribute, double ADefault = 0.0) {
    const char *text = ANode.attributeUtf8(AAttribute);
    if (!text || IsBlankText(text))
        return ADefault;
    double v = 0;
    const qsizetype size = static_cast<qsizetype>(std::strlen(text));
    // A text that does not parse raises an error; only a blank one falls back to the default.
    if (!textformat::ParseInvariantFloat(text, size, v))
        BadAttribute(ANode, AAttribute, text, "a number");
    if (std::isnan(v))
        return ADefault;
    // Infinities and out-of-range values raise an error rather than clamping, so a stored
    // coordinate is always finite and bounded.
    if (!std::isfinite(v) || std::fabs(v) > MaxOffsetCoordinate)
        BadAttribute(ANode, AAttribute, text, "a usable number (a finite number within ±1e9 is expected)");
    return v;
}

// An integer attribute (blanks around it allowed); missing or empty reads 0.
// false (and AValue untouched) when the text is not an integer within the range.
bool ParseInteger(const char *AText, long long AMin, long long AMax, long long &AValue) {
    const char *begin = AText;
    const char *end = AText + std::strlen(AText);
    // Surrounding spaces, tabs and line breaks are trimmed and a single leading '+' is accepted,
    // because from_chars alone rejects both.
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r' || *begin == '\n'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    long long v = 0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    // For example " 12 " gives 12. "12abc" stops early, an all-blank text leaves begin == end, and
    // a value overflowing long long sets ec, so all three fail.
    if (begin == end || ec != std::errc() || stop != end || v < AMin || v > AMax)
        return false;
    AValue = v;
    return true;
}

long long ReadInteger(const xml::Node &ANode, const char *AAttribute, long long AMin, long long AMax,
                      const char *AExpected) {
    const char *text = ANode.attributeUtf8(AAttribute);
    // A blank value returns 0 without the range check.
    if (!text || IsBlankText(text))
        return 0;
    long long v = 0;
    if (!ParseInteger(text, AMin, AMax, v))
        BadAttribute(ANode, AAttribute, text, AExpected);
    return v;
}

void WriteVector(xml::Node AParent, const char *AName, const TVector &V) {
    // Each vector becomes its own child element holding x, y and z in invariant number form; h is
    // not written.
    xml::Node e = AParent.appendChild(AName);
    e.setAttribute("x", Num(V.x));
    e.setAttribute("y", Num(V.y));
    e.setAttribute("z", Num(V.z));
}

TVector ReadVector(const xml::Node &ANode) {
    // A missing component reads 0, so an element with no attributes is the origin.
    return MakeVector3D(ReadReal(ANode, "x"), ReadReal(ANode, "y"), ReadReal(ANode, "z"));
}

// ---- metric conversion: hundredths of a foot to whole millimetres

double ToMillimetres(double AValue) { return RoundCoordinate(AValue * 3.048, "Appendage"); }

// One hundredth of a foot is 3.048 mm, so 250 becomes 762. Each component goes through the same
// scalar conversion.
TVector ToMillimetres(const TVector &V) {
    return MakeVector3D(ToMillimetres(V.x), ToMillimetres(V.y), ToMillimetres(V.z));
}

} // namespace

// ---------------------------------------------------------------- types

const std::vector<TAppType> &AppTypes() {
    // The list order is the display order, not the code order; codes are found by linear search in
    // AppTypeIndex.
    static const std::vector<TAppType> table = {
        {2, QStringLiteral("Rudder")},
        {3, QStringLiteral("Board")},
        {7, QStringLiteral("Asymmetric board")},
        {4, QStringLiteral("Pivoting centerboard")},
        {8, QStringLiteral("Lifting centerboard")},
        {5, QStringLiteral("DSS/Foil")},
        {6, QStringLiteral("Strut drive skeg")},
        {9, QStringLiteral("Above waterline")},
    };
    return table;
}

TAppType AppTypeByCode(int ACode) {
    const int i = AppTypeIndex(ACode);
    // An unknown code gives a default-constructed TAppType rather than an error.
    return i < 0 ? TAppType{} : AppTypes()[static_cast<size_t>(i)];
}

TAppType AppTypeByName(const QString &AName) {
    // Names match without regard to case, and the first match wins. An unknown name gives a
    // default TAppType.
    for (const TAppType &t : AppTypes())
        if (t.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return t;
    return TAppType{};
}

int AppTypeIndex(int ACode) {
    const auto &table = AppTypes();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].Code == ACode)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- strips

const char *const AppendageStripCodeName[3] = {"0-none", "1-root", "2-retracted"};

QColor AppendageStripCodeColor(TAppendageStripCode ACode) {
    // Only root and retracted strips have a colour; scNone gives an invalid QColor.
    switch (ACode) {
    case TAppendageStripCode::scRoot:
        return QColor(255, 0, 255);
    case TAppendageStripCode::scRetracted:
        return QColor(0, 255, 0);
    case TAppendageStripCode::scNone:
        break;
    }
    return QColor();
}

TAppendageStrip *TAppendageStrip::Create(TAppendage &AOwner) {
    // The appendage owns the new strip, which goes at the end. The returned pointer stays valid
    // only while the appendage keeps it.
    return AOwner.Add(std::make_unique<TAppendageStrip>());
}

void TAppendageStrip::Changed() const {
    // A strip with no owner changes silently.
    if (FOwner)
        FOwner->Changed();
}

void TAppendageStrip::SetCode(TAppendageStripCode ACode) {
    // Root and retracted are unique within an appendage. Another strip holding the same code drops
    // to scNone without a notice of its own, and the single Changed at the end covers both. Any
    // number of strips may hold scNone.
    if (FOwner && ACode != TAppendageStripCode::scNone)
        for (int i = 0; i < FOwner->Count(); ++i) {
            TAppendageStrip *s = FOwner->Strip(i);
            if (s != this && s->FCode == ACode)
                s->FCode = TAppendageStripCode::scNone;
        }
    FCode = ACode;
    Changed();
}

void TAppendageStrip::SetCode(int ACode) {
    // Only 0, 1 and 2 map onto the enum, and the name table below relies on that range.
    if (ACode < 0 || ACode > 2)
        throw EOffsetError(QStringLiteral("%1 is not a valid strip code").arg(ACode));
    SetCode(static_cast<TAppendageStripCode>(ACode));
}

QString TAppendageStrip::Name() const {
    return QString::fromLatin1(AppendageStripCodeName[static_cast<int>(FCode)]);
}

QColor TAppendageStrip::Color() const { return AppendageStripCodeColor(FCode); }

TVector TAppendageStrip::Trail() const { return Sum(Lead, Chord); }

TAppendageStrip *TAppendageStrip::Previous() const {
    if (!FOwner)
        return nullptr;
    // IndexOf is a linear search, so walking a stack through Previous or Next costs time
    // proportional to the strip count at each step.
    const int i = FOwner->IndexOf(this);
    return i > 0 ? FOwner->Strip(i - 1) : nullptr;
}

TAppendageStrip *TAppendageStrip::Next() const {
    if (!FOwner)
        return nullptr;
    const int i = FOwner->IndexOf(this);
    return i >= 0 && i + 1 < FOwner->Count() ? FOwner->Strip(i + 1) : nullptr;
}

// The point of the appendage that sits on the parent anchor: the client anchor
// moved to the root strip's leading edge; without a root strip only the client
// anchor's X counts, on the first strip's leading edge (or on the origin).
TVector TAppendageStrip::Anchor() const {
    if (!FOwner)
        return Lead;
    if (const TAppendageStrip *root = FOwner->Root())
        return Sum(FOwner->ClientAnchor, root->Lead);
    const TVector a = MakeVector3D(FOwner->ClientAnchor.x, 0, 0);
    if (FOwner->Count() == 0)
        return a;
    return Sum(a, FOwner->Strip(0)->Lead);
}

// Rotated about the anchor: first about X by −Rotation.x, then about Y by
// Rotation.y (degrees), then moved onto the parent anchor unless the appendage
// keeps its own coordinate system.
TVector TAppendageStrip::Global(const TVector &V) const {
    const TVector d = Difference(V, Anchor());
    // Without an owner no rotation applies, only the shift to the anchor.
    if (!FOwner)
        return d;
    const geometry::TMatrix m = geometry::MultiplyMatrices(
        geometry::RotationMatrix(geometry::TDimension::dimen3D, geometry::TAxis::axisX, 1, FOwner->Rotation.x * Deg),
        geometry::RotationMatrix(geometry::TDimension::dimen3D, geometry::TAxis::axisY, 0, FOwner->Rotation.y * Deg));
    const TVector r = geometry::TransformVector(d, m);
    if (FOwner->LocalCoordinateSystem)
        return MakeVector3D(r.x, r.y, r.z);
    return Sum(r, FOwner->ParentAnchor);
}

// The thickness lies across the stack of strips: perpendicular, in the Y–Z
// plane, to the line towards the next strip's leading edge. The last strip
// looks back towards the previous one and turns the other way, so that every
// rectangle of a stack has its corners on the same sides. A strip alone is
// thick in Y.
TStripRect TAppendageStrip::StripRect() const {
    double dy = Thickness, dz = 0;
    const TAppendageStrip *next = Next();
    const TAppendageStrip *previous = Previous();
    if (next) {
        // If the next leading edge lies straight below (dy 0, dz -10), atan2 gives -π/2 and a =
        // -π, so dy = -Thickness and dz ≈ 0: the strip is thick along -Y.
        const double a = std::atan2(next->Lead.z - Lead.z, next->Lead.y - Lead.y) - std::numbers::pi / 2;
        dy = Thickness * std::cos(a);
        dz = Thickness * std::sin(a);
    } else if (previous) {
        const double a = std::atan2(previous->Lead.z - Lead.z, previous->Lead.y - Lead.y) + std::numbers::pi / 2;
        dy = Thickness * std::cos(a);
        dz = Thickness * std::sin(a);
    }
    const TVector half = MakeVector3D(0, dy / 2, dz / 2);
    const TVector trail = Trail();
    // The corners run around the rectangle (lead-, lead+, trail+, trail-), so neighbouring corners
    // share an edge. Facets depends on this order.
    return {Global(Difference(Lead, half)), Global(Sum(Lead, half)), Global(Sum(trail, half)),
            Global(Difference(trail, half))};
}

void TAppendageStrip::ToXML(xml::Node AParent) const {
    xml::Node e = AParent.appendChild("strip");
    e.setAttribute("thickness", Num(Thickness));
    e.setAttribute("code", QString::number(static_cast<int>(FCode)));
    WriteVector(e, "lead", Lead);
    WriteVector(e, "chord", Chord);
}

TAppendageStrip *TAppendageStrip::FromXML(const xml::Node &ANode, TAppendage &AOwner) {
    auto s = std::make_unique<TAppendageStrip>();
    s->Thickness = ReadReal(ANode, "thickness");
    TAppendageStripCode code = TAppendageStripCode::scNone;
    // Unlike the other integers, a bad or out-of-range code is ignored silently and reads scNone.
    if (const char *text = ANode.attributeUtf8("code")) {
        long long v = 0;
        if (ParseInteger(text, 0, 2, v))
            code = static_cast<TAppendageStripCode>(v);
    }
    // Unknown children are skipped. A second lead or chord child overwrites the first.
    for (xml::Node child : xml::Children(ANode)) {
        if (child.nameIs("lead", true))
            s->Lead = ReadVector(child);
        else if (child.nameIs("chord", true))
            s->Chord = ReadVector(child);
    }
    // The strip is added before its code is set, so the uniqueness rule compares it with the
    // strips already read: a later root takes the code from an earlier one. An exception while
    // reading frees the strip before AOwner sees it.
    TAppendageStrip *strip = AOwner.Add(std::move(s));
    strip->SetCode(code);
    return strip;
}

void TAppendageStrip::AddToStream(QByteArray &AStream) const {
    PutVector(AStream, Lead);
    PutVector(AStream, Chord);
    PutDouble(AStream, Thickness);
    // 57 bytes per strip: lead, chord, thickness and a single code byte.
    AStream.append(static_cast<char>(FCode));
}

void TAppendageStrip::ConvertToMetric() {
    // All three values are computed before any is stored, so a conversion that throws leaves the
    // strip as it was.
    const TVector lead = ToMillimetres(Lead);
    const TVector chord = ToMillimetres(Chord);
    const double thickness = ToMillimetres(Thickness);
    Lead = lead;
    Chord = chord;
    Thickness = thickness;
    Changed();
}

// ---------------------------------------------------------------- appendages

TAppendageHost *TAppendage::Parent() const { return FOwner ? FOwner->Owner() : nullptr; }

// An unknown AppType gives the name of the default TAppType.
QString TAppendage::Name() const { return AppTypeByCode(AppType).Name; }

void TAppendage::Changed() const {
    // An appendage with no list, or a list with no host, changes silently.
    if (TAppendageHost *host = Parent())
        host->AppendagesChanged();
}

int TAppendage::IndexOf(const TAppendageStrip *AStrip) const {
    for (size_t i = 0; i < FStrips.size(); ++i)
        if (FStrips[i].get() == AStrip)
            return static_cast<int>(i);
    return -1;
}

TAppendageStrip *TAppendage::Add(std::unique_ptr<TAppendageStrip> AStrip) {
    return Insert(Count(), std::move(AStrip));
}

TAppendageStrip *TAppendage::Insert(int AIndex, std::unique_ptr<TAppendageStrip> AStrip) {
    if (!AStrip)
        return nullptr;
    AIndex = std::clamp(AIndex, 0, Count());
    AStrip->FOwner = this;
    TAppendageStrip *s = AStrip.get();
    FStrips.insert(FStrips.begin() + AIndex, std::move(AStrip));
    // a strip joining with a unique code takes it over
    if (s->FCode != TAppendageStripCode::scNone)
        s->SetCode(s->FCode);
    Changed();
    return s;
}

void TAppendage::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        throw EOffsetError(QStringLiteral("Strip index %1 out of bounds (%2 strips)").arg(AIndex).arg(Count()));
    // Erasing destroys the strip, so any pointer to it dangles from here on.
    FStrips.erase(FStrips.begin() + AIndex);
    Changed();
}

void TAppendage::Clear() {
    // An empty list sends no notice.
    if (FStrips.empty())
        return;
    FStrips.clear();
    Changed();
}

TAppendageStrip *TAppendage::Root() const {
    // The first strip coded scRoot. SetCode keeps at most one, so null means no root.
    for (const auto &s : FStrips)
        if (s->FCode == TAppendageStripCode::scRoot)
            return s.get();
    return nullptr;
}

// Over the leading and trailing edges of every strip, and the origin.
TVector TAppendage::MaxV() const {
    // Starting at the origin means the bounds always contain (0,0,0). Only leading and trailing
    // edges count, not thickness.
    TVector r = MakeVector3D(0, 0, 0);
    for (const auto &s : FStrips) {
        r = geometry::VectorMax(r, s->Global(s->Lead));
        r = geometry::VectorMax(r, s->Global(s->Trail()));
    }
    return r;
}

TVector TAppendage::MinV() const {
    TVector r = MakeVector3D(0, 0, 0);
    for (const auto &s : FStrips) {
        r = geometry::VectorMin(r, s->Global(s->Lead));
        r = geometry::VectorMin(r, s->Global(s->Trail()));
    }
    return r;
}

// The station at or before the parent anchor (the last station when the anchor
// lies before all of them); −1 with fewer than two stations.
int TAppendage::StationIndex() const {
    const TAppendageHost *host = Parent();
    const int n = host ? host->AppendageStationCount() : 0;
    // For example stations at X 0, 100 and 200 with an anchor at 150 give 1, and an anchor at -10
    // finds none and gives 2.
    if (n < 2)
        return -1;
    int found = -1;
    for (int i = 0; i < n; ++i)
        if (host->AppendageStationX(i) <= ParentAnchor.x)
            found = i;
    return found >= 0 ? found : n - 1;
}

// The first strip's rectangle, the four sides between each pair of neighbouring
// strips, the last strip's rectangle.
std::vector<TFacet> TAppendage::Facets() const {
    std::vector<TFacet> facets;
    if (FStrips.empty())
        return facets;
    std::vector<TStripRect> rects;
    rects.reserve(FStrips.size());
    for (const auto &s : FStrips)
        rects.push_back(s->StripRect());
    // Two end caps plus four sides per gap: 3 strips give 2 + 4*2 = 10 facets. A single strip
    // gives its rectangle twice.
    facets.reserve(2 + 4 * (rects.size() - 1));
    facets.push_back(rects.front());
    for (size_t i = 0; i + 1 < rects.size(); ++i) {
        const TStripRect &a = rects[i], &b = rects[i + 1];
        for (size_t k = 0; k < 4; ++k) {
            const size_t k1 = (k + 1) % 4;
            // Corner k and k+1 of one rectangle joined to the same corners of the next. This works
            // because StripRect orders every rectangle's corners alike.
            facets.push_back({a[k], a[k1], b[k1], b[k]});
        }
    }
    facets.push_back(rects.back());
    return facets;
}

void TAppendage::CopyFrom(const TAppendage &Source) {
    // Copying onto itself would destroy the source strips while they are read, so it returns at
    // once.
    if (&Source == this)
        return;
    std::vector<std::unique_ptr<TAppendageStrip>> strips;
    strips.reserve(Source.FStrips.size());
    // Strips are copied by geometry only: lead, chord and thickness, not the code. ParentID,
    // ParentAnchor, Fraction and SwingAngle keep this appendage's values.
    for (const auto &s : Source.FStrips) {
        auto copy = std::make_unique<TAppendageStrip>();
        copy->FOwner = this;
        copy->Lead = s->Lead;
        copy->Chord = s->Chord;
        copy->Thickness = s->Thickness;
        strips.push_back(std::move(copy));
    }
    ID = Source.ID;
    ClientAnchor = Source.ClientAnchor;
    Rotation = Source.Rotation;
    PowerAxis1 = Source.PowerAxis1;
    PowerAxis2 = Source.PowerAxis2;
    AppType = Source.AppType;
    // The new list is complete before it replaces the old one, whose strips are destroyed here.
    FStrips = std::move(strips);
    Changed();
}

void TAppendage::ToXML(xml::Node AOffset) const {
    xml::Node e = AOffset.appendChild("appendage");
    e.setAttribute("id", QString::number(ID));
    e.setAttribute("parentid", QString::number(ParentID));
    e.setAttribute("apptype", QString::number(AppType));
    WriteVector(e, "clientanchor", ClientAnchor);
    WriteVector(e, "parentanchor", ParentAnchor);
    WriteVector(e, "rotation", Rotation);
    WriteVector(e, "poweraxis1", PowerAxis1);
    WriteVector(e, "poweraxis2", PowerAxis2);
    e.appendChild("fraction").setAttribute("value", Num(Fraction));
    e.appendChild("swingangle").setAttribute("value", Num(SwingAngle));
    for (const auto &s : FStrips)
        s->ToXML(e);
}

std::unique_ptr<TAppendage> TAppendage::FromXML(const xml::Node &ANode) {
    // Any other node gives null, which lets Load skip unrelated children.
    if (!ANode.isElement() || !ANode.nameIs("appendage", true))
        return nullptr;
    auto a = std::make_unique<TAppendage>();
    // The ranges match the stored widths: ID and ParentID as int32, AppType as int16.
    a->ID = static_cast<int>(ReadInteger(ANode, "id", std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max(), "an integer"));
    a->ParentID = static_cast<int>(ReadInteger(ANode, "parentid", std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), "an integer"));
    a->AppType = static_cast<std::int16_t>(ReadInteger(ANode, "apptype", std::numeric_limits<std::int16_t>::min(),
                                                       std::numeric_limits<std::int16_t>::max(),
                                                       "an integer within -32768..32767"));
    for (xml::Node child : xml::Children(ANode)) {
        if (child.nameIs("clientanchor", true))
            a->ClientAnchor = ReadVector(child);
        else if (child.nameIs("parentanchor", true))
            a->ParentAnchor = ReadVector(child);
        else if (child.nameIs("rotation", true))
            a->Rotation = ReadVector(child);
        else if (child.nameIs("poweraxis1", true))
            a->PowerAxis1 = ReadVector(child);
        else if (child.nameIs("poweraxis2", true))
            a->PowerAxis2 = ReadVector(child);
        else if (child.nameIs("fraction", true))
            a->Fraction = ReadReal(child, "value", 1.0);
        else if (child.nameIs("swingangle", true))
            a->SwingAngle = ReadReal(child, "value", 0.0);
        else if (child.nameIs("strip", true))
            TAppendageStrip::FromXML(child, *a);
    }
    // A file with strips but no root gets its first strip as the root.
    if (a->Count() > 0 && !a->Root())
        a->Strip(0)->SetCode(TAppendageStripCode::scRoot);
    return a;
}

void TAppendage::AddToStream(QByteArray &AStream) const {
    // Fixed order: five vectors, ID as int32, AppType as int16, then the strips. ParentID,
    // Fraction and SwingAngle are not part of the digest.
    PutVector(AStream, ClientAnchor);
    PutVector(AStream, ParentAnchor);
    PutVector(AStream, Rotation);
    PutVector(AStream, PowerAxis1);
    PutVector(AStream, PowerAxis2);
    PutInt32(AStream, ID);
    PutInt16(AStream, AppType);
    for (const auto &s : FStrips)
        s->AddToStream(AStream);
}

// Strips and both anchors; rotations, power axes and the scalars keep their
// values. Every new value is checked before any is stored.
void TAppendage::ConvertToMetric() {
    const TVector client = ToMillimetres(ClientAnchor);
    const TVector parent = ToMillimetres(ParentAnchor);
    for (const auto &s : FStrips) {
        (void)ToMillimetres(s->Lead);
        (void)ToMillimetres(s->Chord);
        (void)ToMillimetres(s->Thickness);
    }
    ClientAnchor = client;
    ParentAnchor = parent;
    for (const auto &s : FStrips)
        s->ConvertToMetric();
    Changed();
}

void TAppendage::Validate(TZANValidation &VL) const {
    const QString name = Name();
    int roots = 0, retracted = 0;
    for (int i = 0; i < Count(); ++i) {
        const TAppendageStrip *s = Strip(i);
        // Strips are counted from 1 in the message. The chord is judged by its X component alone.
        if (s->Chord.x <= 0 || s->Thickness <= 0)
            VL.Add(QStringLiteral("Chord length and/or thickness of strip %1 in %2 (%3) must be greater than zero")
                       .arg(i + 1)
                       .arg(name)
                       .arg(ID),
                   TZANValidationErrorSeverity::sevFatal);
        if (s->Code() == TAppendageStripCode::scRoot)
            ++roots;
        else if (s->Code() == TAppendageStripCode::scRetracted)
            ++retracted;
    }
    // Both none and several roots are reported, at serious severity, not fatal.
    if (roots != 1)
        VL.Add(QStringLiteral("Invalid root strip declaration in %1 (%2)").arg(name).arg(ID),
               TZANValidationErrorSeverity::sevSerious);
    if (retracted > 1)
        VL.Add(QStringLiteral("Invalid retracted strip declaration in %1 (%2)").arg(name).arg(ID),
               TZANValidationErrorSeverity::sevFatal);
    // This check applies whenever a retracted strip exists, even alongside the error above.
    if (retracted > 0 && SwingAngle != 0)
        VL.Add(QStringLiteral("Retracted strip may not coexist with non-zero swing angle"),
               TZANValidationErrorSeverity::sevFatal);
}

// ---------------------------------------------------------------- list

TAppendage *TAppendageList::Add(std::unique_ptr<TAppendage> AAppendage) {
    if (!AAppendage)
        return nullptr;
    // The owner is set before Changed, so the notice reaches the host through Parent().
    AAppendage->FOwner = this;
    TAppendage *a = AAppendage.get();
    FItems.push_back(std::move(AAppendage));
    a->Changed();
    return a;
}

void TAppendageList::Delete(int AIndex) {
    // Erasing destroys the appendage and all its strips.
    if (AIndex < 0 || AIndex >= Count())
        throw EOffsetError(QStringLiteral("Appendage index %1 out of bounds (%2 appendages)").arg(AIndex).arg(Count()));
    FItems.erase(FItems.begin() + AIndex);
    if (FOwner)
        FOwner->AppendagesChanged();
}

void TAppendageList::Clear() {
    if (FItems.empty())
        return;
    FItems.clear();
    if (FOwner)
        FOwner->AppendagesChanged();
}

// All or nothing: an appendage that does not read leaves the list as it was.
void TAppendageList::Load(const xml::Node &AOffset) {
    std::vector<std::unique_ptr<TAppendage>> read;
    // Reading into a separate vector means an exception from FromXML leaves the list unchanged.
    // The items read are added to those already present; they do not replace them.
    for (xml::Node child : xml::Children(AOffset))
        if (auto a = TAppendage::FromXML(child))
            read.push_back(std::move(a));
    for (auto &a : read)
        Add(std::move(a));
}

void TAppendageList::ToXML(xml::Node AOffset) const {
    for (const auto &a : FItems)
        a->ToXML(AOffset);
}

TVector TAppendageList::MaxV() const {
    // Starting at the origin, as in TAppendage::MaxV, so an empty list gives (0,0,0).
    TVector r = MakeVector3D(0, 0, 0);
    for (const auto &a : FItems)
        r = geometry::VectorMax(r, a->MaxV());
    return r;
}

TVector TAppendageList::MinV() const {
    TVector r = MakeVector3D(0, 0, 0);
    for (const auto &a : FItems)
        r = geometry::VectorMin(r, a->MinV());
    return r;
}

int TAppendageList::MaxID() const {
    if (FItems.empty())
        return 0;
    // This starts from a real ID rather than 0, so IDs -5 and -2 give -2. Only an empty list gives
    // 0.
    int r = FItems.front()->ID;
    for (const auto &a : FItems)
        r = std::max(r, a->ID);
    return r;
}

void TAppendageList::AddToStream(QByteArray &AStream) const {
    for (const auto &a : FItems)
        a->AddToStream(AStream);
}

// All or nothing: every appendage is checked before the first one changes.
void TAppendageList::ConvertToMetric() {
    for (const auto &a : FItems) {
        (void)ToMillimetres(a->ClientAnchor);
        (void)ToMillimetres(a->ParentAnchor);
        for (int i = 0; i < a->Count(); ++i) {
            (void)ToMillimetres(a->Strip(i)->Lead);
            (void)ToMillimetres(a->Strip(i)->Chord);
            (void)ToMillimetres(a->Strip(i)->Thickness);
        }
    }
    for (const auto &a : FItems)
        a->ConvertToMetric();
}

void TAppendageList::Validate(TZANValidation &VL) const {
    for (const auto &a : FItems)
        a->Validate(VL);
}

// ---------------------------------------------------------------- manual rudder

void TManualRudder::SetValue(int AIndex, double AValue) {
    // at() throws std::out_of_range for an index outside 0..7, before anything changes.
    FValues.at(static_cast<size_t>(AIndex)) = AValue;
    if (FOwner)
        FOwner->AppendagesChanged();
}

void TManualRudder::Init(const std::array<double, 8> &AValues) {
    FValues = AValues;
    if (FOwner)
        FOwner->AppendagesChanged();
}

void TManualRudder::Clear() {
    // A notice goes out only when some value was non-zero, so clearing an empty rudder is silent.
    const bool changed = std::any_of(FValues.begin(), FValues.end(), [](double v) { return v != 0; });
    FValues.fill(0);
    if (changed && FOwner)
        FOwner->AppendagesChanged();
}

std::unique_ptr<TAppendage> TManualRudder::ToAppendage(const std::vector<TStation *> &AStations) const {
    const double clDist = FValues[CLDist], cg = FValues[CG], span = FValues[Span];
    const double rootChord = FValues[RootChord], rootThick = FValues[RootThick];
    const double tipChord = FValues[TipChord], tipThick = FValues[TipThick], angle = FValues[Angle];

    // The hull bottom at a station: its hull profile point (its lowest canoe-body
    // point when it has none) on the centre line, the canoe body's height at the
    // rudder's distance off it.
    const auto height = [clDist](const TStation *s) {
        // Off the centre line the canoe body's height at clDist is used; on it, the profile point
        // or the lowest point.
        if (clDist > 0)
            return s->CanoeZAt(clDist);
        const TStationPoint *p = s->HullProfilePoint();
        return p ? p->Z() : s->ActualMinZ();
    };

    std::vector<TStation *> stations;
    stations.reserve(AStations.size());
    for (TStation *s : AStations)
        if (s)
            stations.push_back(s);
    // Null entries are dropped and the rest sorted by X; stable_sort keeps the given order among
    // equal X.
    std::stable_sort(stations.begin(), stations.end(),
                     [](const TStation *a, const TStation *b) { return a->X() < b->X(); });

    double zh = 0;
    if (stations.size() == 1) {
        zh = height(stations.front());
    } else if (stations.size() >= 2) {
        size_t i = 1;
        // This finds the first station at or aft of cg, capped at the last one. With stations at X
        // 0, 100 and 200 and cg 150, i = 2, and zh is the height halfway between stations 100 and
        // 200.
        while (i + 1 < stations.size() && stations[i]->X() < cg)
            ++i;
        const TStation *s1 = stations[i - 1], *s2 = stations[i];
        const double z1 = height(s1), z2 = height(s2);
        zh = z1;
        // Outside the pair's span zh keeps s1's height. Two stations at equal X give a non-finite
        // z, which the check below rejects. With no stations zh stays 0.
        if (cg >= s1->X() && cg <= s2->X()) {
            const double z = z1 + (z2 - z1) * (cg - s1->X()) / (s2->X() - s1->X());
            if (std::isfinite(z))
                zh = z;
        }
    }

    auto a = std::make_unique<TAppendage>();
    a->ID = 1;
    a->ParentID = 0;
    // Code 2 is the "Rudder" entry of AppTypes.
    a->AppType = 2;
    a->ClientAnchor = MakeVector3D(numeric::RoundHalfAwayFromZero(rootChord / 2, 0), 0, 0);
    // Global turns the rudder about X by the negated angle.
    a->Rotation = MakeVector3D(angle, 0, 0);
    a->ParentAnchor = MakeVector3D(cg, clDist, zh);

    TAppendageStrip *root = TAppendageStrip::Create(*a);
    root->Chord = MakeVector3D(rootChord, 0, 0);
    root->Thickness = rootThick;
    root->SetCode(TAppendageStripCode::scRoot);

    TAppendageStrip *tip = TAppendageStrip::Create(*a);
    // The tip is placed so both trailing edges meet at X = rootChord. A root chord of 100 and a
    // tip chord of 60 put the tip's leading edge at 40, with its trailing edge at 100, span below.
    tip->Lead = MakeVector3D(rootChord - tipChord, 0, -span);
    tip->Chord = MakeVector3D(tipChord, 0, 0);
    tip->Thickness = tipThick;
    return a;
}

// ---------------------------------------------------------------- box

double TBoatBox::Volume(bool AMetric) const {
    // Box values are in millimetres or hundredths of a foot, so the volume comes out in cubic
    // metres or cubic feet. For example 2000 x 1000 x 500 mm gives 1e9 / 1e9 = 1.
    const double unit = AMetric ? 1000.0 : 100.0;
    const double v = (Values[Bottom] - Values[Top]) * (Values[Right] - Values[Left]) * (Values[Fore] - Values[Aft]);
    // The absolute value makes the result independent of which bound of each pair is larger.
    return std::fabs(v) / (unit * unit * unit);
}

TVector TBoatBox::Center() const {
    return MakeVector3D((Values[Fore] + Values[Aft]) / 2, (Values[Left] + Values[Right]) / 2,
                        (Values[Top] + Values[Bottom]) / 2);
}
