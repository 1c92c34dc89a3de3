// Editing in the data editor, driven through its widgets as a user would:
// typing, Tab, Enter and Escape in edits, choices in lists, clicks and Delete
// in check boxes, menu entries, the ISP swap button, undo and redo. Each case
// checks the editor's row, what the controls show, the change marks and, where
// it matters, the record after StoreRow.

#include "plan_checks.h"

#include "dataset/dataset.h"

#include "../qt_printers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstring>
#include <functional>
#include <memory>

using namespace editor;
using namespace editortest;

namespace {

QString Example(const char *name) { return QStringLiteral(RAV_SOURCE_DIR "/examples/") + QLatin1String(name); }

class DatEditing : public ::testing::Test {
protected:
    TZanDatRecord Record;
    std::unique_ptr<TCustomDatEditor> Window;

    // Opens an example (changed by `prepare` first) in a shown, active editor.
    void Open(const char *file, const std::function<void(TZanDatRecord &)> &prepare = {}) {
        Record.LoadDat(Example(file));
        if (prepare)
            prepare(Record);
        Window = std::make_unique<TCustomDatEditor>(Record);
        Window->resize(1300, 850);
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    const form::TPlanControl &Plan(const QString &field) const {
        const form::TPlanControl *c = Window->Plan().Find(field);
        EXPECT_NE(c, nullptr) << field.toStdString();
        return *c;
    }
    template <class T = QWidget> T *Control(const QString &field) const {
        auto *w = Window->findChild<T *>(Plan(field).ControlName);
        EXPECT_NE(w, nullptr) << field.toStdString();
        return w;
    }
    QLabel *Label(const QString &field) const { return Window->findChild<QLabel *>(Plan(field).LabelName); }
    QToolButton *MenuButton(const QString &field) const {
        return Window->findChild<QToolButton *>(Plan(field).MenuButtonName);
    }

    TFieldValue Row(const QString &field) const { return form::TDataSetRow(Record, Window->DataSet()).Value(field); }
    QString PageOf(const QWidget *w) const {
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (p->objectName().startsWith(QLatin1String("ts")) && qobject_cast<const QScrollArea *>(p))
                return p->objectName();
        return QString();
    }
    QString CurrentPage() const { return Window->Tabs()->currentWidget()->objectName(); }
    void ShowPageOf(QWidget *w) {
        Window->Tabs()->setCurrentWidget(Window->PageWidget(PageOf(w)));
        QApplication::processEvents();
    }
    void Focus(QWidget *w) {
        ShowPageOf(w);
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    }
    // Select all, type, Tab.
    void Type(const QString &field, const QString &text) {
        auto *edit = Control<TDecimalLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        Focus(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Opens the list and picks the entry with the keyboard.
    void Choose(const QString &field, const QString &description) {
        auto *combo = Control<TQuillComboBox>(field);
        ASSERT_NE(combo, nullptr);
        Focus(combo);
        const int index = combo->findText(description);
        ASSERT_GE(index, 0) << description.toStdString();
        combo->showPopup();
        QApplication::processEvents();
        QAbstractItemView *view = combo->view();
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
    }
    void ChooseMenu(const QString &field, const QString &entry) {
        QToolButton *button = MenuButton(field);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->menu(), nullptr);
        for (QAction *a : button->menu()->actions())
            if (a->text() == entry) {
                a->trigger();
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString() << " in " << field.toStdString();
    }
};

// A typed length is rounded up by the field's scale as the row's column does,
// shown as stored, and StoreRow puts it into the record; the change mark and
// the modified state follow, and typing the old value back removes both.
TEST_F(DatEditing, TypedLengthRoundsByTheScaleAndReachesTheRecord) {
    Open("Aurora.dxt");
    auto *edit = Control<TDecimalLineEdit>(QStringLiteral("LOA"));
    const QString shown = edit->text();
    EXPECT_FALSE(Window->RowModified());

    Type(QStringLiteral("LOA"), QStringLiteral("12,3451"));   // "," becomes the decimal separator
    EXPECT_EQ(Row(QStringLiteral("LOA")), TFieldValue::Real(12.346));
    EXPECT_EQ(edit->text(), QLocale().toString(12.346, 'f', 3));
    EXPECT_TRUE(edit->font().bold());
    EXPECT_TRUE(Window->RowModified());
    EXPECT_EQ(Window->UndoStack()->count(), 1);
    EXPECT_EQ(Record.Field_LOA->AsFloat(), 11.58);   // the record waits for StoreRow

    Window->StoreRow();
    EXPECT_EQ(Record.Field_LOA->Value(), TFieldValue::Real(12.346));

    Type(QStringLiteral("LOA"), shown);
    EXPECT_EQ(Row(QStringLiteral("LOA")), TFieldValue::Real(11.58));
    EXPECT_FALSE(edit->font().bold());
    EXPECT_FALSE(Window->RowModified());

    // typing still in the control is committed by StoreRow
    Focus(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("13"));
    Window->StoreRow();
    EXPECT_EQ(Record.Field_LOA->Value(), TFieldValue::Real(13));
    EXPECT_TRUE(Window->RowModified());
}

// Escape puts the row's value back; refused characters never reach the text;
// a text that is no number is refused with a message and keeps the focus.
TEST_F(DatEditing, EscapeRestoresAndBadTextIsRefused) {
    Open("Aurora.dxt");
    auto *edit = Control<TDecimalLineEdit>(QStringLiteral("LOA"));
    const QString shown = edit->text();
    Focus(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("9x9"));
    EXPECT_EQ(edit->text(), QStringLiteral("99"));   // "x" refused
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), shown);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_FALSE(Window->RowModified());
    EXPECT_EQ(Window->UndoStack()->count(), 0);

    QSignalSpy failed(Window.get(), &TCustomDatEditor::EditFailed);
    Focus(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("1.2.3"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(Row(QStringLiteral("LOA")), TFieldValue::Real(11.58));
    EXPECT_TRUE(edit->text().startsWith(QLatin1Char('1'))) << edit->text().toStdString();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(Window->RowModified());
}

// A flag stored as "1.0" shows the description of "1"; a certificate type the
// list does not offer shows itself and stays through other edits until an
// entry is chosen.
TEST_F(DatEditing, FlagValuesShowTheirDescriptionOrThemselves) {
    Open("Aurora.dxt", [](TZanDatRecord &r) {
        r.GetDatField("Trnsm")->SetFileText(QStringLiteral("1.0"));
        r.GetDatField("Override")->SetFileText(QStringLiteral("JAYC"));
    });
    const form::TPlanControl &transom = Plan(QStringLiteral("Trnsm"));
    const QString transomText = Record.GetDatField("Trnsm")->AsString();   // "1." (the field holds two characters)
    EXPECT_EQ(Control<TQuillComboBox>(QStringLiteral("Trnsm"))->currentText(),
              transom.Items.at(transom.StoredItems.indexOf(QStringLiteral("1"))));
    auto *type = Control<TQuillComboBox>(QStringLiteral("Override"));
    EXPECT_EQ(type->currentText(), QStringLiteral("JAYC"));

    Type(QStringLiteral("LOA"), QStringLiteral("12"));
    EXPECT_EQ(type->currentText(), QStringLiteral("JAYC"));
    Window->StoreRow();
    EXPECT_EQ(Record.Field_Override->AsString(), QStringLiteral("JAYC"));
    EXPECT_EQ(Record.GetDatField("Trnsm")->AsString(), transomText);   // shown by its entry, kept as it is

    Choose(QStringLiteral("Override"), QStringLiteral("Club"));
    EXPECT_EQ(Row(QStringLiteral("Override")), TFieldValue::Text(QStringLiteral("CLUB")));
    EXPECT_EQ(type->findText(QStringLiteral("JAYC")), -1);
}

// Check boxes: Delete on an empty box changes nothing; a click stores a value
// and Delete clears it again, each one undo step.
TEST_F(DatEditing, CheckBoxClickAndDelete) {
    Open("Aurora.dxt", [](TZanDatRecord &r) { r.GetDatField("FiberRig")->Clear(); });
    auto *check = Control<TmyCheckBox>(QStringLiteral("FiberRig"));
    EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
    Focus(check);
    QTest::keyClick(check, Qt::Key_Delete);
    EXPECT_TRUE(Row(QStringLiteral("FiberRig")).isNull());
    EXPECT_EQ(Window->UndoStack()->count(), 0);
    EXPECT_FALSE(Window->RowModified());

    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(Row(QStringLiteral("FiberRig")), TFieldValue::Boolean(true));
    EXPECT_EQ(check->checkState(), Qt::Checked);
    QTest::keyClick(check, Qt::Key_Delete);
    EXPECT_TRUE(Row(QStringLiteral("FiberRig")).isNull());
    EXPECT_EQ(Window->UndoStack()->count(), 2);
    EXPECT_FALSE(Window->RowModified());
}

// The special-value menus and PIPAadd's menu store what their entries stand
// for; a menu that stores nothing new leaves the row and the undo stack alone.
TEST_F(DatEditing, MenuEntriesStoreTheirValues) {
    Open("Aurora.dxt", [](TZanDatRecord &r) { r.GetDatField("Override")->SetFileText(QStringLiteral("CLUB")); });
    struct TCase {
        const char *Field;
        const char *Entry;
        const char *Stored;      // the field that receives the value
        TFieldValue Value;
        const char *Shown;       // what the control shows afterwards; nullptr: not checked
    };
    const TCase cases[] = {
        {"TL", "Tapered", "TL", TFieldValue::Real(-2), "Taper"},
        {"TL", "Not Tapered", "TL", TFieldValue::Real(-3), "No Taper"},
        {"TL", "Measured", "TL", TFieldValue(), ""},
        {"FSD", "Headfoil", "FSD", TFieldValue::Real(-3), "Foil"},
        {"CEXT", "Loose/no lifelines", "CEXT", TFieldValue::Real(-100), "loose/no ll"},
        {"CREW", "Default", "Crew_Type", TFieldValue::Real(0), "Default"},
        {"CREW", "Declared", "Crew_Type", TFieldValue::Real(-4), nullptr},
        {"PIPAadd", "0.01", "PIPAadd", TFieldValue::Real(0.01), nullptr},
    };
    int steps = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " " + c.Entry);
        ChooseMenu(QLatin1String(c.Field), QLatin1String(c.Entry));
        EXPECT_EQ(Row(QLatin1String(c.Stored)), c.Value);
        EXPECT_EQ(Window->UndoStack()->count(), ++steps);
        if (c.Shown) {
            EXPECT_EQ(Control<TDecimalLineEdit>(QLatin1String(c.Field))->text(), QLatin1String(c.Shown));
        }
        // the entry is checked now; choosing it again stores nothing
        QAction *checked = nullptr;
        for (QAction *a : MenuButton(QLatin1String(c.Field))->menu()->actions())
            if (a->isChecked())
                checked = a;
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->text(), QLatin1String(c.Entry));
        if (QLatin1String(c.Field) != QLatin1String("PIPAadd")) {
            checked->trigger();
            EXPECT_EQ(Window->UndoStack()->count(), steps);
        }
    }
    // TL holds a special value in a club record: its edit is disabled
    ChooseMenu(QStringLiteral("TL"), QStringLiteral("Tapered"));
    EXPECT_FALSE(Control(QStringLiteral("TL"))->isEnabled());
    EXPECT_TRUE(MenuButton(QStringLiteral("TL"))->isEnabled());   // the way back to a measured value
    // CREW is entered only while the crew weight is declared
    EXPECT_TRUE(Control(QStringLiteral("CREW"))->isEnabled());
    ChooseMenu(QStringLiteral("CREW"), QStringLiteral("Default"));
    EXPECT_FALSE(Control(QStringLiteral("CREW"))->isEnabled());
    EXPECT_TRUE(MenuButton(QStringLiteral("CREW"))->isEnabled());
}

// Performance features: a list of option names stores the option's index, a
// check box of a two-option feature stores yes or no; both reach the record.
TEST_F(DatEditing, PerformanceFeatureOptionsReachTheRecord) {
    Open("Aurora.dxt");
    const form::TPlanControl *list = nullptr, *check = nullptr;
    for (const form::TPlanPage &p : Window->Plan().Pages)
        for (const form::TPlanBox &b : p.Boxes)
            for (const form::TPlanControl &c : b.Controls)
                if (!c.IsGap && c.IsFeature && p.Name == QLatin1String("tsGeneral")) {
                    if (c.Kind == form::TControlKind::ckCombo && !list)
                        list = &c;
                    if (c.Kind == form::TControlKind::ckCheck && !check)
                        check = &c;
                }
    for (const form::TPlanPage &p : Window->Plan().Pages)   // a two-option feature elsewhere
        for (const form::TPlanBox &b : p.Boxes)
            for (const form::TPlanControl &c : b.Controls)
                if (!check && !c.IsGap && c.IsFeature && c.Kind == form::TControlKind::ckCheck)
                    check = &c;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(check, nullptr);
    const int last = static_cast<int>(list->Items.size()) - 1;
    Choose(list->Field, list->Items.at(last));
    auto *box = Window->findChild<TmyCheckBox *>(check->ControlName);
    ASSERT_NE(box, nullptr);
    ShowPageOf(box);
    const bool wasChecked = box->checkState() == Qt::Checked;
    QTest::mouseClick(box, Qt::LeftButton);
    Window->StoreRow();
    TPerformanceFeature f;
    ASSERT_TRUE(perffeatures::FeatureFromName(list->Field, f));
    EXPECT_EQ(Record.PerformanceFeatures.Selected(f), last);
    ASSERT_TRUE(perffeatures::FeatureFromName(check->Field, f));
    EXPECT_EQ(Record.PerformanceFeatures.Selected(f), wasChecked ? 0 : 1);
    EXPECT_EQ(Window->UndoStack()->count(), 2);
}

// The ISP button swaps ISP and ISPAlt in one undo step.
TEST_F(DatEditing, IspButtonSwapsWithTheAlternative) {
    Open("Aurora.dxt", [](TZanDatRecord &r) { r.GetDatField("ISPAlt")->SetAsFloat(14.2); });
    QToolButton *swap = MenuButton(QStringLiteral("ISP"));
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->toolTip(), QStringLiteral("Click to swap ISP used with alternative value"));
    ShowPageOf(swap);
    ASSERT_TRUE(swap->isVisible());
    QTest::mouseClick(swap, Qt::LeftButton);
    EXPECT_EQ(Row(QStringLiteral("ISP")), TFieldValue::Real(14.2));
    EXPECT_EQ(Row(QStringLiteral("ISPAlt")), TFieldValue::Real(15.6));
    EXPECT_EQ(Window->UndoStack()->count(), 1);
    Window->UndoStack()->undo();
    EXPECT_EQ(Row(QStringLiteral("ISP")), TFieldValue::Real(15.6));
    EXPECT_EQ(Row(QStringLiteral("ISPAlt")), TFieldValue::Real(14.2));
    EXPECT_FALSE(Window->RowModified());
}

// After a choice in the stability method, the propeller or the installation
// list the window shows the controls and boxes the rules give for the value.
TEST_F(DatEditing, WindowFollowsStabilityPropellerAndInstallationChoices) {
    Open("Aurora.dxt");
    struct TCase {
        const char *Field;
        const char *Description;
        std::vector<const char *> Shown, Hidden;   // fields; "box:<caption>" for boxes
        std::vector<const char *> Disabled = {};   // shown but disabled
    };
    const std::vector<const char *> driven = {"PI", "PRD", "PBW", "TWSC", "PIPACalc", "box:General"};
    const std::vector<const char *> notDriven = {"PI", "PRD", "PBW", "TWSC", "PIPACalc"};
    const TCase cases[] = {
        {"IncTestType", "Poles inclining", {"PLM", "box:Current"}, {"VCGDe", "RMCe", "LCFD", "box:Pre-1989"}},
        {"IncTestType", "Boom inclining", {"PLM", "LCFD", "box:Current"}, {"VCGDe", "RMCe"}},
        {"IncTestType", "RM entered directly", {"RMCe"}, {"PLM", "VCGDe", "LCFD", "box:Current"}},
        {"IncTestType", "VCG entered directly", {"VCGDe"}, {"PLM", "RMCe", "LCFD", "box:Current"}},
        {"IncTestType", "RM estimated", {}, {"PLM", "VCGDe", "RMCe", "LCFD", "box:Current"}},
        {"IncTestType", "1989 Statistical", {"PLM", "box:Statistical (1989)"}, {"box:Current", "box:Pre-1989"}},
        {"IncTestType", "Pre-1989", {"PLM", "box:Pre-1989"}, {"box:Current", "box:Statistical (1989)"}},
        {"Propeller", "No Propeller", {}, {"PI", "PRD", "PBW", "TWSC", "PIPAe", "box:General", "box:Strut (Volvo new - summer 2004)"}},
        {"Propeller", "Enter PIPA directly", {"PIPAe", "box:General"}, notDriven},
        {"Propeller", "Solid 2 blades", driven, {"PIPAe"}},
        {"Propeller", "Feathering 2 blades", driven, {"PIPAe"}, {"PBW"}},
        {"Propeller", "Folding 2 blades", driven, {"PIPAe"}, {"PBW"}},
        {"Propeller", "Solid 3 blades", driven, {"PIPAe"}},
        {"Propeller", "Feathering 3 blades", driven, {"PIPAe"}, {"PBW"}},
        {"Propeller", "Folding 3 blades", driven, {"PIPAe"}, {"PBW"}},
        {"Propeller", "Feathering 4 blades", driven, {"PIPAe"}, {"PBW"}},
        {"Propeller", "Solid 4 blades", driven, {"PIPAe"}},
        {"Propeller", "Folding 4 blades", driven, {"PIPAe"}, {"PBW"}},
        {"PI", "In Aperture", {"box:In Aperture"}, {"box:Shaft exposed", "box:Strut (Volvo new - summer 2004)"}},
        {"PI", "Shaft non exposed", {"box:Shaft non exposed"}, {"box:In Aperture"}},
        {"PI", "Shaft exposed", {"box:Shaft exposed"}, {"box:Shaft non exposed"}},
        {"PI", "Strut", {"box:Strut (Volvo new - summer 2004)"}, {"box:Shaft exposed"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " = " + c.Description);
        Choose(QLatin1String(c.Field), QLatin1String(c.Description));
        EXPECT_EQ(Control<TQuillComboBox>(QLatin1String(c.Field))->currentText(), QLatin1String(c.Description));
        const QString page = PageOf(Control(QLatin1String(c.Field)));
        QScrollArea *area = Window->PageWidget(page);
        auto shown = [&](const char *name) {
            const QString n = QLatin1String(name);
            if (n.startsWith(QLatin1String("box:"))) {
                for (QGroupBox *g : area->findChildren<QGroupBox *>())
                    if (g->title() == n.mid(4))
                        return g->isVisibleTo(area);
                ADD_FAILURE() << "no box " << name;
                return false;
            }
            return Control(n)->isVisibleTo(Window.get());
        };
        for (const char *name : c.Shown)
            EXPECT_TRUE(shown(name)) << name;
        for (const char *name : c.Hidden)
            EXPECT_FALSE(shown(name)) << name;
        for (const char *name : c.Disabled) {
            EXPECT_TRUE(shown(name)) << name;
            EXPECT_FALSE(Control(QLatin1String(name))->isEnabled()) << name;
        }
        for (const char *name : c.Shown)
            if (std::find_if(c.Disabled.begin(), c.Disabled.end(), [&](const char *d) { return !strcmp(d, name); }) ==
                    c.Disabled.end() &&
                !QLatin1String(name).startsWith(QLatin1String("box:"))) {
                EXPECT_TRUE(Control(QLatin1String(name))->isEnabled()) << name;
            }
        ExpectWindowShowsPlan(*Window, Record);
    }
}

// Undo and redo across pages: each step shows its page and focuses its
// control; undoing everything leaves the editor unmodified and the stack
// clean; AcceptRow makes the current row the clean state.
TEST_F(DatEditing, UndoAndRedoAcrossPagesBackToUnmodified) {
    Open("Aurora.dxt");
    Type(QStringLiteral("LOA"), QStringLiteral("12.5"));
    Choose(QStringLiteral("Propeller"), QStringLiteral("Solid 3 blades"));
    QTest::mouseClick(Control(QStringLiteral("RotMast")), Qt::LeftButton);
    QUndoStack *undo = Window->UndoStack();
    ASSERT_EQ(undo->count(), 3);
    EXPECT_EQ(undo->text(0), QStringLiteral("Edit LOA"));
    EXPECT_TRUE(Window->RowModified());
    QSignalSpy changed(Window.get(), &TCustomDatEditor::RowChanged);

    const char *fields[] = {"RotMast", "Propeller", "LOA"};
    for (const char *field : fields) {
        undo->undo();
        QApplication::processEvents();
        EXPECT_EQ(CurrentPage(), PageOf(Control(QLatin1String(field)))) << field;
        EXPECT_TRUE(Control(QLatin1String(field))->hasFocus()) << field;
    }
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(Window->RowModified());
    EXPECT_TRUE(undo->isClean());
    EXPECT_EQ(Row(QStringLiteral("LOA")), TFieldValue::Real(11.58));
    EXPECT_EQ(Control<TQuillComboBox>(QStringLiteral("Propeller"))->currentText(), QStringLiteral("Folding 2 blades"));
    EXPECT_FALSE(Control(QStringLiteral("LOA"))->font().bold());

    for (int i = 0; i < 3; ++i)
        undo->redo();
    EXPECT_EQ(Row(QStringLiteral("LOA")), TFieldValue::Real(12.5));
    EXPECT_EQ(Row(QStringLiteral("RotMast")), TFieldValue::Boolean(true));
    EXPECT_EQ(CurrentPage(), PageOf(Control(QStringLiteral("RotMast"))));
    EXPECT_TRUE(Window->RowModified());

    Window->AcceptRow();
    EXPECT_FALSE(Window->RowModified());
    EXPECT_TRUE(undo->isClean());
    EXPECT_FALSE(Control(QStringLiteral("LOA"))->font().bold());
    undo->undo();
    EXPECT_TRUE(Window->RowModified());

    Window->CancelRow();
    EXPECT_FALSE(Window->RowModified());
    EXPECT_EQ(undo->count(), 0);
    EXPECT_EQ(Row(QStringLiteral("RotMast")), TFieldValue::Boolean(true));
}

// Ctrl+Z in an edit with uncommitted typing restores the edit only; with
// nothing typed the key is left to the window's undo.
TEST_F(DatEditing, CtrlZWithUncommittedTypingRestoresTheControlOnly) {
    Open("Aurora.dxt");
    Type(QStringLiteral("LOA"), QStringLiteral("12.5"));
    auto *edit = Control<TDecimalLineEdit>(QStringLiteral("LOA"));
    const QString committed = edit->text();
    Focus(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), committed);
    EXPECT_EQ(Window->UndoStack()->index(), 1);
    EXPECT_EQ(Row(QStringLiteral("LOA")), TFieldValue::Real(12.5));
}

// Enter commits and moves to the next control of the box, down its column and
// on to the top of the next column.
TEST_F(DatEditing, EnterCommitsAndMovesColumnByColumn) {
    Open("Aurora.dxt");
    const form::TPlanBox *box = Window->Plan().FindBox(QStringLiteral("tsGeneral"), QStringLiteral("Rig measurements"));
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->Controls.size(), static_cast<size_t>(box->RowsPerColumn));
    auto at = [&](int column, int row) -> const form::TPlanControl * {
        for (const form::TPlanControl &c : box->Controls)
            if (!c.IsGap && c.Visible && c.Column == column && c.Row == row)
                return &c;
        return nullptr;
    };
    const form::TPlanControl *first = at(0, 0), *second = at(0, 1), *last = at(0, box->RowsPerColumn - 1),
                             *next = at(1, 0);
    ASSERT_TRUE(first && second && last && next);
    auto *edit = Window->findChild<TDecimalLineEdit *>(first->ControlName);
    Focus(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("20"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Row(first->Field), TFieldValue::Real(20));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), second->ControlName);

    auto *bottom = Window->findChild<QWidget *>(last->ControlName);
    Focus(bottom);
    QTest::keyClick(bottom, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), next->ControlName);
}

// The wheel over a list scrolls the page half a page per notch and leaves the
// list's value alone; a finer wheel scrolls in proportion.
TEST_F(DatEditing, WheelScrollsHalfAPageAndNeverChangesAList) {
    Open("Aurora.dxt");
    Window->resize(900, 300);   // the page needs scrolling
    QApplication::processEvents();
    auto *combo = Control<TQuillComboBox>(QStringLiteral("Override"));
    ShowPageOf(combo);
    QScrollArea *area = Window->PageWidget(QStringLiteral("tsGeneral"));
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), area->viewport()->height());
    const QString text = combo->currentText();
    const int half = area->viewport()->height() / 2;
    auto turn = [&](int angle) {
        const QPointF at = combo->rect().center();
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };
    bar->setValue(0);
    turn(-120);
    EXPECT_NEAR(bar->value(), half, 1);
    turn(-60);
    EXPECT_NEAR(bar->value(), half + half / 2, 2);
    turn(180);
    EXPECT_NEAR(bar->value(), 0, 2);
    EXPECT_EQ(combo->currentText(), text);
    EXPECT_FALSE(Window->RowModified());
}

// "Show additional data": its commands add and remove the pages and the
// mizzen box, their check marks following.
TEST_F(DatEditing, ShowAdditionalDataTogglesPagesAndTheMizzenBox) {
    Open("Aurora.dxt");
    auto *button = Window->findChild<QToolButton *>(QStringLiteral("ShowAdditionalData"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    QStringList captions;
    for (QAction *a : button->menu()->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Show Mi&zzen", "Show &CenterBoard && DSS", "Show Canting &Keel",
                                     "Show Rating Office &Administration"}));
    struct TCase {
        int Action;
        const char *Page;   // nullptr: the mizzen box
    };
    for (const TCase &c : {TCase{0, nullptr}, TCase{1, "tsCenterboard"}, TCase{2, "tsCanting"}, TCase{3, "tsRoAdmin"}}) {
        QAction *a = button->menu()->actions()[c.Action];
        auto shown = [&] {
            if (c.Page)
                return TabNames(Window->Tabs()).contains(QLatin1String(c.Page));
            for (QGroupBox *g : Window->findChildren<QGroupBox *>())
                if (g->title() == QLatin1String("Mizzen rig"))
                    return g->isVisibleTo(Window.get());
            return false;
        };
        const bool before = shown();
        EXPECT_EQ(a->isChecked(), before) << c.Action;
        a->trigger();
        EXPECT_EQ(shown(), !before) << c.Action;
        EXPECT_EQ(a->isChecked(), !before) << c.Action;
        a->trigger();
        EXPECT_EQ(shown(), before) << c.Action;
    }
}

// A notice colours the control yellow and becomes its hint and the status
// text while it has the focus; an empty notice removes it.
TEST_F(DatEditing, FieldNoticeAndHints) {
    Open("Aurora.dxt");
    QSignalSpy hints(Window.get(), &TCustomDatEditor::HintChanged);
    auto *loa = Control(QStringLiteral("LOA"));
    Focus(loa);
    ASSERT_FALSE(hints.isEmpty());
    EXPECT_EQ(hints.last().at(0).toString(), Plan(QStringLiteral("LOA")).Hint);
    EXPECT_TRUE(Plan(QStringLiteral("LOA")).Hint.endsWith(QStringLiteral(" (Rule RAV B6.2)")));

    auto *spl = Control(QStringLiteral("SPL"));
    const QColor base = spl->palette().color(QPalette::Base);
    Window->SetFieldNotice(QStringLiteral("SPL"), QStringLiteral("SPL adjusted"));
    EXPECT_EQ(spl->toolTip(), QStringLiteral("SPL adjusted"));
    EXPECT_EQ(Label(QStringLiteral("SPL"))->toolTip(), QStringLiteral("SPL adjusted"));
    EXPECT_EQ(spl->palette().color(QPalette::Base), QColor(Qt::yellow));
    Focus(spl);
    EXPECT_EQ(hints.last().at(0).toString(), QStringLiteral("SPL adjusted"));
    Window->SetFieldNotice(QStringLiteral("SPL"), QString());
    EXPECT_EQ(spl->toolTip(), Plan(QStringLiteral("SPL")).Hint);
    EXPECT_EQ(spl->palette().color(QPalette::Base), base);
}

// Dates and memos commit when they are left: a typed date reaches the row,
// Delete empties it; a memo's text reaches the row on focus loss.
TEST_F(DatEditing, DateAndMemoCommitWhenLeft) {
    Open("Aurora.dxt");
    auto *date = Control<QDateEdit>(QStringLiteral("MeasDate"));
    Focus(date);
    QTest::keyClick(date, Qt::Key_Delete);
    EXPECT_TRUE(Row(QStringLiteral("MeasDate")).isNull());
    EXPECT_EQ(date->text().trimmed(), QString());
    Window->UndoStack()->undo();
    EXPECT_EQ(Row(QStringLiteral("MeasDate")), form::TRecordRow(Record).Value(QStringLiteral("MeasDate")));

    auto *memo = Control<QPlainTextEdit>(QStringLiteral("Comments"));
    Focus(memo);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral(" Checked."));
    EXPECT_EQ(Window->UndoStack()->index(), 0);   // not yet
    QTest::keyClick(memo, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Window->UndoStack()->index(), 1);
    EXPECT_TRUE(Row(QStringLiteral("Comments")).text().endsWith(QStringLiteral(" Checked.")));
    EXPECT_TRUE(Row(QStringLiteral("Comments")).text().contains(QStringLiteral("\r\n")));   // the line breaks kept

    // Ctrl+Z with typing not committed: the memo shows the row's text again, the row stays
    const QString committed = memo->toPlainText();
    Focus(memo);
    QTest::keyClicks(memo, QStringLiteral("xyz"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), committed);
    EXPECT_EQ(Window->UndoStack()->index(), 1);
}

// Labels take the style and colour of their field's font description;
// obsolete fields are grey. A one-design record disables the fields without
// "nood", hides the menu buttons (their labels show) and the strut-drive choice.
TEST_F(DatEditing, LooksAndOneDesignRecords) {
    Open("Aurora.dxt", [](TZanDatRecord &r) { r.GetDatField("FileOff")->SetFileText(QStringLiteral("SIROCCO38.OD")); });
    QLabel *crew = Label(QStringLiteral("CREW"));
    ASSERT_NE(crew, nullptr);
    EXPECT_TRUE(crew->font().underline());
    EXPECT_EQ(crew->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(crew->isVisibleTo(Window.get()));
    EXPECT_FALSE(MenuButton(QStringLiteral("CREW"))->isVisibleTo(Window.get()));

    const form::TPlanControl *obsolete = nullptr;
    for (const form::TPlanPage &p : Window->Plan().Pages)
        for (const form::TPlanBox &b : p.Boxes)
            for (const form::TPlanControl &c : b.Controls)
                if (!obsolete && !c.IsGap && c.Obsolete && c.Kind == form::TControlKind::ckEdit)
                    obsolete = &c;
    ASSERT_NE(obsolete, nullptr);
    EXPECT_EQ(Window->findChild<QWidget *>(obsolete->ControlName)->palette().color(QPalette::Active, QPalette::Text),
              QColor(Qt::gray));
    EXPECT_EQ(Window->findChild<QLabel *>(obsolete->LabelName)->palette().color(QPalette::Active, QPalette::WindowText),
              QColor(Qt::gray));

    EXPECT_FALSE(Control(QStringLiteral("LOA"))->isEnabled());
    EXPECT_TRUE(Control(QStringLiteral("Comments"))->isEnabled());   // nood: editable in one-design records
    auto *strut = Window->findChild<QToolButton *>(QStringLiteral("SelectStrutDrive"));
    ASSERT_NE(strut, nullptr);
    EXPECT_FALSE(strut->isEnabled());
}

// A record without inventory shows the "Show Inventory" button in place of the
// inventory boxes; the button shows them and goes.
TEST_F(DatEditing, ShowInventoryButtonShowsTheInventoryBoxes) {
    Open("Aurora.dxt", [](TZanDatRecord &r) {
        r.Inventory().Empty({});
        for (int i = 0; i < r.FieldCount(); ++i)
            if (r.DatFields(i)->Group().compare(QLatin1String("inventory"), Qt::CaseInsensitive) == 0)
                r.DatFields(i)->Clear();
    });
    auto *button = Window->findChild<QToolButton *>(QStringLiteral("ShowInventory"));
    ASSERT_NE(button, nullptr);
    QScrollArea *page = Window->PageWidget(QStringLiteral("tsIncTest"));
    auto box = [&] {
        for (QGroupBox *g : page->findChildren<QGroupBox *>())
            if (g->title() == QLatin1String("Measurement inventory"))
                return g;
        return static_cast<QGroupBox *>(nullptr);
    };
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(button->isVisibleTo(page));
    EXPECT_FALSE(box()->isVisibleTo(page));
    Window->Tabs()->setCurrentWidget(page);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isVisibleTo(page));
    EXPECT_TRUE(box()->isVisibleTo(page));
    EXPECT_FALSE(Window->RowModified());
}

// Choosing a standard strut drive stores its four dimensions in one undo step
// and the strut box's caption names the drive.
TEST_F(DatEditing, StrutDriveStoresItsDimensions) {
    Open("Aurora.dxt");
    auto *button = Window->findChild<QToolButton *>(QStringLiteral("SelectStrutDrive"));
    ASSERT_NE(button, nullptr);
    ShowPageOf(button);
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    QAction *drive = nullptr;
    for (QAction *a : button->menu()->actions())
        if (a->text() == QLatin1String("Volvo old or Nanni"))
            drive = a;
    ASSERT_NE(drive, nullptr);
    drive->trigger();
    const double expected[] = {0.048, 0.170, 0.170, 0.098};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Row(QStringLiteral("sdST%1").arg(k + 1)), TFieldValue::Real(expected[k])) << k;
    EXPECT_EQ(Window->UndoStack()->count(), 1);
    QStringList titles;
    for (QGroupBox *g : Window->PageWidget(QStringLiteral("tsPropeller"))->findChildren<QGroupBox *>())
        if (g->isVisibleTo(Window.get()))
            titles << g->title();
    EXPECT_TRUE(titles.contains(QStringLiteral("Strut (Volvo old or Nanni)"))) << titles.join(", ").toStdString();
    Window->UndoStack()->undo();
    EXPECT_FALSE(Window->RowModified());
}

// The table area under a page's boxes holds what is put there, and the
// preferred size shows the General page (with the mizzen box) without scrolling.
TEST_F(DatEditing, PageTableAreaAndPreferredSize) {
    Open("Aurora.dxt");
    for (const form::TPlanPage &p : Window->Plan().Pages)
        EXPECT_NE(Window->PageTableArea(p.Name), nullptr) << p.Name.toStdString();
    QVBoxLayout *tables = Window->PageTableArea(QStringLiteral("tsSailsInv"));
    auto *table = new QLabel(QStringLiteral("table"));
    tables->addWidget(table);
    for (QAction *a : Window->ShowActions())   // every page a tab, the mizzen box shown
        if (!a->isChecked())
            a->trigger();
    const QSize size = Window->PreferredSize();
    Window->resize(size);
    auto *general = Window->PageWidget(QStringLiteral("tsGeneral"));
    Window->Tabs()->setCurrentWidget(general);
    QApplication::processEvents();
    EXPECT_FALSE(general->verticalScrollBar()->isVisible());
    EXPECT_FALSE(general->horizontalScrollBar()->isVisible());
    // a smaller window scrolls
    Window->resize(size / 2);
    Window->Tabs()->setCurrentWidget(Window->PageWidget(QStringLiteral("tsGeneral")));
    QApplication::processEvents();
    EXPECT_TRUE(Window->PageWidget(QStringLiteral("tsGeneral"))->verticalScrollBar()->isVisible());
    Window->Tabs()->setCurrentWidget(Window->PageWidget(QStringLiteral("tsSailsInv")));
    QApplication::processEvents();
    EXPECT_TRUE(table->isVisible());
}

} // namespace
