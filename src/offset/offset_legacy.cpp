// The legacy offset formats: the text file (.off), its whitespace variant
// (.ofe) and the binary file, read into a fresh TOffsetFile and written back.
//
// The readers work on the bytes: lines are split without building strings,
// numbers are parsed in place, and no count read from a file is trusted before
// the lines or bytes it promises are there. Every refusal is an EFileError
// naming the file and the line or byte offset.
//
// The writers produce what the readers read back unchanged. What a format
// cannot hold is listed by Unholdable; a writer refuses such a file unless it
// is asked to drop (or cut) those things, in which case it names them.

#include "offset/offset_file.h"

#include "core/text_format.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// ---------------------------------------------------------------- bytes and lines

struct TSpan {
    const char *b = nullptr;
    const char *e = nullptr;
    qsizetype size() const { return e - b; }
    bool empty() const { return b == e; }
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

TSpan Trim(TSpan s) {
    while (s.b < s.e && IsBlank(*s.b))
        ++s.b;
    while (s.e > s.b && IsBlank(s.e[-1]))
        --s.e;
    return s;
}

bool IsBlankLine(TSpan s) { return Trim(s).empty(); }

// The lines of a file, split at line feeds (a carriage return before one
// dropped; a UTF-8 byte-order mark at the start skipped), walked in order.
class TLines {
public:
    explicit TLines(const QByteArray &ABytes) {
        FBegin = ABytes.constData();
        FEnd = FBegin + ABytes.size();
        if (FEnd - FBegin >= 3 && std::memcmp(FBegin, "\xEF\xBB\xBF", 3) == 0)
            FBegin += 3;
        const qsizetype feeds = std::count(FBegin, FEnd, '\n');
        const qsizetype count = feeds + (FEnd > FBegin && FEnd[-1] != '\n' ? 1 : 0);
        FCount = static_cast<int>(std::min<qsizetype>(count, std::numeric_limits<int>::max() / 2));
        FPos = FBegin;
    }
    int Count() const { return FCount; }
    bool AllBlank() const { return std::all_of(FBegin, FEnd, [](char c) { return IsBlank(c) || c == '\n'; }); }
    // Line AIndex (0-based, below Count()); the next line is found fastest.
    TSpan operator[](int AIndex) {
        if (AIndex < FIndex) {
            FIndex = 0;
            FPos = FBegin;
        }
        TSpan line;
        do {
            const char *nl = static_cast<const char *>(std::memchr(FPos, '\n', static_cast<size_t>(FEnd - FPos)));
            const char *stop = nl ? nl : FEnd;
            line = {FPos, stop > FPos && stop[-1] == '\r' ? stop - 1 : stop};
            FPos = nl ? nl + 1 : FEnd;
        } while (FIndex++ < AIndex);
        return line;
    }

private:
    const char *FBegin = nullptr;
    const char *FEnd = nullptr;
    const char *FPos = nullptr;
    int FIndex = 0; // of the line FPos starts
    int FCount = 0;
};

// Fields separated by one character (commas).
void SplitFields(TSpan s, char sep, std::vector<TSpan> &out) {
    out.clear();
    const char *p = s.b;
    while (true) {
        const char *c = static_cast<const char *>(std::memchr(p, sep, static_cast<size_t>(s.e - p)));
        if (!c) {
            out.push_back({p, s.e});
            return;
        }
        out.push_back({p, c});
        p = c + 1;
    }
}

// Fields separated by runs of blanks.
void SplitBlanks(TSpan s, std::vector<TSpan> &out) {
    out.clear();
    const char *p = s.b;
    while (p < s.e) {
        while (p < s.e && IsBlank(*p))
            ++p;
        if (p == s.e)
            break;
        const char *q = p;
        while (q < s.e && !IsBlank(*q))
            ++q;
        out.push_back({p, q});
        p = q;
    }
}

// 1-based columns from..to of a line (as far as the line reaches).
TSpan Columns(TSpan line, int from, int to) {
    const qsizetype n = line.size();
    const qsizetype b = std::min<qsizetype>(from - 1, n);
    const qsizetype e = std::min<qsizetype>(to, n);
    return {line.b + b, line.b + std::max(b, e)};
}

// A field quoted in a message: at most 40 characters, as Latin-1 when it is
// no UTF-8.
QString Quoted(TSpan s) {
    s = Trim(s);
    const qsizetype n = std::min<qsizetype>(s.size(), 40);
    QString t = QString::fromUtf8(s.b, n);
    if (t.contains(QChar::ReplacementCharacter))
        t = QString::fromLatin1(s.b, n);
    for (QChar &c : t)
        if (c.unicode() < 0x20)
            c = QLatin1Char('?');
    return QLatin1Char('"') + t + (s.size() > n ? QStringLiteral("…\"") : QStringLiteral("\""));
}

// ---------------------------------------------------------------- numbers

enum class TParse { ok, bad, range };

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= MaxOffsetCoordinate; }

// A number: trimmed, every blank inside removed, "." as decimal separator.
// `range` for a number that is not finite or lies beyond ±1e9.
TParse ParseNumber(TSpan s, double &v) {
    s = Trim(s);
    if (s.empty() || s.size() > 64)
        return TParse::bad;
    // the common case: plain ASCII without blanks or a leading "+"
    if (*s.b != '+' && std::none_of(s.b, s.e, [](char c) { return IsBlank(c) || static_cast<unsigned char>(c) >= 0x80; })) {
        const auto [stop, ec] = std::from_chars(s.b, s.e, v);
        if (stop != s.e)
            return TParse::bad;
        if (ec == std::errc::result_out_of_range)
            return TParse::range;
        if (ec != std::errc())
            return TParse::bad;
        v += 0.0; // "-0" reads 0: every other form of the file writes it so
        return Usable(v) ? TParse::ok : TParse::range;
    }
    char buf[64];
    qsizetype n = 0;
    for (const char *p = s.b; p < s.e; ++p)
        if (!IsBlank(*p))
            buf[n++] = *p;
    if (!textformat::ParseInvariantFloat(buf, n, v))
        return TParse::bad;
    v += 0.0;
    return Usable(v) ? TParse::ok : TParse::range;
}

// A whole number in plain decimal (optional sign, digits only), trimmed.
bool ParseInteger(TSpan s, long long &v) {
    s = Trim(s);
    const char *p = s.b;
    if (p < s.e && (*p == '+' || *p == '-'))
        ++p;
    if (p == s.e || s.e - p > 15)
        return false;
    for (const char *q = p; q < s.e; ++q)
        if (*q < '0' || *q > '9')
            return false;
    long long r = 0;
    std::from_chars(p, s.e, r);
    v = *s.b == '-' ? -r : r;
    return true;
}

// An integer field of the header: a number (blanks inside removed) truncated
// toward zero; false when it is no number or lies beyond ±1e9.
bool ParseIntField(const QString &s, int &v) {
    const QByteArray b = s.toUtf8();
    double d = 0;
    if (ParseNumber(TSpan{b.constData(), b.constData() + b.size()}, d) != TParse::ok)
        return false;
    v = static_cast<int>(std::trunc(d));
    return true;
}

// A value as the "%.3f" text of a 32-bit float reads back (how the binary
// file's real numbers have always been taken).
double ThreeDecimals(float f) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, 3);
    if (r.ec != std::errc())
        return static_cast<double>(f);
    double v = 0;
    std::from_chars(buf, r.ptr, v);
    return v + 0.0; // no negative zero
}

// The value a real number of the header reads back as from a binary file.
double BinaryReal(double v) { return Usable(v) ? ThreeDecimals(static_cast<float>(v)) : 0.0; }

void AppendNumber(QByteArray &out, double v) {
    char buf[textformat::kInvariantFloatChars];
    out.append(buf, textformat::FloatToInvariantChars(v, buf));
}

void AppendInt(QByteArray &out, long long v, int width = 0) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    for (qsizetype pad = width - (r.ptr - buf); pad > 0; --pad)
        out.append(' ');
    out.append(buf, r.ptr - buf);
}

// ---------------------------------------------------------------- texts of the header

// Characters a document cannot carry (control characters, the two
// non-characters U+FFFE/U+FFFF and unpaired surrogates) become blanks; the
// invisible U+FEFF (a byte-order mark), which other readers drop where it
// starts a text, is dropped everywhere.
QString CleanText(QString s) {
    s.remove(QChar(0xFEFF));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        bool bad = (u < 0x20 && u != '\t') || u == 0xFFFE || u == 0xFFFF;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
                ++i;
            else
                bad = true;
        } else if (QChar::isLowSurrogate(u)) {
            bad = true;
        }
        if (bad)
            s[i] = QLatin1Char(' ');
    }
    return s;
}

// A header line's text: UTF-8 when it is valid UTF-8, else Latin-1.
QString DecodeText(TSpan s) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8.decode(QByteArrayView(s.b, s.size()));
    if (utf8.hasError())
        t = QString::fromLatin1(s.b, s.size());
    return CleanText(t);
}

// ---------------------------------------------------------------- errors

[[noreturn]] void Fail(const QString &source, const QString &what) {
    throw EFileError(QStringLiteral("%1: %2").arg(source, what));
}

QString LineText(int line) { return QStringLiteral("line %1").arg(line); }
QString ByteText(qsizetype pos) { return QStringLiteral("byte %1").arg(pos); }

// The station count of line `line`, checked before anything is built from
// it: an integer, not negative, and no more stations than the lines after it
// can hold (each takes a line and at least one point line).
long long StationCount(const QString &source, TSpan field, int line, int linesLeft) {
    long long n = 0;
    if (!ParseInteger(field, n))
        Fail(source, QStringLiteral("%1: %2 is not a valid integer value (the station count)")
                         .arg(LineText(line), Quoted(field)));
    if (n < 0)
        Fail(source, QStringLiteral("%1: the station count %2 is negative").arg(LineText(line)).arg(n));
    if (n > linesLeft / 2)
        Fail(source, QStringLiteral("%1: the station count %2 needs at least %3 more lines, the file has %4")
                         .arg(LineText(line))
                         .arg(n)
                         .arg(n * 2)
                         .arg(linesLeft));
    return n;
}

// A station's point count, checked before anything is built from it: none
// ends the load, more than the lines left is the station line's fault.
template <class TStationFail>
void CheckPointCount(const QString &source, int stationNo, long long n, int linesLeft, TStationFail stationFail) {
    if (n == 0)
        Fail(source, QStringLiteral("Station %1 has no points. Load operation aborted.").arg(stationNo));
    if (n > linesLeft)
        stationFail(QStringLiteral("%1 points, but the file ends %2 lines later").arg(n).arg(linesLeft));
}

// A point read from a line, added to its station; what the setters refuse is
// returned as the line's fault (empty when the point was added).
QString AddReadPoint(TStation &st, double z, double y, int code) {
    auto p = std::make_unique<TStationPoint>();
    try {
        p->SetZ(z);
        p->SetY(y);
        p->SetCode(code);
        st.Add(std::move(p));
    } catch (const ERavError &e) {
        return e.Message();
    }
    return QString();
}

[[noreturn]] void PointFail(const QString &source, long long pi, int stationNo, int line, const QString &bad) {
    Fail(source, QStringLiteral("While reading point %1 in station %2 (line %3): %4")
                     .arg(pi + 1)
                     .arg(stationNo)
                     .arg(line)
                     .arg(bad));
}

QString NotANumber(TSpan s) { return QStringLiteral("%1 is not a valid number").arg(Quoted(s)); }
QString OutOfRange(TSpan s) {
    return QStringLiteral("%1 is not a usable value (a finite number within ±1e9 is expected)").arg(Quoted(s));
}

// A number that must be there: the inner message of a refusal, empty when read.
QString NeedNumber(TSpan s, double &v) {
    switch (ParseNumber(s, v)) {
    case TParse::ok: return {};
    case TParse::bad: return NotANumber(s);
    case TParse::range: return OutOfRange(s);
    }
    return {};
}

// A number that reads 0 when it is no number; one beyond ±1e9 (or not finite)
// refuses the file.
double NumberOrZero(TSpan s, const QString &source, int line) {
    double v = 0;
    switch (ParseNumber(s, v)) {
    case TParse::ok: return v;
    case TParse::bad: return 0.0;
    case TParse::range: Fail(source, QStringLiteral("%1: %2").arg(LineText(line), OutOfRange(s)));
    }
    return 0.0;
}

// A count: a number truncated toward zero, never negative.
QString NeedCount(TSpan s, long long &n) {
    double v = 0;
    const QString bad = NeedNumber(s, v);
    if (!bad.isEmpty())
        return bad;
    n = static_cast<long long>(std::trunc(v));
    if (n < 0)
        return QStringLiteral("the point count %1 is negative").arg(n);
    return {};
}

// An integer field (SID, label, code) taken from a number truncated toward
// zero; the setters refuse what is out of their range.
QString NeedInt(TSpan s, int &n, bool blankIsZero) {
    s = Trim(s);
    if (blankIsZero && s.empty()) {
        n = 0;
        return {};
    }
    // the common case: a few plain digits
    if (!s.empty() && s.size() <= 6 && std::all_of(s.b, s.e, [](char c) { return c >= '0' && c <= '9'; })) {
        std::from_chars(s.b, s.e, n);
        return {};
    }
    double v = 0;
    const QString bad = NeedNumber(s, v);
    if (!bad.isEmpty())
        return bad;
    n = static_cast<int>(std::clamp(std::trunc(v), -1e6, 1e6));
    return {};
}

// ---------------------------------------------------------------- the manual rudder line

// The rudder line's values run CLDist, CG, Span, RootChord, TipChord,
// RootThick, TipThick, Angle; the manual rudder's index of each.
constexpr int kRudderLineIndex[8] = {TManualRudder::CLDist, TManualRudder::CG,       TManualRudder::Span,
                                     TManualRudder::RootChord, TManualRudder::TipChord, TManualRudder::RootThick,
                                     TManualRudder::TipThick, TManualRudder::Angle};

// The rudder line's values (in the order of the line, file units but for the
// angle) an appendage stands for, when it has the form a rudder line gives.
bool RudderLineOf(const TAppendage &a, std::array<double, 8> &line) {
    if (a.AppType != 2 || a.Count() != 2 || a.ID != 1)
        return false;
    const TAppendageStrip *root = a.Strip(0);
    const TAppendageStrip *tip = a.Strip(1);
    line = {a.ParentAnchor.y, a.ParentAnchor.x, -tip->Lead.z, root->Chord.x,
            tip->Chord.x,     root->Thickness,  tip->Thickness, a.Rotation.x};
    if (!(line[1] > 0))
        return false;
    for (double v : line)
        if (!Usable(v))
            return false;
    return true;
}

std::unique_ptr<TAppendage> RudderOf(TOffsetFile &f, bool &usable);

bool EqualXYZ(const geometry::TVector &a, const geometry::TVector &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameAppendage(const TAppendage &a, const TAppendage &b) {
    if (a.ID != b.ID || a.ParentID != b.ParentID || a.AppType != b.AppType ||
        a.LocalCoordinateSystem != b.LocalCoordinateSystem || !EqualXYZ(a.ClientAnchor, b.ClientAnchor) ||
        !EqualXYZ(a.ParentAnchor, b.ParentAnchor) || !EqualXYZ(a.PowerAxis1, b.PowerAxis1) ||
        !EqualXYZ(a.PowerAxis2, b.PowerAxis2) || !EqualXYZ(a.Rotation, b.Rotation) || a.Fraction != b.Fraction ||
        a.SwingAngle != b.SwingAngle || a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TAppendageStrip *s = a.Strip(i);
        const TAppendageStrip *t = b.Strip(i);
        if (s->Code() != t->Code() || !EqualXYZ(s->Lead, t->Lead) || !EqualXYZ(s->Chord, t->Chord) ||
            s->Thickness != t->Thickness)
            return false;
    }
    return true;
}

// How a written value reads back: the text's shortest form, or the binary
// trailer's 32-bit float taken to three decimals.
double WrittenRudderValue(double v, bool binary) {
    if (!binary) {
        double r = 0;
        char buf[textformat::kInvariantFloatChars];
        const int n = textformat::FloatToInvariantChars(v, buf);
        return textformat::ParseInvariantFloat(buf, n, r) ? r : 0.0;
    }
    return ThreeDecimals(static_cast<float>(v));
}

// The appendage a rudder line (text) or trailer (binary) would give back
// exactly, −1 when none; `written` receives the values to write (metres or
// feet, the angle in degrees; the binary trailer leaves the angle out).
int RudderAppendage(const TOffsetFile &f, bool binary, std::array<double, 8> &written) {
    const TAppendageList &list = f.Appendages();
    for (int i = 0; i < list.Count(); ++i) {
        std::array<double, 8> line{};
        if (!RudderLineOf(*list[i], line))
            continue;
        if (binary && line[7] != 0.0)
            continue;
        // read it back as the reader would: the stations as written, then the line
        TOffsetFile back;
        back.LMachine = f.LMachine;
        for (TStation *s : f.Stations()) {
            if (s->Count() == 0)
                continue; // not written
            auto copy = std::make_unique<TStation>(&back);
            copy->CopyFrom(*s);
            back.AddStation(std::move(copy));
        }
        std::array<double, 8> values{};
        std::array<double, 8> out{};
        for (int k = 0; k < 8; ++k) {
            if (k < 7) {
                out[k] = line[k] / f.Multiplier();
                values[kRudderLineIndex[k]] = WrittenRudderValue(out[k], binary) * f.Multiplier();
            } else {
                out[k] = line[k];
                values[kRudderLineIndex[k]] = binary ? 0.0 : WrittenRudderValue(line[k], false);
            }
        }
        back.ManualRudder().Init(values);
        if (!back.ManualRudder().Active())
            continue;
        bool usable = true;
        const std::unique_ptr<TAppendage> made = RudderOf(back, usable);
        if (usable && SameAppendage(*made, *list[i])) {
            written = out;
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- what the formats cannot hold

QString StationName(int AIndex) { return QStringLiteral("station %1").arg(AIndex + 1); }
QString PointName(int AStation, int APoint) {
    return QStringLiteral("station %1 point %2").arg(AStation + 1).arg(APoint + 1);
}

struct THeaderText {
    const char *name;
    const QString *text;
    int binaryLength;
};

std::array<THeaderText, 5> HeaderTexts(const TOffsetFile &f) {
    return {{{"time", &f.LTime, 9},
             {"date", &f.LDate, 9},
             {"measurer", &f.LMeasurer, 5},
             {"file name", &f.LFileName, 7},
             {"yacht name", &f.LYachtName, 24}}};
}

bool HasControl(const QString &s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 && c.unicode() != '\t'; });
}

// A header text as the text file holds it: commas and control characters
// become blanks.
QString TextHeaderField(const QString &s) {
    QString t = CleanText(s);
    t.replace(QLatin1Char(','), QLatin1Char(' '));
    return t;
}

bool IsLatin1(const QString &s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Bytes a file starts with that make it read as an XML file: "<", after a
// UTF-8 byte-order mark or not.
bool StartsLikeXml(const QByteArray &b) { return b.startsWith('<') || b.startsWith("\xEF\xBB\xBF<"); }

// The bytes of a header text in the binary file: Latin-1 ("?" for what it has
// not), control characters as blanks, cut to its field and padded with blanks.
QByteArray BinaryHeaderField(const QString &s, int length, bool first) {
    const QString t = CleanText(s);
    QByteArray b = t.toLatin1().left(length);
    if (first && StartsLikeXml(b))
        b[0] = ' ';
    b.append(QByteArray(length - b.size(), ' '));
    return b;
}

void AddValueItems(const TOffsetFile &f, bool binary, QStringList &r) {
    auto check = [&](double v, const QString &name) {
        if (!Usable(v))
            r << QStringLiteral("%1 %2 (beyond ±1e9)").arg(name, textformat::FloatToInvariant(v));
        else if (binary && BinaryReal(v) != v)
            r << QStringLiteral("%1 %2 (a 32-bit number to three decimals)").arg(name, textformat::FloatToInvariant(v));
    };
    check(f.LOA, QStringLiteral("LOA"));
    for (int i = 0; i < 4; ++i)
        check(f.Line2[static_cast<size_t>(i)], QStringLiteral("line 2 value %1").arg(i + 1));
    for (int i = 0; i < 4; ++i)
        check(f.Line3[static_cast<size_t>(i)], QStringLiteral("line 3 value %1").arg(i + 1));
}

bool IsZero(const geometry::TVector &v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// What text, binary and .ofe share: appendages (but the one a rudder line
// holds), comments, the two reference points, stations without points.
void AddCommonItems(const TOffsetFile &f, int rudder, QStringList &r) {
    const TAppendageList &list = f.Appendages();
    for (int i = 0; i < list.Count(); ++i) {
        if (i == rudder)
            continue;
        const TAppendage *a = list[i];
        const QString name = a->Name().isEmpty() ? QStringLiteral("type %1").arg(a->AppType) : a->Name();
        r << QStringLiteral("appendage %1 (%2, ID %3)").arg(i + 1).arg(name).arg(a->ID);
    }
    if (!f.LComments.isEmpty())
        r << QStringLiteral("comments");
    if (!IsZero(f.mastball))
        r << QStringLiteral("mast ball");
    if (!IsZero(f.doublekeelbulb))
        r << QStringLiteral("double-keel bulb");
    for (int i = 0; i < f.Count(); ++i)
        if (f.Station(i)->Count() == 0)
            r << QStringLiteral("%1 (it has no points)").arg(StationName(i));
}

// Binary limits.
constexpr int kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr int kInt16Max = std::numeric_limits<std::int16_t>::max();
constexpr double kBinaryMinY = -1775;
constexpr double kBinaryMaxY = 4775;
constexpr int kBinaryMaxLabel = kInt16Max / 10; // label·10 + SID within 16 bits
constexpr double kFloatExact = 16777216.0;          // whole numbers a 32-bit float holds exactly

bool InInt16(double v) { return v >= kInt16Min && v <= kInt16Max; }

void Refuse(const QStringList &lost, const char *what, bool ALossy, QStringList *ADropped) {
    if (lost.isEmpty())
        return;
    if (!ALossy) {
        constexpr int kShown = 12;
        QStringList shown = lost.mid(0, kShown);
        if (lost.size() > kShown)
            shown << QStringLiteral("and %1 more").arg(lost.size() - kShown);
        throw EOffsetError(QStringLiteral("%1 cannot hold: %2").arg(QLatin1String(what), shown.join(QStringLiteral(", "))));
    }
    if (ADropped)
        ADropped->append(lost);
}

// ---------------------------------------------------------------- binary bytes

class TByteReader {
public:
    TByteReader(const QByteArray &ABytes, const QString &ASource) : FBytes(ABytes), FSource(ASource) {}
    qsizetype Pos() const { return FPos; }
    qsizetype Remaining() const { return FBytes.size() - FPos; }
    void Need(qsizetype n, const QString &what) const {
        if (n > Remaining())
            Fail(FSource, QStringLiteral("%1: %2 needs %3 bytes, %4 remain")
                              .arg(ByteText(FPos), what)
                              .arg(n)
                              .arg(Remaining()));
    }
    int Int16(const QString &what) {
        Need(2, what);
        const auto *p = reinterpret_cast<const unsigned char *>(FBytes.constData() + FPos);
        FPos += 2;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    }
    float Float(const QString &what) {
        Need(4, what);
        const auto *p = reinterpret_cast<const unsigned char *>(FBytes.constData() + FPos);
        FPos += 4;
        const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // A real number, refused (naming its offset) when it is not usable.
    double Real(const QString &what, bool threeDecimals) {
        const qsizetype at = FPos;
        const float f = Float(what);
        const double v = threeDecimals ? ThreeDecimals(f) : static_cast<double>(f) + 0.0;
        if (!Usable(v))
            Fail(FSource, QStringLiteral("%1: %2 %3 is not a usable value (a finite number within ±1e9 is expected)")
                              .arg(ByteText(at), what, QString::number(static_cast<double>(f), 'g', 9)));
        return v;
    }
    // A text field: cut at its first NUL, trailing blanks dropped, Latin-1.
    QString Text(int length, const QString &what) {
        Need(length, what);
        const char *p = FBytes.constData() + FPos;
        FPos += length;
        const char *nul = static_cast<const char *>(std::memchr(p, 0, static_cast<size_t>(length)));
        TSpan s{p, nul ? nul : p + length};
        while (s.e > s.b && (s.e[-1] == ' ' || s.e[-1] == '\0'))
            --s.e;
        return CleanText(QString::fromLatin1(s.b, s.size()));
    }

private:
    const QByteArray &FBytes;
    const QString &FSource;
    qsizetype FPos = 0;
};

void PutInt16(QByteArray &out, int v) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, kInt16Min, kInt16Max)));
    out.append(static_cast<char>(u & 0xFF));
    out.append(static_cast<char>(u >> 8));
}

void PutFloat(QByteArray &out, double v) {
    const float f = static_cast<float>(Usable(v) ? v : 0.0);
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

constexpr int kBinaryStationBytes = 8; // X, point count, SID and label
constexpr int kBinaryPointBytes = 4;   // Z and Y with the code

} // namespace

// ================================================================ readers

namespace {

// What every legacy load starts from: the header of a fresh file, no
// stations, appendages or manual rudder, no data from the record.
void ResetForLegacy(TOffsetFile &f) {
    f.Clear();
    f.LTime.clear();
    f.LDate.clear();
    f.LMeasurer.clear();
    f.LMachine = 1;
    f.LFileName.clear();
    f.LYachtName.clear();
    f.LSeries = 0;
    f.LOA = 0;
    f.Line2 = {};
    f.Line3 = {};
    f.LComments.clear();
    f.mastball = geometry::TVector{};
    f.doublekeelbulb = geometry::TVector{};
    f.SetFBData(TOffsetFile::fbDatFFM, 0);
    f.SetFBData(TOffsetFile::fbDatFAM, 0);
    f.DatSG = 0;
    f.ClearBox();
}

// The rudder appendage of the file's manual rudder on its stations sorted by
// X. A hull bottom that cannot be found (stations of poke points only) is
// taken at 0. No negative zeros (a span of 0 gives a tip at −0): every other
// form of the file writes them as 0, and the digest would tell them apart.
// `usable` turns false for a value beyond ±1e9 (a tip far ahead of the root).
std::unique_ptr<TAppendage> RudderOf(TOffsetFile &f, bool &usable) {
    f.Sort();
    f.FindClipPoints();
    std::unique_ptr<TAppendage> rudder = f.ManualRudder().ToAppendage(f.Stations());
    if (!std::isfinite(rudder->ParentAnchor.z))
        rudder->ParentAnchor.z = 0;
    usable = true;
    auto plain = [&usable](geometry::TVector &v) {
        v.x += 0.0;
        v.y += 0.0;
        v.z += 0.0;
        usable = usable && Usable(v.x) && Usable(v.y) && Usable(v.z);
    };
    plain(rudder->ClientAnchor);
    plain(rudder->ParentAnchor);
    plain(rudder->Rotation);
    for (int i = 0; i < rudder->Count(); ++i) {
        plain(rudder->Strip(i)->Lead);
        plain(rudder->Strip(i)->Chord);
        rudder->Strip(i)->Thickness += 0.0;
        usable = usable && Usable(rudder->Strip(i)->Thickness);
    }
    return rudder;
}

// Turns an active manual rudder into the rudder appendage; the manual rudder
// is cleared afterwards. `place` names the rudder line (or trailer) in a
// refusal.
void TakeRudder(TOffsetFile &f, const std::array<double, 8> &AValues, const QString &ASourceName, const QString &place) {
    f.ManualRudder().Init(AValues);
    if (!f.ManualRudder().Active())
        return;
    bool usable = true;
    std::unique_ptr<TAppendage> rudder = RudderOf(f, usable);
    f.ManualRudder().Clear();
    if (!usable)
        Fail(ASourceName, QStringLiteral("%1: the rudder reaches beyond ±1e9").arg(place));
    f.Appendages().Add(std::move(rudder));
}

} // namespace

void TOffsetFile::ReadText(const QByteArray &ABytes, const QString &ASourceName) {
    ResetForLegacy(*this);
    TLines lines(ABytes);
    const int lineCount = lines.Count();
    if (lineCount == 0 || lines.AllBlank())
        Fail(ASourceName, QStringLiteral("%1: the file is empty (a header line is expected)").arg(LineText(1)));
    auto needLine = [&](int line, const char *what) {
        if (line > lineCount)
            Fail(ASourceName, QStringLiteral("%1: the file ends before %2").arg(LineText(line), QLatin1String(what)));
    };
    std::vector<TSpan> f;

    // 1: the header, by commas or else by columns
    {
        const QString header = DecodeText(lines[0]);
        const QStringList fields = header.split(QLatin1Char(','));
        int machine = 0;
        if (fields.size() >= 6 && ParseIntField(fields[3], machine)) {
            LTime = fields[0].trimmed();
            LDate = fields[1].trimmed();
            LMeasurer = fields[2].trimmed();
            LMachine = machine;
            LFileName = fields[4].trimmed();
            LYachtName = fields[5].trimmed();
            if (fields.size() <= 6 || !ParseIntField(fields[6], LSeries))
                LSeries = 0;
        } else {
            auto col = [&](int from, int to) { return header.mid(from - 1, to - from + 1).trimmed(); };
            LTime = col(1, 9);
            LDate = col(11, 19);
            LMeasurer = col(21, 25);
            if (!ParseIntField(col(27, 30), LMachine))
                LMachine = 0;
            LFileName = col(32, 38);
            LYachtName = col(40, 63);
            if (!ParseIntField(col(65, 69), LSeries))
                LSeries = 0;
        }
    }
    // 2, 3: up to four numbers each
    for (int k = 0; k < 2; ++k) {
        const int line = 2 + k;
        needLine(line, k == 0 ? "line 2 of the header" : "line 3 of the header");
        SplitFields(lines[line - 1], ',', f);
        std::array<double, 4> &target = k == 0 ? Line2 : Line3;
        for (size_t i = 0; i < 4 && i < f.size(); ++i)
            target[i] = NumberOrZero(f[i], ASourceName, line);
    }
    // 4: station count and LOA
    needLine(4, "the station count");
    SplitFields(lines[3], ',', f);
    const long long stationCount = StationCount(ASourceName, f.empty() ? TSpan{} : f[0], 4, lineCount - 4);
    LOA = f.size() > 1 ? NumberOrZero(f[1], ASourceName, 4) : 0.0;

    // 5: the stations
    int next = 4; // index of the next line
    std::vector<TSpan> g;
    for (int si = 0; si < stationCount; ++si) {
        const int stationNo = si + 1;
        if (next >= lineCount)
            Fail(ASourceName, QStringLiteral("%1: the file ends before station %2 of %3")
                                  .arg(LineText(next + 1))
                                  .arg(stationNo)
                                  .arg(stationCount));
        const int stationLine = next + 1;
        const TSpan sl = lines[next++];
        auto stationFail = [&](const QString &inner) {
            Fail(ASourceName,
                 QStringLiteral("While reading station %1 (line %2): %3").arg(stationNo).arg(stationLine).arg(inner));
        };
        double x = 0;
        long long n = 0;
        int sid = 0, label = 0;
        QString bad;
        SplitFields(sl, ',', f);
        // by commas when X and count are numbers there, else by columns
        const bool byCommas =
            f.size() >= 2 && ParseNumber(f[0], x) != TParse::bad && ParseNumber(f[1], x) != TParse::bad;
        if (byCommas) {
            bad = NeedNumber(f[0], x);
            if (bad.isEmpty())
                bad = NeedCount(f[1], n);
            if (bad.isEmpty() && f.size() > 2)
                bad = NeedInt(f[2], sid, true);
            if (bad.isEmpty() && f.size() > 3)
                bad = NeedInt(f[3], label, true);
        }
        if (!byCommas) {
            bad = NeedNumber(Columns(sl, 1, 10), x);
            if (bad.isEmpty())
                bad = NeedCount(Columns(sl, 12, 14), n);
            if (bad.isEmpty())
                bad = NeedInt(Columns(sl, 16, 18), sid, true);
            if (bad.isEmpty())
                bad = NeedInt(Columns(sl, 20, 22), label, true);
        }
        if (!bad.isEmpty())
            stationFail(bad);
        CheckPointCount(ASourceName, stationNo, n, lineCount - next, stationFail);
        auto st = std::make_unique<TStation>(this);
        try {
            st->SetX(x);
            st->SetSID(sid);
            st->SetSLabel(label);
        } catch (const ERavError &e) {
            stationFail(e.Message());
        }
        for (long long pi = 0; pi < n; ++pi) {
            const int pointLine = next + 1;
            const TSpan pl = lines[next++];
            double z = 0, y = 0;
            int code = 0;
            SplitFields(pl, ',', f);
            bad.clear();
            const TParse pz = f.size() >= 2 ? ParseNumber(f[0], z) : TParse::bad;
            const TParse py = pz != TParse::bad ? ParseNumber(f[1], y) : TParse::bad;
            if (py != TParse::bad) {
                if (pz == TParse::range)
                    bad = OutOfRange(f[0]);
                else if (py == TParse::range)
                    bad = OutOfRange(f[1]);
                else if (f.size() > 2)
                    bad = NeedInt(f[2], code, true);
            } else {
                bad = NeedNumber(Columns(pl, 1, 10), z);
                if (bad.isEmpty())
                    bad = NeedNumber(Columns(pl, 12, 21), y);
                if (bad.isEmpty())
                    bad = NeedInt(Columns(pl, 23, 25), code, true);
            }
            if (bad.isEmpty())
                bad = AddReadPoint(*st, z, y, code);
            if (!bad.isEmpty())
                PointFail(ASourceName, pi, stationNo, pointLine, bad);
        }
        AddStation(std::move(st));
    }

    // 6: the optional manual-rudder line
    while (next < lineCount && IsBlankLine(lines[next]))
        ++next;
    if (next < lineCount) {
        const int line = next + 1;
        const TSpan rl = lines[next];
        if (std::memchr(rl.b, ',', static_cast<size_t>(rl.size())))
            SplitFields(rl, ',', f);
        else
            SplitBlanks(rl, f);
        std::array<double, 8> values{};
        for (size_t k = 0; k < 8 && k < f.size(); ++k) {
            double v = NumberOrZero(f[k], ASourceName, line);
            if (k < 7)
                v *= Multiplier();
            if (!Usable(v))
                Fail(ASourceName, QStringLiteral("%1: %2").arg(LineText(line), OutOfRange(f[k])));
            values[static_cast<size_t>(kRudderLineIndex[k])] = v;
        }
        TakeRudder(*this, values, ASourceName, LineText(line));
    }
}

void TOffsetFile::ReadOFE(const QByteArray &ABytes, const QString &ASourceName) {
    ResetForLegacy(*this);
    TLines lines(ABytes);
    const int lineCount = lines.Count();
    if (lineCount < 2)
        Fail(ASourceName, QStringLiteral("%1: the file ends before the station count").arg(LineText(2)));
    std::vector<TSpan> f;
    SplitBlanks(lines[1], f);
    const long long stationCount = StationCount(ASourceName, f.empty() ? TSpan{} : f[0], 2, lineCount - 2);
    int next = 2;
    for (int si = 0; si < stationCount; ++si) {
        const int stationNo = si + 1;
        if (next >= lineCount)
            Fail(ASourceName, QStringLiteral("%1: the file ends before station %2 of %3")
                                  .arg(LineText(next + 1))
                                  .arg(stationNo)
                                  .arg(stationCount));
        const int stationLine = next + 1;
        SplitBlanks(lines[next++], f);
        auto stationFail = [&](const QString &inner) {
            Fail(ASourceName,
                 QStringLiteral("While reading station %1 (line %2): %3").arg(stationNo).arg(stationLine).arg(inner));
        };
        double x = 0;
        long long n = 0;
        QString bad = f.size() < 2 ? QStringLiteral("X and point count expected") : NeedNumber(f[0], x);
        if (bad.isEmpty())
            bad = NeedCount(f[1], n);
        if (!bad.isEmpty())
            stationFail(bad);
        CheckPointCount(ASourceName, stationNo, n, lineCount - next, stationFail);
        auto st = std::make_unique<TStation>(this);
        try {
            st->SetX(x);
        } catch (const ERavError &e) {
            stationFail(e.Message());
        }
        for (long long pi = 0; pi < n; ++pi) {
            const int pointLine = next + 1;
            SplitBlanks(lines[next++], f);
            double z = 0, y = 0;
            bad = f.size() < 2 ? QStringLiteral("Z and Y expected") : NeedNumber(f[0], z);
            if (bad.isEmpty())
                bad = NeedNumber(f[1], y);
            if (bad.isEmpty())
                bad = AddReadPoint(*st, z, y, 0);
            if (!bad.isEmpty())
                PointFail(ASourceName, pi, stationNo, pointLine, bad);
        }
        AddStation(std::move(st));
    }
}

void TOffsetFile::ReadBinary(const QByteArray &ABytes, const QString &ASourceName) {
    ResetForLegacy(*this);
    TByteReader r(ABytes, ASourceName);
    const QString header = QStringLiteral("the header");
    r.Need(58, header);
    LTime = r.Text(9, header);
    LDate = r.Text(9, header);
    LMeasurer = r.Text(5, header);
    LMachine = r.Int16(header);
    LFileName = r.Text(7, header);
    LYachtName = r.Text(24, header);
    LSeries = r.Int16(header);
    for (double &v : Line2)
        v = r.Real(QStringLiteral("a value of line 2"), true);
    for (double &v : Line3)
        v = r.Real(QStringLiteral("a value of line 3"), true);
    const qsizetype countAt = r.Pos();
    const int stationCount = r.Int16(QStringLiteral("the station count"));
    LOA = r.Real(QStringLiteral("LOA"), true);
    r.Float(QStringLiteral("the counts"));
    r.Float(QStringLiteral("the counts"));
    if (stationCount < 0)
        Fail(ASourceName, QStringLiteral("%1: the station count %2 is negative").arg(ByteText(countAt)).arg(stationCount));
    if (static_cast<qsizetype>(stationCount) * kBinaryStationBytes > r.Remaining())
        Fail(ASourceName, QStringLiteral("%1: the station count %2 needs at least %3 bytes, %4 remain")
                              .arg(ByteText(countAt))
                              .arg(stationCount)
                              .arg(static_cast<qsizetype>(stationCount) * kBinaryStationBytes)
                              .arg(r.Remaining()));
    for (int si = 0; si < stationCount; ++si) {
        const int stationNo = si + 1;
        const qsizetype at = r.Pos();
        const QString what = QStringLiteral("station %1").arg(stationNo);
        auto stationFail = [&](qsizetype pos, const QString &inner) {
            Fail(ASourceName, QStringLiteral("While reading station %1 (%2): %3").arg(stationNo).arg(ByteText(pos), inner));
        };
        r.Need(kBinaryStationBytes, what);
        const double x = r.Real(QStringLiteral("the X of %1").arg(what), false);
        const qsizetype countPos = r.Pos();
        const int n = r.Int16(what);
        const qsizetype sidPos = r.Pos();
        const int s = r.Int16(what);
        const int sid = s % 10;
        const int label = s / 10;
        if (sid < 0 || sid > 3)
            stationFail(sidPos, QStringLiteral("SID %1 (of %2) is outside 0..3").arg(sid).arg(s));
        if (label < 0)
            stationFail(sidPos, QStringLiteral("label %1 (of %2) is negative").arg(label).arg(s));
        if (n < 0)
            stationFail(countPos, QStringLiteral("the point count %1 is negative").arg(n));
        if (n == 0)
            Fail(ASourceName, QStringLiteral("Station %1 has no points. Load operation aborted.").arg(stationNo));
        if (static_cast<qsizetype>(n) * kBinaryPointBytes > r.Remaining())
            stationFail(countPos, QStringLiteral("%1 points need %2 bytes, %3 remain")
                                      .arg(n)
                                      .arg(static_cast<qsizetype>(n) * kBinaryPointBytes)
                                      .arg(r.Remaining()));
        auto st = std::make_unique<TStation>(this);
        try {
            st->SetX(x);
            st->SetSID(sid);
            st->SetSLabel(label);
        } catch (const ERavError &e) {
            stationFail(at, e.Message());
        }
        for (int pi = 0; pi < n; ++pi) {
            const int z = r.Int16(what);
            const int p = r.Int16(what);
            auto pt = std::make_unique<TStationPoint>();
            pt->SetZ(z);
            pt->SetY(p / 10 + 1500);
            pt->SetCode(std::abs(p % 10));
            st->Add(std::move(pt));
        }
        AddStation(std::move(st));
    }
    // the optional trailer: the rudder line's first seven values
    const int floats = static_cast<int>(std::min<qsizetype>(7, r.Remaining() / 4));
    if (floats > 0) {
        const qsizetype trailerAt = r.Pos();
        std::array<double, 8> values{};
        for (int k = 0; k < floats; ++k) {
            const qsizetype at = r.Pos();
            const double v = r.Real(QStringLiteral("a value of the rudder"), true) * Multiplier();
            if (!Usable(v))
                Fail(ASourceName, QStringLiteral("%1: a value of the rudder is beyond ±1e9").arg(ByteText(at)));
            values[static_cast<size_t>(kRudderLineIndex[k])] = v;
        }
        TakeRudder(*this, values, ASourceName, ByteText(trailerAt));
    }
}

// ================================================================ what cannot be held

QStringList TOffsetFile::Unholdable(TOffsetFormat AFormat) const {
    QStringList r;
    if (AFormat == TOffsetFormat::ofXML)
        return r;
    std::array<double, 8> written{};
    const int rudder = AFormat == TOffsetFormat::ofOFE ? -1
                                                      : RudderAppendage(*this, AFormat == TOffsetFormat::ofBinary, written);
    AddCommonItems(*this, rudder, r);

    if (AFormat == TOffsetFormat::ofOFE) {
        for (const THeaderText &h : HeaderTexts(*this))
            if (!h.text->isEmpty())
                r << QStringLiteral("the %1").arg(QLatin1String(h.name));
        if (LMachine != 1)
            r << QStringLiteral("machine %1").arg(LMachine);
        if (LSeries != 0)
            r << QStringLiteral("series %1").arg(LSeries);
        if (LOA != 0)
            r << QStringLiteral("LOA %1").arg(textformat::FloatToInvariant(LOA));
        if (Line2 != std::array<double, 4>{})
            r << QStringLiteral("line 2 of the header");
        if (Line3 != std::array<double, 4>{})
            r << QStringLiteral("line 3 of the header");
        for (int i = 0; i < Count(); ++i) {
            const TStation *s = Station(i);
            if (s->SID() != 0)
                r << QStringLiteral("SID %1 (%2) of %3").arg(s->SID()).arg(StationIDToStr(s->SID()), StationName(i));
            if (s->SLabel() != 0)
                r << QStringLiteral("label %1 (%2) of %3").arg(s->SLabel()).arg(StationLabelToStr(s->SLabel()), StationName(i));
            for (int j = 0; j < s->Count(); ++j)
                if (s->Point(j)->Code() != 0)
                    r << QStringLiteral("code %1 at %2").arg(s->Point(j)->Code()).arg(PointName(i, j));
        }
        return r;
    }

    const bool binary = AFormat == TOffsetFormat::ofBinary;
    for (const THeaderText &h : HeaderTexts(*this)) {
        const QString &t = *h.text;
        const QString name = QLatin1String(h.name);
        if (HasControl(t))
            r << QStringLiteral("a line break or control character in the %1").arg(name);
        if (t.contains(QChar(0xFEFF)))
            r << QStringLiteral("an invisible U+FEFF in the %1").arg(name);
        if (!binary && t.contains(QLatin1Char(',')))
            r << QStringLiteral("a comma in the %1").arg(name);
        if (binary) {
            if (!IsLatin1(t))
                r << QStringLiteral("characters of the %1 outside Latin-1").arg(name);
            if (t.size() > h.binaryLength)
                r << QStringLiteral("the %1 longer than %2 characters").arg(name).arg(h.binaryLength);
            if (&t == &LTime && StartsLikeXml(t.toLatin1().left(h.binaryLength)))
                r << QStringLiteral("the time beginning with \"<\" (the file would read as XML)");
        }
    }
    AddValueItems(*this, binary, r);
    if (!binary)
        return r;

    if (!InInt16(LMachine))
        r << QStringLiteral("machine %1 (beyond 16 bits)").arg(LMachine);
    if (!InInt16(LSeries))
        r << QStringLiteral("series %1 (beyond 16 bits)").arg(LSeries);
    int written16 = 0;
    for (int i = 0; i < Count(); ++i) {
        const TStation *s = Station(i);
        if (s->Count() == 0)
            continue;
        if (++written16 > kInt16Max) {
            r << QStringLiteral("stations from %1 on (more than %2)").arg(StationName(i)).arg(kInt16Max);
            break;
        }
        if (std::fabs(s->X()) > kFloatExact)
            r << QStringLiteral("X %1 of %2 (beyond a 32-bit number's whole numbers)")
                     .arg(textformat::FloatToInvariant(s->X()), StationName(i));
        if (s->SLabel() > kBinaryMaxLabel)
            r << QStringLiteral("label %1 of %2").arg(s->SLabel()).arg(StationName(i));
        if (s->Count() > kInt16Max)
            r << QStringLiteral("points from %1 on (more than %2)").arg(PointName(i, kInt16Max)).arg(kInt16Max);
        const int n = std::min(s->Count(), kInt16Max);
        for (int j = 0; j < n; ++j) {
            const TStationPoint *p = s->Point(j);
            if (p->Code() > 9)
                r << QStringLiteral("code %1 at %2").arg(p->Code()).arg(PointName(i, j));
            if (p->Y() < kBinaryMinY || p->Y() > kBinaryMaxY)
                r << QStringLiteral("Y %1 at %2 (outside −1775..4775)")
                         .arg(textformat::FloatToInvariant(p->Y()), PointName(i, j));
            if (!InInt16(p->Z()) || p->Z() != std::trunc(p->Z()))
                r << QStringLiteral("Z %1 at %2 (beyond 16 bits)").arg(textformat::FloatToInvariant(p->Z()), PointName(i, j));
        }
    }
    return r;
}

// ================================================================ writers
// (ToBytes, which picks one of them by format, lives with the XML writer.)

QByteArray TOffsetFile::ToText(bool ALossy, QStringList *ADropped) const {
    Refuse(Unholdable(TOffsetFormat::ofText), "A legacy text file", ALossy, ADropped);
    std::array<double, 8> rudder{};
    const bool hasRudder = RudderAppendage(*this, false, rudder) >= 0;
    auto real = [](double v) { return Usable(v) ? v : 0.0; };

    QByteArray out;
    qsizetype points = 0;
    int stations = 0;
    for (TStation *s : Stations()) {
        points += s->Count();
        stations += s->Count() > 0 ? 1 : 0;
    }
    out.reserve(256 + stations * 32 + points * 24);
    QString header = TextHeaderField(LTime);
    if (header.startsWith(QLatin1Char('<')))
        header.prepend(QLatin1Char(' ')); // would read as an XML file
    out += header.toUtf8();
    out += ',';
    out += TextHeaderField(LDate).toUtf8();
    out += ',';
    out += TextHeaderField(LMeasurer).toUtf8();
    out += ',';
    AppendInt(out, LMachine, 4);
    out += ',';
    out += TextHeaderField(LFileName).toUtf8();
    out += ',';
    out += TextHeaderField(LYachtName).toUtf8();
    out += ',';
    AppendInt(out, LSeries, 5);
    out += "\r\n";
    for (const std::array<double, 4> *line : {&Line2, &Line3}) {
        for (size_t i = 0; i < 4; ++i) {
            if (i)
                out += ',';
            AppendNumber(out, real((*line)[i]));
        }
        out += "\r\n";
    }
    AppendInt(out, stations);
    out += ',';
    AppendNumber(out, real(LOA));
    out += ",0,0\r\n";
    int number = 0;
    for (TStation *s : Stations()) {
        if (s->Count() == 0)
            continue;
        AppendNumber(out, s->X());
        out += ',';
        AppendInt(out, s->Count());
        out += ',';
        AppendInt(out, s->SID());
        out += ',';
        AppendInt(out, s->SLabel());
        out += ',';
        AppendInt(out, ++number);
        out += "\r\n";
        for (int j = 0; j < s->Count(); ++j) {
            const TStationPoint *p = s->Point(j);
            AppendNumber(out, p->Z());
            out += ',';
            AppendNumber(out, p->Y());
            out += ',';
            AppendInt(out, p->Code());
            out += "\r\n";
        }
    }
    if (hasRudder) {
        for (size_t k = 0; k < 8; ++k) {
            if (k)
                out += ',';
            AppendNumber(out, rudder[k]);
        }
        out += "\r\n";
    }
    return out;
}

QByteArray TOffsetFile::ToOFE(bool ALossy, QStringList *ADropped) const {
    Refuse(Unholdable(TOffsetFormat::ofOFE), "An .ofe file", ALossy, ADropped);
    QByteArray out;
    int stations = 0;
    qsizetype points = 0;
    for (TStation *s : Stations()) {
        points += s->Count();
        stations += s->Count() > 0 ? 1 : 0;
    }
    out.reserve(64 + stations * 24 + points * 20);
    out += "\r\n"; // the first line is not read
    AppendInt(out, stations);
    out += "\r\n";
    for (TStation *s : Stations()) {
        if (s->Count() == 0)
            continue;
        AppendNumber(out, s->X());
        out += ' ';
        AppendInt(out, s->Count());
        out += "\r\n";
        for (int j = 0; j < s->Count(); ++j) {
            AppendNumber(out, s->Point(j)->Z());
            out += ' ';
            AppendNumber(out, s->Point(j)->Y());
            out += "\r\n";
        }
    }
    return out;
}

QByteArray TOffsetFile::ToBinary(bool ALossy, QStringList *ADropped) const {
    Refuse(Unholdable(TOffsetFormat::ofBinary), "A legacy binary file", ALossy, ADropped);
    std::array<double, 8> rudder{};
    const bool hasRudder = RudderAppendage(*this, true, rudder) >= 0;

    std::vector<const TStation *> stations;
    qsizetype points = 0;
    for (TStation *s : Stations())
        if (s->Count() > 0 && static_cast<int>(stations.size()) < kInt16Max) {
            stations.push_back(s);
            points += std::min(s->Count(), kInt16Max);
        }
    QByteArray out;
    out.reserve(104 + static_cast<qsizetype>(stations.size()) * kBinaryStationBytes + points * kBinaryPointBytes + 28);
    out += BinaryHeaderField(LTime, 9, true);
    out += BinaryHeaderField(LDate, 9, false);
    out += BinaryHeaderField(LMeasurer, 5, false);
    PutInt16(out, LMachine);
    out += BinaryHeaderField(LFileName, 7, false);
    out += BinaryHeaderField(LYachtName, 24, false);
    PutInt16(out, LSeries);
    for (double v : Line2)
        PutFloat(out, v);
    for (double v : Line3)
        PutFloat(out, v);
    PutInt16(out, static_cast<int>(stations.size()));
    PutFloat(out, LOA);
    PutFloat(out, 0.0); // the two values after LOA are not read; their zero bytes
    PutFloat(out, 0.0); // also mark the file as binary
    for (const TStation *s : stations) {
        const int n = std::min(s->Count(), kInt16Max);
        PutFloat(out, std::clamp(s->X(), -kFloatExact, kFloatExact));
        PutInt16(out, n);
        const int label = s->SLabel() > kBinaryMaxLabel ? 0 : s->SLabel();
        PutInt16(out, label * 10 + s->SID());
        for (int j = 0; j < n; ++j) {
            const TStationPoint *p = s->Point(j);
            const int z = static_cast<int>(std::clamp(p->Z(), double(kInt16Min), double(kInt16Max)));
            const int q = static_cast<int>(std::clamp(p->Y(), kBinaryMinY, kBinaryMaxY)) - 1500;
            const int code = p->Code() > 9 ? 0 : p->Code();
            PutInt16(out, z);
            PutInt16(out, q < 0 ? q * 10 - code : q * 10 + code);
        }
    }
    if (hasRudder)
        for (size_t k = 0; k < 7; ++k)
            PutFloat(out, rudder[k]);
    return out;
}
