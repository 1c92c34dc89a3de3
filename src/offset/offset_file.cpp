/*
 * Holds an offset file in memory: a header record, a list of stations that each own their points,
 * appendages and an optional manual rudder. Loading picks XML, text, OFE or binary from the bytes
 * and reads into a fresh file with its loading flag set, so no change is reported. The stations
 * then move into this object, are sorted, and a snapshot of the digest stream is kept. Bounds, the
 * box and the catamaran and appendage flags are computed lazily after SetDirty clears them, in
 * passes that answer BMAX from a stored value. Modified compares the current digest and extra
 * state with the snapshot; Save2 writes XML through libxml and a safe write that keeps numbered
 * backups.
 */
#include "offset/offset_file.h"

#include "core/input_file.h"
#include "core/safe_write.h"
#include "core/text_format.h"
#include "xml/xml_document.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {
// Start value for the min and max folds, so the first station's value always replaces it.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double FootInMetres = 0.3048;

// ---- little-endian digest streams

void PutInt16(QByteArray &s, int v) {
    // The value is cut to 16 bits and stored little-endian, so the digest bytes are the same on
    // any host byte order.
    const qint16 le = qToLittleEndian(static_cast<qint16>(v));
    s.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void PutInt32(QByteArray &s, int v) {
    const qint32 le = qToLittleEndian(static_cast<qint32>(v));
    s.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void PutDouble(QByteArray &s, double v) {
    // The raw IEEE bits are copied through memcpy, so 0.0 and -0.0 give different bytes in the
    // digest.
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits = qToLittleEndian(bits);
    s.append(reinterpret_cast<const char *>(&bits), sizeof bits);
}

// The UTF-16 code units of a text, little-endian, without length or terminator.
void PutText(QByteArray &s, const QString &text) {
    for (const QChar c : text)
        PutInt16(s, static_cast<qint16>(c.unicode()));
}

void PutVector(QByteArray &s, const geometry::TVector &v) {
    PutDouble(s, v.x);
    PutDouble(s, v.y);
    PutDouble(s, v.z);
}

// Gives 64 upper-case hex characters.
QString Sha256Hex(const QByteArray &stream) {
    return QString::fromLatin1(QCryptographicHash::hash(stream, QCryptographicHash::Sha256).toHex().toUpper());
}

// ---- numbers in XML attributes

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Narrows [b, e) in place; an all-blank value ends with b == e.
void Trim(const char *&b, const char *&e) {
    while (b < e && IsBlank(*b))
        ++b;
    while (e > b && IsBlank(e[-1]))
        --e;
}

bool IsNaNText(const char *b, const char *e) {
    // OR-ing with 0x20 folds ASCII upper case to lower, so "NaN", "NAN" and "nan" all match; the
    // text must be exactly three characters.
    return e - b == 3 && (b[0] | 0x20) == 'n' && (b[1] | 0x20) == 'a' && (b[2] | 0x20) == 'n';
}

// Values longer than 40 UTF-16 units are cut and end in an ellipsis, so a huge attribute cannot
// flood the error message.
QString Quoted(const char *b, const char *e) {
    QString t = QString::fromUtf8(b, e - b);
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("…");
    return QStringLiteral("\"%1\"").arg(t);
}

// Reads the attributes of an offset file's elements; every error names the
// file, the element's line and the attribute.
class TXmlReader {
public:
    // Only a reference to the source name is kept, so the name passed in must outlive the reader.
    explicit TXmlReader(const QString &ASource) : FSource(ASource) {}

    [[noreturn]] void Fail(const xml::Node &ANode, const QString &AWhat) const {
        throw EFileError(QStringLiteral("%1, line %2: %3").arg(FSource).arg(ANode.line()).arg(AWhat));
    }

    // The attribute's UTF-8 value, nullptr when it is missing.
    const char *Raw(const xml::Node &ANode, const char *AName) {
        // Fast path: libxml's own UTF-8 text. In the slow path the pointer points into FBuffer and
        // stays valid only until the next Raw call, so every caller uses it before reading another
        // attribute.
        if (const char *v = ANode.attributeUtf8(AName))
            return v;
        if (!ANode.hasAttribute(AName))
            return nullptr;
        FBuffer = ANode.attribute(AName).toUtf8(); // a value split into several nodes
        return FBuffer.constData();
    }

    QString Text(const xml::Node &ANode, const char *AName) {
        const char *v = Raw(ANode, AName);
        // A missing attribute gives a null QString rather than an error.
        return v ? QString::fromUtf8(v) : QString();
    }

    // Missing, empty and "NaN" (in any case) read as 0; anything else must be a number.
    double Real(const xml::Node &ANode, const char *AName) {
        // Real only checks that the text parses; ranges come from Finite or from the setters that
        // the caller feeds the value to.
        const char *v = Raw(ANode, AName);
        if (!v)
            return 0.0;
        const char *b = v, *e = v + std::strlen(v);
        Trim(b, e);
        if (b == e || IsNaNText(b, e))
            return 0.0;
        // Example: " 12.5 " is trimmed to "12.5" and gives 12.5, while "12,5x" fails with the
        // quoted text in the message.
        double r = 0.0;
        if (!textformat::ParseInvariantFloat(b, e - b, r))
            Fail(ANode, QStringLiteral("%1 in attribute \"%2\" of <%3> is not a number")
                            .arg(Quoted(b, e), QString::fromLatin1(AName), ANode.name()));
        return r;
    }

    // A real that is not a point coordinate (length, reference point) but must
    // still be a usable number.
    double Finite(const xml::Node &ANode, const char *AName) {
        const double r = Real(ANode, AName);
        // Catches an infinity the parser may accept and any value beyond MaxOffsetCoordinate on
        // either side.
        if (!std::isfinite(r) || std::fabs(r) > MaxOffsetCoordinate)
            Fail(ANode, QStringLiteral("attribute \"%1\" of <%2> is out of range: %3")
                            .arg(QString::fromLatin1(AName), ANode.name(), textformat::FloatToInvariant(r)));
        return r;
    }

    // Missing reads as 0; anything else must be a whole number.
    int Int(const xml::Node &ANode, const char *AName) {
        const char *v = Raw(ANode, AName);
        if (!v)
            return 0;
        const char *b = v, *e = v + std::strlen(v);
        Trim(b, e);
        // from_chars rejects a leading '+', so it is skipped here. Example: "+7" gives 7 and "-7"
        // gives -7, while "+-7" reaches from_chars as "-7" and is rejected by the last test below.
        const char *digits = b < e && *b == '+' ? b + 1 : b;
        long long r = 0;
        // Parsing into long long and range-checking afterwards lets "3000000000" fail with a clear
        // message instead of overflowing; "7.0" fails because stop != e.
        const auto [stop, ec] = std::from_chars(digits, e, r);
        // Unlike Real, a present but empty or blank attribute is an error; only a missing one
        // reads as 0.
        if (b == e || ec != std::errc() || stop != e || r < std::numeric_limits<int>::min() ||
            r > std::numeric_limits<int>::max() || (digits != b && *digits == '-'))
            Fail(ANode, QStringLiteral("%1 in attribute \"%2\" of <%3> is not a whole number")
                            .arg(Quoted(b, e), QString::fromLatin1(AName), ANode.name()));
        return static_cast<int>(r);
    }

    // A missing child element gives the zero vector; missing x, y or z attributes read as 0
    // through Real.
    geometry::TVector Vector(const xml::Node &AParent, const char *AName) {
        const xml::Node n = AParent.firstChildElement(AName);
        if (!n)
            return geometry::MakeVector3D(0, 0, 0);
        return geometry::MakeVector3D(Finite(n, "x"), Finite(n, "y"), Finite(n, "z"));
    }

    // Up to four blank-separated numbers.
    std::array<double, 4> Line(const xml::Node &ANode, const char *AName) {
        // Slots without a token stay 0; tokens after the fourth are not read.
        std::array<double, 4> r{};
        const char *v = Raw(ANode, AName);
        if (!v)
            return r;
        const char *p = v, *end = v + std::strlen(v);
        for (size_t i = 0; i < r.size(); ++i) {
            while (p < end && IsBlank(*p))
                ++p;
            if (p == end)
                break;
            const char *q = p;
            while (q < end && !IsBlank(*q))
                ++q;
            double d = 0.0;
            // A "nan" token stores 0, while an infinite value fails. Example: "1 2 nan" gives {1,
            // 2, 0, 0}.
            if (!IsNaNText(p, q) && (!textformat::ParseInvariantFloat(p, q - p, d) || !std::isfinite(d)))
                Fail(ANode, QStringLiteral("%1 in attribute \"%2\" of <%3> is not a number")
                                .arg(Quoted(p, q), QString::fromLatin1(AName), ANode.name()));
            r[i] = d;
            p = q;
        }
        return r;
    }

private:
    const QString &FSource;
    // Backing storage for Raw's slow path; reused by each call that needs it.
    QByteArray FBuffer;
};

// ---- writing XML without a text conversion per attribute

void SetProp(xmlNodePtr ANode, const char *AName, const char *AValue) {
    // libxml copies the name and value, so the stack buffers of SetReal and SetInt may go away
    // after the call.
    xmlNewProp(ANode, reinterpret_cast<const xmlChar *>(AName), reinterpret_cast<const xmlChar *>(AValue));
}

void SetReal(xmlNodePtr ANode, const char *AName, double AValue) {
    // One byte more than the longest text FloatToInvariantChars writes, for the terminator added
    // below.
    char buf[textformat::kInvariantFloatChars + 1];
    const int n = textformat::FloatToInvariantChars(AValue, buf);
    buf[n] = '\0';
    SetProp(ANode, AName, buf);
}

void SetInt(xmlNodePtr ANode, const char *AName, int AValue) {
    char buf[16];
    // An int needs at most 11 characters ("-2147483648"), so 15 usable bytes always suffice and ec
    // can be ignored; the last byte is kept for the terminator.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, AValue);
    *end = '\0';
    (void)ec;
    SetProp(ANode, AName, buf);
}

xmlNodePtr NewChild(xmlNodePtr AParent, const char *AName) {
    // The null content argument adds an empty element that attributes are then set on.
    return xmlNewChild(AParent, nullptr, reinterpret_cast<const xmlChar *>(AName), nullptr);
}

// Always writes all four values, zeros included, separated by single spaces.
QString LineText(const std::array<double, 4> &ALine) {
    QStringList parts;
    for (double v : ALine)
        parts.append(textformat::FloatToInvariant(v));
    return parts.join(QLatin1Char(' '));
}

// -0.0 also counts as zero, since it compares equal to 0.0.
bool IsZero(const std::array<double, 4> &ALine) {
    return std::all_of(ALine.begin(), ALine.end(), [](double v) { return v == 0.0; });
}

// UTF-8 without a byte order mark; every line, the last one too, ends with '\n'.
void WriteLines(const QString &AFileName, const QStringList &ALines) {
    QByteArray bytes;
    for (const QString &l : ALines) {
        bytes += l.toUtf8();
        bytes += '\n';
    }
    safewrite::WriteFile(AFileName, bytes);
}
} // namespace

// ---------------------------------------------------------------- formats

QString OffsetFormatName(TOffsetFormat AFormat) {
    switch (AFormat) {
    case TOffsetFormat::ofXML: return QStringLiteral("xml");
    case TOffsetFormat::ofText: return QStringLiteral("text");
    case TOffsetFormat::ofBinary: return QStringLiteral("binary");
    case TOffsetFormat::ofOFE: return QStringLiteral("ofe");
    }
    // Only reached for a value outside the four enumerators.
    return QString();
}

TOffsetFormat DetectOffsetFormat(const QByteArray &ABytes, bool OFE) {
    // Only the first character after an optional UTF-8 byte order mark is tested, so whitespace
    // before '<' makes XML detection fail.
    qsizetype start = ABytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (start < ABytes.size() && ABytes[start] == '<')
        return TOffsetFormat::ofXML;
    // A byte below 9 within the first 1024 bytes means binary; tab (9), LF (10) and CR (13) are
    // allowed in text.
    const qsizetype end = std::min<qsizetype>(ABytes.size(), 1024);
    for (qsizetype i = 0; i < end; ++i)
        if (static_cast<unsigned char>(ABytes[i]) < 9)
            return TOffsetFormat::ofBinary;
    // Text and OFE look alike, so the caller's flag, taken from the file suffix in Load, decides
    // between them.
    return OFE ? TOffsetFormat::ofOFE : TOffsetFormat::ofText;
}

// ---------------------------------------------------------------- construction, header, units

TOffsetFile::TOffsetFile() : FAppendages(this) {}

TOffsetFile::~TOffsetFile() {
    // The stations tell their owner when they change; nothing may reach this
    // file while it is taken apart.
    FLoading = true;
    // Order matters: the rudder, appendages and stations are freed after the change callback is
    // dropped and FLoading is set, so SetDirty calls they cause reach no listener.
    OnChange = nullptr;
    FManualRudder.reset();
    FAppendages.Clear();
    FStations.clear();
}

void TOffsetFile::SetFBData(int AIndex, double AMetricValue) {
    // The value is stored in the file's own units. Example: in a non-metric file 0.3048 is stored
    // as 1.0. at() throws std::out_of_range for an index outside FFBData.
    FFBData.at(static_cast<size_t>(AIndex)) = Metric() ? AMetricValue : AMetricValue / FootInMetres;
}

double TOffsetFile::ToMeters(double D) const { return Metric() ? D / 1000.0 : D / 100.0 * FootInMetres; }

double TOffsetFile::ToFeet(double D) const { return Metric() ? D / 1000.0 / FootInMetres : D / 100.0; }

double TOffsetFile::LOA_As(bool AMetric) const {
    // A zero LOA falls back to MaxX() divided by Multiplier().
    const double l = LOA != 0.0 ? LOA : MaxX() / Multiplier();
    if (AMetric == Metric())
        return l;
    // Example: a non-metric LOA of 30 asked for in metric gives 9.144.
    return AMetric ? l * FootInMetres : l / FootInMetres;
}

void TOffsetFile::SetIsFloater(bool AValue) {
    FIsFloater = AValue;
    // Each station is marked dirty as well as the file, so the next query recomputes their derived
    // data under the new setting.
    for (const auto &s : FStations)
        s->SetDirty();
    SetDirty();
}

void TOffsetFile::SetSureClipZ(double AValue) {
    FSureClipZ = AValue;
    for (const auto &s : FStations)
        s->SetDirty();
    SetDirty();
}

// ---------------------------------------------------------------- stations

const std::vector<TStation *> &TOffsetFile::Stations() const {
    // Rebuilt only when the list changed, so that a caller walking the view
    // may ask for it again.
    if (FStationPtrs.size() == FStations.size() &&
        std::equal(FStations.begin(), FStations.end(), FStationPtrs.begin(),
                   [](const std::unique_ptr<TStation> &a, const TStation *b) { return a.get() == b; }))
        return FStationPtrs;
    // The pointers stay valid until a station is added, deleted, sorted or cleared; the check
    // above costs one pass over the list per call.
    FStationPtrs.clear();
    FStationPtrs.reserve(FStations.size());
    for (const auto &s : FStations)
        FStationPtrs.push_back(s.get());
    return FStationPtrs;
}

TStation *TOffsetFile::CreateStation(double AX, int ASID) {
    // If SetX or SetSID throws, the unique_ptr frees the station and the list is left unchanged.
    auto s = std::make_unique<TStation>(this);
    s->SetX(AX);
    s->SetSID(ASID);
    return AddStation(std::move(s));
}

TStation *TOffsetFile::AddStation(std::unique_ptr<TStation> AStation) {
    // A null argument changes nothing and returns nullptr.
    if (!AStation)
        return nullptr;
    TStation *s = AStation.get();
    FStations.push_back(std::move(AStation));
    // A station built for another owner is taken over, so later changes report to this file.
    if (s->Owner() != this)
        s->SetOwner(this);
    SetDirty();
    return s;
}

void TOffsetFile::DeleteStation(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        throw EOffsetError(QStringLiteral("Station index %1 out of bounds (%2 stations)").arg(AIndex).arg(Count()));
    // The station is destroyed, so pointers to it from Stations() or FindStation must not be used
    // afterwards.
    FStations.erase(FStations.begin() + AIndex);
    SetDirty();
}

int TOffsetFile::StationIndex(const TStation *AStation) const {
    for (size_t i = 0; i < FStations.size(); ++i)
        if (FStations[i].get() == AStation)
            return static_cast<int>(i);
    return -1;
}

void TOffsetFile::Sort() {
    // Order is by X, then by SID for stations at the same X.
    auto before = [](const std::unique_ptr<TStation> &a, const std::unique_ptr<TStation> &b) {
        return a->X() < b->X() || (a->X() == b->X() && a->SID() < b->SID());
    };
    // Returning early keeps an already sorted file from being marked dirty, so Save2's sort leaves
    // the loaded state alone.
    if (std::is_sorted(FStations.begin(), FStations.end(), before))
        return;
    // Stable, so stations with equal X and SID keep their relative order.
    std::stable_sort(FStations.begin(), FStations.end(), before);
    SetDirty();
}

TStation *TOffsetFile::FindStation(double AX, int After) const {
    // AX is rounded and compared exactly. After is the index of the last match, or -1 to start.
    // Example: stations at X 100 and 100: FindStation(100.4, -1) gives index 0, then
    // FindStation(100, 0) gives index 1.
    const double x = std::round(AX);
    for (int i = std::max(After + 1, 0); i < Count(); ++i)
        if (Station(i)->X() == x)
            return Station(i);
    return nullptr;
}

std::vector<TStation *> TOffsetFile::StationArrayOf(TDrawSide ASide) const {
    switch (ASide) {
    // Port wants SIDs 0, 1 and 3, starboard 0, 2 and 3; any other SID is never returned.
    case TDrawSide::dsPort: return StationArrayOf({0, 1, 3});
    case TDrawSide::dsStbd: return StationArrayOf({0, 2, 3});
    case TDrawSide::dsBoth: break;
    }
    return StationArrayOf({0, 1, 2, 3});
}

std::vector<TStation *> TOffsetFile::StationArrayOf(std::initializer_list<int> SIDS) const {
    // The result keeps file order.
    std::vector<TStation *> r;
    for (const auto &s : FStations)
        if (std::find(SIDS.begin(), SIDS.end(), s->SID()) != SIDS.end())
            r.push_back(s.get());
    return r;
}

void TOffsetFile::StationChanged(TStation *) { SetDirty(); }

// ---------------------------------------------------------------- appendages, manual rudder

TManualRudder &TOffsetFile::ManualRudder() {
    // Created on first use, so asking for it also creates it.
    if (!FManualRudder)
        FManualRudder = std::make_unique<TManualRudder>(this);
    return *FManualRudder;
}

double TOffsetFile::AppendageStationX(int AIndex) const { return Station(AIndex)->X(); }

// The header fields are left as they are; only stations, rudder and appendages go.
void TOffsetFile::Clear() {
    FStations.clear();
    FManualRudder.reset();
    FAppendages.Clear();
    SetDirty();
}

// ---------------------------------------------------------------- derived data

void TOffsetFile::SetDirty() {
    // Every cached result is dropped here. OnChange is not called while loading or while the
    // destructor runs.
    FDirty = true;
    FHasBox = false;
    FHasOutline = {};
    if (!FLoading && OnChange)
        OnChange(*this);
}

// The bounds are found in passes, so that no station asks the file for data
// that is being computed: first every station's own bounds (points only),
// then the file's bounds and largest half-breadth, then every station's clip
// point (which needs that half-breadth), last the flags (which need the
// stations' clip points and the file's floater line).
void TOffsetFile::RecalcBounds() {
    // Nine slots indexed by the file's TBoundIndex values.
    std::array<double, 9> b;
    b[bMaxZ] = b[bMaxY] = b[bMaxX] = -Inf;
    b[bMinZ] = b[bMinY] = b[bMinX] = b[bActualMinY] = b[bActualMinZ] = b[bFloaterY] = Inf;
    // Starts at 0, so stations whose widest half-breadth is negative leave BMAX at 0.
    double bmax = 0.0;
    for (const auto &s : FStations) {
        const TStation::TBounds &sb = s->BoundsOnly();
        b[bMaxZ] = std::max(b[bMaxZ], sb[TStation::bMaxZ]);
        b[bMinZ] = std::min(b[bMinZ], sb[TStation::bMinZ]);
        b[bMaxY] = std::max(b[bMaxY], sb[TStation::bMaxY]);
        b[bMinY] = std::min(b[bMinY], sb[TStation::bMinY]);
        b[bActualMinY] = std::min(b[bActualMinY], sb[TStation::bActualMinY]);
        b[bActualMinZ] = std::min(b[bActualMinZ], sb[TStation::bActualMinZ]);
        b[bFloaterY] = std::min(b[bFloaterY], sb[TStation::bFloaterY]);
        b[bMaxX] = std::max(b[bMaxX], s->X());
        b[bMinX] = std::min(b[bMinX], s->X());
        bmax = std::max(bmax, sb[TStation::bMaxY]);
    }
    if (FStations.empty()) {
        // With no stations every bound, the floater line included, becomes 0; appendages only
        // widen bounds when stations exist.
        b.fill(0.0);
    } else if (FAppendages.Count() > 0) {
        const geometry::TVector hi = FAppendages.MaxV(), lo = FAppendages.MinV();
        b[bMaxX] = std::max(b[bMaxX], hi.x);
        b[bMaxY] = std::max(b[bMaxY], hi.y);
        b[bMaxZ] = std::max(b[bMaxZ], hi.z);
        b[bMinX] = std::min(b[bMinX], lo.x);
        b[bMinY] = std::min(b[bMinY], lo.y);
        b[bMinZ] = std::min(b[bMinZ], lo.z);
        // The appendages never lower bActualMinZ or bFloaterY.
        b[bActualMinY] = std::min(b[bActualMinY], lo.y);
    }
    // Stored and FDirty cleared before the station pass, so a station that asks the file for its
    // bounds gets these values instead of starting another recalculation.
    FBounds = b;
    FHasBox = false;
    FDirty = false;

    FInBoundsPass = true;
    FPassBMAX = bmax;
    // The pass flag must be cleared when a station throws, or BMAX would keep answering the stale
    // stored value.
    try {
        for (const auto &s : FStations)
            s->RecalcBounds(); // the clip-point search asks BMAX, answered from the pass
    } catch (...) {
        FInBoundsPass = false;
        throw;
    }
    FInBoundsPass = false;

    // Example: two stations whose sheer point is a poke make the file an appendage; at least three
    // stations with an inner Y at Z 0 and no floater line make it a catamaran.
    int pokes = 0, inner = 0;
    for (const auto &s : FStations) {
        if (const TStationPoint *sheer = s->SheerPoint(); sheer && sheer->IsPoke())
            ++pokes;
        if (!s->InterpolateYMu(TMuPart::mInner, 0.0).missing())
            ++inner;
    }
    FIsAppendage = pokes > 1;
    FCatamaran = inner >= 3 && !HasFloater();
}

double TOffsetFile::Bound(TBoundIndex AIndex) const {
    // The cache is rebuilt inside a const method, which is why RecalcBounds is reached through
    // const_cast.
    if (FDirty)
        const_cast<TOffsetFile *>(this)->RecalcBounds();
    // at() throws std::out_of_range for an index outside the nine slots.
    return FBounds.at(static_cast<size_t>(AIndex));
}

// bFloaterY starts at infinity and stays there unless some station reports a finite value, so a
// finite result means a floater line.
bool TOffsetFile::HasFloater() const { return !FStations.empty() && std::isfinite(FloaterY()); }

bool TOffsetFile::IsAppendage() const {
    // Called only for its side effect of bringing the flags up to date.
    Bound(bMaxZ);
    return FIsAppendage;
}

bool TOffsetFile::Catamaran() const {
    Bound(bMaxZ);
    return FCatamaran;
}

const TBoatBox &TOffsetFile::Box() const {
    if (FDirty || !FHasBox) {
        TBoatBox box;
        // The box always spans at least 0 to 100 along X, Y and Z. Example: MinX -5 and MaxX 80
        // give Fore -5 and Aft 100.
        box[TBoatBox::Fore] = std::min(MinX(), 0.0);
        box[TBoatBox::Aft] = std::max(MaxX(), 100.0);
        box[TBoatBox::Top] = std::max(MaxZ(), 100.0);
        box[TBoatBox::Bottom] = std::min(MinZ(), 0.0);
        box[TBoatBox::Left] = std::min(MinY(), 0.0);
        box[TBoatBox::Right] = std::max(MaxY(), 100.0);
        FBox = box;
        FHasBox = true;
    }
    return FBox;
}

void TOffsetFile::ClearBox() { FHasBox = false; }

void TOffsetFile::SetBox(const TOffsetFile &AOther) {
    TBoatBox box = AOther.Box();
    if (AOther.Metric() != Metric()) {
        // 3.048 turns hundredths of a foot into millimetres. Example: an Aft of 100 from a
        // non-metric file becomes 304.8 here.
        const double f = Metric() ? 3.048 : 1.0 / 3.048;
        for (double &v : box.Values)
            v *= f;
    }
    // A dirty file would otherwise rebuild the box at the next Box call and replace the copied
    // values.
    Box(); // the bounds are current, so that the box is not rebuilt over the copy
    FBox = box;
    FHasBox = true;
}

void TOffsetFile::FindClipPoints() {
    // A dirty file needs its bounds first, and RecalcBounds already runs the clip-point pass.
    if (FDirty) {
        RecalcBounds(); // finds every clip point in its passes
        return;
    }
    FInBoundsPass = true;
    // BMAX is read before the flag is set, so it scans the stations rather than returning the
    // stored value.
    FPassBMAX = BMAX();
    try {
        for (const auto &s : FStations)
            s->RecalcBounds();
    } catch (...) {
        FInBoundsPass = false;
        throw;
    }
    FInBoundsPass = false;
}

void TOffsetFile::ClipCanoeBody() {
    FindClipPoints();
    std::vector<bool> keep;
    keep.reserve(FStations.size());
    // Every clip point is read before any station changes, so clipping one station cannot affect
    // another's decision.
    for (const auto &s : FStations)
        keep.push_back(s->ClipPoint() != nullptr);
    // Walking backwards keeps the indices of the stations not yet visited valid after an erase.
    for (size_t i = FStations.size(); i-- > 0;) {
        if (keep[i])
            FStations[i]->ClipCanoeBody();
        else
            FStations.erase(FStations.begin() + static_cast<std::ptrdiff_t>(i));
    }
    SetDirty();
}

double TOffsetFile::MaxArea(bool Clipped) const {
    // With no stations the result is -infinity; MinArea gives +infinity.
    double r = -Inf;
    for (const auto &s : FStations)
        r = std::max(r, s->GetArea(Clipped));
    return r;
}

double TOffsetFile::MinArea() const {
    double r = Inf;
    for (const auto &s : FStations)
        r = std::min(r, s->GetArea(false));
    return r;
}

// Only stations whose widest half-breadth is above 0 count; on a tie the first one wins, and
// nullptr comes back when none qualify.
TStation *TOffsetFile::BMAXStation() const {
    TStation *best = nullptr;
    double bestY = 0.0;
    for (const auto &s : FStations) {
        const double y = s->BoundsOnly()[TStation::bMaxY];
        if (y > bestY) {
            bestY = y;
            best = s.get();
        }
    }
    return best;
}

double TOffsetFile::BMAX() const {
    // Inside a pass the value stored before it is returned; otherwise the stations are scanned on
    // each call.
    if (FInBoundsPass)
        return FPassBMAX;
    const TStation *s = BMAXStation();
    return s ? s->BoundsOnly()[TStation::bMaxY] : 0.0;
}

namespace {
// The mean X and mean sheer height of the stations with a label; false when none.
bool FreeboardMeans(const std::vector<std::unique_ptr<TStation>> &AStations, int ALabel, double &AX, double &AZ) {
    double sx = 0, sz = 0;
    int n = 0;
    for (const auto &s : AStations) {
        if (s->SLabel() != ALabel)
            continue;
        const TStationPoint *sheer = s->SheerPoint();
        if (!sheer)
            continue;
        sx += s->X();
        sz += sheer->Z();
        ++n;
    }
    if (n == 0)
        return false;
    AX = sx / n;
    AZ = sz / n;
    return true;
}
} // namespace

// Label 1 supplies FF and label 2 FA; both labels need at least one station with a sheer point,
// and the mean X values are not used.
bool TOffsetFile::FB0(double &FF, double &FA) const {
    double xf, zf, xa, za;
    if (!FreeboardMeans(FStations, 1, xf, zf) || !FreeboardMeans(FStations, 2, xa, za))
        return false;
    FF = zf;
    FA = za;
    return true;
}

bool TOffsetFile::CalcProfWaterline(double &XF, double &ZF, double &XA, double &ZA) const {
    // The record freeboards are scaled by Multiplier() into the stations' units; if either is
    // zero, both come from FB0 instead.
    double ff = DatFFM() * Multiplier(), fa = DatFAM() * Multiplier();
    if ((ff == 0.0 || fa == 0.0) && !FB0(ff, fa))
        return false;
    double xf, sf, xa, sa;
    if (!FreeboardMeans(FStations, 1, xf, sf) || !FreeboardMeans(FStations, 2, xa, sa))
        return false;
    XF = xf;
    // Example: a sheer mean of 130 and a scaled freeboard of 50 give ZF 80.
    ZF = sf - ff;
    XA = xa;
    ZA = sa - fa;
    return true;
}

// ---------------------------------------------------------------- reading

void TOffsetFile::Load(const QString &AFileName) {
    const QByteArray bytes = inputfile::ReadInputFile(AFileName);
    // The suffix test ignores case, so "hull.OFE" also counts as OFE.
    const bool ofe = QFileInfo(AFileName).suffix().compare(QLatin1String("ofe"), Qt::CaseInsensitive) == 0;
    LoadFromBytes(bytes, ofe, AFileName);
    // The name is stored only after a successful load; a failed load leaves the old name.
    FFilename = AFileName;
}

void TOffsetFile::LoadFromBytes(const QByteArray &ABytes, bool OFE, const QString &ASourceName) {
    // Empty input is rejected before detection, which would otherwise treat it as text.
    if (ABytes.isEmpty())
        throw EFileError(QStringLiteral("%1: the file is empty").arg(ASourceName));
    const TOffsetFormat format = DetectOffsetFormat(ABytes, OFE);
    // The fresh file answers the stations as this one will, so that what the
    // reader derived stays valid when the stations move over.
    auto fresh = std::make_unique<TOffsetFile>();
    // Reading happens on a separate object, so a failure leaves this file unchanged; the settings
    // copied below are ones the stations may ask their owner for while being read.
    fresh->FLoading = true;
    fresh->FIsFloater = FIsFloater;
    fresh->FSureClipZ = FSureClipZ;
    fresh->FOverlayed = FOverlayed;
    fresh->FZero = FZero;
    fresh->FDrawSide = FDrawSide;
    try {
        switch (format) {
        case TOffsetFormat::ofXML: fresh->ReadXML(ABytes, ASourceName); break;
        case TOffsetFormat::ofText: fresh->ReadText(ABytes, ASourceName); break;
        case TOffsetFormat::ofOFE: fresh->ReadOFE(ABytes, ASourceName); break;
        case TOffsetFormat::ofBinary: fresh->ReadBinary(ABytes, ASourceName); break;
        }
    } catch (const EFileError &) {
        throw;
    } catch (const ERavError &e) {
        throw EFileError(QStringLiteral("%1: %2").arg(ASourceName, e.Message()));
    } catch (const std::bad_alloc &) {
        throw EFileError(QStringLiteral("%1: not enough memory to read the file").arg(ASourceName));
    } catch (const std::exception &e) {
        throw EFileError(QStringLiteral("%1: %2").arg(ASourceName, QString::fromLocal8Bit(e.what())));
    }
    // Resets FLoading even when TakeOver or Sort throws, so the file does not stay silent for
    // later changes.
    struct TLoadingFlag {
        bool &Flag;
        explicit TLoadingFlag(bool &AFlag) : Flag(AFlag) { Flag = true; }
        ~TLoadingFlag() { Flag = false; }
    };
    {
        const TLoadingFlag loading(FLoading);
        TakeOver(*fresh);
        FLoadedFormat = format;
        // Set after TakeOver, since TakeOver does not copy the reader's hash.
        FHash = static_cast<int>(qHash(ABytes));
        Sort();
        // The bounds and clip points follow when first asked for.
    }
    // Called after the flag is cleared; the snapshot taken here is what Modified compares against.
    Unmodify();
}

void TOffsetFile::TakeOver(TOffsetFile &AOther) {
    LTime = AOther.LTime;
    LDate = AOther.LDate;
    LMeasurer = AOther.LMeasurer;
    LMachine = AOther.LMachine;
    LFileName = AOther.LFileName;
    LYachtName = AOther.LYachtName;
    LSeries = AOther.LSeries;
    LOA = AOther.LOA;
    Line2 = AOther.Line2;
    Line3 = AOther.Line3;
    LComments = AOther.LComments;
    mastball = AOther.mastball;
    doublekeelbulb = AOther.doublekeelbulb;
    // A load resets the freeboards and the specific gravity; the rest of the
    // record's data stays.
    FFBData[fbDatFFM] = AOther.FFBData[fbDatFFM];
    FFBData[fbDatFAM] = AOther.FFBData[fbDatFAM];
    DatSG = AOther.DatSG;

    FStations = std::move(AOther.FStations);
    // A moved-from vector is valid but its contents are unspecified, so it is cleared explicitly.
    AOther.FStations.clear();
    for (const auto &s : FStations)
        s->SetOwner(this, true);
    FAppendages.Clear();
    FAppendages.TakeItems(AOther.FAppendages);
    FManualRudder.reset();
    // The rudder is rebuilt from the other file's eight values rather than moved, so it is owned
    // by this file from the start.
    if (AOther.FManualRudder) {
        std::array<double, 8> values{};
        for (int i = 0; i < 8; ++i)
            values[static_cast<size_t>(i)] = AOther.FManualRudder->Value(i);
        ManualRudder().Init(values);
    }
    SetDirty();
}

void TOffsetFile::ReadXML(const QByteArray &ABytes, const QString &ASourceName) {
    // Only the first <offset> under the document element is read.
    const xml::Document doc = xml::Document::parseText(ABytes, ASourceName);
    const xml::Node root = doc.root();
    const xml::Node offset = root.firstChildElement("offset");
    if (!offset)
        throw EFileError(QStringLiteral("%1, line %2: the document element <%3> has no \"offset\" element")
                             .arg(ASourceName)
                             .arg(root.line())
                             .arg(root.name()));
    // Hash of the whole input; LoadFromBytes sets it again after the takeover.
    FHash = static_cast<int>(qHash(ABytes));
    TXmlReader r(ASourceName);
    LTime = r.Text(offset, "time");
    LDate = r.Text(offset, "date");
    LMeasurer = r.Text(offset, "measurer");
    LMachine = r.Int(offset, "machine");
    LFileName = r.Text(offset, "filename");
    LYachtName = r.Text(offset, "yachtname");
    LSeries = r.Int(offset, "series");
    LOA = r.Finite(offset, "loa");
    // Missing <comments> gives a null QString.
    const xml::Node comments = offset.firstChildElement("comments");
    LComments = comments ? comments.text() : QString();
    mastball = r.Vector(offset, "mastball");
    doublekeelbulb = r.Vector(offset, "doublekeelbulb");
    // Without <legacy>, Line2 and Line3 keep their current values, the defaults on a fresh file.
    if (const xml::Node legacy = offset.firstChildElement("legacy")) {
        Line2 = r.Line(legacy, "line2");
        Line3 = r.Line(legacy, "line3");
    }

    // Counts only <station> elements, from 1, to name the station in error messages.
    int stationNo = 0;
    for (xml::Node sn = offset.firstChildElement(); sn; sn = sn.nextSiblingElement()) {
        if (!sn.nameIs("station", true))
            continue;
        ++stationNo;
        auto st = std::make_unique<TStation>(this);
        // All attributes are parsed before the setters run, so a parse error names the attribute
        // and a setter error is re-thrown below with the station number.
        const double x = r.Real(sn, "x");
        const int label = r.Int(sn, "label");
        const int sid = r.Int(sn, "id");
        try {
            st->SetX(x);
            st->SetSID(sid);
            st->SetSLabel(label);
        } catch (const EOffsetError &e) {
            r.Fail(sn, QStringLiteral("station %1: %2").arg(stationNo).arg(e.Message()));
        }
        int pointNo = 0;
        // Other child elements of a station are skipped.
        for (xml::Node pn = sn.firstChildElement(); pn; pn = pn.nextSiblingElement()) {
            if (!pn.nameIs("point", true))
                continue;
            ++pointNo;
            const double y = r.Real(pn, "y");
            const double z = r.Real(pn, "z");
            const int code = r.Int(pn, "code");
            auto p = std::make_unique<TStationPoint>();
            try {
                p->SetY(y);
                p->SetZ(z);
                p->SetCode(code);
            } catch (const EOffsetError &e) {
                r.Fail(pn, QStringLiteral("station %1, point %2: %3").arg(stationNo).arg(pointNo).arg(e.Message()));
            }
            st->Add(std::move(p));
        }
        FStations.push_back(std::move(st));
    }

    try {
        // The appendages come from the same <offset> element, after the stations.
        FAppendages.Load(offset);
    } catch (const EFileError &) {
        throw;
    } catch (const ERavError &e) {
        throw EFileError(QStringLiteral("%1: %2").arg(ASourceName, e.Message()));
    }
    SetDirty();
}

// ---------------------------------------------------------------- writing

void TOffsetFile::ToXML(xml::Node R) const {
    // The writer sets attributes in a fixed order; mastball and doublekeelbulb are always written,
    // even as zero vectors.
    xmlNodePtr o = NewChild(R.raw(), "offset");
    xml::Node offset(o);
    offset.setAttribute("time", LTime);
    offset.setAttribute("date", LDate);
    offset.setAttribute("measurer", LMeasurer);
    SetInt(o, "machine", LMachine);
    offset.setAttribute("filename", LFileName);
    offset.setAttribute("yachtname", LYachtName);
    SetInt(o, "series", LSeries);
    SetReal(o, "loa", LOA);
    xml::Node(NewChild(o, "comments")).setText(LComments);
    for (const auto &[name, v] : {std::pair{"mastball", mastball}, std::pair{"doublekeelbulb", doublekeelbulb}}) {
        xmlNodePtr n = NewChild(o, name);
        SetReal(n, "x", v.x);
        SetReal(n, "y", v.y);
        SetReal(n, "z", v.z);
    }
    // <legacy> appears only when a line holds a non-zero value, so files without it round-trip
    // without one.
    if (!IsZero(Line2) || !IsZero(Line3)) {
        xml::Node legacy(NewChild(o, "legacy"));
        legacy.setAttribute("line2", LineText(Line2));
        legacy.setAttribute("line3", LineText(Line3));
    }
    for (const auto &s : FStations) {
        xmlNodePtr sn = NewChild(o, "station");
        SetReal(sn, "x", s->X());
        SetInt(sn, "label", s->SLabel());
        SetInt(sn, "id", s->SID());
        for (int i = 0; i < s->Count(); ++i) {
            const TStationPoint *p = s->Point(i);
            xmlNodePtr pn = NewChild(sn, "point");
            SetReal(pn, "y", p->Y());
            SetReal(pn, "z", p->Z());
            SetInt(pn, "code", p->Code());
        }
    }
    FAppendages.ToXML(offset);
}

QByteArray TOffsetFile::ToXMLBytes() const {
    // The document element is named "ZAN" and holds the <offset> element written by ToXML.
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    ToXML(doc.root());
    return doc.toBytes();
}

QStringList TOffsetFile::BackupFileNames(const QString &AFileName) {
    const QFileInfo info(AFileName);
    // Only the last suffix is dropped. Example: "hull.off" gives "hull.obk001" through
    // "hull.obk999"; a name with no suffix has ".obk001" appended.
    const QString base =
        info.suffix().isEmpty() ? AFileName : AFileName.left(AFileName.size() - info.suffix().size() - 1);
    QStringList names;
    names.reserve(999);
    for (int i = 1; i <= 999; ++i)
        names.append(base + QString::asprintf(".obk%3.3d", i));
    return names;
}

void TOffsetFile::Save2(const QString &AFileName) {
    // An empty argument saves under the name from the last load or save; with neither, it throws.
    const QString name = AFileName.isEmpty() ? FFilename : AFileName;
    if (name.isEmpty())
        throw EFileError(QStringLiteral("The offset file has no name to be saved under"));
    // Stations are written in sorted order; the sort marks the file dirty only if the order
    // changed.
    Sort();
    safewrite::TWriteOptions options;
    options.backupNames = [](const QString &file) { return BackupFileNames(file); };
    // The output is always XML, whatever format was loaded, and the snapshot that Modified
    // compares against is not renewed here.
    safewrite::WriteFile(name, ToXMLBytes(), options);
    FFilename = name;
}

// ALossy and ADropped are passed only to the non-XML writers.
QByteArray TOffsetFile::ToBytes(TOffsetFormat AFormat, bool ALossy, QStringList *ADropped) const {
    switch (AFormat) {
    case TOffsetFormat::ofText: return ToText(ALossy, ADropped);
    case TOffsetFormat::ofOFE: return ToOFE(ALossy, ADropped);
    case TOffsetFormat::ofBinary: return ToBinary(ALossy, ADropped);
    case TOffsetFormat::ofXML: break;
    }
    return ToXMLBytes();
}

// ---------------------------------------------------------------- CSV

void TOffsetFile::ToCSV(QStringList &Strings) const {
    // Lines are appended to what the caller passes in; the header comes first, then one line per
    // point in station order.
    Strings.append(QStringLiteral("X,Y,Z"));
    for (const auto &s : FStations)
        for (int i = 0; i < s->Count(); ++i)
            Strings.append(s->Point(i)->ToCSV());
}

void TOffsetFile::SaveAsCSV(const QString &AFileName) const {
    QStringList lines;
    ToCSV(lines);
    WriteLines(AFileName, lines);
}

QStringList TOffsetFile::AreasCSV() const {
    QStringList lines{QStringLiteral("X,Area,Clipped")};
    for (const auto &s : FStations) {
        const double area = s->GetArea(false);
        const double clipped = s->GetArea(true);
        // One decimal per value. Example: a station at X 250 with areas 1234.56 and 987.65 gives
        // "250.0,1234.6,987.7".
        lines.append(QString::asprintf("%.1f,%.1f,%.1f", s->X(), area, clipped));
    }
    return lines;
}

void TOffsetFile::SaveAreasAsCSV(const QString &AFileName) const { WriteLines(AFileName, AreasCSV()); }

// ---------------------------------------------------------------- digests

QByteArray TOffsetFile::HeaderStream() const {
    QByteArray s;
    AddHeaderToStream(s);
    return s;
}

void TOffsetFile::AddHeaderToStream(QByteArray &AStream) const {
    // Texts are trimmed, so leading or trailing blanks do not change the header digest; the field
    // order is fixed, and changing it changes every stored digest.
    PutText(AStream, LTime.trimmed());
    PutText(AStream, LDate.trimmed());
    PutText(AStream, LMeasurer.trimmed());
    PutInt32(AStream, LMachine);
    PutText(AStream, LFileName.trimmed());
    PutText(AStream, LYachtName.trimmed());
    PutDouble(AStream, LOA);
    PutInt32(AStream, LSeries);
    PutVector(AStream, mastball);
    PutVector(AStream, doublekeelbulb);
}

void TOffsetFile::AddStationsToStream(QByteArray &AStream) const {
    // Each station takes 12 bytes (8 for X, 2 for SID, 2 for label) and each point 18 (8 for Z, 8
    // for Y, 2 for code). Example: a station with 3 points takes 66 bytes.
    qsizetype size = 0;
    for (const auto &s : FStations)
        size += 12 + 18 * static_cast<qsizetype>(s->Count());
    const qsizetype start = AStream.size();
    AStream.resize(start + size);
    // The stream is sized once and then filled through out, which must end exactly at the new end.
    char *out = AStream.data() + start;
    auto i16 = [&out](int v) {
        const qint16 le = qToLittleEndian(static_cast<qint16>(v));
        std::memcpy(out, &le, 2);
        out += 2;
    };
    auto f64 = [&out](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        bits = qToLittleEndian(bits);
        std::memcpy(out, &bits, 8);
        out += 8;
    };
    for (const auto &s : FStations) {
        f64(s->X());
        i16(s->SID());
        i16(s->SLabel());
        for (int i = 0; i < s->Count(); ++i) {
            const TStationPoint *p = s->Point(i);
            // Z is written before Y, the reverse of the XML attribute order.
            f64(p->Z());
            f64(p->Y());
            i16(p->Code());
        }
    }
}

// Header, appendages and stations in this order; SHA256 hashes this whole stream.
QByteArray TOffsetFile::DigestStream() const {
    QByteArray s;
    AddHeaderToStream(s);
    FAppendages.AddToStream(s);
    AddStationsToStream(s);
    return s;
}

QString TOffsetFile::SHA_Header() const { return Sha256Hex(HeaderStream()); }

QString TOffsetFile::SHA_Appendages() const {
    QByteArray s;
    FAppendages.AddToStream(s);
    return Sha256Hex(s);
}

QString TOffsetFile::SHA_Stations() const {
    QByteArray s;
    AddStationsToStream(s);
    return Sha256Hex(s);
}

QString TOffsetFile::SHA256() const { return Sha256Hex(DigestStream()); }

const QString &TOffsetFile::LoadedSHA256() const {
    // Computed once from the snapshot; Unmodify clears it, so the next call hashes the new
    // snapshot. An empty result means no snapshot was taken.
    if (FLoadedSHA256.isEmpty() && !FLoadedStream.isEmpty())
        FLoadedSHA256 = Sha256Hex(FLoadedStream);
    return FLoadedSHA256;
}

// State outside the digest that still counts as a change: comments written with their length
// first, the two legacy lines, and each appendage's ParentID, Fraction and SwingAngle.
QByteArray TOffsetFile::ExtraState() const {
    QByteArray s;
    PutInt32(s, static_cast<int>(LComments.size()));
    PutText(s, LComments);
    for (double v : Line2)
        PutDouble(s, v);
    for (double v : Line3)
        PutDouble(s, v);
    PutInt32(s, FAppendages.Count());
    for (int i = 0; i < FAppendages.Count(); ++i) {
        const TAppendage *a = FAppendages[i];
        PutInt32(s, a->ParentID);
        PutDouble(s, a->Fraction);
        PutDouble(s, a->SwingAngle);
    }
    return s;
}

// Both streams are rebuilt on each call, so the cost grows with the number of points.
bool TOffsetFile::Modified() const { return DigestStream() != FLoadedStream || ExtraState() != FLoadedExtra; }

void TOffsetFile::Unmodify() {
    FLoadedStream = DigestStream();
    FLoadedSHA256.clear();
    FLoadedExtra = ExtraState();
}

// ---------------------------------------------------------------- metric conversion

void TOffsetFile::ConvertToMetric() {
    // Throws before touching anything when the file is already metric.
    if (Metric())
        throw EOffsetError(QStringLiteral("Offset is already metric!"));
    // Every new coordinate is checked before the first one is stored.
    for (const auto &s : FStations) {
        RoundCoordinate(s->X() * 3.048, "X");
        for (int i = 0; i < s->Count(); ++i) {
            RoundCoordinate(s->Point(i)->Y() * 3.048, "Y");
            RoundCoordinate(s->Point(i)->Z() * 3.048, "Z");
        }
    }
    auto convert = [](geometry::TVector &v) {
        // Example: 100 hundredths of a foot become 304.8 mm, rounded to 305.
        v.x = std::round(v.x * 3.048);
        v.y = std::round(v.y * 3.048);
        v.z = std::round(v.z * 3.048);
    };
    // LOA is in feet here and becomes metres, matching LOA_As.
    LOA *= FootInMetres;
    convert(mastball);
    convert(doublekeelbulb);
    // The record's data was converted to feet when it was set.
    for (double &v : FFBData)
        v *= FootInMetres;
    FAppendages.ConvertToMetric();
    for (const auto &s : FStations)
        s->ConvertToMetric();
    // Set after every value has been converted.
    LMachine = 1;
    SetDirty();
}
