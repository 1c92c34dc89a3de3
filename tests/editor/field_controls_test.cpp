// The field editor's controls driven with real key, mouse and wheel events
// offscreen: the decimal edit's typing and committing, the code combo's value
// mapping and choices, the check box's three states, and the wheel that never
// changes a value.

#include "editor/field_edit.h"
#include "editor/my_check_box.h"
#include "editor/number_edit.h"
#include "editor/quill_combo_box.h"
#include "editor/wheel_guard.h"

#include "../qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// Press then release, each sent straight to the widget without an event loop; the text is what a
// line edit inserts.
void Key(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

// Types each character as a key with its text.
void Type(QWidget *w, const QString &text) {
    for (QChar c : text) {
        // A letter maps to its key by its offset from A, whatever its case: 'x' gives Key_A + 23,
        // that is Key_X. Any other character uses its own code, which for ASCII digits and
        // punctuation is Qt's key code ('.' is 0x2e, Key_Period).
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        // Shift only for upper-case letters; the text keeps the character's case.
        Key(w, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

void Click(QWidget *w) {
    // The widget's centre; the global position comes from mapToGlobal.
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The release names the left button but holds no buttons, since none is down after it.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// One notch of the wheel turned towards the user, over the middle of `w`.
void WheelDown(QWidget *w) {
    const QPointF at = QRectF(w->rect()).center();
    // An angle delta of -120 on the y axis is one notch towards the user; the pixel delta is left
    // empty and the last argument says the delta is not inverted.
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

// One entry per character's code; an empty string adds no entry at all.
TColumnValidChars Chars(const QString &chars) {
    TColumnValidChars set;
    for (QChar c : chars)
        set.set(c.unicode());
    return set;
}

// ------------------------------------------------------------------ decimal edit

struct TTypingCase {
    const char *Name;
    bool Float;
    const char *Valid; // empty: everything
    // The decimal separator the edit maps points and commas to.
    char Separator;
    // Typed one key at a time with Type.
    const char *Typed;
    const char *Shown;
};

// A float field maps both '.' and ',' to its separator and drops characters outside its valid set
// ("1x2e" keeps "12"); a text field keeps everything; an integer field without '.' in its set
// drops it, so "4.2" shows "42".
TEST(DecimalLineEdit, TypedCharactersAreMappedOrRefused) {
    const TTypingCase cases[] = {
        {"point becomes comma", true, "0123456789-.,", ',', "12.5", "12,5"},
        {"comma becomes point", true, "0123456789-.,", '.', "-3,25", "-3.25"},
        {"separator itself", true, "0123456789-.,", ',', "7,5", "7,5"},
        {"letters refused", true, "0123456789-.,", '.', "1x2e", "12"},
        {"text field keeps points", false, "", ',', "a.b,c", "a.b,c"},
        {"integer field refuses the point", false, "0123456789-", '.', "4.2", "42"},
    };
    for (const TTypingCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDecimalLineEdit edit;
        // Everything is set before typing, because the mapping happens on each key.
        edit.SetFloatField(c.Float);
        edit.SetValidChars(Chars(QLatin1String(c.Valid)));
        edit.SetDecimalSeparator(QLatin1Char(c.Separator));
        Type(&edit, QLatin1String(c.Typed));
        EXPECT_EQ(edit.text(), QLatin1String(c.Shown));
    }
}

TEST(DecimalLineEdit, PastedTextIsMappedOrRefusedWhole) {
    TDecimalLineEdit edit;
    edit.SetFloatField(true);
    edit.SetValidChars(Chars("0123456789-.,"));
    edit.SetDecimalSeparator(QLatin1Char(','));
    // The first paste goes into the empty edit, its point mapped to the comma.
    QApplication::clipboard()->setText("1.25");
    Key(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1,25");
    // A space and 'm' are outside the valid set, so the whole paste is refused and the earlier
    // text stays, not merely the bad characters.
    QApplication::clipboard()->setText("3 m");
    Key(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1,25");
}

TEST(DecimalLineEdit, CommitsOnEnterAndFocusLossAndRestoresOnEscape) {
    TDecimalLineEdit edit;
    QStringList committed;
    int enters = 0;
    QObject::connect(&edit, &TDecimalLineEdit::Committed, [&](const QString &t) { committed << t; });
    QObject::connect(&edit, &TDecimalLineEdit::CommitRequested, [&] { ++enters; });
    // ShowText sets the last committed text: nothing counts as uncommitted yet.
    edit.ShowText("5");
    EXPECT_FALSE(edit.Uncommitted());

    Type(&edit, "7");
    EXPECT_TRUE(edit.Uncommitted());
    // Escape puts back the shown "5" without committing.
    Key(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), "5");
    EXPECT_TRUE(committed.isEmpty());

    // Moves the cursor to the end without selecting, so "8" is appended, giving "58".
    edit.end(false);
    Type(&edit, "8");
    // Return commits "58" and also asks for a commit once.
    Key(&edit, Qt::Key_Return);
    EXPECT_EQ(committed, (QStringList{"58"}));
    EXPECT_EQ(enters, 1);
    // Keypad Enter asks again, but the text matches the last commit, so Committed is not emitted a
    // second time.
    Key(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(committed.size(), 1) << "nothing new to commit";
    EXPECT_EQ(enters, 2);

    Type(&edit, "9");
    // A focus-out for a popup, such as a context menu, keeps the typing uncommitted.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&edit, &popup);
    EXPECT_EQ(committed.size(), 1) << "a context menu does not leave the control";
    // A Tab focus-out commits "589".
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &tab);
    EXPECT_EQ(committed, (QStringList{"58", "589"}));
    Key(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), "589") << "Escape goes back to the last commit only";
}

TEST(DecimalLineEdit, UndoKeyIsTheControlsOnlyWhileTypingIsUncommitted) {
    TDecimalLineEdit edit;
    edit.ShowText("1.5");
    auto overrides = [&] {
        // The probe is ignored first, so acceptance can only come from the edit claiming Ctrl+Z
        // over the window's shortcut.
        QKeyEvent probe(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
        probe.ignore();
        QApplication::sendEvent(&edit, &probe);
        return probe.isAccepted();
    };
    EXPECT_FALSE(overrides()) << "nothing typed: the window's undo takes Ctrl+Z";
    // With all selected, "2" replaces "1.5" and starts uncommitted typing.
    edit.selectAll();
    Type(&edit, "2");
    EXPECT_TRUE(overrides());
    // Ctrl+Z goes back to the shown "1.5" and clears the uncommitted state.
    Key(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1.5");
    EXPECT_FALSE(edit.Uncommitted());
}

TEST(DecimalLineEdit, ReadOnlyRefusesTyping) {
    TDecimalLineEdit edit;
    edit.ShowText("10");
    edit.setReadOnly(true);
    // Typing into a read-only edit leaves "10" unchanged.
    Type(&edit, "3");
    EXPECT_EQ(edit.text(), "10");
}

// The width QLineEdit leaves for its text: the style's contents rectangle
// less the two pixels it keeps at either side.
int TextPlace(const QLineEdit &edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // The frame width goes into the option, so the contents rectangle is measured inside the
    // frame.
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    return edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit).width() - 4;
}

TEST(DecimalLineEdit, ALongTextShowsItsStartAndItselfInTheTooltip) {
    TDecimalLineEdit edit;
    // 80 pixels is far too narrow for the long text below.
    edit.setFixedWidth(80);
    edit.SetHint(QStringLiteral("Name of the owner"));
    edit.show();
    const QString longText = QStringLiteral("Albatross Ocean Racing Ltd, Harbour House");
    edit.ShowText(longText);
    // ShowText leaves the cursor at 0, so the start of a long text is what shows.
    EXPECT_EQ(edit.cursorPosition(), 0);
    // A text that does not fit is shown in the tooltip, then a newline, then the hint.
    EXPECT_EQ(edit.toolTip(), longText + QStringLiteral("\nName of the owner"));
    edit.ShowText(QStringLiteral("Ann"));
    // A text that fits leaves the hint alone.
    EXPECT_EQ(edit.toolTip(), QStringLiteral("Name of the owner"));
    // typing follows as well
    edit.setFocus();
    edit.end(false);
    Type(&edit, QStringLiteral("e Marie Louise Smith"));
    // The tooltip follows typing; only its start is checked.
    EXPECT_TRUE(edit.toolTip().startsWith(QStringLiteral("Anne Marie Louise Smith"))) << edit.toolTip().toStdString();
    // wide enough again: the hint alone
    edit.setFixedWidth(edit.fontMetrics().horizontalAdvance(edit.text()) + 40);
    EXPECT_EQ(edit.toolTip(), QStringLiteral("Name of the owner"));
}

TEST(DecimalLineEdit, ANumberEditGrowsToShowItsValueWhole) {
    TDecimalLineEdit edit;
    // Fit to text with a base width of 40.
    edit.SetFitToText(true, 40);
    edit.show();
    for (const char *value : {"64500.00", "-1234567.125", "7"}) {
        edit.ShowText(QLatin1String(value));
        QFont bold = edit.font();
        bold.setBold(true);   // the change mark
        // Each value fits whole even in bold, so marking it changed does not cut it.
        EXPECT_GE(TextPlace(edit), QFontMetrics(bold).horizontalAdvance(QLatin1String(value))) << value;
        EXPECT_GE(edit.width(), 40) << value;
        // A value that fits whole needs no tooltip.
        EXPECT_TRUE(edit.toolTip().isEmpty()) << value;
    }
    // "7" comes last: the edit shrinks back to the base width, not just grows.
    EXPECT_EQ(edit.width(), 40);   // a short value: the base width
    // a text edit keeps its width
    TDecimalLineEdit text;
    // Without fit to text the width stays at 60, however long the text.
    text.SetFitToText(false, 60);
    text.ShowText(QStringLiteral("a text far wider than sixty pixels"));
    EXPECT_EQ(text.width(), 60);
}

// ------------------------------------------------------------------ field panel

TEST(DatFieldEdit, CaptionColumnAndMenuButtonInTheLabelsPlace) {
    QWidget box;
    auto *panel = new TDatFieldEdit(QStringLiteral("Edit_CREW"), &box);
    auto *label = new QLabel(QStringLiteral("Crew Weight"));
    label->setObjectName(QStringLiteral("Label_CREW"));
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("MenuButton_CREW"));
    menu->setText(QStringLiteral("Crew Weight"));
    auto *edit = new TDecimalLineEdit;
    edit->setObjectName(QStringLiteral("Control_CREW"));
    edit->setFixedWidth(50);
    // SetParts reparents all three parts to the panel; the fourth part is left null.
    panel->SetParts(label, menu, edit, nullptr);
    box.show();
    EXPECT_EQ(label->parentWidget(), panel);
    EXPECT_EQ(menu->parentWidget(), panel);
    EXPECT_EQ(edit->parentWidget(), panel);
    // findChild searches recursively, so the label is still found through the box after moving
    // into the panel.
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("Label_CREW")), label);

    // the caption never cut: room for the label and for the menu button's bold caption
    const int needed = panel->CaptionWidthNeeded();
    EXPECT_GE(needed, label->fontMetrics().horizontalAdvance(label->text()));
    QFont bold = menu->font();
    bold.setBold(true);
    EXPECT_GE(needed, QFontMetrics(bold).horizontalAdvance(menu->text()));

    // one caption width: the control starts after it and the gap
    panel->SetCaptionWidth(needed + 30);
    panel->adjustSize();
    // adjustSize and processEvents lay the panel out before positions are read.
    QApplication::processEvents();
    EXPECT_EQ(label->width(), needed + 30);
    // The control starts at the caption width plus Gap.
    EXPECT_EQ(edit->x(), needed + 30 + panel->Gap());

    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(menu->isVisible());
    // The menu button takes the label's place at the same width, and the control stays where it
    // was.
    panel->MenuButtonVisible(true);
    QApplication::processEvents();
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->width(), needed + 30);
    EXPECT_EQ(edit->x(), needed + 30 + panel->Gap());
    panel->MenuButtonVisible(false);
    EXPECT_TRUE(label->isVisible());

    // a check box: its box where the other panels' controls start
    auto *checkPanel = new TDatFieldEdit(QStringLiteral("Edit_Skeg"), &box);
    auto *check = new TmyCheckBox(QStringLiteral("Skeg"));
    checkPanel->SetParts(nullptr, nullptr, check, nullptr);
    // This panel has no menu button, so the call changes nothing.
    checkPanel->MenuButtonVisible(true);   // no menu button: nothing changes
    // More than the caption text alone: the check box's indicator counts as well.
    EXPECT_GT(checkPanel->CaptionWidthNeeded(), check->fontMetrics().horizontalAdvance(check->text()));
    checkPanel->SetCaptionWidth(needed + 30);
    checkPanel->adjustSize();
    QStyleOptionButton option;
    option.initFrom(check);
    const int indicator = check->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, check);
    // The box's right edge less its indicator and two pixels falls at the caption width plus Gap;
    // with N as needed, the box starts at N + 30 + Gap, where the other panel's control starts.
    EXPECT_EQ(check->x() + check->width() - indicator - 2, needed + 30 + checkPanel->Gap());
}

// ------------------------------------------------------------------ code combo

struct TShowCase {
    const char *Name;
    TQuillComboBox::TValueKind Kind;
    // Stored values go with Items by position; Items may be longer than Stored.
    QStringList Items, Stored;
    QString Value;
    QString Shown;         // the entry shown ("" when none)
    // Whether the value matches no entry.
    bool Foreign;
    TFieldValue Stores;    // what the field gets back
};

TEST(QuillComboBox, ShowsValuesByTheirDescription) {
    using K = TQuillComboBox::TValueKind;
    // Integer cases compare numerically, so "1.0" matches "1" and the entry's own "1" is stored.
    // Text cases compare without case ("CD" finds "cd") but never as numbers. When several stored
    // numbers are equal, the last wins ("01"). A Float kind stores a Real, and an empty value
    // stores a null value.
    const QStringList yesNo{"None", "Yes", "No"}, numbers{"0", "1", "2"};
    const std::vector<TShowCase> cases = {
        {"code", K::Integer, yesNo, numbers, "1", "Yes", false, TFieldValue::Text("1")},
        {"number written otherwise", K::Integer, yesNo, numbers, "1.0", "Yes", false, TFieldValue::Text("1")},
        {"numbers compared only for numeric fields", K::Text, yesNo, numbers, "1.0", "1.0", true, TFieldValue::Text("1.0")},
        {"codes compared without case", K::Text, {"A", "C", "E"}, {"ab", "cd", "ef"}, "CD", "C", false, TFieldValue::Text("cd")},
        {"value not in the list kept", K::Text, {"Intl", "Club"}, {"RAV", "CLUB"}, "JAYC", "JAYC", true, TFieldValue::Text("JAYC")},
        {"empty value", K::Integer, yesNo, numbers, "", "", false, TFieldValue()},
        {"last equal number wins", K::Integer, {"One", "Also one", "Two"}, {"1", "01", "2"}, "1.00", "Also one", false,
         TFieldValue::Text("01")},
        {"float stored as a number", K::Float, {"Half", "One and a half"}, {"0.5", "1.5"}, "1.5", "One and a half", false,
         TFieldValue::Real(1.5)},
        {"entry without a stored value", K::Text, {"A", "B", "C"}, {"a", "b"}, "x", "x", true, TFieldValue::Text("x")},
    };
    for (const TShowCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TQuillComboBox combo;
        combo.SetValueKind(c.Kind);
        combo.SetItems(c.Items, c.Stored);
        combo.ShowValue(c.Value);
        // With no current entry the shown text counts as "".
        EXPECT_EQ(combo.currentIndex() >= 0 ? combo.currentText() : QString(), c.Shown);
        EXPECT_EQ(combo.ShowsForeignValue(), c.Foreign);
        EXPECT_EQ(combo.StoredValue(), c.Stores) << combo.StoredValue().debugText().toStdString();
        // A foreign value is shown but never appears in Items.
        EXPECT_EQ(combo.Items(), c.Items) << "a foreign value is no entry";
    }
}

// The editor shows the entry its plan found (by code or by number), or the
// value itself when there is none; Escape goes back to what was shown.
TEST(QuillComboBox, ShowIndexShowsAnEntryOrTheValueItself) {
    TQuillComboBox combo;
    combo.SetItems({"Intl", "Club"}, {"RAV", "CLUB"});
    // The value passed with an index is not what is stored: "club" stores the entry's "CLUB".
    combo.ShowIndex(1, QStringLiteral("club"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Club"));
    EXPECT_FALSE(combo.ShowsForeignValue());
    EXPECT_EQ(combo.StoredValue(), TFieldValue::Text("CLUB"));

    // Index -1 shows the value itself as a foreign value, without adding it to Items.
    combo.ShowIndex(-1, QStringLiteral("JAYC"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("JAYC"));
    EXPECT_TRUE(combo.ShowsForeignValue());
    EXPECT_EQ(combo.StoredValue(), TFieldValue::Text("JAYC"));
    EXPECT_EQ(combo.Items(), (QStringList{"Intl", "Club"}));
    // Picking an entry and pressing Escape goes back to the foreign value last shown.
    combo.setCurrentIndex(0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&combo, &escape);
    EXPECT_EQ(combo.currentText(), QStringLiteral("JAYC"));

    combo.ShowIndex(0, QString());
    // Showing an entry removes the foreign value's row from the combo.
    EXPECT_EQ(combo.count(), 2);   // the foreign value went
    EXPECT_EQ(combo.currentText(), QStringLiteral("Intl"));
    // Index -1 with an empty value shows nothing and stores a null value.
    combo.ShowIndex(-1, QString());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(combo.StoredValue().isNull());
}

TEST(QuillComboBox, NumbersAreReadInTheUsersLocale) {
    const QLocale saved;
    // With a German default locale, "1,5" is read as 1.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TQuillComboBox combo;
    combo.SetValueKind(TQuillComboBox::TValueKind::Float);
    combo.SetItems({"Half", "One and a half"}, {"0.5", "1.5"});
    combo.ShowValue("1,5");
    // Results are taken before the locale is restored, so later tests run in the locale they
    // started with.
    const QString shown = combo.currentText();
    const TFieldValue stored = combo.StoredValue();
    QLocale::setDefault(saved);
    EXPECT_EQ(shown, "One and a half");
    EXPECT_EQ(stored, TFieldValue::Real(1.5));
}

struct TComboFixture {
    TQuillComboBox combo;
    int commits = 0;
    TComboFixture() {
        combo.SetValueKind(TQuillComboBox::TValueKind::Text);
        combo.SetItems({"International", "Club", "Yes"}, {"RAV", "CLUB", "Y"});
        // Counts each Committed signal.
        QObject::connect(&combo, &TQuillComboBox::Committed, [this] { ++commits; });
    }
};

TEST(QuillComboBox, AForeignValueStaysUntilTheUserPicksAnEntry) {
    TComboFixture t;
    t.combo.ShowValue("JAYC");
    // Escape keeps the foreign JAYC and commits nothing.
    Key(&t.combo, Qt::Key_Escape);
    EXPECT_EQ(t.combo.StoredValue(), TFieldValue::Text("JAYC"));
    EXPECT_EQ(t.commits, 0);
    // Up moves from the foreign value to an entry ("Yes", stored as "Y"), commits once and removes
    // the foreign row, leaving three.
    Key(&t.combo, Qt::Key_Up);
    EXPECT_EQ(t.commits, 1);
    EXPECT_FALSE(t.combo.ShowsForeignValue());
    EXPECT_EQ(t.combo.count(), 3);
    EXPECT_EQ(t.combo.StoredValue(), TFieldValue::Text("Y"));
}

TEST(QuillComboBox, KeysChooseClearAndRestore) {
    TComboFixture t;
    // "rav" finds "RAV" without case; showing a value is no commit.
    t.combo.ShowValue("rav");
    EXPECT_EQ(t.combo.currentText(), "International");

    Type(&t.combo, "c"); // the entry starting with the typed letter
    EXPECT_EQ(t.combo.currentText(), "Club");
    EXPECT_EQ(t.commits, 1);
    EXPECT_EQ(t.combo.StoredValue(), TFieldValue::Text("CLUB"));

    // Delete clears to no entry with a null value and commits.
    Key(&t.combo, Qt::Key_Delete);
    EXPECT_EQ(t.commits, 2);
    EXPECT_EQ(t.combo.currentIndex(), -1);
    EXPECT_TRUE(t.combo.StoredValue().isNull());
    // A second Delete has nothing to clear, so there is no commit.
    Key(&t.combo, Qt::Key_Delete);
    EXPECT_EQ(t.commits, 2) << "nothing left to clear";

    // Escape brings back the shown "International" without committing.
    Key(&t.combo, Qt::Key_Escape); // back to the value last shown
    EXPECT_EQ(t.combo.currentText(), "International");
    EXPECT_EQ(t.commits, 2);
}

TEST(QuillComboBox, ReadOnlyRefusesChoices) {
    TComboFixture t;
    t.combo.ShowValue("CLUB");
    t.combo.SetReadOnly(true);
    // Down, a typed letter and Delete are all refused, so Club stays and nothing is committed.
    Key(&t.combo, Qt::Key_Down);
    Type(&t.combo, "i");
    Key(&t.combo, Qt::Key_Delete);
    EXPECT_EQ(t.combo.currentText(), "Club");
    EXPECT_EQ(t.commits, 0);
}

// ------------------------------------------------------------------ wheel

TEST(WheelGuard, TheWheelScrollsThePageAndNeverChangesAValue) {
    QScrollArea area;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *combo = new TQuillComboBox;
    combo->SetItems({"A", "B", "C"}, {"a", "b", "c"});
    combo->ShowValue("b");
    // A date edit with a calendar popup; the guard is installed by hand.
    auto *date = new QDateEdit(QDate(2026, 5, 1));
    date->setCalendarPopup(true);
    TWheelGuard::Install(date);
    TWheelGuard::Install(date); // twice is harmless
    auto *plain = new QComboBox;
    plain->addItems({"A", "B", "C"});
    layout->addWidget(combo);
    layout->addWidget(date);
    layout->addWidget(plain);
    layout->addStretch();
    // Taller than the 200-pixel viewport, so the page can scroll, which the assertion below needs.
    page->setMinimumHeight(3000);
    area.setWidget(page);
    area.resize(300, 200);
    area.show();
    QScrollBar *bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // The code combo guards itself: no Install was called for it.
    EXPECT_TRUE(TWheelGuard::Installed(combo));
    WheelDown(combo);
    EXPECT_EQ(combo->currentText(), "B");
    const int afterCombo = bar->value();
    EXPECT_GT(afterCombo, 0) << "the page scrolled";

    // Both the date edit and its inner line edit pass the wheel to the page.
    WheelDown(date);
    WheelDown(date->findChild<QLineEdit *>());
    EXPECT_EQ(date->date(), QDate(2026, 5, 1));
    EXPECT_GT(bar->value(), afterCombo);

    // a combo made editable afterwards: its new line edit is guarded as well
    combo->setEditable(true);
    const int beforeEditable = bar->value();
    WheelDown(combo->lineEdit());
    EXPECT_EQ(combo->currentText(), "B");
    EXPECT_GT(bar->value(), beforeEditable);

    // without the guard a combo box takes the wheel itself: the test would see it
    WheelDown(plain);
    // One notch moves the plain combo from 0 to 1, so the events do reach the widgets.
    EXPECT_EQ(plain->currentIndex(), 1);
}

// ------------------------------------------------------------------ check box

struct TCheckCase {
    const char *Shown;
    Qt::CheckState State;
    // The value the box gives back.
    TFieldValue Value;
};

TEST(MyCheckBox, ShowsValuesInThreeStates) {
    // "1" and "true" check the box and store "1"; "0" and "False" clear it and store "0", whatever
    // the case. An empty value shows partly checked with a null value. With custom values set, "Y"
    // and "N" are stored as given.
    const TCheckCase cases[] = {
        {"1", Qt::Checked, TFieldValue::Text("1")},
        {"0", Qt::Unchecked, TFieldValue::Text("0")},
        {"", Qt::PartiallyChecked, TFieldValue()},
        {"true", Qt::Checked, TFieldValue::Text("1")},
        {"False", Qt::Unchecked, TFieldValue::Text("0")},
        {"Y", Qt::Checked, TFieldValue::Text("Y")}, // with ValueChecked "Y", ValueUnchecked "N"
        {"N", Qt::Unchecked, TFieldValue::Text("N")},
    };
    for (const TCheckCase &c : cases) {
        SCOPED_TRACE(c.Shown);
        TmyCheckBox box("Feature");
        // Custom values are set only for the Y and N rows, before ShowValue.
        if (QLatin1String(c.Shown) == "Y" || QLatin1String(c.Shown) == "N") {
            box.SetValueChecked("Y");
            box.SetValueUnchecked("N");
        }
        box.ShowValue(QLatin1String(c.Shown));
        EXPECT_EQ(box.checkState(), c.State);
        EXPECT_EQ(box.Value(), c.Value);
    }
}

TEST(MyCheckBox, ClicksToggleAndDeleteClears) {
    TmyCheckBox box("Adjustable backstay");
    box.resize(200, 24);
    box.show();
    int commits = 0;
    QObject::connect(&box, &TmyCheckBox::Committed, [&] { ++commits; });
    // Starts partly checked.
    box.ShowValue("");
    QList<Qt::CheckState> states;
    for (int i = 0; i < 3; ++i) {
        Click(&box);
        states << box.checkState();
    }
    // From partly checked, clicks go checked, unchecked, checked, and each commits.
    EXPECT_EQ(states, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked})) << "never back to empty";
    EXPECT_EQ(commits, 3);

    // Delete empties the box to partly checked with a null value, and commits.
    Key(&box, Qt::Key_Delete);
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(box.Value().isNull());
    EXPECT_EQ(commits, 4);
    Key(&box, Qt::Key_Delete);
    EXPECT_EQ(commits, 4) << "Delete on an empty box does nothing";
    // Shift+Delete on an empty box leaves it partly checked.
    Key(&box, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);

    // ShowValue does not commit; the count is still 4 at the end.
    box.ShowValue("1");
    Key(&box, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(box.checkState(), Qt::Checked) << "only a plain Delete clears";
    // Read-only: the click and the Delete below change nothing and commit nothing.
    box.SetReadOnly(true);
    Click(&box);
    Key(&box, Qt::Key_Delete);
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_EQ(commits, 4);
}

TEST(MyCheckBox, CaptionEndsNextToTheBox) {
    TmyCheckBox box("Spinnaker retriever");
    box.resize(220, 24);
    // With the background filled, pixel (0,0) is background, and every other pixel counts as
    // caption or box.
    box.setAutoFillBackground(true);
    // Rendered with grab without showing the box.
    const QImage image = box.grab().toImage();
    // the caption's ink lies right of the middle and left of the box
    int leftmost = image.width(), rightmost = -1;
    const QRgb background = image.pixel(0, 0);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    // For a width of 220, the leftmost ink lies past 55 and the rightmost past 190.
    EXPECT_GT(leftmost, image.width() / 4) << "right-aligned caption";
    EXPECT_GT(rightmost, image.width() - 30) << "the box at the right";
}

} // namespace
