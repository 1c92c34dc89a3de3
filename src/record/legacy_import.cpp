// The legacy data file (.dat) import and the conversion of values of older
// rules, which also runs after every load of an XML data file.

#include "record/legacy_import.h"

#include "core/errors.h"
#include "core/input_file.h"
#include "core/numeric.h"
#include "core/text_format.h"
#include "record/dat_record.h"
#include "record/sail_formulas.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// ------------------------------------------------------------------ text and lines

QString LoadError(const QString &sourceName, const QString &message) {
    return QStringLiteral("Error loading data file \"%1\":\r%2").arg(sourceName, message);
}

// 1-based number of the line that holds character `index` of `text`.
int LineOfIndex(const QString &text, qsizetype index) {
    int line = 1;
    for (qsizetype i = 0; i < index && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// The index of the first surrogate code unit without its partner, -1 when none.
qsizetype UnpairedSurrogate(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return -1;
}

// The text of the file: a byte-order mark picks UTF-8 or UTF-16 (either byte
// order); without one the bytes are 8-bit Latin-1 text.
QString DecodeText(const QByteArray &content) {
    struct TBom {
        const char *bytes;
        int size;
        QStringConverter::Encoding encoding;
        const char *name;
    };
    static const TBom boms[] = {
        {"\xEF\xBB\xBF", 3, QStringConverter::Utf8, "UTF-8"},
        {"\xFF\xFE", 2, QStringConverter::Utf16LE, "UTF-16"},
        {"\xFE\xFF", 2, QStringConverter::Utf16BE, "UTF-16"},
    };
    for (const TBom &bom : boms) {
        if (!content.startsWith(QByteArrayView(bom.bytes, bom.size)))
            continue;
        QStringDecoder decoder(bom.encoding, QStringDecoder::Flag::Stateless);
        const QString text = decoder(QByteArrayView(content).sliced(bom.size));
        const bool oddUtf16 = bom.encoding != QStringConverter::Utf8 && (content.size() - bom.size) % 2 != 0;
        // The UTF-16 decoder passes a surrogate without its partner; no data file could hold it.
        const qsizetype lone = bom.encoding != QStringConverter::Utf8 ? UnpairedSurrogate(text) : -1;
        if (decoder.hasError() || oddUtf16 || lone >= 0) {
            qsizetype bad = text.indexOf(QChar(QChar::ReplacementCharacter));
            if (lone >= 0 && (bad < 0 || lone < bad))
                bad = lone;
            throw EFileError(QStringLiteral("Line %1 is not valid %2 text")
                                 .arg(LineOfIndex(text, bad < 0 ? text.size() : bad))
                                 .arg(QLatin1String(bom.name)));
        }
        return text;
    }
    return QString::fromLatin1(content);
}

// Lines ended by CR LF, LF or CR; a DOS end-of-file mark (Ctrl-Z) at the end is dropped.
QStringList SplitLines(QString text) {
    while (!text.isEmpty() && text.back() == QChar(0x1A))
        text.chop(1);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

// A legacy file is text: control characters (other than tabs) and non-characters
// mean a damaged or binary file, and would not survive in the XML data file.
void CheckIsText(const QStringList &lines) {
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QString &line = lines[l];
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t u = line[i].unicode();
            if ((u < 0x20 && u != '\t') || u == 0xFFFE || u == 0xFFFF)
                throw EFileError(QStringLiteral("Line %1, column %2: binary data (character code %3) in a text file")
                                     .arg(l + 1)
                                     .arg(i + 1)
                                     .arg(static_cast<int>(u)));
        }
    }
}

// The fixed-column lines end at line `needed`; a file that ends before them,
// without starting its block, is refused naming the line where it ends.
void CheckFixedLinesComplete(qsizetype lineCount, qsizetype needed, bool blockStarted) {
    if (blockStarted || lineCount >= needed)
        return;
    if (lineCount == 0)
        throw EFileError(QStringLiteral("Line 1: the file is empty; a legacy data file starts with %1 fixed-column lines")
                             .arg(needed));
    throw EFileError(QStringLiteral("Line %1: the file ends here, before its %2 fixed-column lines are complete")
                         .arg(lineCount)
                         .arg(needed));
}

// The block after the fixed lines, each line with its number in the file.
struct TLine {
    int Number;
    QString Text;
};
using TLines = std::vector<TLine>;

// The line begins (after blanks) with `marker`, in any case.
bool StartsWith(const QString &line, QLatin1String marker) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return QStringView(line).sliced(i).startsWith(marker, Qt::CaseInsensitive);
}

// The lines strictly between the first line starting with `open` and the next
// one starting with `close`; none when no line starts with `open`. A block that
// is never closed is refused: importing half of it would silently lose data.
std::optional<TLines> Section(const TLines &lines, QLatin1String open, QLatin1String close) {
    auto first = lines.begin();
    while (first != lines.end() && !StartsWith(first->Text, open))
        ++first;
    if (first == lines.end())
        return std::nullopt;
    TLines inside;
    for (auto it = first + 1; it != lines.end(); ++it) {
        if (StartsWith(it->Text, close))
            return inside;
        inside.push_back(*it);
    }
    throw EFileError(QStringLiteral("Line %1: the %2 block is not closed by %3")
                         .arg(first->Number)
                         .arg(open, close));
}

// Runs `read` for one block line; an error names the line.
void ReadBlockLine(const TLine &line, const std::function<void()> &read) {
    try {
        read();
    } catch (const ERavError &e) {
        throw EFileError(QStringLiteral("Line %1: %2").arg(line.Number).arg(e.Message()));
    }
}

// ------------------------------------------------------------------ record helpers

TZanDatField &Field(const TZanDatRecord &r, const char *name) { return *r.GetDatField(name); }
double Num(const TZanDatRecord &r, const char *name) { return Field(r, name).AsFloat(); }

void Clear(TZanDatRecord &r, std::initializer_list<const char *> names) {
    for (const char *name : names)
        Field(r, name).Clear();
}

bool AllNotPositive(const TZanDatRecord &r, std::initializer_list<const char *> names) {
    for (const char *name : names)
        if (Num(r, name) > 0)
            return false;
    return true;
}

void Set(TSailRecord &t, const char *name, const TFieldValue &value) {
    t.SailField(name).SetValue(value);
}

// Appends a row to the table of `kind`; `fill` gives it its values and the row
// is posted. A row that fails is taken back.
void AppendSail(TZanDatRecord &r, TSailKind kind, const std::function<void(TSailRecord &)> &fill) {
    TSailRecord *t = r.Sails().Sail(kind);
    if (!t)
        return;
    t->DataSet.Append();
    try {
        fill(*t);
        t->DataSet.Post();
    } catch (...) {
        t->DataSet.Cancel();
        throw;
    }
}

// A sail made from the single-sail fields of an old file.
void AppendCopiedSail(TZanDatRecord &r, TSailKind kind, const std::function<void(TSailRecord &)> &fill) {
    AppendSail(r, kind, [&](TSailRecord &t) {
        Set(t, "SailId", TFieldValue::Text(QStringLiteral("ZAN")));
        Set(t, "Comment", TFieldValue::Text(QStringLiteral("* Copied from legacy *")));
        Set(t, "Active", TFieldValue::Boolean(true));
        Set(t, "MeasDate", TFieldValue());
        fill(t);
    });
}

void SetInv(TInvRecord &t, const char *name, const TFieldValue &value) {
    if (TInvField *f = t.InvField(name))
        f->SetValue(value);
}

void AppendInv(TInvRecord &t, const std::function<void()> &fill) {
    t.DataSet.Append();
    try {
        fill();
        t.DataSet.Post();
    } catch (...) {
        t.DataSet.Cancel();
        throw;
    }
}

// Rows left half-read by a failed line are taken back.
void CancelPendingRows(TInventory &inventory) {
    for (int i = 0; i < inventory.Count(); ++i) {
        TDataSet &ds = inventory.Invs(i).DataSet;
        if (ds.IsEditing())
            ds.Cancel();
    }
}

// ------------------------------------------------------------------ conversion steps

// Propeller installations 5 and 8 of older rules kept their data in fields of their own.
void ConvertOldPropellerInstallations(TZanDatRecord &r) {
    if (r.Field_PI->IsNull())
        return;
    const auto copy = [&r](const char *from, const char *to) { Field(r, to).SetValue(Field(r, from).Value()); };
    switch (r.Field_PI->AsInteger()) {
    case 5:
        copy("p5PSA", "PSA");
        copy("p5PSD", "PSD");
        copy("p5PHD", "PHD");
        copy("p5PHL", "PHL");
        copy("p5ST1", "ST1");
        copy("p5ST2", "ST2");
        copy("p5ST3", "ST3");
        copy("p5ST4", "ST4");
        copy("p5ST5", "ST5");
        copy("p5ESL", "ESL");
        r.Field_PI->SetAsInteger(0);
        break;
    case 8:
        copy("p8PSA", "PSA");
        copy("p8PSD", "PSD");
        copy("p8PHD", "PHD");
        copy("p8PHL", "PHL");
        copy("p8ST5", "ST5");
        copy("p8ESL", "ESL");
        for (const char *st : {"ST1", "ST2", "ST3", "ST4"})
            Field(r, st).SetAsFloat(0);
        r.Field_PI->SetAsInteger(0);
        break;
    default: break;
    }
}

// Old files held one headsail and one spinnaker of each kind in record fields.
void CopySingleHeadsailAndSpinnakers(TZanDatRecord &r) {
    if (Num(r, "LPG") > 0 || Num(r, "JL") > 0) {
        const double lpg = Num(r, "LPG"), jr = Num(r, "JR");
        AppendCopiedSail(r, TSailKind::skJib, [&](TSailRecord &t) {
            Set(t, "LPG", Field(r, "LPG").Value());
            Set(t, "JIBLUFF", Field(r, "JL").Value());
            if (jr > 0) {
                Set(t, "JGL", TFieldValue::Real(0.75 * lpg + 0.75 * jr));
                Set(t, "JGM", TFieldValue::Real(0.5 * lpg + jr));
                Set(t, "JGU", TFieldValue::Real(0.25 * lpg + 0.75 * jr));
                Set(t, "JGT", TFieldValue::Real(0.125 * lpg + 0.625 * jr));
            }
        });
        Clear(r, {"LPG", "JL", "JR"});
    }
    if (!AllNotPositive(r, {"SL", "SMW", "SF"})) {
        AppendCopiedSail(r, TSailKind::skSym, [&](TSailRecord &t) {
            Set(t, "SLU", Field(r, "SL").Value());
            Set(t, "SLE", Field(r, "SL").Value());
            Set(t, "SMG", Field(r, "SMW").Value());
            Set(t, "SF", Field(r, "SF").Value());
        });
        Clear(r, {"SL", "SMW", "SF"});
    }
    if (!AllNotPositive(r, {"ASL", "AMG", "ASF"})) {
        AppendCopiedSail(r, TSailKind::skAsym, [&](TSailRecord &t) {
            Set(t, "SLU", Field(r, "ASL").Value());
            Set(t, "SLE", Field(r, "ASL").Value());
            Set(t, "AMG", Field(r, "AMG").Value());
            Set(t, "ASF", Field(r, "ASF").Value());
        });
        Clear(r, {"ASL", "AMG", "ASF"});
    }
}

// An imported file's sails follow its spinnaker configuration SPN; a file
// without one leaves its spinnakers as they are.
void FollowSpinnakerConfiguration(TZanDatRecord &r) {
    TSailRecord *sym = r.Sails().Sail(TSailKind::skSym);
    TSailRecord *asym = r.Sails().Sail(TSailKind::skAsym);
    if (!sym || !asym || r.Field_SPN->IsNull())
        return;
    const double spl = r.Field_SPL->AsFloat(), tps = r.Field_TPS->AsFloat();
    switch (r.Field_SPN->AsInteger()) {
    case 0: // symmetric
        asym->DeActivateAll();
        sym->AddAutoSail();
        break;
    case 1: // asymmetric tacked on the centre line: the pole length becomes the tack point
        sym->DeActivateAll();
        asym->AddAutoSail();
        if (tps < spl)
            r.Field_TPS->SetAsFloat(spl);
        r.Field_SPL->SetAsFloat(0);
        if (spl == 0 && tps == 0)
            r.Field_TPS->SetAsFloat(r.Field_J->AsFloat());
        break;
    case 2: // asymmetric set on a pole
        asym->AddAutoSail();
        if (spl == 0 && tps != 0)
            sym->AddAutoSail();
        break;
    case 3: // no spinnaker
        sym->DeActivateAll();
        asym->DeActivateAll();
        break;
    default: break;
    }
}

void CopySingleMainsails(TZanDatRecord &r) {
    if (!(Num(r, "HB") == 0 && AllNotPositive(r, {"MGT", "MGU", "MGM", "MGL"}))) {
        const double hb = Num(r, "HB");
        AppendCopiedSail(r, TSailKind::skMain, [&](TSailRecord &t) {
            Set(t, "HB", TFieldValue::Real(hb > 0 ? hb : 0));
            Set(t, "MGT", Field(r, "MGT").Value());
            Set(t, "MGU", Field(r, "MGU").Value());
            Set(t, "MGM", Field(r, "MGM").Value());
            Set(t, "MGL", Field(r, "MGL").Value());
            Set(t, "MSW", Field(r, "MSW").Value());
        });
        Clear(r, {"HB", "MGT", "MGU", "MGM", "MGL", "MSW"});
    }
    if (!(Num(r, "HBY") == 0 && AllNotPositive(r, {"MGTY", "MGUY", "MGMY", "MGLY"}))) {
        const double hby = Num(r, "HBY");
        AppendCopiedSail(r, TSailKind::skMizzen, [&](TSailRecord &t) {
            Set(t, "HBY", TFieldValue::Real(hby > 0 ? hby : 0));
            Set(t, "MGTY", Field(r, "MGTY").Value());
            Set(t, "MGUY", Field(r, "MGUY").Value());
            Set(t, "MGMY", Field(r, "MGMY").Value());
            Set(t, "MGLY", Field(r, "MGLY").Value());
        });
        Clear(r, {"HBY", "MGTY", "MGUY", "MGMY", "MGLY"});
    }
    if (!AllNotPositive(r, {"YSD", "YSMG", "YSF"})) {
        AppendCopiedSail(r, TSailKind::skMizss, [&](TSailRecord &t) {
            Set(t, "YSD", Field(r, "YSD").Value());
            Set(t, "YSMG", Field(r, "YSMG").Value());
            Set(t, "YSF", Field(r, "YSF").Value());
        });
        Clear(r, {"YSD", "YSMG", "YSF"});
    }
}

// Old files entered code zeros as asymmetric spinnakers; they are flying
// headsails now. Y14 = 1 marks a row that has been checked.
void ConvertLegacyCodeZeros(TZanDatRecord &r) {
    TSailRecord *asym = r.Sails().Sail(TSailKind::skAsym);
    if (!asym)
        return;
    const sailcalc::TRigValues rig = asym->RigValues();
    const auto value = [asym](const char *name) { return asym->SailField(name).AsFloat(); };
    asym->ForEachRow([&]() {
        TSailField &y14 = asym->SailField(QStringLiteral("Y14"));
        const bool checked = !y14.IsNull() && y14.AsInteger() == 1;
        if (checked)
            return;
        const sailcalc::TSpinnaker s =
            sailcalc::AsymWithDefaults({value("SLU"), value("SLE"), value("AMG"), value("ASF")}, rig);
        if (sailcalc::AsymKind(s.MG, s.F) != TAsymKind::askCode0) {
            y14.SetAsInteger(1);
            asym->DataSet.Post();
            return;
        }
        const double ratio = s.F != 0 ? s.MG / s.F : 0.65;
        const double luff = s.SLU;
        const double a = s.SLU * 0.1125 * (4 * ratio + 2.544444);
        const double lpg = a != 0 ? sailcalc::AsymArea(s) * 0.94 / a : 0;
        const double jgm = lpg * ratio;
        const double jh = 0.05 * lpg;
        const double jgt = 0.75 * jh + 0.25 * jgm;
        const double jgu = 0.5 * jh + 0.5 * jgm;
        const double jgl = 0.5 * lpg + 0.5 * jgm;
        const auto rounded = [](double x) { return TFieldValue::Real(numeric::RoundHalfToEven(x, 2)); };
        const bool active = asym->Active();
        const QString comment = QString::asprintf("*Legacy Code 0: SLU=%4.2f SLE=%4.2f AMG=%4.2f ASF=%4.2f", s.SLU,
                                                  s.SLE, s.MG, s.F);
        AppendSail(r, TSailKind::skJib, [&](TSailRecord &jib) {
            Set(jib, "JIBLUFF", rounded(luff));
            Set(jib, "LPG", rounded(lpg));
            Set(jib, "JGM", rounded(jgm));
            Set(jib, "JH", rounded(jh));
            Set(jib, "JGT", rounded(jgt));
            Set(jib, "JGU", rounded(jgu));
            Set(jib, "JGL", rounded(jgl));
            Set(jib, "Flying", TFieldValue::Integer(static_cast<int>(TFlyingKind::flyYes)));
            Set(jib, "Battens", TFieldValue::Boolean(false));
            Set(jib, "SailId", TFieldValue::Text(QStringLiteral("ZAN")));
            Set(jib, "Active", TFieldValue::Boolean(active));
            Set(jib, "Comment", TFieldValue::Text(comment));
            for (const char *name : {"Measurer", "MeasDate", "Manufacturer", "MaterialCode"})
                Set(jib, name, asym->SailField(name).Value());
        });
        asym->DataSet.Delete();
    });
    r.RecalculateSPN();
}

// Furlers of older files: the record-wide flags Furl and FXIF go to the headsails.
void ConvertFurlers(TZanDatRecord &r) {
    if (TSailRecord *jib = r.Sails().Sail(TSailKind::skJib)) {
        const bool furl = Field(r, "Furl").AsBoolean(), fxif = Field(r, "FXIF").AsBoolean();
        jib->ForEachRow([&]() {
            TSailField &furler = jib->SailField(QStringLiteral("Furler"));
            if (!furler.IsNull())
                return;
            TSailField &flying = jib->SailField(QStringLiteral("Flying"));
            if (flying.IsNull())
                flying.SetAsInteger(static_cast<int>(TFlyingKind::flyNo));
            int kind = 0;
            if (!sailkinds::IsFlying(static_cast<int>(flying.AsInteger()))) {
                if (furl)
                    kind = 1;
                if (fxif)
                    kind = 2;
            }
            furler.SetAsInteger(kind);
            jib->DataSet.Post();
        });
    }
    Field(r, "FXIF").Clear();
    if (TSailRecord *mizss = r.Sails().Sail(TSailKind::skMizss)) {
        mizss->ForEachRow([mizss]() {
            TSailField &use = mizss->SailField(QStringLiteral("Use"));
            if (!use.AsString().isEmpty())
                return;
            use.SetAsString(QStringLiteral("d"));
            mizss->DataSet.Post();
        });
    }
}

void ConvertLegacyAnchor(TZanDatRecord &r) {
    if (Num(r, "ANCHWT") <= 0)
        return;
    if (TInvRecord *solid = r.Inventory().Inv(QStringLiteral("_solid"))) {
        solid->Empty();
        AppendInv(*solid, [&]() {
            SetInv(*solid, "InvItemId", TFieldValue::Text(QStringLiteral("ZAN")));
            SetInv(*solid, "Kind", TFieldValue::Integer(1));
            SetInv(*solid, "WeightM", Field(r, "ANCHWT").Value());
            SetInv(*solid, "LCG", Field(r, "ANCLCG").Value());
            SetInv(*solid, "Description", TFieldValue::Text(QStringLiteral("*Legacy Anchor*")));
        });
    }
    Clear(r, {"ANCHWT", "ANCLCG"});
}

// The water ballast volume of old files becomes a movable ballast row; when the
// ballast table already lists rows WBV is kept, as it cannot be moved anywhere.
void ConvertWaterBallast(TZanDatRecord &r) {
    TInvRecord *ballast = r.Inventory().Inv(QStringLiteral("_ballast"));
    if (Num(r, "WBV") == 0 || !ballast || ballast->RowCount() > 0)
        return;
    AppendInv(*ballast, [&]() {
        SetInv(*ballast, "InvItemId", TFieldValue::Text(QStringLiteral("1")));
        SetInv(*ballast, "Kind", TFieldValue::Integer(1));
        SetInv(*ballast, "Weight", Field(r, "WBV").Value());
    });
    ballast->DataSet.First();
    Field(r, "WBV").Clear();
}

// Offset files of one-design classes were numbered ".1xx"; they are ".OD" now.
void ConvertOneDesignOffsetName(TZanDatRecord &r) {
    const QString name = r.Field_FileOff->AsString();
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype folder = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    if (dot < 0 || dot < folder)
        return;
    if (QStringView(name).sliced(dot).startsWith(QLatin1String(".1")))
        r.Field_FileOff->SetAsString(name.left(dot) + QStringLiteral(".OD"));
}

// Since 2021 the spinnaker pole is measured differently: 2 %, but at least 8 cm, more.
void ConvertSpinnakerPole2021(TZanDatRecord &r) {
    if (r.Version >= 2021)
        return;
    const double before = r.Field_SPL->AsFloat();
    if (before <= 0)
        return;
    r.Field_SPL->SetAsFloat(std::max(numeric::RoundHalfAwayFromZero(before * 1.02, 3), before + 0.08));
    if (r.OnSPLChanged2021)
        r.OnSPLChanged2021(r, before, r.Field_SPL->AsFloat());
}

// Before 2023 a crew extension arm of 0.50 stood for "not given".
void ConvertCrewExtension2023(TZanDatRecord &r) {
    if (r.Version >= 2023)
        return;
    TZanDatField &cext = Field(r, "CEXT");
    if (!cext.IsNull() && numeric::RoundHalfAwayFromZero(cext.AsFloat() * 100, 0) == 50)
        cext.SetAsFloat(-1000000);
}

// ------------------------------------------------------------------ values missing from old files

void DeriveMissingValues(TZanDatRecord &r) {
    const double pl = Num(r, "PL");
    int incTest = 0;                 // poles inclining
    if (pl == -999)
        incTest = 1;                 // RM estimated
    else if (Num(r, "GSA") < 0)
        incTest = 5;                 // RM entered directly
    else if (Num(r, "SW1") > 0)
        incTest = 3;                 // 1989 statistical
    else if (numeric::RoundHalfToEven(pl * 10, 0) < 15)
        incTest = 2;                 // VCG entered directly
    else if (Num(r, "Zero") != 0)
        incTest = 4;                 // pre-1989
    r.Field_IncTestType->SetAsInteger(incTest);

    if (r.Field_PI->IsNull()) {
        const double psa = Num(r, "PSA");
        const bool noStrut = Num(r, "ST4") == 0 && Num(r, "ST5") == 0 && Num(r, "PBW") == 0;
        int pi = 0;
        if (Num(r, "ST1") == 0)
            pi = 1;
        if (psa == -1)
            pi = 2;
        if (psa > 0 && noStrut)
            pi = 6;
        if (psa < 0 && noStrut)
            pi = 7;
        r.Field_PI->SetAsInteger(pi);
    }

    Field(r, "Crew_Type").SetAsFloat(r.Field_CREW->AsFloat() > 0 ? -4 : 0);
}

} // namespace

// ------------------------------------------------------------------ TZanDatRecord

void TZanDatRecord::LoadDat_Legacy(const QString &fileName) {
    QByteArray content;
    try {
        content = inputfile::ReadInputFile(fileName);
    } catch (const ERavError &e) {
        throw EFileError(LoadError(fileName, e.Message()));
    }
    LoadDat_Legacy(content, fileName);
}

void TZanDatRecord::LoadDat_Legacy(const QByteArray &content, const QString &sourceName) {
    // An imported record has no file until it is saved.
    FDatFileName.clear();
    ControlID = QUuid();
    LoadWarnings.clear();
    dxtDate = textformat::DateTimeToDayNumber(QDateTime::currentDateTime());
    try {
        InitXmlDat();
        Version = 0;
        SetOriginalContent(DecodeText(content));
        const QStringList lines = SplitLines(OriginalContent());
        CheckIsText(lines);

        // The fixed lines; a file may start its block before they end. A file
        // that simply ends before them has been cut short (or is no legacy
        // data file at all): reading it would give a blank record.
        qsizetype fixedCount = std::min<qsizetype>(static_cast<qsizetype>(DatRowSize.size()), lines.size());
        bool blockStarted = false;
        for (qsizetype i = 0; i < fixedCount; ++i) {
            if (StartsWith(lines[i], QLatin1String("<newdata>"))) {
                fixedCount = i;
                blockStarted = true;
                break;
            }
        }
        CheckFixedLinesComplete(lines.size(), static_cast<qsizetype>(DatRowSize.size()), blockStarted);
        const QStringList fixedLines = lines.mid(0, fixedCount);
        for (int i = 0; i < FieldCount(); ++i)
            DatFields(i)->ReadValue(fixedLines);

        TLines rest;
        for (qsizetype i = fixedCount; i < lines.size(); ++i)
            rest.push_back({static_cast<int>(i + 1), lines[i]});
        const TLines block = Section(rest, QLatin1String("<newdata>"), QLatin1String("<endnewdata>")).value_or(TLines());

        FSails->SetReadOnly(false);
        FSails->Empty();
        if (const auto sails = Section(block, QLatin1String("<sails>"), QLatin1String("<endsails>")))
            for (const TLine &line : *sails)
                ReadBlockLine(line, [&]() { FSails->LoadFromStrings({line.Text}); });
        FSails->SetReadOnly(IsOneDesign());

        FInventory->SetReadOnly(false);
        FInventory->Empty({});  // every table
        if (const auto items = Section(block, QLatin1String("<inventory>"), QLatin1String("<endinventory>"))) {
            for (const TLine &line : *items) {
                try {
                    ReadBlockLine(line, [&]() { FInventory->LoadFromStrings({line.Text}); });
                } catch (...) {
                    CancelPendingRows(*FInventory);
                    throw;
                }
            }
        }
        FInventory->SetReadOnly(IsOneDesign());

        for (int g = 0; g < FModerns.Count(); ++g) {
            const QString header = QLatin1Char('<') + FModerns.Name(g) + QLatin1Char('>');
            auto found = block.begin();
            while (found != block.end() && !found->Text.trimmed().startsWith(header, Qt::CaseInsensitive))
                ++found;
            if (found == block.end())
                continue;
            if (found + 1 == block.end())
                throw EFileError(QStringLiteral("Line %1: no values follow %2").arg(found->Number).arg(header));
            const TLine &values = *(found + 1);
            const QStringList fieldNames = FModerns.FieldNames(g);
            ReadBlockLine(values, [&]() {
                const QStringList texts = SplitLegacyValues(values.Text);
                for (qsizetype i = 0; i < fieldNames.size() && i < texts.size(); ++i) {
                    TZanDatField *f = FindDatField(fieldNames[i]);
                    if (!f)
                        continue;
                    try {
                        f->SetAsSaveString(texts[i]);
                    } catch (const ERavError &e) {
                        throw EFieldError(QStringLiteral("Field \"%1\": %2").arg(f->FieldName(), e.Message()));
                    }
                }
            });
            if (TZanDatField *activation = FModerns.Activation(g); activation && activation->Derived())
                activation->SetAsBoolean(true);
        }

        ConvertLegacyValues(true);

        // The count of comfort appliances of old files.
        const auto appliances = GetDatField(QStringLiteral("AC"))->AsInteger();
        if (appliances >= 1)
            GetDatField(QStringLiteral("WHeater"))->SetAsBoolean(true);
        if (appliances >= 2)
            GetDatField(QStringLiteral("AirCond"))->SetAsBoolean(true);
        if (appliances >= 3)
            GetDatField(QStringLiteral("Desalinator"))->SetAsBoolean(true);

        DeriveMissingValues(*this);
        RecalculateDerived();
        // The conversion may have made a one-design record of it (".1xx" offsets).
        FSails->SetReadOnly(IsOneDesign());
        FInventory->SetReadOnly(IsOneDesign());
    } catch (const ERavError &e) {
        throw EFileError(LoadError(sourceName, e.Message()));
    }
}

void TZanDatRecord::ConvertLegacyValues(bool importMode) {
    if (IsOneDesign())
        return;
    ConvertOldPropellerInstallations(*this);
    CopySingleHeadsailAndSpinnakers(*this);
    if (importMode)
        FollowSpinnakerConfiguration(*this);
    CopySingleMainsails(*this);
    ConvertLegacyCodeZeros(*this);
    ConvertFurlers(*this);
    ConvertLegacyAnchor(*this);
    ConvertWaterBallast(*this);
    ConvertOneDesignOffsetName(*this);
    if (!Field_Override->IsNull())
        Field_Override->SetAsString(Field_Override->AsString().toUpper());
    ConvertSpinnakerPole2021(*this);
    ConvertCrewExtension2023(*this);
}

// ------------------------------------------------------------------ import into a data file

QString ImportTargetName(const QString &datPath) {
    const QString suffix = QFileInfo(datPath).suffix();
    QString base = datPath;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".dxt");
}

QString ImportDat(const QString &datPath, const QString &target, bool overwrite) {
    const QString out = target.isEmpty() ? ImportTargetName(datPath) : target;
    if (!overwrite && QFileInfo::exists(out))
        throw EFileError(QStringLiteral("Data file \"%1\" already exists").arg(out));
    TZanDatRecord record;
    record.LoadDat_Legacy(datPath);
    record.SaveDat(out, false, false);
    return out;
}
