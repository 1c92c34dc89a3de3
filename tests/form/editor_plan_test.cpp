// The editor plan: layout with gaps and re-layout, control names, combo texts,
// page visibility and the field-state rules, read from records built here.

#include "form/editor_plan.h"
#include "core/errors.h"
#include "record/dat_record.h"

#include <gtest/gtest.h>

#include <QSet>
#include <optional>

using namespace form;

namespace {

struct TPlanFixture {
    TZanDatRecord record;
    TEditorPlan plan = TEditorPlan::Build(record.Definitions());

    void Set(const char *field, const QString &text) { record.GetDatField(field)->SetFileText(text); }
    TEditorPlan &Apply() {
        plan.ApplyVersion(TRecordRow(record));
        return plan;
    }
    const TPlanControl &Control(const char *field) const {
        const TPlanControl *c = plan.Find(QString::fromLatin1(field));
        EXPECT_NE(c, nullptr) << field;
        return *c;
    }
    bool Visible(const char *field) const { return Control(field).Visible; }
    bool Enabled(const char *field) const { return Control(field).Enabled; }
    bool BoxVisible(const char *page, const char *caption) const {
        const TPlanBox *b = plan.FindBox(QString::fromLatin1(page), QString::fromUtf8(caption));
        EXPECT_NE(b, nullptr) << caption;
        return b && b->Visible;
    }
};

std::pair<int, int> Pos(const TPlanControl &c) { return {c.Column, c.Row}; }

} // namespace

TEST(EditorPlanLayout, PagesInTabOrderWithTheirCaptions) {
    TPlanFixture f;
    const std::vector<std::pair<QString, QString>> want = {
        {"tsGeneral", "&General"},         {"tsSailsInv", "&Sails"},
        {"tsIncTest", "F&lotation"},       {"tsPropeller", "&Propeller"},
        {"tsCenterboard", "Center&board && DSS"}, {"tsCanting", "&Canting keel"},
        {"tsRoAdmin", "Rating &office administration"}, {"tsSYRA", "S&uper yacht specific"},
        {"tsMultihull", "&Multihull Specific"}};
    ASSERT_EQ(f.plan.Pages.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(f.plan.Pages[i].Name, want[i].first);
        EXPECT_EQ(f.plan.Pages[i].Caption, want[i].second);
    }
    EXPECT_EQ(PlainCaption(QStringLiteral("Center&board && DSS")), QStringLiteral("Centerboard & DSS"));
}

TEST(EditorPlanLayout, InventoryGapsLeaveRowsFree) {
    TPlanFixture f;
    f.Apply();
    const TPlanBox *inv = f.plan.FindBox("tsIncTest", "Measurement inventory");
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->RowsPerColumn, 3);
    // The comment stands alone in the second column, the deductions fill the third.
    EXPECT_EQ(Pos(f.Control("Inv_Meas_Comment")), std::make_pair(1, 0));
    EXPECT_EQ(f.Control("Inv_Meas_Comment").Slot, 3);
    EXPECT_EQ(Pos(f.Control("InvDeducWeight")), std::make_pair(2, 0));
    EXPECT_EQ(f.Control("InvDeducWeight").Slot, 6);
    EXPECT_EQ(Pos(f.Control("InvDeducVCG")), std::make_pair(2, 2));
    int gaps = 0;
    for (const TPlanControl &c : inv->Controls)
        gaps += c.IsGap;
    EXPECT_EQ(gaps, 2);
}

TEST(EditorPlanLayout, HidingAFieldClosesTheGapInReLaidOutBoxes) {
    struct Case { const char *field; const char *value; const char *page; const char *box; const char *moved; };
    // Each value hides controls of a re-laid-out box; `moved` comes after a hidden one.
    const Case cases[] = {
        {"IncTestType", "5", "tsIncTest", "Stability calculation", "RMCe"},
        {"Propeller", "9", "tsPropeller", "General", "PIPAe"},
        {"IncTestType", "6", "tsIncTest", "Stability calculation", "LCFD"},
        {"FGO", "", "tsIncTest", "Freeboards", nullptr},
        {"Cnr_Active", "0", "tsCanting", "Bilgeboards / double keel", nullptr},
        {"DSS_Active", "0", "tsCenterboard", "Dynamic stability system", nullptr},
    };
    for (const Case &c : cases) {
        TPlanFixture f;
        f.Set("Propeller", "1");
        f.Set(c.field, QString::fromLatin1(c.value));
        f.Apply();
        const TPlanBox *box = f.plan.FindBox(c.page, c.box);
        ASSERT_NE(box, nullptr) << c.box;
        ASSERT_TRUE(box->Relayout) << c.box;
        int k = 0, hidden = 0;
        for (const TPlanControl &ctl : box->Controls) {
            if (!ctl.Visible) {
                ++hidden;
                EXPECT_EQ(Pos(ctl), std::make_pair(-1, -1)) << ctl.Field.toStdString();
                continue;
            }
            EXPECT_EQ(Pos(ctl), std::make_pair(k / box->RowsPerColumn, k % box->RowsPerColumn))
                << c.box << ": " << ctl.Field.toStdString();
            ++k;
        }
        EXPECT_GT(hidden, 0) << c.box;
        if (c.moved) {
            const TPlanControl &moved = f.Control(c.moved);
            ASSERT_TRUE(moved.Visible) << c.moved;
            EXPECT_LT(moved.Column * box->RowsPerColumn + moved.Row, moved.Slot) << c.box << ": " << c.moved;
        }
    }
    // A box kept in its creation layout: a hidden control keeps the others in place.
    TPlanFixture f;
    f.Set("Propeller", "1");
    f.Set("Crew_Type", "0");
    f.Apply();
    const TPlanBox *cert = f.plan.FindBox("tsGeneral", "Certificate");
    ASSERT_FALSE(cert->Relayout);
    for (const TPlanControl &ctl : cert->Controls)
        EXPECT_EQ(Pos(ctl), std::make_pair(ctl.Slot / 10, ctl.Slot % 10)) << ctl.Field.toStdString();
}

TEST(EditorPlanNames, SecondControlsOfAFieldAreNumbered) {
    TPlanFixture f;
    struct Case { const char *field; QString first, second, secondControl; };
    const Case cases[] = {
        {"ClubDsp", "Edit_ClubDsp", "Edit1_ClubDsp", "Control1_ClubDsp"},
        {"GAF_FL", "Edit_GAF_FL", "Edit1_GAF_FL", "Control1_GAF_FL"},
    };
    for (const Case &c : cases) {
        const auto all = f.plan.FindAll(QString::fromLatin1(c.field));
        ASSERT_EQ(all.size(), 2u) << c.field;
        EXPECT_EQ(all[0]->Name, c.first);
        EXPECT_EQ(all[1]->Name, c.second);
        EXPECT_EQ(all[1]->ControlName, c.secondControl);
        EXPECT_EQ(all[0]->ButtonName, QStringLiteral("Button0_%1").arg(c.field));
    }
    // the multihull's OPF control carries its own label
    EXPECT_EQ(f.plan.FindAll("GAF_FL")[1]->Label, QStringLiteral("OPF"));
}

TEST(EditorPlanControls, KindsAndMenus) {
    TPlanFixture f;
    struct Case { const char *field; TControlKind kind; QStringList menu; };
    const Case cases[] = {
        {"CertNo", TControlKind::ckEdit, {}},
        {"Propeller", TControlKind::ckCombo, {}},
        {"RotMast", TControlKind::ckCheck, {}},
        {"Comments", TControlKind::ckMemo, {}},
        {"SPN", TControlKind::ckDisplay, {}},
        {"pfBackstay", TControlKind::ckCombo, {}},        // more than two options: a list
        {"pfNMP_sheets", TControlKind::ckCheck, {}},
        {"TL", TControlKind::ckEdit, {"Measured", "Tapered", "Not Tapered"}},
        {"FSD", TControlKind::ckEdit, {"Measured", "Headfoil", "No Headfoil"}},
        {"CEXT", TControlKind::ckEdit, {"Enter value", "Loose/no lifelines"}},
        {"CREW", TControlKind::ckEdit, {"Default", "Declared"}},
    };
    for (const Case &c : cases) {
        const TPlanControl &ctl = f.Control(c.field);
        EXPECT_EQ(KindName(ctl.Kind), KindName(c.kind)) << c.field;
        EXPECT_EQ(ctl.Menu, c.menu) << c.field;
    }
}

TEST(EditorPlanControls, ComboTexts) {
    const QStringList items = {"None", "Folding 2 blades", "Fixed"};
    const QStringList stored = {"0", "1", "2"};
    struct Case { QString stored, shown; };
    const Case cases[] = {
        {"1", "Folding 2 blades"}, {"1.0", "Folding 2 blades"}, {"2.000", "Fixed"},
        {"", ""}, {"JAYC", "JAYC"}, {"7", "7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComboText(items, stored, c.stored), c.shown) << c.stored.toStdString();
    EXPECT_EQ(ComboText({"International"}, {"RAV"}, "rav"), QStringLiteral("International"));
}

TEST(EditorPlanStates, PageVisibilityByCertificateAndValues) {
    struct Case { const char *override_; const char *field; const char *value; QStringList shown; };
    const QStringList base = {"tsGeneral", "tsSailsInv", "tsIncTest", "tsPropeller"};
    const Case cases[] = {
        {"RAV", nullptr, nullptr, base},
        {"SYIN", nullptr, nullptr, base + QStringList{"tsSYRA"}},
        {"JAYC", nullptr, nullptr, base + QStringList{"tsSYRA"}},
        {"MUIN", nullptr, nullptr, base + QStringList{"tsMultihull"}},
        {"RAV", "ECM", "0.5", base + QStringList{"tsCenterboard"}},
        {"RAV", "DSS_Active", "1", base + QStringList{"tsCenterboard"}},
        {"RAV", "CB_Down", "1", base},
        {"SYCL", "CB_Down", "1", base + QStringList{"tsCenterboard", "tsSYRA"}},
        {"RAV", "CANT", "20", base + QStringList{"tsCanting"}},
        {"RAV", "Cnr_Active", "1", base + QStringList{"tsCanting"}},
    };
    for (const Case &c : cases) {
        TPlanFixture f;
        f.Set("Override", QString::fromLatin1(c.override_));
        if (c.field)
            f.Set(c.field, QString::fromLatin1(c.value));
        f.Apply();
        QStringList shown;
        for (const TPlanPage &p : f.plan.Pages)
            if (p.Visible)
                shown << p.Name;
        QStringList want = c.shown;
        // tab order
        QStringList ordered;
        for (const TPlanPage &p : f.plan.Pages)
            if (want.contains(p.Name))
                ordered << p.Name;
        EXPECT_EQ(shown, ordered) << c.override_ << " " << (c.field ? c.field : "");
    }
}

TEST(EditorPlanStates, EveryIncTestTypeValue) {
    struct Case { const char *value; QStringList fields; QStringList panels; };
    const Case cases[] = {
        {"", {}, {}},
        {"0", {"PLM"}, {"Current"}},
        {"1", {}, {}},
        {"2", {"VCGDe"}, {}},
        {"3", {"PLM"}, {"Statistical (1989)"}},
        {"4", {"PLM"}, {"Pre-1989"}},
        {"5", {"RMCe"}, {}},
        {"6", {"PLM", "LCFD"}, {"Current"}},
    };
    for (const Case &c : cases) {
        TPlanFixture f;
        f.Set("IncTestType", QString::fromLatin1(c.value));
        f.Apply();
        for (const char *field : {"PLM", "VCGDe", "RMCe", "LCFD"})
            EXPECT_EQ(f.Visible(field), c.fields.contains(QString::fromLatin1(field)))
                << "IncTestType " << c.value << ": " << field;
        for (const char *panel : {"Current", "Statistical (1989)", "Pre-1989"})
            EXPECT_EQ(f.BoxVisible("tsIncTest", panel), c.panels.contains(QString::fromUtf8(panel)))
                << "IncTestType " << c.value << ": " << panel;
    }
}

TEST(EditorPlanStates, EveryPropellerValue) {
    for (int p = -1; p <= 10; ++p) {
        TPlanFixture f;
        f.Set("Override", "RAV");
        f.Set("Propeller", p < 0 ? QString() : QString::number(p));
        f.Apply();
        const bool driven = p >= 1 && p != 9;
        const QString where = QStringLiteral("Propeller %1").arg(p);
        for (const char *field : {"PI", "PRD", "PBW", "TWSC"})
            EXPECT_EQ(f.Visible(field), driven) << where.toStdString() << " " << field;
        EXPECT_EQ(f.Visible("PIPAe"), p == 9) << where.toStdString();
        EXPECT_EQ(f.Visible("PIPACalc"), driven) << where.toStdString();
        const bool pbwOff = p == 2 || p == 3 || p == 5 || p == 6 || p == 7 || p == 10;
        EXPECT_EQ(f.Enabled("PBW"), !pbwOff) << where.toStdString();
        EXPECT_EQ(f.BoxVisible("tsPropeller", "General"), p > 0) << where.toStdString();
    }
    // J Class: the entered projected area, never the computed one
    TPlanFixture j;
    j.Set("Override", "JAYC");
    j.Set("Propeller", "1");
    j.Apply();
    EXPECT_TRUE(j.Visible("PIPAe"));
    EXPECT_FALSE(j.Visible("PIPACalc"));
}

TEST(EditorPlanStates, EveryInstallationValue) {
    for (int i = -1; i <= 8; ++i) {
        for (int p : {1, 9}) {
            TPlanFixture f;
            f.Set("Propeller", QString::number(p));
            f.Set("PI", i < 0 ? QString() : QString::number(i));
            f.Apply();
            int shown = 0;
            for (const TPlanBox &b : f.plan.FindPage("tsPropeller")->Boxes) {
                if (b.Installation < 0)
                    continue;
                EXPECT_EQ(b.Visible, p != 9 && b.Installation == i) << "PI " << i << " Propeller " << p;
                shown += b.Visible;
            }
            EXPECT_EQ(shown, (p != 9 && i >= 0 && i != 4) ? 1 : 0) << "PI " << i;
        }
    }
}

TEST(EditorPlanStates, OneDesignDisablesAllButNoodFieldsAndHidesMenus) {
    TPlanFixture f;
    f.Set("Override", "CLUB");
    f.Set("Crew_Type", "1");
    f.Apply();
    EXPECT_TRUE(f.Enabled("CREW"));
    EXPECT_TRUE(f.Control("TL").MenuShown);
    f.Set("FileOff", "SIROCCO.OD");
    f.Apply();
    int enabled = 0, disabled = 0;
    f.plan.ForEachControl([&](TPlanBox &, TPlanControl &c) {
        if (c.Enabled) {
            ++enabled;
            EXPECT_TRUE(c.Def && c.Def->NoOD) << c.Field.toStdString() << " enabled in a one-design record";
        } else {
            ++disabled;
        }
        EXPECT_FALSE(c.MenuShown) << c.Field.toStdString();
    });
    EXPECT_GT(disabled, 0);
    EXPECT_FALSE(f.Enabled("CREW"));
    EXPECT_FALSE(f.Enabled("pfBackstay"));
}

TEST(EditorPlanStates, DependentRules) {
    struct Case { std::vector<std::pair<const char *, const char *>> values; const char *field; bool visible, enabled; };
    const Case cases[] = {
        {{{"Crew_Type", ""}}, "CREW", true, false},
        {{{"Crew_Type", "1"}}, "CREW", true, true},
        {{{"FGO", ""}, {"LBG", ""}}, "LBG", false, true},
        {{{"FGO", "0.2"}}, "LBG", true, true},
        {{{"Override", "RAV"}, {"TL", "-2"}}, "TL", true, true},
        {{{"Override", "CLUB"}, {"TL", "-2"}}, "TL", true, false},
        {{{"Override", "CLUB"}, {"FSD", "-3"}}, "FSD", true, false},
        {{{"Override", "CLUB"}, {"FSD", "0.04"}}, "FSD", true, true},
        {{{"CEXT", "-100"}}, "CEXT", true, false},
        {{{"Override", "SYCR"}}, "Owner_Driver", true, true},
        {{{"Override", "SYIN"}}, "Owner_Driver", true, false},
        {{{"DSS_Active", "1"}}, "DSS_Active", true, true},
        {{}, "InvDeducWeight", true, false},
        {{}, "SA_Upwind", true, false},
    };
    for (const Case &c : cases) {
        TPlanFixture f;
        for (const auto &[field, value] : c.values)
            f.Set(field, QString::fromLatin1(value));
        f.Apply();
        EXPECT_EQ(f.Visible(c.field), c.visible) << c.field;
        EXPECT_EQ(f.Enabled(c.field), c.enabled) << c.field;
    }
    // Canards and the double keel
    struct Keel { bool cnr, kb; bool detail, dblkeel; };
    for (const Keel &k : {Keel{false, false, false, false}, Keel{true, false, true, false}, Keel{true, true, true, true},
                          Keel{false, true, false, false}}) {
        TPlanFixture f;
        f.Set("Cnr_Active", k.cnr ? "1" : "0");
        f.Set("KB_Active", k.kb ? "1" : "0");
        f.Apply();
        f.plan.ForEachControl([&](TPlanBox &, TPlanControl &c) {
            if (!c.Def || c.Def->Group != QLatin1String("canard"))
                return;
            if (c.Def->SubGroup == QLatin1String("detail") || c.Def->SubGroup == QLatin1String("dblkeel_a")) {
                EXPECT_EQ(c.Visible, k.detail) << c.Field.toStdString();
            } else if (c.Def->SubGroup == QLatin1String("dblkeel")) {
                EXPECT_EQ(c.Visible, k.dblkeel) << c.Field.toStdString();
            }
        });
    }
    // Club box hidden for the measured types
    for (const auto &[code, shown] : std::vector<std::pair<QString, bool>>{{"RAV", false}, {"CLUB", true}, {"SYIN", false},
                                                                          {"MUCL", true}, {"", true}}) {
        TPlanFixture f;
        f.Set("Override", code);
        f.Apply();
        EXPECT_EQ(f.BoxVisible("tsIncTest", "Club-only details"), shown) << code.toStdString();
    }
}

TEST(EditorPlanMenus, SpecialValueTextsCheckedEntriesAndChoices) {
    struct Case {
        const char *field;
        const char *value;      // file text of the field ("" = empty)
        QString text;           // shown
        int checked;            // entry checked when the menu opens
        int choose;             // entry chosen
        const char *storeField; // nullptr: nothing stored
        std::optional<double> stored;   // nullopt with storeField: cleared
    };
    const Case cases[] = {
        {"TL", "-2", "Taper", 1, 2, "TL", -3},
        {"TL", "-3", "No Taper", 2, 2, nullptr, {}},        // checked already: nothing
        {"TL", "-3", "No Taper", 2, 0, "TL", std::nullopt}, // measured: a special value goes
        {"TL", "3.4", "3.400", 0, 0, nullptr, {}},
        {"TL", "3.4", "3.400", 0, 1, "TL", -2},
        {"TLY", "-2", "Taper", 1, 0, "TLY", std::nullopt},
        {"FSD", "-2", "No Foil", 2, 1, "FSD", -3},
        {"FSD", "-3", "Foil", 1, 2, "FSD", -2},
        {"CEXT", "-100", "loose/no ll", 1, 0, "CEXT", std::nullopt},
        {"CEXT", "0.3", "0.30", 0, 1, "CEXT", -100},
    };
    for (const Case &c : cases) {
        TPlanFixture f;
        f.Set("Override", "CLUB");
        f.Set(c.field, QString::fromLatin1(c.value));
        f.Apply();
        const TPlanControl &ctl = f.Control(c.field);
        const std::string where = std::string(c.field) + "=" + c.value;
        EXPECT_EQ(ctl.Text, c.text) << where;
        EXPECT_EQ(ctl.MenuChecked, c.checked) << where;
        const auto out = f.plan.MenuChoice(ctl, c.choose, TRecordRow(f.record));
        if (!c.storeField) {
            EXPECT_TRUE(out.empty()) << where;
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << where;
        EXPECT_EQ(out[0].Field, QString::fromLatin1(c.storeField)) << where;
        EXPECT_EQ(out[0].Value.isNull(), !c.stored.has_value()) << where;
        if (c.stored) {
            EXPECT_EQ(out[0].Value.toNumber(), *c.stored) << where;
        }
    }
}

TEST(EditorPlanTexts, SpinnakerConfigurationShowsItsName) {
    const std::pair<const char *, QString> cases[] = {
        {"0", "Symmetric"}, {"1", "Asymmetric on center line"}, {"2", "Asymmetric on pole"},
        {"3", "None"}, {"-1", "unknown"}, {"", ""},
    };
    for (const auto &[value, text] : cases) {
        TPlanFixture f;
        f.Set("SPN", QString::fromLatin1(value));
        f.Apply();
        EXPECT_EQ(f.Control("SPN").Text, text) << value;
    }
}

TEST(EditorPlanMenus, CrewWeightFollowsItsType) {
    struct Case { const char *crewType; QString text; int checked; int choose; std::optional<double> stored; };
    const Case cases[] = {
        {"", "Default", 0, 1, -4},
        {"0", "Default", 0, 0, std::nullopt},   // nothing stored
        {"-4", "640", 1, 0, 0},
    };
    for (const Case &c : cases) {
        TPlanFixture f;
        f.Set("CREW", "640");
        f.Set("Crew_Type", QString::fromLatin1(c.crewType));
        f.Apply();
        const TPlanControl &crew = f.Control("CREW");
        EXPECT_EQ(crew.Text, c.text) << c.crewType;
        EXPECT_EQ(crew.MenuChecked, c.checked) << c.crewType;
        const auto out = f.plan.MenuChoice(crew, c.choose, TRecordRow(f.record));
        ASSERT_EQ(out.size(), c.stored ? 1u : 0u) << c.crewType;
        if (c.stored) {
            EXPECT_EQ(out[0].Field, QStringLiteral("Crew_Type"));
            EXPECT_EQ(out[0].Value.toNumber(), *c.stored);
        }
    }
}

TEST(EditorPlanMenus, ProjectedAreaAdditionStoresTheEntry) {
    TPlanFixture f;
    f.Set("Propeller", "1");
    f.Set("PIPAadd", "0.01");
    f.Apply();
    const TPlanControl &add = f.Control("PIPAadd");
    ASSERT_EQ(add.Menu, (QStringList{"0", "0.005", "0.01", "0.02"}));
    EXPECT_EQ(add.MenuChecked, 2);
    const auto out = f.plan.MenuChoice(add, 3, TRecordRow(f.record));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].Value.toNumber(), 0.02);
    EXPECT_TRUE(f.plan.MenuChoice(add, 9, TRecordRow(f.record)).empty());
}

TEST(EditorPlanStates, ChangeMarksAgainstTheSavedRow) {
    TPlanFixture saved;
    saved.Set("LOA", "11.58");
    TPlanFixture now;
    now.Set("LOA", "11.58");
    const TRecordRow savedRow(saved.record);
    now.plan.ApplyStates(TRecordRow(now.record), &savedRow);
    EXPECT_FALSE(now.Control("LOA").Changed);
    now.Set("LOA", "12");
    now.plan.ApplyStates(TRecordRow(now.record), &savedRow);
    EXPECT_TRUE(now.Control("LOA").Changed);
    EXPECT_FALSE(now.Control("CertNo").Changed);
    now.Set("LOA", "11.58");   // changed back: no mark
    now.plan.ApplyStates(TRecordRow(now.record), &savedRow);
    EXPECT_FALSE(now.Control("LOA").Changed);
}

TEST(EditorPlanStates, ShowCommandsSurviveFieldStates) {
    TPlanFixture f;
    f.Apply();
    TPlanPage *ro = f.plan.FindPage("tsRoAdmin");
    ASSERT_NE(ro, nullptr);
    EXPECT_FALSE(ro->Visible);
    ro->Visible = true;   // "Show Rating Office Administration"
    f.Set("Override", "SYIN");
    f.plan.ApplyStates(TRecordRow(f.record));
    EXPECT_TRUE(ro->Visible);
    EXPECT_TRUE(f.plan.FindPage("tsSYRA")->Visible) << "the certificate type still moves its pages";
    f.Apply();   // a reload chooses again
    EXPECT_FALSE(f.plan.FindPage("tsRoAdmin")->Visible);
}

TEST(EditorPlanStates, InventoryBoxesAndTheirButton) {
    TPlanFixture f;
    f.Apply();
    EXPECT_FALSE(f.BoxVisible("tsIncTest", "Measurement inventory"));
    EXPECT_FALSE(f.BoxVisible("tsIncTest", "Inventory item details"));
    EXPECT_TRUE(f.plan.ShowInventoryButton);
    f.plan.ShowInventory();
    EXPECT_TRUE(f.BoxVisible("tsIncTest", "Measurement inventory"));
    EXPECT_FALSE(f.plan.ShowInventoryButton);

    TPlanFixture g;
    g.Set("Inv_Meas_Comment", "afloat");
    g.Apply();
    EXPECT_TRUE(g.BoxVisible("tsIncTest", "Measurement inventory"));
    EXPECT_FALSE(g.plan.ShowInventoryButton);
}

TEST(EditorPlanStates, StrutBoxCaptionAndDriveButton) {
    TPlanFixture f;
    ASSERT_FALSE(f.record.Definitions().Struts().empty());
    const TStrutDef &drive = f.record.Definitions().Struts().front();
    f.Set("Propeller", "1");
    f.Set("PI", "2");
    f.Set("Metric", "1");
    const char *st[] = {"sdST1", "sdST2", "sdST3", "sdST4"};
    for (int k = 0; k < 4; ++k)
        f.record.GetDatField(st[k])->SetAsFloat(drive.Values[k]);
    f.Apply();
    const TPlanBox *strut = nullptr;
    for (const TPlanBox &b : f.plan.FindPage("tsPropeller")->Boxes)
        if (b.Installation == 2)
            strut = &b;
    ASSERT_NE(strut, nullptr);
    EXPECT_TRUE(strut->Caption.endsWith(QStringLiteral(" (%1)").arg(drive.Name))) << strut->Caption.toStdString();
    EXPECT_TRUE(f.plan.StrutDriveButton);
    f.record.GetDatField("sdST4")->SetAsFloat(drive.Values[3] + 0.5);
    f.Apply();
    EXPECT_FALSE(strut->Caption.contains(QLatin1Char('('))) << strut->Caption.toStdString();
    f.Set("PI", "3");
    f.Apply();
    EXPECT_FALSE(f.plan.StrutDriveButton);
}

TEST(EditorPlanStates, SuperYachtSailAreasInItalicsWhileEmpty) {
    TPlanFixture f;
    f.Set("Override", "SYIN");
    f.Apply();
    EXPECT_TRUE(f.Control("SY_SA_Main").Italic);
    f.Set("SY_SA_Main", "120");
    f.Apply();
    EXPECT_FALSE(f.Control("SY_SA_Main").Italic);
    EXPECT_FALSE(f.Control("SY_SA_Main").Text.isEmpty());
}

TEST(EditorPlanControls, DesignWidthsByKindAndType) {
    TPlanFixture f;
    struct Case { const char *field; int width; };
    const Case cases[] = {
        {"SPN", 125},        // display label
        {"Propeller", 125},  // flag combo
        {"LOA", 55},         // floating point
        {"SPR", 30},         // word
        {"CertNo", 125},     // string
        {"RotMast", 125},    // boolean
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesignControlWidth(f.Control(c.field)), c.width) << c.field;
    bool date = false;
    f.plan.ForEachControl([&](TPlanBox &, TPlanControl &c) {
        if (c.Kind == TControlKind::ckDate) {
            date = true;
            EXPECT_EQ(DesignControlWidth(c), 87) << c.Field.toStdString();
        }
    });
    EXPECT_TRUE(date);
}

TEST(EditorPlanStates, GridColumnsFollowThePages) {
    struct Case { const char *override_; QStringList shown; };
    const QStringList sy = {"jib.Furler", "_solid.add_to_gyrad", "_solid.WeightS", "_tank.LevelS", "_tank.LevelSMax",
                            "mizss.Use", "jib.FTId"};
    const QStringList mh = {"jib.Furler", "_solid.add_to_gyrad", "_solid.WeightS", "_tank.LevelS", "_tank.LevelSMax",
                            "asym_spin.FTId", "jib.FTId"};
    const Case cases[] = {{"RAV", {"jib.FTId"}}, {"SYCL", sy}, {"JAYC", sy}, {"MUMC", mh}};
    for (const Case &c : cases) {
        TPlanFixture f;
        f.Set("Override", QString::fromLatin1(c.override_));
        f.Apply();
        QStringList shown;
        for (const TGridColumnState &g : f.plan.GridColumns)
            if (g.Visible)
                shown << g.Table + QLatin1Char('.') + g.Column;
        EXPECT_EQ(shown, c.shown) << c.override_;
    }
}

namespace {
// A row whose reading of one field fails.
class TFailingRow : public TRecordRow {
public:
    TFailingRow(const TZanDatRecord &r, QString field) : TRecordRow(r), FField(std::move(field)) {}
    QString DisplayText(const QString &field) const override {
        if (field == FField)
            throw ERavError(QStringLiteral("cannot read"));
        return TRecordRow::DisplayText(field);
    }

private:
    QString FField;
};
} // namespace

TEST(EditorPlanStates, AFailingFieldIsReportedAndTheOthersGoOn) {
    TPlanFixture f;
    f.Set("LOA", "11.58");
    f.Set("YachtName", "Aurora");
    f.plan.ApplyStates(TFailingRow(f.record, QStringLiteral("LOA")));
    ASSERT_EQ(f.plan.Errors.size(), 1);
    EXPECT_EQ(f.plan.Errors[0], QStringLiteral("\"cannot read\" while DoInit of \"LOA\""));
    EXPECT_EQ(f.Control("YachtName").Text, QStringLiteral("Aurora"));
    f.plan.ApplyStates(TRecordRow(f.record));
    EXPECT_TRUE(f.plan.Errors.isEmpty());
}

// The strut drives: a chosen drive's dimensions in the record's units, which
// the strut box's caption then names; the ISP swap exchanges the two values.
TEST(EditorPlanChoices, StrutDrivesInBothUnitSystemsAndTheIspSwap) {
    for (const char *metric : {"1", "0"}) {
        SCOPED_TRACE(std::string("Metric ") + metric);
        TPlanFixture f;
        f.Set("Metric", QLatin1String(metric));
        f.Set("Propeller", "3");
        f.Set("PI", "2");
        const QStringList drives = f.plan.StrutDrives();
        ASSERT_GE(drives.size(), 2);
        const std::vector<TAssignment> values = f.plan.StrutChoice(1, TRecordRow(f.record));
        ASSERT_EQ(values.size(), 4u);
        EXPECT_EQ(values[0].Field, QStringLiteral("sdST1"));
        const double st1 = f.record.Definitions().Struts()[1].Values[0];
        EXPECT_NEAR(values[0].Value.toNumber(), *metric == '1' ? st1 : st1 / 0.3048, 1e-9);
        for (const TAssignment &a : values)
            f.record.GetDatField(a.Field)->SetValue(a.Value);
        EXPECT_TRUE(f.plan.StrutCaption(TRecordRow(f.record)).endsWith(QStringLiteral("(%1)").arg(drives[1])));
        EXPECT_TRUE(f.plan.StrutChoice(drives.size(), TRecordRow(f.record)).empty());
    }

    TPlanFixture f;
    f.Set("ISP", "15.6");
    f.Set("ISPAlt", "14.2");
    const TPlanControl &isp = f.Control("ISP");
    const std::vector<TAssignment> swap = f.plan.SwapChoice(isp, TRecordRow(f.record));
    ASSERT_EQ(swap.size(), 2u);
    EXPECT_EQ(swap[0].Field, QStringLiteral("ISP"));
    EXPECT_EQ(swap[0].Value, TFieldValue::Real(14.2));
    EXPECT_EQ(swap[1].Field, QStringLiteral("ISPAlt"));
    EXPECT_EQ(swap[1].Value, TFieldValue::Real(15.6));
    f.Set("ISPAlt", "15.6");
    EXPECT_TRUE(f.plan.SwapChoice(isp, TRecordRow(f.record)).empty());   // nothing to exchange
    EXPECT_TRUE(f.plan.SwapChoice(f.Control("LOA"), TRecordRow(f.record)).empty());
}
