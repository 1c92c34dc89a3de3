// The editor plan: page and box tables, control choice and naming, layout and
// the field-state rules.

#include "form/editor_plan.h"

#include "core/text_format.h"
#include "record/cert_types.h"
#include "record/dat_record.h"
#include "record/performance_features.h"

#include <QHash>
#include <cmath>

namespace form {

// Each enumerator has a name; the final empty string is reached only for a value outside the
// enumeration.
QString KindName(TControlKind kind) {
    switch (kind) {
    case TControlKind::ckEdit: return QStringLiteral("edit");
    case TControlKind::ckCombo: return QStringLiteral("combo");
    case TControlKind::ckCheck: return QStringLiteral("check");
    case TControlKind::ckDate: return QStringLiteral("date");
    case TControlKind::ckMemo: return QStringLiteral("memo");
    case TControlKind::ckDisplay: return QStringLiteral("display");
    }
    return QString();
}

// Removes accelerator ampersands: a single "&" is dropped and "&&" gives one literal "&", so
// "Center&board && DSS" becomes "Centerboard & DSS". A lone "&" at the end is dropped too.
QString PlainCaption(const QString &caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Finds the stored item that a stored value stands for. A case-insensitive text match wins first.
// Failing that, both are read as invariant numbers and compared within 1e-9, so "2.0" finds the
// item "2". An empty value, or one that matches nothing, gives -1.
int ComboIndex(const QStringList &storedItems, const QString &stored) {
    if (stored.isEmpty())
        return -1;
    for (int i = 0; i < storedItems.size(); ++i)
        if (storedItems[i].compare(stored, Qt::CaseInsensitive) == 0)
            return i;
    int found = -1;
    double v = 0;
    if (textformat::ParseInvariantFloat(stored.trimmed(), v))
        for (int i = 0; i < storedItems.size(); ++i) {
            double s = 0;
            if (textformat::ParseInvariantFloat(storedItems[i], s) && std::fabs(s - v) < 1e-9)
                found = i;   // the last equal item is taken
        }
    return found;
}

// items and storedItems are parallel lists, so the display text at the found index is returned.
// When nothing matches, or the display list is shorter, the stored text is shown as it is.
QString ComboText(const QStringList &items, const QStringList &storedItems, const QString &stored) {
    const int found = ComboIndex(storedItems, stored);
    if (found >= 0 && found < items.size())
        return items[found];
    return stored;
}

// A design width per control: combos, display-only controls and controls without a definition get
// 125, while integer, float and date fields get narrower widths by field type.
int DesignControlWidth(const TPlanControl &c) {
    if (c.Kind == TControlKind::ckDisplay || c.Kind == TControlKind::ckCombo || !c.Def)
        return 125;
    switch (c.Def->FieldType) {
    case TZanFieldType::ftI4: return 40;
    case TZanFieldType::ftUI2:
    case TZanFieldType::ftUI: return 30;
    case TZanFieldType::ftR8: return 55;
    case TZanFieldType::ftDate:
    case TZanFieldType::ftDateTime: return 87;
    default: return 125;
    }
}

// Record rows ---------------------------------------------------------------------

TFieldValue TRecordRow::Value(const QString &field) const {
    // A feature is read from the record's performance features. The flag asks for a boolean when
    // the feature has at most two options, the same rule that TDataSetRow::Value applies to the
    // column. Names the record lacks give null.
    TPerformanceFeature f;
    if (perffeatures::FeatureFromName(field, f))
        return FRecord.PerformanceFeatures.ColumnValue(f, perffeatures::Options(f).size() <= 2);
    const TZanDatField *d = FRecord.FindDatField(field);
    return d ? d->Value() : TFieldValue();
}

QString TRecordRow::DisplayText(const QString &field) const {
    const TZanDatField *d = FRecord.FindDatField(field);
    // A missing or null field gives empty text, before flags and booleans are sent to ToString.
    if (!d || d->IsNull())
        return QString();
    if (d->Def().IsFlag() || d->FieldType() == TZanFieldType::ftBoolean)
        return d->ToString();
    return d->DisplayText();
}

double TRecordRow::DefaultSailArea(const QString &field) const { return FRecord.DefaultSY_SailArea(field); }

bool TRecordRow::IsOneDesign() const { return FRecord.IsOneDesign(); }
bool TRecordRow::HasMizzen() const { return FRecord.HasMizzen(); }
bool TRecordRow::HasStandardInventoryItems() const {
    // The standard items are the solid, ballast and tank kinds of the record's measurement
    // inventory.
    return FRecord.Inventory().Has(TInventoryKinds{TInventoryKind::mi_Solid, TInventoryKind::mi_Ballast,
                                                   TInventoryKind::mi_Tank});
}

// Building -----------------------------------------------------------------------------

namespace {

// One requested entry of a box before it becomes a control. An empty Field makes a gap that keeps
// its slot. A Width of 0 means the box's width is used. A non-empty Label or Hint replaces the one
// that MakeControl takes from the definition or the feature.
struct TEntry {
    QString Field;          // empty: a gap
    int Width = 0;
    QString Label;          // overrides the definition's label
    QString Hint;
};

// Turns entries into plan controls. One builder serves the whole of Build, so FCount numbers a
// repeated field across all pages.
class TBuilder {
public:
    explicit TBuilder(const TFieldDefinitions &defs) : FDefs(defs) {}

    // group G, subgroup S (empty: all subgroups)
    std::vector<TEntry> Select(const QString &group, const QString &subgroup = QString(), int width = 0) const {
        std::vector<TEntry> out;
        // Keeps definition order. Group and subgroup compare case-insensitively, and an empty
        // subgroup takes the whole group.
        for (const auto &d : FDefs.Fields())
            if (d->Group.compare(group, Qt::CaseInsensitive) == 0 &&
                (subgroup.isEmpty() || d->SubGroup.compare(subgroup, Qt::CaseInsensitive) == 0))
                out.push_back({d->FieldName, width, {}, {}});
        return out;
    }
    // group G exactly, subgroups of a list
    std::vector<TEntry> SelectList(const QString &group, const QStringList &subgroups) const {
        std::vector<TEntry> out;
        // Unlike Select, the group must match exactly, case included. An empty name in the list
        // takes every subgroup, and the break adds a definition only once, even when several names
        // match it.
        for (const auto &d : FDefs.Fields()) {
            if (d->Group != group)
                continue;
            for (const QString &s : subgroups)
                if (s.isEmpty() || d->SubGroup.compare(s, Qt::CaseInsensitive) == 0) {
                    out.push_back({d->FieldName, 0, {}, {}});
                    break;
                }
        }
        return out;
    }
    static std::vector<TEntry> Names(const QStringList &names, int width = 0) {
        std::vector<TEntry> out;
        for (const QString &n : names)
            out.push_back({n, width, {}, {}});
        return out;
    }

    // Slots are handed out to every entry in order, gaps and unknown names included. A name the
    // definitions lack therefore leaves a hole at its slot instead of shifting later controls:
    // entries A, "", B get slots 0, 1 and 2.
    TPlanBox Box(const QString &caption, int rows, std::vector<TEntry> entries, int width = 0, int labelWidth = 0) {
        TPlanBox box;
        box.Caption = caption;
        box.RowsPerColumn = rows;
        int slot = 0;
        for (TEntry &e : entries) {
            TPlanControl c;
            c.Slot = slot++;
            if (e.Field.isEmpty()) {
                c.IsGap = true;
                box.Controls.push_back(c);
                continue;
            }
            c.Width = e.Width ? e.Width : width;
            c.LabelWidth = labelWidth;
            if (!MakeControl(e, c))
                continue;   // a name the definitions do not hold makes no control
            box.Controls.push_back(std::move(c));
        }
        return box;
    }

private:
    // Feature names are checked first, so a feature name is never looked up in the definitions.
    bool MakeControl(const TEntry &e, TPlanControl &c) {
        TPerformanceFeature f;
        if (perffeatures::FeatureFromName(e.Field, f)) {
            c.Field = e.Field;
            c.IsFeature = true;
            c.FeatureIndex = static_cast<int>(f);
            c.Label = perffeatures::FeatureCaption(f);
            const auto &options = perffeatures::Options(f);
            if (options.size() > 2) {
                // More than two options: a list of their names, storing the index.
                c.Kind = TControlKind::ckCombo;
                for (size_t i = 0; i < options.size(); ++i) {
                    c.Items << options[i].Name;
                    // The stored items are "0", "1" and so on, the option indices as text, which
                    // ComboIndex matches against the stored selection.
                    c.StoredItems << QString::number(i);
                }
            } else {
                // A feature with two options or fewer gets a check box.
                c.Kind = TControlKind::ckCheck;
            }
        } else {
            const TFieldDef *d = FDefs.Find(e.Field);
            if (!d)
                return false;
            c.Def = d;
            c.Field = d->FieldName;
            c.Label = d->Label.isEmpty() ? d->FieldName : d->Label;
            c.Hint = d->Hint.isEmpty() ? d->FieldName : d->Hint;
            if (!d->Rule.isEmpty())
                c.Hint += QStringLiteral(" (Rule %1)").arg(d->Rule);
            c.Obsolete = d->Obsolete;
            c.HasButton = d->DisplayOptions.contains(TDisplayOption::doptShowButton);
            // The menu comes from the definition only when the definition asks for a
            // label-as-button; Build adds further menus after all pages exist.
            if (d->DisplayOptions.contains(TDisplayOption::doptLabelAsButton))
                c.Menu = d->MenuValues;
            // Any field kind other than fkData is shown read-only.
            if (d->FieldKind != TModernFieldKind::fkData)
                c.ReadOnly = true;
            // A flag definition takes precedence over the field type: its description and value
            // pairs become the parallel display and stored lists.
            if (d->IsFlag()) {
                c.Kind = TControlKind::ckCombo;
                for (const TFlagItem &fl : d->Flags) {
                    c.Items << fl.Description;
                    c.StoredItems << fl.Value;
                }
            } else if (d->FieldType == TZanFieldType::ftBoolean) {
                c.Kind = TControlKind::ckCheck;
            } else if (d->FieldType == TZanFieldType::ftDate || d->FieldType == TZanFieldType::ftDateTime) {
                c.Kind = TControlKind::ckDate;
            } else if (d->FieldType == TZanFieldType::ftMemo) {
                c.Kind = TControlKind::ckMemo;
            } else {
                c.Kind = TControlKind::ckEdit;
            }
        }
        if (!e.Label.isEmpty())
            c.Label = e.Label;
        if (!e.Hint.isEmpty())
            c.Hint = e.Hint;
        // Counts the field's occurrences in this build. The first control gets 0 and names without
        // a number ("Edit_CREW"), the second gets 1 ("Edit1_CREW"), so names stay unique when a
        // field appears on several pages.
        const int n = FCount[c.Field]++;
        c.Number = n;
        const QString num = n ? QString::number(n) : QString();
        c.Name = QStringLiteral("Edit%1_%2").arg(num, c.Field);
        c.ControlName = QStringLiteral("Control%1_%2").arg(num, c.Field);
        // The button name always carries the number, so the first button is "Button0_CREW".
        c.ButtonName = QStringLiteral("Button%1_%2").arg(n).arg(c.Field);
        c.LabelName = QStringLiteral("Label%1_%2").arg(num, c.Field);
        c.MenuButtonName = QStringLiteral("MenuButton%1_%2").arg(num, c.Field);
        return true;
    }

    const TFieldDefinitions &FDefs;
    QHash<QString, int> FCount;
};

// Gives a feature's name so it can be listed among field names; MakeControl recognises it again
// through FeatureFromName.
QString Feature(TPerformanceFeature f) { return perffeatures::FeatureName(f); }

} // namespace

// Boxes are described in page order, and each Box call turns its entries into controls at once, so
// the order of the calls fixes both the slot positions and the numbering of repeated fields.
TEditorPlan TEditorPlan::Build(const TFieldDefinitions &defs) {
    using PF = TPerformanceFeature;
    TBuilder b(defs);
    TEditorPlan plan;
    plan.Definitions = &defs;
    // Appends a page with its name and its caption, accelerators included, and returns it so that
    // boxes can be added to it.
    auto page = [&](const char *name, const char *caption) -> TPlanPage & {
        plan.Pages.push_back({QString::fromLatin1(name), QString::fromUtf8(caption), true, {}});
        return plan.Pages.back();
    };
    // Marks a box so that Layout packs its visible controls one after another instead of placing
    // them by their fixed slots.
    auto relaid = [](TPlanBox box) {
        box.Relayout = true;
        return box;
    };

    // General
    TPlanPage &general = page("tsGeneral", "&General");
    // The final 90 is the label width for every control in the box, at 10 rows per column.
    general.Boxes.push_back(b.Box(QStringLiteral("Certificate"), 10, b.Select("general", "certificate"), 0, 90));
    general.Boxes.push_back(b.Box(QStringLiteral("Owner"), 10, b.Select("general", "owner", 190)));
    general.Boxes.push_back(b.Box(QStringLiteral("Address"), kSingleColumn, TBuilder::Names({"Address"})));
    general.Boxes.push_back(b.Box(QStringLiteral("Comments"), kSingleColumn, TBuilder::Names({"Comments"})));
    general.Boxes.push_back(b.Box(QStringLiteral("Yacht"), kSingleColumn, b.SelectList("general", {"yacht"})));
    general.Boxes.push_back(b.Box(QStringLiteral("Hull"), kSingleColumn, b.SelectList("yachtdt", {"hull"})));
    general.Boxes.push_back(b.Box(QStringLiteral("Rig measurements"), 4, b.Select("rig"), 100));
    {
        // The first four entries get width 120 and the next two get 125, and the two empty names
        // are gaps. With 4 rows per column, slots 0–3 fill column 0; Furl, SPR and the two gaps
        // fill column 1; the last eight, with width 0, fill columns 2 and 3.
        std::vector<TEntry> e = TBuilder::Names({"RotMast", "FiberRig", "LentRig", "ArtSprit"}, 120);
        for (TEntry x : TBuilder::Names({"Furl", "SPR", "", ""}, 125))
            e.push_back(x);
        for (TEntry x : TBuilder::Names({"MFRL", "CMast", Feature(PF::pfRunning_backstays), Feature(PF::pfCheckstays),
                                         Feature(PF::pfBackstay), Feature(PF::pfForestay),
                                         Feature(PF::pfInner_forestay), Feature(PF::pfBase_of_mast)}))
            e.push_back(x);
        general.Boxes.push_back(b.Box(QStringLiteral("Rig details"), 4, e));
    }
    general.Boxes.push_back(b.Box(QStringLiteral("Mizzen rig"), 2, b.Select("mizzen", "rig"), 100));
    // A box without entries holds no controls; only its caption and place on the page are planned.
    general.Boxes.push_back(b.Box(QStringLiteral("Flying headsail foretriangles"), kSingleColumn, {}));

    // Sails
    TPlanPage &sails = page("tsSailsInv", "&Sails");
    sails.Boxes.push_back(
        b.Box(QString(), 2, TBuilder::Names({"SPN", Feature(PF::pfSpinnaker_retriever), "AsymCLOnly", "Dcrn"})));
    // The first control, which is SPN when the definitions hold it, is turned into a display-only
    // control after the box is built.
    sails.Boxes.back().Controls[0].Kind = TControlKind::ckDisplay;
    sails.Boxes.push_back(b.Box(QStringLiteral("Non manual power"), 3,
                                TBuilder::Names({Feature(PF::pfNMP_sheets), Feature(PF::pfNMP_boomvang),
                                                 Feature(PF::pfNMP_outhaul), Feature(PF::pfNMP_mainsail_cunningham),
                                                 Feature(PF::pfNMP_headsail_cunningham),
                                                 Feature(PF::pfNMP_main_traveller), Feature(PF::pfNMP_jib_track),
                                                 Feature(PF::pfNMP_tack_line), Feature(PF::pfNMP_halyards)},
                                                100)));

    // Flotation
    TPlanPage &flot = page("tsIncTest", "F&lotation");
    flot.Boxes.push_back(relaid(b.Box(QStringLiteral("Freeboards"), kSingleColumn, b.Select("freeboards"))));
    flot.Boxes.push_back(
        relaid(b.Box(QStringLiteral("Stability calculation"), kSingleColumn, b.SelectList("inctest", {"general"}))));
    flot.Boxes.push_back(b.Box(QStringLiteral("Club-only details"), 10, b.Select("clubopt")));
    flot.Boxes.push_back(b.Box(QStringLiteral("Inclining test"), kSingleColumn, {}));
    flot.Boxes.push_back(b.Box(QStringLiteral("Current"), 4, b.Select("inctest", "current"), 100));
    flot.Boxes.push_back(b.Box(QStringLiteral("Statistical (1989)"), 4, b.Select("inctest", "stat1989"), 100));
    flot.Boxes.push_back(b.Box(QStringLiteral("Pre-1989"), 4, b.Select("inctest", "pre1989"), 100));
    {
        std::vector<TEntry> inv;
        for (const TEntry &e : b.Select("inventory")) {
            // Two gaps are put in before InvDeducWeight, which moves it and every later entry two
            // slots on.
            if (e.Field == QLatin1String("InvDeducWeight")) {
                inv.push_back({});
                inv.push_back({});
            }
            inv.push_back(e);
        }
        flot.Boxes.push_back(b.Box(QStringLiteral("Measurement inventory"), 3, inv));
        flot.Boxes.push_back(b.Box(QStringLiteral("Inventory item details"), kSingleColumn, {}));
    }

    // Propeller
    TPlanPage &prop = page("tsPropeller", "&Propeller");
    prop.Boxes.push_back(relaid(b.Box(QStringLiteral("Propeller definition"), 1, b.Select("propflags"))));
    prop.Boxes.push_back(relaid(b.Box(QStringLiteral("General"), 2, b.Select("propeller", "general"))));
    {
        // Each box caption is the description of the PI flag whose value reads as the installation
        // number. Without a PI definition or a matching flag, the caption is the number itself; if
        // several flags match, the last one wins.
        const TFieldDef *pi = defs.Find(QStringLiteral("PI"));
        const std::pair<int, const char *> installations[] = {{0, "outapp0"}, {1, "inapp"},   {2, "strut"},
                                                              {3, "outapp3"}, {5, "outapp5"}, {6, "obs1987"},
                                                              {7, "obspre1987"}, {8, "outapp8"}};
        for (const auto &[n, sub] : installations) {
            QString caption = QString::number(n);
            if (pi)
                for (const TFlagItem &f : pi->Flags) {
                    double v = 0;
                    if (textformat::ParseInvariantFloat(f.Value, v) && v == n)
                        caption = f.Description;
                }
            // Installation 7 is laid out with one row per column and the others with three;
            // Installation records the number on the box.
            TPlanBox box = b.Box(caption, n == 7 ? 1 : 3, b.Select("propeller", QString::fromLatin1(sub)), 100);
            box.Installation = n;
            prop.Boxes.push_back(std::move(box));
        }
    }

    // Centerboard & DSS
    TPlanPage &cb = page("tsCenterboard", "Center&board && DSS");
    cb.Boxes.push_back(b.Box(QStringLiteral("Centerboard"), 5, b.Select("centerboard"), 100));
    cb.Boxes.push_back(relaid(b.Box(QStringLiteral("Dynamic stability system"), 5, b.Select("dss"), 100)));

    // Canting keel
    TPlanPage &cant = page("tsCanting", "&Canting keel");
    cant.Boxes.push_back(b.Box(QStringLiteral("Canting keel"), 5, b.Select("canting", "general")));
    cant.Boxes.push_back(relaid(b.Box(QStringLiteral("Bilgeboards / double keel"), kSingleColumn,
                                      b.SelectList("canard", {"detail_a", "detail", "dblkeel_a", "dblkeel"}))));

    // Rating office administration
    TPlanPage &ro = page("tsRoAdmin", "Rating &office administration");
    ro.Boxes.push_back(b.Box(QStringLiteral("Miscellaneous"), 4, b.Select("roadmin")));
    ro.Boxes.push_back(b.Box(QStringLiteral("Secondary Address"), kSingleColumn, TBuilder::Names({"SecAddress"})));
    ro.Boxes.push_back(b.Box(QStringLiteral("Additional comments"), kSingleColumn, TBuilder::Names({"SYComment"})));

    // Super yacht specific
    TPlanPage &sy = page("tsSYRA", "S&uper yacht specific");
    sy.Boxes.push_back(b.Box(QStringLiteral("Superstructure"), 3, b.Select("syra", "sstruct"), 170));
    sy.Boxes.push_back(b.Box(QStringLiteral("OPFs"), 1, b.Select("syra", "gaf"), 170));
    {
        // ClubDsp comes first, followed by the "other" subgroup of syra in definition order.
        std::vector<TEntry> misc = TBuilder::Names({"ClubDsp"});
        for (const TEntry &e : b.Select("syra", "other"))
            misc.push_back(e);
        sy.Boxes.push_back(b.Box(QStringLiteral("Miscellaneous"), 5, misc, 170));
    }
    sy.Boxes.push_back(b.Box(QStringLiteral("Rig"), 3,
                             TBuilder::Names({"RigType", "FFurlers", "CPW", "TUS", "Jumpers", "spinretriever"}), 170));
    sy.Boxes.push_back(b.Box(QStringLiteral("Sails"), 5, b.Select("syra", "sails"), 170));
    sy.Boxes.push_back(b.Box(QString(), 2, b.Select("syra", "tot_sails"), 170));
    sy.Boxes.push_back(b.Box(QStringLiteral("Certificate boat picture"), kSingleColumn, {}));

    // Multihull specific
    TPlanPage &mh = page("tsMultihull", "&Multihull Specific");
    {
        std::vector<TEntry> e = b.Select("mh");
        e.push_back({QStringLiteral("bowspritmat"), 0, {}, {}});
        // Here GAF_FL's label and hint are replaced, whatever its definition holds.
        e.push_back({QStringLiteral("GAF_FL"), 0, QStringLiteral("OPF"), QStringLiteral("Heelfly multiplier (default 1)")});
        mh.Boxes.push_back(b.Box(QStringLiteral("General"), 2, e));
    }

    // Special menus that the window adds after the pages.
    for (TPlanControl *c : plan.FindAll(QStringLiteral("CREW")))
        if (c->Menu.isEmpty())
            c->Menu = {QStringLiteral("Default"), QStringLiteral("Declared")};
    // These run after all pages exist, so FindAll reaches every copy of a field. CREW keeps any
    // menu from its definition and gets the default pair only when it has none, while the TL, TLY,
    // FSD and CEXT menus are overwritten.
    for (const char *n : {"TL", "TLY"})
        for (TPlanControl *c : plan.FindAll(QString::fromLatin1(n)))
            c->Menu = {QStringLiteral("Measured"), QStringLiteral("Tapered"), QStringLiteral("Not Tapered")};
    for (TPlanControl *c : plan.FindAll(QStringLiteral("FSD")))
        c->Menu = {QStringLiteral("Measured"), QStringLiteral("Headfoil"), QStringLiteral("No Headfoil")};
    for (TPlanControl *c : plan.FindAll(QStringLiteral("CEXT")))
        c->Menu = {QStringLiteral("Enter value"), QStringLiteral("Loose/no lifelines")};
    for (TPlanControl *c : plan.FindAll(QStringLiteral("ISP")))
        c->SwapButton = true;
    // FileOff gets a button whatever its definition's display options say.
    for (TPlanControl *c : plan.FindAll(QStringLiteral("FileOff")))
        c->HasButton = true;
    return plan;
}

// Lookup --------------------------------------------------------------------------------

void TEditorPlan::ForEachControl(const std::function<void(TPlanBox &, TPlanControl &)> &f) {
    // Gaps are skipped, so the callback sees only real controls.
    for (TPlanPage &p : Pages)
        for (TPlanBox &b : p.Boxes)
            for (TPlanControl &c : b.Controls)
                if (!c.IsGap)
                    f(b, c);
}

// The pointers come in page, box and control order and point into the plan's own lists, so they
// stay usable only while those lists are unchanged.
std::vector<TPlanControl *> TEditorPlan::FindAll(const QString &field) {
    std::vector<TPlanControl *> out;
    ForEachControl([&](TPlanBox &, TPlanControl &c) {
        if (c.Field == field)
            out.push_back(&c);
    });
    return out;
}

TPlanControl *TEditorPlan::Find(const QString &field) {
    const auto all = FindAll(field);
    // The first control in that order is returned, or null when the field has no control.
    return all.empty() ? nullptr : all.front();
}

const TPlanControl *TEditorPlan::Find(const QString &field) const {
    // The const overloads reuse the non-const search; nothing is modified through the cast.
    return const_cast<TEditorPlan *>(this)->Find(field);
}

// Compares exactly, case included, with the page's name such as "tsGeneral", not with its caption.
TPlanPage *TEditorPlan::FindPage(const QString &pageName) {
    for (TPlanPage &p : Pages)
        if (p.Name == pageName)
            return &p;
    return nullptr;
}

const TPlanPage *TEditorPlan::FindPage(const QString &pageName) const {
    return const_cast<TEditorPlan *>(this)->FindPage(pageName);
}

// Compares captions exactly. For uncaptioned boxes, an empty caption finds the first one on the
// page. A missing page gives null.
TPlanBox *TEditorPlan::FindBox(const QString &pageName, const QString &caption) {
    TPlanPage *p = FindPage(pageName);
    if (p)
        for (TPlanBox &b : p->Boxes)
            if (b.Caption == caption)
                return &b;
    return nullptr;
}

const TPlanBox *TEditorPlan::FindBox(const QString &pageName, const QString &caption) const {
    return const_cast<TEditorPlan *>(this)->FindBox(pageName, caption);
}

// Layout ---------------------------------------------------------------------------------

void TEditorPlan::Layout() {
    for (TPlanPage &p : Pages)
        for (TPlanBox &b : p.Boxes) {
            // A box without a positive row count is laid out with kSingleColumn rows per column.
            const int r = b.RowsPerColumn > 0 ? b.RowsPerColumn : kSingleColumn;
            int k = 0;
            for (TPlanControl &c : b.Controls) {
                // Gaps and hidden controls get column and row -1, and in a relaid box they do not
                // advance k.
                if (c.IsGap) {
                    c.Column = c.Row = -1;
                    continue;
                }
                // Visible must be set before Layout runs, because it decides which controls get a
                // position.
                if (!c.Visible) {
                    c.Column = c.Row = -1;
                    continue;
                }
                // In a relaid box, k counts only placed controls, so hidden ones close up.
                // Elsewhere the fixed Slot keeps every control in place, and hidden ones leave
                // holes. With 3 rows per column, position 4 gives column 1, row 1.
                const int pos = b.Relayout ? k++ : c.Slot;
                c.Column = pos / r;
                c.Row = pos % r;
            }
        }
}

} // namespace form
