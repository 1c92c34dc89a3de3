// The record rules: the rating rules and the plain consistency conditions a
// measurement record is checked against before a certificate is issued. Every
// finding goes into the caller's validation list; no rule changes the record.

#include "record/dat_record.h"

#include "core/enum_set.h"
#include "core/text_format.h"
#include "fields/units.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr TZANValidationErrorSeverity kWarning = TZANValidationErrorSeverity::sevWarning;
constexpr TZANValidationErrorSeverity kSerious = TZANValidationErrorSeverity::sevSerious;
constexpr TZANValidationErrorSeverity kFatal = TZANValidationErrorSeverity::sevFatal;

// Fields whose negative values carry a meaning of their own (club codes, offsets,
// angles measured both ways, deductions) and are therefore not checked for sign.
const char *const kMayBeNegative[] = {"TL", "TLY", "FSD", "SFJ", "VCGDe",
                                      "InvDeducWeight", "InvDeducVCG", "InvDeducLCG", "Cnr_Angle", "CEXT",
                                      "PSA", "p3PSA", "p5PSA", "p6PSA", "p8PSA"};

bool MayBeNegative(const QString &fieldName) {
    for (const char *name : kMayBeNegative)
        if (fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The unit kinds whose values are checked for sign.
constexpr TEnumSet<TSaveEntityType> kSignedKinds{TSaveEntityType::sentLength, TSaveEntityType::sentWeight,
                                                 TSaveEntityType::sentRightingMoment, TSaveEntityType::sentAngle};

// Folding and feathering propellers: their hub diameter is measured as well.
bool FoldingOrFeathering(std::int64_t propeller) {
    switch (propeller) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 10: return true;
    default: return false;
    }
}

bool SolidPropeller(std::int64_t propeller) { return propeller == 1 || propeller == 4 || propeller == 8; }

// Reads the record's fields by name; every name used by the rules is a defined field.
class TRuleContext {
public:
    explicit TRuleContext(const TZanDatRecord &record, TZANValidation *list = nullptr) : R(record), List(list) {}

    const TZanDatField &F(const char *name) const { return *R.GetDatField(name); }
    double V(const char *name) const { return F(name).AsFloat(); }
    std::int64_t I(const char *name) const { return F(name).AsInteger(); }
    bool B(const char *name) const { return F(name).AsBoolean(); }
    QString Name(const char *name) const { return F(name).DisplayName(); }
    QString Label(const char *name) const { return F(name).DisplayLabel(); }

    void Add(const QString &text, TZANValidationErrorSeverity severity) const { List->Add(text, severity); }

    // "Must have a non zero / non blank value": null reads 0.
    void NonZero(std::initializer_list<const char *> names, TZANValidationErrorSeverity severity) const {
        for (const char *name : names)
            if (V(name) == 0)
                Add(QStringLiteral("%1 must have a non zero / non blank value.").arg(Name(name)), severity);
    }
    // The propeller rules' wording of the same check.
    void NonZeroPropeller(std::initializer_list<const char *> names) const {
        for (const char *name : names)
            if (V(name) == 0)
                Add(QStringLiteral("%1 must have a non zero value.").arg(Name(name)), kSerious);
    }
    void MustHaveValue(const char *name, TZANValidationErrorSeverity severity) const {
        if (F(name).IsNull())
            Add(QStringLiteral("%1 must have value.").arg(Name(name)), severity);
    }

    const TZanDatRecord &R;
    TZANValidation *List;  // none for a reader that adds no findings
};

// A taper length below 0 is a club code: -2 (taper) and -3 (no taper) only, and
// then the upper mast section must not have been measured.
void CheckTaper(const TRuleContext &c, const char *tl, const char *mdt2, const char *mdl2) {
    const double v = c.V(tl);
    if (!(v < 0))
        return;
    if (v != -2 && v != -3)
        c.Add(QStringLiteral("\"%1\" is not a valid value for %2.").arg(c.F(tl).AsString(), c.Name(tl)), kSerious);
    else if (c.V(mdt2) != 0 || c.V(mdl2) != 0)
        c.Add(QStringLiteral("%1 and %2 must be zero in order to use a club value (negative) for %3.")
                  .arg(QLatin1String(mdt2), QLatin1String(mdl2), QLatin1String(tl)),
              kSerious);
}

// ------------------------------------------------------------------ the record rules, step by step

// The record's own LOA in metres, or `loa` when that is 0.
double LengthOverall(const TZanDatRecord &record, double loa) {
    const double own = record.GetDatField(QStringLiteral("LOA"))->GetAsMetric();
    return own != 0 ? own : loa;
}

// What every rule of one validation reads: the record, the list, the facts
// several rules ask for, and the length overall the caller handed over.
class TRecordRules : public TRuleContext {
public:
    TRecordRules(const TZanDatRecord &record, TZANValidation &list, double loa)
        : TRuleContext(record, &list), Cert(record.CertType()), Family(record.Family()),
          SY(Family == TCertFamily::famSY), Mu(Family == TCertFamily::famMu),
          // A quadrilateral sail takes the place of the triangular main (or
          // mizzen) and its foretriangle: several rig rules do not apply then.
          MainQuad(record.Biggest_Quad(0) > 0), MizzenQuad(record.Biggest_Quad(1) > 0),
          Length(LengthOverall(record, loa)) {}

    TZANValidation &L() const { return *List; }

    const TCertType Cert;
    const TCertFamily Family;
    const bool SY, Mu;
    const bool MainQuad, MizzenQuad;
    const double Length;
};

// 2. Super yachts: the rig type is one of 1-5 or 7-9.
void RuleSYRigType(const TRecordRules &c) {
    if (!c.SY)
        return;
    const auto rig = c.I("RigType");
    if (!((rig >= 1 && rig <= 5) || (rig >= 7 && rig <= 9)))
        c.Add(QStringLiteral("Invalid SY rig type"), kFatal);
}

// 3. The corinthian super-yacht certificate names its data source, "M" or "D";
//    read as isFullyMeasured reads it (trimmed, any case).
void RuleDataSource(const TRecordRules &c) {
    if (c.Cert != TCertType::crtSYCor)
        return;
    const TZanDatField &source = c.F("Data_Source");
    const QString s = source.AsString().trimmed();
    if (source.IsNull())
        c.MustHaveValue("Data_Source", kFatal);
    else if (s.compare(QLatin1String("M"), Qt::CaseInsensitive) != 0 &&
             s.compare(QLatin1String("D"), Qt::CaseInsensitive) != 0)
        c.Add(QStringLiteral("Data source must be \"M\" or \"D\""), kFatal);
}

// 4. The certificate type is a known one.
void RuleCertificateType(const TRecordRules &c) {
    if (c.Cert == TCertType::crtUnknown)
        c.Add(QStringLiteral("Measurement kind is not defined"), kFatal);
}

// 5. Appendage data that now belong to the offset file.
void RuleOffsetFileData(const TRecordRules &c) {
    QStringList found;
    if (c.B("Cnr_Active") && c.V("Cnr_Span") > 0)
        found << QStringLiteral("bilgeboard");
    if (c.B("KB_Active"))
        found << QStringLiteral("double keel bulb");
    if (c.B("DSS_Active") && c.V("DSSS") > 0)
        found << QStringLiteral("dynamic stability system (DSS)");
    if (c.V("ECM") > 0)
        found << QStringLiteral("centerboard");
    if (!found.isEmpty())
        c.Add(QStringLiteral("This data file includes %1 data, which must be migrated to the offset file")
                  .arg(found.join(QStringLiteral(", "))),
              kSerious);
}

// 6. Signs and required values over all fields. The sign check is limited to
//    lengths, weights, righting moments and angles; the required-value check
//    covers every field outside the exception list, whatever its unit kind.
void RuleSignsAndRequired(const TRecordRules &c) {
    for (int i = 0; i < c.R.FieldCount(); ++i) {
        const TZanDatField *f = c.R.DatFields(i);
        const bool negative = kSignedKinds.contains(f->Def().Entity) && !f->Obsolete() && f->AsFloat() < 0;
        const bool missing = f->Required() && f->IsNull();
        if ((!negative && !missing) || MayBeNegative(f->FieldName()))
            continue;
        if (negative)
            c.Add(QStringLiteral("%1 may not be negative.").arg(f->DisplayName()), kSerious);
        if (missing)
            c.Add(QStringLiteral("%1 must have value.").arg(f->DisplayName()), kSerious);
    }
}

// 7. Registration category and hull construction, except for multihulls.
void RuleRegistration(const TRecordRules &c) {
    if (c.Mu)
        return;
    c.MustHaveValue("REG", kSerious);
    c.MustHaveValue("HCN", kSerious);
}

// 8. The mast's centre of gravity lies below P; also fires when both are 0.
void RuleMastCentreOfGravity(const TRecordRules &c) {
    if (c.V("P") <= c.V("MCG"))
        c.Add(QStringLiteral("MCG must be less than P."), kSerious);
}

// 9. Club taper codes of the main mast and the mizzen.
void RuleTaperCodes(const TRecordRules &c) {
    CheckTaper(c, "TL", "MDT2", "MDL2");
    CheckTaper(c, "TLY", "MDT2Y", "MDL2Y");
}

// 10. An articulated sprit and asymmetrics on the centre line only exclude each other.
void RuleSpritAndCentreLine(const TRecordRules &c) {
    if (c.B("ArtSprit") && c.B("AsymCLOnly"))
        c.Add(QStringLiteral("\"%1\" and \"%2\" cannot be true at the same time.")
                  .arg(c.Label("ArtSprit"), c.Label("AsymCLOnly")),
              kSerious);
}

// 11. The crew extension arm lies within -1 ... 1; -100 stands for a crew that
//     does not hike at all.
void RuleCrewExtension(const TRecordRules &c) {
    const double cext = c.V("CEXT");
    if ((cext < -1 || cext > 1) && cext != -100)
        c.Add(QStringLiteral("Curious Crew Extension Arm (CEXT) value \"%1\"").arg(c.F("CEXT").AsString()), kWarning);
}

// 12. Luff groove: -3 (foil) and -2 (no foil) are the club codes; more than
//     half a metre is suspicious.
void RuleLuffGroove(const TRecordRules &c) {
    const TZanDatField &field = c.F("FSD");
    const double fsd = field.AsFloat();
    if (fsd < 0 && fsd != -3 && fsd != -2)
        c.Add(QStringLiteral("\"%1\" is not a valid value for %2 ().").arg(field.AsString(), c.Name("FSD")), kSerious);
    if (field.GetAsMetric() > 0.5)
        c.Add(QStringLiteral("Curious FSD = %1").arg(field.PrintText()), kWarning);
}

// 13. The rig is measured: P, BAS, J, and without a main-mast quadrilateral E and IG.
void RuleRigMeasured(const TRecordRules &c) {
    c.NonZero({"P", "BAS", "J"}, kSerious);
    if (!c.MainQuad)
        c.NonZero({"E", "IG"}, kSerious);
}

// 14. Super yachts: a declared certificate has a first-certificate date, and
//     no more furlers are furled than there are inner foretriangles. Other
//     families: the mast section is measured.
void RuleFirstCertificateAndMastSection(const TRecordRules &c) {
    if (!c.SY) {
        c.NonZero({"MDT1", "MDL1"}, kSerious);
        return;
    }
    if (!c.R.isFullyMeasured() && c.F("First_Certificate").IsNull())
        c.Add(QStringLiteral("\"First Certificate\" must have a value when the SY certificate is declared."),
              kSerious);
    const TInvRecord *inner = c.R.Inventory().Inv(QStringLiteral("syinf"));
    const int innerCount = inner ? inner->RowCount() : 0;
    const auto furled = c.I("FFurlers");
    if (furled > innerCount)
        c.Add(QStringLiteral("Number of furled furlers (%1) is larger than recorded inner foretriangles (%2)")
                  .arg(furled)
                  .arg(innerCount),
              kWarning);
}

// 15. The mast section: longitudinal no less than transverse, and the lower
//     section no smaller than the upper.
void RuleMastSection(const TRecordRules &c) {
    if (c.V("MDL1") < c.V("MDT1"))
        c.Add(QStringLiteral("MDL1 may not be less than MDT1."), kWarning);
    if (c.V("MDL1") < c.V("MDL2"))
        c.Add(QStringLiteral("MDL1 may not be less than MDL2."), kWarning);
    if (c.V("MDT1") < c.V("MDT2"))
        c.Add(QStringLiteral("MDT1 may not be less than MDT2."), kWarning);
}

// 16. A mizzen is measured: BASY, EY (without a mizzen quadrilateral), the
//     mizzen mast section for the regular families, and its shape for all.
void RuleMizzen(const TRecordRules &c) {
    if (!c.R.HasMizzen())
        return;
    c.NonZero({"BASY"}, kSerious);
    if (!c.MizzenQuad)
        c.NonZero({"EY"}, kSerious);
    if (certtypes::kRegularFamilies.contains(c.Family))
        c.NonZero({"MDT1Y", "MDL1Y"}, kSerious);
    if (c.V("MDL1Y") < c.V("MDT1Y"))
        c.Add(QStringLiteral("MDL1Y may not be less than MDT1Y."), kSerious);
}

// 17. Spinnaker geometry, except for multihulls. An asymmetric spinnaker here
//     is an active row of the asymmetric table that is a spinnaker by its shape
//     (asymmetric or 85 % kind): code zeros and misshapen rows are no
//     spinnakers, just as for the spinnaker configuration SPN, and have a rule
//     of their own in the sail rules.
void RuleSpinnakerGeometry(const TRecordRules &c) {
    if (c.Mu)
        return;
    const TSailRecord *symTable = c.R.Sails().Sail(TSailKind::skSym);
    const TSailRecord *asymTable = c.R.Sails().Sail(TSailKind::skAsym);
    const bool sym = symTable && symTable->HasActiveSail();
    const bool asym = asymTable && asymTable->HasAsymKind({TAsymKind::askAsym, TAsymKind::askAsy85});
    const double tps = c.V("TPS"), spl = c.V("SPL");
    if (tps == 0 && asym && (c.I("SPN") == 1 || c.B("AsymCLOnly")))
        c.Add(QStringLiteral("TPS may not be zero."), kWarning);
    if (spl == 0 && sym)
        c.Add(QStringLiteral("SPL may not be zero."), kWarning);
    if (spl == 0 && tps == 0 && asym)
        c.Add(QStringLiteral("SPL and TPS may not be both zero."), kWarning);
    if (c.V("ISP") == 0 && (asym || sym))
        c.Add(QStringLiteral("ISP may not be zero."), kSerious);
}

// 18. Water density within 1.00 - 1.05; 0 leaves the default in force.
void RuleWaterDensity(const TRecordRules &c) {
    const double sg = c.V("SG");
    if (sg < 0)
        c.Add(QStringLiteral("SG may not be negative."), kSerious);
    else if (sg > 0 && (sg < 1 || sg > 1.05))
        c.Add(QStringLiteral("SG out of range 1.00 - 1.05"), kSerious);
}

// 19. Freeboard points are not moved by FGO and LBG.
void RuleFreeboardOffsets(const TRecordRules &c) {
    if (c.V("FGO") != 0 || c.V("LBG") != 0)
        c.Add(QStringLiteral("FGO and LBG may not be used to modify freeboard points positions."), kSerious);
}

// 20. Canting and list angles come together.
void RuleCantingAndList(const TRecordRules &c) {
    if ((c.V("CANT") == 0) != (c.V("LIST") == 0))
        c.Add(QStringLiteral("Canting and List angle must be both zero or have a value."), kSerious);
}

// 21. The propeller rules.
void RulePropeller(const TRecordRules &c) { c.R.ValidatePropeller(c.L()); }

// 22. Reduced data on a measured certificate: the header and every item on a
//     line of its own.
void RuleReducedData(const TRecordRules &c) {
    QStringList club;
    if (c.R.ClubData(club) && c.R.isFullyMeasured())
        c.Add(QStringLiteral("The following signify that reduced measurement data are present but a full "
                             "measurement certificate type has been chosen:") +
                  QLatin1Char('\r') + club.join(QLatin1Char('\r')),
              c.SY ? kWarning : kSerious);
}

// 23. A club displacement excludes measured freeboards.
void RuleClubDisplacement(const TRecordRules &c) {
    if (c.V("ClubDsp") == 0)
        return;
    if (c.V("FFM") != 0 || c.V("FAM") != 0)
        c.Add(QStringLiteral("Both freeboard measurements and Club displacement have been entered. Zero the "
                             "freeboards or the Club displacement."),
              kFatal);
    if (c.B("MeasFB"))
        c.Add(QStringLiteral("Measured freeboards flag is not consistent with non-zero Club displacement. Zero "
                             "Club displacement or uncheck measured freeboards."),
              kFatal);
}

// 24. RR 108.2: P + BAS reaches 0.96 of the larger foretriangle height.
void RuleForetriangleHeight(const TRecordRules &c) {
    if (!c.MainQuad && c.R.MaxISP() < std::max(c.V("ISP"), c.V("IG")))
        c.Add(QStringLiteral("ZAN RR 108.2 violation: P+BAS < 0.96*max(IG, ISP))"), kSerious);
}

// 25. The forestay offset against the mast width, and RR 108.4: IM, the
//     foretriangle height at the mast, reaches 0.65 (P + BAS) (undefined, and
//     so not checked, when MW + J equals GO).
void RuleForestayOffset(const TRecordRules &c) {
    const double GO = c.V("GO"), MW = c.V("MW");
    if (!(GO > 0 && MW > 0))
        return;
    if (GO - MW < 0) {
        c.Add(QStringLiteral("MW may not be greater than GO."), kSerious);
        return;
    }
    if (c.MainQuad)
        return;
    const double P = c.V("P"), BAS = c.V("BAS"), IG = c.V("IG"), J = c.V("J");
    const double base = MW + J - GO;
    if (base != 0) {
        const double IM = IG + (GO - MW) * IG / base;
        if (0.65 * (P + BAS) > IM)
            c.Add(QStringLiteral("ZAN RR 108.4 violation: IM < 0.65*(P + BAS)."), kWarning);
    }
}

// 26. A fractional rig's mast is no narrower than its upper section.
void RuleFractionalRig(const TRecordRules &c) {
    const double MW = c.V("MW");
    if (MW > 0 && c.V("MDL2") > MW && c.V("IG") <= c.V("P") + c.V("BAS") && !c.MainQuad)
        c.Add(QStringLiteral("MW may not be less than MDL2 when P+BAS>=IG (fractional rig)."), kSerious);
}

// 27. The bilgeboard fraction is at most 1.
void RuleBilgeboardFraction(const TRecordRules &c) {
    if (c.B("Cnr_Active") && c.V("Cnr_Fraction") > 1)
        c.Add(QStringLiteral("Bilgeboard fraction (%1) may be <=1").arg(c.Label("Cnr_Fraction")), kWarning);
}

// 28. The series date is not later than the age date.
void RuleAgeAndSeriesDates(const TRecordRules &c) {
    const TZanDatField &age = c.F("AgeDt");
    const TZanDatField &series = c.F("SeriesDt");
    if (!age.IsNull() && !series.IsNull() && series.AsDateTime() > age.AsDateTime())
        c.Add(QStringLiteral("Age date may not be earlier than series date."), kSerious);
}

// 29. Double-handed crew weight, in kilograms.
void RuleDoubleHandedCrew(const TRecordRules &c) {
    if (c.Family != TCertFamily::famDH || c.V("Crew_Type") == 0)
        return;
    constexpr int kMinCrew = 120, kMaxCrew = 300;
    const double crew = c.F("CREW").GetAsMetric();
    if (crew < kMinCrew || crew > kMaxCrew)
        c.Add(QStringLiteral("Double handed crew weight must be in the range %1 - %2 kg.").arg(kMinCrew).arg(kMaxCrew),
              kSerious);
}

// 30. The sail rules, then the inventory rules with the length overall.
void RuleSailsAndInventory(const TRecordRules &c) {
    c.R.Sails().Validate(c.L());
    c.R.Inventory().Validate(c.L(), c.Length);
}

// 31. Super yachts: the recorded sail counts agree with the inventory; winch
//     speeds are positive or -1 ("not applicable"); no spinnaker retriever
//     without a spinnaker.
void RuleSYSailCounts(const TRecordRules &c) {
    if (!c.SY)
        return;
    // "<what> (%1) is different than record count of <counted> in sail inventory (%2)"
    const auto agree = [&c](const char *field, int counted, const char *what, const char *countedWhat) {
        if (c.I(field) != counted)
            c.Add(QStringLiteral("%1 (%2) is different than record count of %3 in sail inventory (%4)")
                      .arg(QLatin1String(what))
                      .arg(c.I(field))
                      .arg(QLatin1String(countedWhat))
                      .arg(counted),
                  kWarning);
    };
    const double ig = c.V("IG");
    agree("Headsail_Count", c.R.Headsail_Count(TFlyingKind::flyNo, 0.135 * ig * ig), "Headsail count",
          "forestay headsails");
    // every active headsail set flying counts, whatever its area
    agree("HSF_Count",
          c.R.Headsail_Count({TFlyingKind::flyYes, TFlyingKind::flyInsideShrouds}, std::numeric_limits<double>::lowest()),
          "Headsail set flying count", "flying headsails");
    agree("Spinnaker_Count", c.R.Sail_Count({TSailKind::skSym, TSailKind::skAsym}), "Spinnaker count", "spinnakers");
    for (const char *winch : {"SY_Winch_HY_LS", "SY_Winch_SH_LS"}) {
        const double v = c.V(winch);
        if (v < 0 && v != -1)
            c.Add(QStringLiteral("Invalid value for \"%1\"").arg(c.Label(winch)), kSerious);
    }
    if (c.B("spinretriever") && c.I("SPN") == 3)
        c.Add(QStringLiteral("\"%1\" may not be set when there is no spinnaker").arg(c.Label("spinretriever")),
              kSerious);
}

// 32. The inclining method.
void RuleIncliningMethod(const TRecordRules &c) { c.R.ValidateIncTestType(c.L()); }

// 33. The pendulum readings of an inclined yacht, with the length of step 30.
void RulePendulums(const TRecordRules &c) {
    if (c.R.IsInclined())
        c.R.ValidatePDS(c.L(), c.Length);
}

// 34. An estimated VCG does not go with movable ballast or a canting keel.
void RuleEstimatedVCG(const TRecordRules &c) {
    if (c.R.HasBallast() && c.I("IncTestType") == 1)
        c.Add(QStringLiteral("VCG Estimated cannot be used with movable ballast or canting keel"), kSerious);
}

} // namespace

bool TZanDatRecord::Validate(TZANValidation &list, double loa) const {
    TValidationContext context(list);
    const TRecordRules c(*this, list, loa);  // 1. notes the quadrilateral sails
    RuleSYRigType(c);
    RuleDataSource(c);
    RuleCertificateType(c);
    RuleOffsetFileData(c);
    RuleSignsAndRequired(c);
    RuleRegistration(c);
    RuleMastCentreOfGravity(c);
    RuleTaperCodes(c);
    RuleSpritAndCentreLine(c);
    RuleCrewExtension(c);
    RuleLuffGroove(c);
    RuleRigMeasured(c);
    RuleFirstCertificateAndMastSection(c);
    RuleMastSection(c);
    RuleMizzen(c);
    RuleSpinnakerGeometry(c);
    RuleWaterDensity(c);
    RuleFreeboardOffsets(c);
    RuleCantingAndList(c);
    RulePropeller(c);
    RuleReducedData(c);
    RuleClubDisplacement(c);
    RuleForetriangleHeight(c);
    RuleForestayOffset(c);
    RuleFractionalRig(c);
    RuleBilgeboardFraction(c);
    RuleAgeAndSeriesDates(c);
    RuleDoubleHandedCrew(c);
    RuleSailsAndInventory(c);
    RuleSYSailCounts(c);
    RuleIncliningMethod(c);
    RulePendulums(c);
    RuleEstimatedVCG(c);
    return list.Count(kWarning, true) == 0;
}

bool TZanDatRecord::ValidatePropeller(TZANValidation &list) const {
    TValidationContext context(list);
    const TRuleContext c(*this, &list);
    const auto propeller = c.I("Propeller");

    // 0: no propeller; 9: the projected area is entered, nothing else is used
    if (propeller != 0 && propeller != 9) {
        const TZanDatField &installation = c.F("PI");
        const auto pi = installation.AsInteger();

        // 1.
        if (installation.IsNull())
            c.Add(QStringLiteral("%1 must not be blank.").arg(installation.DisplayName()), kSerious);

        // 2. the shaft angle of the installation
        const char *angle = nullptr;
        switch (pi) {
        case 0: angle = "PSA"; break;
        case 3: angle = "p3PSA"; break;
        case 5: angle = "p5PSA"; break;
        case 6: angle = "p6PSA"; break;
        case 8: angle = "p8PSA"; break;
        default: break;
        }
        if (angle && !c.F(angle).Obsolete() && c.V(angle) < 0)
            c.Add(QStringLiteral("%1 may not be negative").arg(c.Name(angle)), kSerious);

        const bool folding = FoldingOrFeathering(propeller);
        // a shaft installation: shaft diameter and hub length, the hub diameter of
        // folding and feathering propellers, and the hub no thinner than the shaft
        const auto shaft = [&](const char *psd, const char *phl, const char *phd) {
            c.NonZeroPropeller({psd, phl});
            if (folding)
                c.NonZeroPropeller({phd});
            if (c.V(psd) > c.V(phd))
                c.Add(QStringLiteral("PHD may not be less than PSD"), kWarning);
        };
        switch (DetectClubProp()) {
        case TPropellerMeasurement::pmClub:
            // 3. club data: struts or shaft lengths spoil the projected area
            if (isFullyMeasured()) {
                c.Add(QStringLiteral("Club propeller detected"), kWarning);
            } else if (pi == 0 && (c.V("ST1") != 0 || c.V("ST3") != 0)) {
                c.Add(QStringLiteral("Club propeller detected but ST1<>0 or ST3<>0. This will result to an "
                                     "erroneous PIPA calculation."),
                      kWarning);
            } else if (pi == 2 && (c.V("sdST2") != 0 || c.V("sdST3") != 0)) {
                c.Add(QStringLiteral("Club propeller detected but ST2<>0 or ST3<>0. This will result to an "
                                     "erroneous PIPA calculation."),
                      kWarning);
            }
            break;
        case TPropellerMeasurement::pmMeasured:
            // 4. the measurements of the installation
            switch (pi) {
            case 0: shaft("PSD", "PHL", "PHD"); break;
            case 1:
                c.NonZeroPropeller({"APH", "APT", "APB"});
                if (c.V("PRD") > c.V("APH"))
                    c.Add(QStringLiteral("APH may not be less than PRD"), kSerious);
                break;
            case 2: c.NonZeroPropeller({"sdST1", "sdST4", "sdST5", "EDL"}); break;
            case 3: shaft("p3PSD", "p3PHL", "p3PHD"); break;
            default: break;
            }
            break;
        case TPropellerMeasurement::pmNoPropeller: break;
        }

        // 5. blade width of solid propellers
        const double prd = c.V("PRD");
        if (prd != 0 && SolidPropeller(propeller)) {
            const double pbw = c.V("PBW");
            if (pbw != 0 && pbw < 0.25 * prd) {
                const QString delta = textformat::FormatFloat(QStringLiteral("#0.000"), pbw - 0.25 * prd, QLocale());
                c.Add(QStringLiteral("PBW < 0.25 * PRD - delta = %1 (RAV D2.1)").arg(delta), kSerious);
            } else if (pbw == 0 &&
                       certtypes::kRegularFamilies.contains(Family()) &&
                       isFullyMeasured()) {
                c.Add(QStringLiteral("PBW may not be zero or blank"), kSerious);
            }
        }

        // 6. diameter in metres
        if (c.F("PRD").GetAsMetric() > 1 && Family() != TCertFamily::famSY)
            c.Add(QStringLiteral("Curious PRD = %1").arg(c.F("PRD").PrintText()), kWarning);
    }

    // 7. whatever the propeller, the J class rates on an entered projected area
    if (CertType() == TCertType::crtJClass)
        c.NonZeroPropeller({"PIPAe"});

    return list.Count(kWarning, true) == 0;
}

void TZanDatRecord::ValidateIncTestType(TZANValidation &list) const {
    TValidationContext context(list);
    const TZanDatField &method = *GetDatField(QStringLiteral("IncTestType"));
    if (method.IsNull())
        return;
    const auto type = method.AsInteger();
    if (type == 3 || type == 4)
        list.Add(QStringLiteral("This inclining method is obsolete and not supported by the ZAN VPP"), kSerious);
    else if (type == 5 && !(GetDatField(QStringLiteral("RMCe"))->AsFloat() > 0))
        list.Add(QStringLiteral("RM entered must be > 0"), kFatal);
}

void TZanDatRecord::ValidatePDS(TZANValidation &list, double loa) const {
    TValidationContext context(list);
    const TRuleContext c(*this, &list);

    const double plm = c.V("PLM");
    if (plm < 2000) {
        c.Add(QStringLiteral("PLM may not be less than 2000"), kFatal);
        return;
    }
    const double length = loa != 0 ? loa : c.F("LOA").GetAsMetric();

    // the effective pendulum length, shortened by the gear ratio of the scale
    const double gsa = c.V("GSA"), rsa = c.V("RSA");
    double L = 0;
    if (rsa > 0 && gsa / rsa + 1 != 0)
        L = plm / (gsa / rsa + 1);

    // Deflection bounds by the way the yacht was heeled: poles (0) or boom (6).
    // Other methods take no pendulum readings and have no bounds.
    const auto type = c.I("IncTestType");
    bool bounded = true;
    double lower = 0, upper = 0;
    if (type == 0) {
        lower = (length < 24 ? 0.07 : 0.035) * L;
        upper = 0.14 * L;
    } else if (type == 6) {
        lower = (length < 24 ? 0.035 : 0.0175) * L;
        upper = 0.07 * L;
    } else {
        bounded = false;
    }

    double pdMax = 0;
    for (const char *pd : {"PD1", "PD2", "PD3", "PD4"})
        pdMax = std::max(pdMax, c.V(pd));

    // 9000 marks an electronic inclinometer: one weight moved in equal steps
    if (plm == 9000) {
        const double w1 = c.V("W1");
        if (c.V("W2") != w1 || c.V("W3") != w1 || c.V("W4") != w1)
            c.Add(QStringLiteral("Weights have to be equal when electronic inclinometer is used"), kWarning);
    }

    if (bounded && (pdMax < lower || pdMax > upper))
        c.Add(QString::asprintf("PD=%.1f out of bounds (%.2f .. %.2f)", pdMax, lower, upper), kWarning);
}

bool TZanDatRecord::ClubData(QStringList &lines) const {
    const TRuleContext c(*this);
    const auto before = lines.size();
    const auto add = [&lines](bool condition, const char *text) {
        if (condition)
            lines << QString::fromLatin1(text);
    };
    const TZanDatField &fsd = c.F("FSD");

    add(c.V("TL") == -2, "TL=-2");
    add(c.V("TL") == -3, "TL=-3");
    add(c.V("MDT2") == 0, "MDT2=0");
    add(c.V("MDL2") == 0, "MDL2=0");
    // a record field never holds a non-number: a non-finite value is stored as null
    add(fsd.AsFloat() < 0, "FSD<0");
    add(c.V("MW") == 0, "MW=0");
    add(c.V("GO") == 0, "GO=0");
    add(c.V("ClubDsp") != 0, "Non zero ZAN Club Displacement");
    add(c.V("ClRM") != 0, "Non zero ZAN Club RM Bias%");
    const TZanDatField &method = c.F("IncTestType");
    const auto type = method.IsNull() ? -1 : method.AsInteger();
    add(type == 1, "ZAN Club VCG Estimation");
    add(type == 2 && Family() != TCertFamily::famMu, "ZAN Club Direct VCG Entry");
    add(type == 5, "ZAN Club Direct RM Entry");
    add(DetectClubProp() == TPropellerMeasurement::pmClub, "ZAN Club propeller data detected");
    if (HasMizzen()) {
        add(c.V("MDT2Y") == 0, "Mizzen & MDT2Y=0");
        add(c.V("MDL2Y") == 0, "Mizzen & MDL2Y=0");
        add(c.V("TLY") == -2, "Mizzen & TLY=-2");
        add(c.V("TLY") == -3, "Mizzen & TLY=-3");
    }
    return lines.size() > before;
}
