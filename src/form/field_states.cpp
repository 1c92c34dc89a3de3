// The field-state rules of the editor plan: page visibility, box visibility
// and, per control, visible / enabled / menu shown / text, all from the row.

#include "form/editor_plan.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "record/cert_types.h"
#include "record/performance_features.h"
#include "core/text_format.h"
#include "fields/units.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace form {

namespace {

std::optional<double> Number(const TPlanRow &row, const QString &field) {
    const TFieldValue v = row.Value(field);
    if (v.isNull())
        return std::nullopt;
    if (v.kind() == TFieldValue::Kind::Text) {
        if (v.text().trimmed().isEmpty())
            return std::nullopt;
        bool ok = false;
        const double d = v.text().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    return v.toNumber();
}

// Empty and unparseable fields read as 0, so every rule below that compares with 0 treats a
// missing value as zero.
double NumberOr0(const TPlanRow &row, const QString &field) { return Number(row, field).value_or(0); }

// Only null and blank text count as empty. Text such as "abc" counts as a value here even though
// Number gives none for it.
bool HasValue(const TPlanRow &row, const QString &field) {
    const TFieldValue v = row.Value(field);
    return !v.isNull() && !(v.kind() == TFieldValue::Kind::Text && v.text().trimmed().isEmpty());
}

// Lengths in metres unless Metric says otherwise (an empty Metric is metric).
bool RowIsMetric(const TPlanRow &row) {
    // Metric "1" or an empty Metric is metric. 0, 2 or unparseable text such as "x" (which
    // HasValue accepts but NumberOr0 reads as 0) is imperial.
    return !HasValue(row, QStringLiteral("Metric")) || NumberOr0(row, QStringLiteral("Metric")) == 1;
}

// Any non-zero number is true, -1 included; an empty field is false.
bool IsTrue(const TPlanRow &row, const QString &field) { return NumberOr0(row, field) != 0; }

// Exact comparison of the double with each integer: 3.0 matches 3, while 3.5 matches nothing.
bool In(double v, std::initializer_list<int> set) {
    for (int s : set)
        if (v == s)
            return true;
    return false;
}

// The texts of the coded special values; empty when the value has none.
QString SpecialText(const QString &field, const TPlanRow &row) {
    // CREW is tested before the value check, so it shows "Default" whenever Crew_Type is 0 or
    // empty, even if CREW itself is empty.
    const std::optional<double> v = Number(row, field);
    if (field == QLatin1String("CREW"))
        return NumberOr0(row, QStringLiteral("Crew_Type")) == 0 ? QStringLiteral("Default") : QString();
    // Every other special text needs a numeric value.
    if (!v)
        return QString();
    if (field == QLatin1String("TL") || field == QLatin1String("TLY")) {
        if (*v == -2)
            return QStringLiteral("Taper");
        if (*v == -3)
            return QStringLiteral("No Taper");
    } else if (field == QLatin1String("FSD")) {
        if (*v == -2)
            return QStringLiteral("No Foil");
        if (*v == -3)
            return QStringLiteral("Foil");
    } else if (field == QLatin1String("CEXT")) {
        if (*v == -100)
            return QStringLiteral("loose/no ll");
    } else if (field == QLatin1String("SPN")) {
        // the spinnaker configuration the sails give is shown by its name
        switch (static_cast<int>(*v)) {
        case 0: return QStringLiteral("Symmetric");
        case 1: return QStringLiteral("Asymmetric on center line");
        case 2: return QStringLiteral("Asymmetric on pole");
        case 3: return QStringLiteral("None");
        case -1: return QStringLiteral("unknown");
        default: break;
        }
    }
    return QString();
}

bool IsSYSailArea(const QString &field) {
    static const QStringList names = {"SY_SA_Main", "SY_SA_Sym", "SY_SA_Asym", "SY_SA_Mizzen", "SY_SA_Mizss",
                                      "SY_SA_Mizzen_Rc"};
    return names.contains(field);
}

// Order of precedence: a special-value text, then an empty super yacht sail area's default, then
// the text for the control's kind.
QString ControlText(const TPlanControl &c, const TPlanRow &row) {
    const TFieldValue v = row.Value(c.Field);
    const QString special = SpecialText(c.Field, row);
    if (!special.isEmpty())
        return special;
    if (IsSYSailArea(c.Field) && !HasValue(row, c.Field)) {
        const double area = row.DefaultSailArea(c.Field);
        // A default of 0 shows nothing. Otherwise the area is formatted in the current locale with
        // the field's scale (2 without a definition), e.g. 12.345 at scale 1 gives "12.3" in a
        // locale using a decimal point.
        return area == 0 ? QString() : QLocale().toString(area, 'f', c.Def ? c.Def->Scale : 2);
    }
    switch (c.Kind) {
    case TControlKind::ckCheck:
        if (v.isNull())
            return QString();
        // A check box shows "1" for any non-zero number and "0" for zero. An empty field leaves it
        // unset (empty text).
        return v.toNumber() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case TControlKind::ckCombo:
        if (c.IsFeature)
            return v.isNull() ? QString() : ComboText(c.Items, c.StoredItems, QString::number(v.toNumber()));
        return ComboText(c.Items, c.StoredItems, row.DisplayText(c.Field));
    default:
        return row.DisplayText(c.Field);
    }
}

// Maps the value to the menu entry that describes it. Entry 0 is always the plain entered value.
// For TL and TLY, -2 gives 1 and -3 gives 2. FSD has the codes the other way round. These indexes
// must agree with MenuChoice.
int MenuCheckedIndex(const TPlanControl &c, const TPlanRow &row) {
    if (c.Menu.isEmpty())
        return -1;
    const double v = NumberOr0(row, c.Field);
    if (c.Field == QLatin1String("TL") || c.Field == QLatin1String("TLY"))
        return v == -2 ? 1 : v == -3 ? 2 : 0;
    if (c.Field == QLatin1String("FSD"))
        return v == -3 ? 1 : v == -2 ? 2 : 0;
    if (c.Field == QLatin1String("CEXT"))
        return v == -100 ? 1 : 0;
    if (c.Field == QLatin1String("CREW"))
        return NumberOr0(row, QStringLiteral("Crew_Type")) == 0 ? 0 : 1;
    if (c.Field == QLatin1String("PIPAadd")) {
        const std::optional<double> cur = Number(row, c.Field);
        // PIPAadd checks the entry whose number equals the value within 1e-9. An empty field or a
        // value matching no entry checks nothing.
        for (int k = 0; cur && k < c.Menu.size(); ++k) {
            double e = 0;
            if (textformat::ParseInvariantFloat(c.Menu[k].trimmed(), e) && std::fabs(e - *cur) < 1e-9)
                return k;
        }
    }
    return -1;
}

} // namespace

// Starts from "2" and takes the description of the PI flag whose value parses to 2; the last such
// flag wins. Without definitions the caption is just "2".
QString TEditorPlan::StrutCaption(const TPlanRow &row) const {
    QString caption = QStringLiteral("2");
    const TFieldDef *pi = Definitions ? Definitions->Find(QStringLiteral("PI")) : nullptr;
    if (pi)
        for (const TFlagItem &f : pi->Flags) {
            double v = 0;
            if (textformat::ParseInvariantFloat(f.Value, v) && v == 2)
                caption = f.Description;
        }
    if (!Definitions)
        return caption;
    // Each standard strut is compared with sdST1..sdST4. Its dimensions are converted to imperial
    // when the row is not metric, and the first strut matching all four within 1e-6 is named in
    // parentheses. An empty dimension never matches.
    const bool metric = RowIsMetric(row);
    const char *fields[] = {"sdST1", "sdST2", "sdST3", "sdST4"};
    for (const TStrutDef &d : Definitions->Struts()) {
        bool equal = true;
        for (int k = 0; k < 4 && equal; ++k) {
            const QString field = QString::fromLatin1(fields[k]);
            const std::optional<double> cur = Number(row, field);
            double want = metric ? d.Values[k] : units::ToImperial(TSaveEntityType::sentLength, d.Values[k]);
            // as the field stores it: a converted dimension is rounded by the field's scale
            if (const TFieldDef *def = Definitions->Find(field))
                want = numeric::DecimalCeiling(def->Scale, want);
            equal = cur && std::fabs(*cur - want) < 1e-6;
        }
        if (equal)
            return QStringLiteral("%1 (%2)").arg(caption, d.Name);
    }
    return caption;
}

// An index outside the menu yields nothing.
std::vector<TAssignment> TEditorPlan::MenuChoice(const TPlanControl &c, int index, const TPlanRow &row) const {
    if (index < 0 || index >= c.Menu.size())
        return {};
    // PIPAadd entries store their own number. This is handled before the checked-entry test, so
    // re-choosing the checked entry stores it again. An entry that does not parse stores nothing.
    if (c.Field == QLatin1String("PIPAadd")) {
        double v = 0;
        if (!textformat::ParseInvariantFloat(c.Menu[index].trimmed(), v))
            return {};
        return {{c.Field, TFieldValue::Real(v)}};
    }
    if (MenuCheckedIndex(c, row) == index)
        return {};   // the entry is checked already
    const std::optional<double> cur = Number(row, c.Field);
    // "Measured" / "Enter value": an entered value stays, a special one goes.
    const auto keepOrClear = [&]() -> std::vector<TAssignment> {
        if (cur && *cur >= 0)
            return {};
        return {{c.Field, TFieldValue()}};
    };
    if (c.Field == QLatin1String("TL") || c.Field == QLatin1String("TLY")) {
        if (index == 0)
            return keepOrClear();
        // Entry 1 stores -2 ("Taper"); every later entry stores -3 ("No Taper").
        return {{c.Field, TFieldValue::Real(index == 1 ? -2 : -3)}};
    }
    if (c.Field == QLatin1String("FSD")) {
        if (index == 0)
            return keepOrClear();
        // Reversed codes: entry 1 stores -3 ("Foil"), others -2 ("No Foil"), matching
        // MenuCheckedIndex.
        return {{c.Field, TFieldValue::Real(index == 1 ? -3 : -2)}};
    }
    if (c.Field == QLatin1String("CEXT")) {
        if (index == 0)
            return keepOrClear();
        // Any entry but 0 stores the -100 code ("loose/no ll").
        return {{c.Field, TFieldValue::Real(-100)}};
    }
    if (c.Field == QLatin1String("CREW"))
        return {{QStringLiteral("Crew_Type"), TFieldValue::Real(index == 0 ? 0 : -4)}};
    return {};
}

// Both values are read before either assignment, so the window may apply the pair in either order.
// Equal values (two nulls included) store nothing.
std::vector<TAssignment> TEditorPlan::SwapChoice(const TPlanControl &c, const TPlanRow &row) const {
    if (!c.SwapButton)
        return {};
    const QString alt = c.Field + QStringLiteral("Alt");
    const TFieldValue a = row.Value(c.Field), b = row.Value(alt);
    if (a == b)
        return {};
    return {{c.Field, b}, {alt, a}};
}

// The names keep the order of Definitions->Struts(), so a list index here is the index StrutChoice
// takes.
QStringList TEditorPlan::StrutDrives() const {
    QStringList names;
    if (Definitions)
        for (const TStrutDef &d : Definitions->Struts())
            names << d.Name;
    return names;
}

// An index outside the strut list, or no definitions, stores nothing. Otherwise it stores the
// strut's four dimensions, converted to imperial when the row is not metric.
std::vector<TAssignment> TEditorPlan::StrutChoice(int index, const TPlanRow &row) const {
    if (!Definitions || index < 0 || index >= static_cast<int>(Definitions->Struts().size()))
        return {};
    const TStrutDef &d = Definitions->Struts()[static_cast<size_t>(index)];
    const bool metric = RowIsMetric(row);
    std::vector<TAssignment> out;
    const char *fields[] = {"sdST1", "sdST2", "sdST3", "sdST4"};
    for (int k = 0; k < 4; ++k) {
        const double v = metric ? d.Values[static_cast<size_t>(k)]
                                : units::ToImperial(TSaveEntityType::sentLength, d.Values[static_cast<size_t>(k)]);
        out.push_back({QString::fromLatin1(fields[k]), TFieldValue::Real(v)});
    }
    return out;
}

// Every page and box is first shown again, so a row loaded after another starts from a clean
// state. Only the pages and boxes below are then hidden by this row's values.
void TEditorPlan::ApplyVersion(const TPlanRow &row) {
    const TCertType cert = certtypes::FromCode(row.DisplayText(QStringLiteral("Override")));
    const bool superYacht = certtypes::Family(cert) == TCertFamily::famSY;
    for (TPlanPage &p : Pages) {
        p.Visible = true;
        for (TPlanBox &b : p.Boxes)
            b.Visible = true;
    }
    // Centerboard page: any of ECM, WCBA or CBDA positive, DSS active, or CB_Down entered on a
    // super yacht certificate.
    if (TPlanPage *p = FindPage(QStringLiteral("tsCenterboard")))
        p->Visible = NumberOr0(row, QStringLiteral("ECM")) > 0 || NumberOr0(row, QStringLiteral("WCBA")) > 0 ||
                     NumberOr0(row, QStringLiteral("CBDA")) > 0 || IsTrue(row, QStringLiteral("DSS_Active")) ||
                     (HasValue(row, QStringLiteral("CB_Down")) && superYacht);
    if (TPlanPage *p = FindPage(QStringLiteral("tsCanting")))
        p->Visible = NumberOr0(row, QStringLiteral("CANT")) > 0 || NumberOr0(row, QStringLiteral("LIST")) > 0 ||
                     IsTrue(row, QStringLiteral("Cnr_Active"));
    if (TPlanPage *p = FindPage(QStringLiteral("tsRoAdmin")))
        p->Visible = false;   // shown by its command only
    // The inventory is shown when the record holds a standard item or when any non-derived field
    // of the inventory box has a value. Both inventory boxes follow the same flag, and the button
    // is offered only while they are hidden.
    if (TPlanBox *b = FindBox(QStringLiteral("tsGeneral"), QStringLiteral("Mizzen rig")))
        b->Visible = row.HasMizzen();

    // The measurement inventory: shown when it holds anything.
    bool any = row.HasStandardInventoryItems();
    if (TPlanBox *b = FindBox(QStringLiteral("tsIncTest"), QStringLiteral("Measurement inventory")))
        for (const TPlanControl &c : b->Controls)
            if (!c.IsGap && c.Def && !c.Def->Derived && HasValue(row, c.Field))
                any = true;
    for (const char *caption : {"Measurement inventory", "Inventory item details"})
        if (TPlanBox *b = FindBox(QStringLiteral("tsIncTest"), QString::fromLatin1(caption)))
            b->Visible = any;
    ShowInventoryButton = !any;
    // Called without a saved row, so every change mark starts cleared.
    ApplyStates(row);
}

// Only box visibility changes here, so a new layout is enough and control states are left as they
// are.
void TEditorPlan::ShowInventory() {
    for (const char *caption : {"Measurement inventory", "Inventory item details"})
        if (TPlanBox *b = FindBox(QStringLiteral("tsIncTest"), QString::fromLatin1(caption)))
            b->Visible = true;
    ShowInventoryButton = false;
    Layout();
}

// The certificate type comes from the Override field's display text.
void TEditorPlan::ApplyStates(const TPlanRow &row, const TPlanRow *saved) {
    const bool od = row.IsOneDesign();
    const TCertType cert = certtypes::FromCode(row.DisplayText(QStringLiteral("Override")));
    const TCertFamily family = certtypes::Family(cert);
    const bool measured = certtypes::IsMeasured(cert);   // the five measured ("international") types
    const bool jclass = cert == TCertType::crtJClass;
    const bool superYacht = family == TCertFamily::famSY;

    // Pages that follow the certificate type
    if (TPlanPage *p = FindPage(QStringLiteral("tsSYRA")))
        p->Visible = superYacht || jclass;
    if (TPlanPage *p = FindPage(QStringLiteral("tsMultihull")))
        p->Visible = family == TCertFamily::famMu;

    // Grid columns follow the pages.
    {
        // Dereferenced unchecked: relies on Build having made both the tsSYRA and tsMultihull
        // pages.
        const bool syPage = FindPage(QStringLiteral("tsSYRA"))->Visible;
        const bool mhPage = FindPage(QStringLiteral("tsMultihull"))->Visible;
        // The list is rebuilt on every call. The jib FTId column is always visible.
        GridColumns = {
            {QStringLiteral("jib"), QStringLiteral("Furler"), syPage || mhPage},
            {QStringLiteral("_solid"), QStringLiteral("add_to_gyrad"), syPage || mhPage},
            {QStringLiteral("_solid"), QStringLiteral("WeightS"), syPage || mhPage},
            {QStringLiteral("_tank"), QStringLiteral("LevelS"), syPage || mhPage},
            {QStringLiteral("_tank"), QStringLiteral("LevelSMax"), syPage || mhPage},
            {QStringLiteral("mizss"), QStringLiteral("Use"), syPage},
            {QStringLiteral("asym_spin"), QStringLiteral("FTId"), mhPage},
            {QStringLiteral("jib"), QStringLiteral("FTId"), true},
        };
    }

    // Controls: defaults ----------------------------------------------------------------
    Errors.clear();
    // Defaults are reset for every control before the rules, so a rule that stops applying
    // releases its control. On one-design rows, features and fields whose NoOD is false are
    // disabled.
    ForEachControl([&](TPlanBox &, TPlanControl &c) {
        c.Visible = true;
        c.Enabled = !c.ReadOnly;
        if (od && (c.IsFeature || (c.Def && !c.Def->NoOD)))
            c.Enabled = false;
        c.MenuShown = (!c.Menu.isEmpty() || c.SwapButton) && !od;
        // Visible, Enabled and MenuShown are set before the try block. A throw stops only the
        // text, check, italic and change mark of that one control, which keep their earlier
        // values.
        try {
            c.Text = ControlText(c, row);
            c.MenuChecked = MenuCheckedIndex(c, row);
            c.Italic = IsSYSailArea(c.Field) && !HasValue(row, c.Field);
            // Without a saved row nothing is marked changed.
            c.Changed = saved && row.Value(c.Field) != saved->Value(c.Field);
        } catch (const ERavError &e) {
            Errors << QStringLiteral("\"%1\" while DoInit of \"%2\"").arg(e.Message(), c.Field);
        } catch (const std::exception &e) {
            Errors << QStringLiteral("\"%1\" while DoInit of \"%2\"").arg(QString::fromLocal8Bit(e.what()), c.Field);
        }
    });

    // The rules act on every control of a field, so a field shown twice follows them in both
    // places.
    auto each = [&](const QString &field, const std::function<void(TPlanControl &)> &f) {
        for (TPlanControl *c : FindAll(field))
            f(*c);
    };
    auto show = [&](const char *field, bool visible) {
        each(QString::fromLatin1(field), [&](TPlanControl &c) { c.Visible = visible; });
    };
    // Only ever turns a control off. With off false, the default state set above stands.
    auto disable = [&](const char *field, bool off = true) {
        each(QString::fromLatin1(field), [&](TPlanControl &c) {
            if (off)
                c.Enabled = false;
        });
    };
    auto box = [&](const char *page, const char *caption) {
        return FindBox(QString::fromLatin1(page), QString::fromUtf8(caption));
    };

    // Always disabled: the totals computed from the tables.
    for (const char *f : {"InvDeducWeight", "InvDeducLCG", "InvDeducVCG", "SA_Upwind", "SA_Downwind"})
        disable(f);

    // Freeboard offsets: only while one of them is set.
    {
        // FGO and LBG are both hidden while both are zero or empty.
        const bool offsets =
            NumberOr0(row, QStringLiteral("FGO")) != 0 || NumberOr0(row, QStringLiteral("LBG")) != 0;
        show("FGO", offsets);
        show("LBG", offsets);
    }

    // Stability calculation method
    {
        // An empty method hides the four method fields and all three boxes; the -1 fallback
        // matters only where v is tested. For example, 6 shows PLM, LCFD and the "Current" box.
        const std::optional<double> v = Number(row, QStringLiteral("IncTestType"));
        const double t = v.value_or(-1);
        show("PLM", v && In(t, {0, 3, 4, 6}));
        show("VCGDe", v && t == 2);
        show("RMCe", v && t == 5);
        show("LCFD", v && t == 6);
        if (TPlanBox *b = box("tsIncTest", "Current"))
            b->Visible = v && In(t, {0, 6});
        if (TPlanBox *b = box("tsIncTest", "Statistical (1989)"))
            b->Visible = v && t == 3;
        if (TPlanBox *b = box("tsIncTest", "Pre-1989"))
            b->Visible = v && t == 4;
    }

    // Propeller and installation
    {
        // Codes 1 to 8 and 10 count as driven; code 9 shows only PIPAe. For example, Propeller 3
        // with PI 2 shows PI, PRD, PBW and TWSC, disables PBW, and shows installation box 2 with
        // the strut caption.
        const double p = NumberOr0(row, QStringLiteral("Propeller"));   // empty: none
        const bool driven = In(p, {1, 2, 3, 4, 5, 6, 7, 8, 10});
        for (const char *f : {"PI", "PRD", "PBW", "TWSC"})
            show(f, driven);
        show("PIPAe", p == 9 || jclass);
        show("PIPACalc", driven && !superYacht && !jclass);
        if (In(p, {2, 3, 5, 6, 7, 10}))
            disable("PBW");
        if (TPlanBox *b = box("tsPropeller", "General"))
            b->Visible = p != 0;
        const std::optional<double> i = Number(row, QStringLiteral("PI"));
        // An installation box needs a propeller other than 0 or 9 and a PI equal to its number.
        // The strut box caption is recomputed each call, so it follows edited dimensions.
        for (TPlanBox &b : FindPage(QStringLiteral("tsPropeller"))->Boxes)
            if (b.Installation >= 0) {
                b.Visible = p != 0 && i && *i == b.Installation && p != 9;
                if (b.Installation == 2)
                    b.Caption = StrutCaption(row);
            }
        // The strut button also needs the PI control to be visible, i.e. a driven propeller.
        StrutDriveButton = i && *i == 2 && Find(QStringLiteral("PI")) && Find(QStringLiteral("PI"))->Visible;
        StrutDriveEnabled = !od;
    }
    InventoryClearEnabled = !od;

    // Crew weight: only a declared crew weight is entered.
    if (NumberOr0(row, QStringLiteral("Crew_Type")) == 0 || od)
        disable("CREW");

    // Canards, bilgeboards and double keel; dynamic stability system
    {
        // Canard details and dblkeel_a fields follow Cnr_Active. Double-keel fields need both
        // Cnr_Active and KB_Active, and DSS measurements follow DSS_Active. Controls without a
        // definition, such as features, are skipped.
        const bool cnr = IsTrue(row, QStringLiteral("Cnr_Active"));
        const bool kb = IsTrue(row, QStringLiteral("KB_Active"));
        const bool dss = IsTrue(row, QStringLiteral("DSS_Active"));
        ForEachControl([&](TPlanBox &, TPlanControl &c) {
            if (!c.Def)
                return;
            if (c.Def->Group == QLatin1String("canard")) {
                if (c.Def->SubGroup == QLatin1String("detail") || c.Def->SubGroup == QLatin1String("dblkeel_a"))
                    c.Visible = cnr;
                else if (c.Def->SubGroup == QLatin1String("dblkeel"))
                    c.Visible = cnr && kb;
            } else if (c.Def->Group == QLatin1String("dss") && c.Def->SubGroup == QLatin1String("measurement")) {
                c.Visible = dss;
            }
        });
    }

    // Certificate type
    if (TPlanBox *b = box("tsIncTest", "Club-only details"))
        b->Visible = !measured;
    // This overrides the default MenuShown: these menus are offered only on non-measured,
    // non-one-design rows.
    for (const char *f : {"TL", "TLY", "FSD"})
        each(QString::fromLatin1(f), [&](TPlanControl &c) { c.MenuShown = !measured && !od; });
    // Disabled for every type except crtSYCor. For that type the default enabled state stands.
    for (const char *f : {"Data_Source", "Owner_Driver", "dirtyhull"})
        disable(f, cert != TCertType::crtSYCor);

    // Special values
    if (!od) {
        // On non-measured rows, a TL, TLY or FSD holding a special code shows its text and is
        // disabled. The value can then be changed only through the menu.
        for (const char *f : {"TL", "TLY", "FSD"}) {
            const double v = NumberOr0(row, QString::fromLatin1(f));
            if ((v == -2 || v == -3) && !measured)
                disable(f);
        }
        // CEXT at -100 is disabled on any non-one-design row, measured or not.
        if (NumberOr0(row, QStringLiteral("CEXT")) == -100)
            disable("CEXT");
    }

    // Laid out last, because the visibility set above decides the positions of the relaid boxes.
    Layout();
}

} // namespace form
