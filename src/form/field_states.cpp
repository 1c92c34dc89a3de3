// The field-state rules of the editor plan: page visibility, box visibility
// and, per control, visible / enabled / menu shown / text, all from the row.

#include "form/editor_plan.h"

#include "core/errors.h"
#include "record/cert_types.h"
#include "record/performance_features.h"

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

double NumberOr0(const TPlanRow &row, const QString &field) { return Number(row, field).value_or(0); }

bool HasValue(const TPlanRow &row, const QString &field) {
    const TFieldValue v = row.Value(field);
    return !v.isNull() && !(v.kind() == TFieldValue::Kind::Text && v.text().trimmed().isEmpty());
}

bool IsTrue(const TPlanRow &row, const QString &field) { return NumberOr0(row, field) != 0; }

bool In(double v, std::initializer_list<int> set) {
    for (int s : set)
        if (v == s)
            return true;
    return false;
}

QString ControlText(const TPlanControl &c, const TPlanRow &row) {
    const TFieldValue v = row.Value(c.Field);
    switch (c.Kind) {
    case TControlKind::ckCheck:
        if (v.isNull())
            return QString();
        return v.toNumber() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case TControlKind::ckCombo:
        if (c.IsFeature)
            return v.isNull() ? QString() : ComboText(c.Items, c.StoredItems, QString::number(v.toNumber()));
        return ComboText(c.Items, c.StoredItems, row.DisplayText(c.Field));
    default:
        return row.DisplayText(c.Field);
    }
}

} // namespace

void TEditorPlan::ApplyStates(const TPlanRow &row) {
    const bool od = row.IsOneDesign();
    const TCertType cert = certtypes::FromCode(row.DisplayText(QStringLiteral("Override")));
    const TCertFamily family = certtypes::Family(cert);
    const bool measured = certtypes::IsMeasured(cert);   // the five measured ("international") types
    const bool jclass = cert == TCertType::crtJClass;
    const bool superYacht = family == TCertFamily::famSY;

    // Pages ---------------------------------------------------------------------------
    for (TPlanPage &p : Pages)
        p.Visible = true;
    if (TPlanPage *p = FindPage(QStringLiteral("tsCenterboard")))
        p->Visible = NumberOr0(row, QStringLiteral("ECM")) > 0 || NumberOr0(row, QStringLiteral("WCBA")) > 0 ||
                     NumberOr0(row, QStringLiteral("CBDA")) > 0 || IsTrue(row, QStringLiteral("DSS_Active")) ||
                     (HasValue(row, QStringLiteral("CB_Down")) && superYacht);
    if (TPlanPage *p = FindPage(QStringLiteral("tsCanting")))
        p->Visible = NumberOr0(row, QStringLiteral("CANT")) > 0 || NumberOr0(row, QStringLiteral("LIST")) > 0 ||
                     IsTrue(row, QStringLiteral("Cnr_Active"));
    if (TPlanPage *p = FindPage(QStringLiteral("tsRoAdmin")))
        p->Visible = false;   // shown by its command only
    if (TPlanPage *p = FindPage(QStringLiteral("tsSYRA")))
        p->Visible = superYacht || jclass;
    if (TPlanPage *p = FindPage(QStringLiteral("tsMultihull")))
        p->Visible = family == TCertFamily::famMu;

    // Controls: defaults ----------------------------------------------------------------
    ForEachControl([&](TPlanBox &, TPlanControl &c) {
        c.Visible = true;
        c.Enabled = !c.ReadOnly;
        if (od && (c.IsFeature || (c.Def && !c.Def->NoOD)))
            c.Enabled = false;
        c.MenuShown = !c.Menu.isEmpty() && !od;
        c.Text = ControlText(c, row);
    });
    for (TPlanPage &p : Pages)
        for (TPlanBox &b : p.Boxes)
            b.Visible = true;

    auto each = [&](const QString &field, const std::function<void(TPlanControl &)> &f) {
        for (TPlanControl *c : FindAll(field))
            f(*c);
    };
    auto show = [&](const char *field, bool visible) {
        each(QString::fromLatin1(field), [&](TPlanControl &c) { c.Visible = visible; });
    };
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

    // Mizzen box
    if (TPlanBox *b = box("tsGeneral", "Mizzen rig"))
        b->Visible = row.HasMizzen();

    // Freeboard offsets: only while one of them is set.
    {
        const bool offsets =
            NumberOr0(row, QStringLiteral("FGO")) != 0 || NumberOr0(row, QStringLiteral("LBG")) != 0;
        show("FGO", offsets);
        show("LBG", offsets);
    }

    // Stability calculation method
    {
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

    // Measurement inventory
    {
        bool any = row.HasStandardInventoryItems();
        if (TPlanBox *b = box("tsIncTest", "Measurement inventory")) {
            for (const TPlanControl &c : b->Controls)
                if (!c.IsGap && c.Def && !c.Def->Derived && HasValue(row, c.Field))
                    any = true;
            b->Visible = any;
        }
    }

    // Propeller and installation
    {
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
        for (TPlanBox &b : FindPage(QStringLiteral("tsPropeller"))->Boxes)
            if (b.Installation >= 0)
                b.Visible = p != 0 && i && *i == b.Installation && p != 9;
    }

    // Crew weight: only a declared crew weight is entered.
    if (NumberOr0(row, QStringLiteral("Crew_Type")) == 0 || od)
        disable("CREW");

    // Canards, bilgeboards and double keel; dynamic stability system
    {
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
    for (const char *f : {"TL", "TLY", "FSD"})
        each(QString::fromLatin1(f), [&](TPlanControl &c) { c.MenuShown = !measured && !od; });
    for (const char *f : {"Data_Source", "Owner_Driver", "dirtyhull"})
        disable(f, cert != TCertType::crtSYCor);

    // Special values
    if (!od) {
        for (const char *f : {"TL", "TLY", "FSD"}) {
            const double v = NumberOr0(row, QString::fromLatin1(f));
            if ((v == -2 || v == -3) && !measured)
                disable(f);
        }
        if (NumberOr0(row, QStringLiteral("CEXT")) == -100)
            disable("CEXT");
    }

    Layout();
}

} // namespace form
