/*
 * Implements the field panel and the helpers that style its parts. A font description is split at
 * commas: ApplyFontStr takes the style letters from the third part and the colour from the fourth
 * through FontStrColour, and SetTextColour and SetBackground fall back to the application palette
 * when the colour is invalid. A TDatFieldEdit is built empty, filled once by SetParts, and then
 * given its caption width by SetCaptionWidth. MenuButtonVisible swaps the label and the menu
 * button in the caption place.
 */
#include "editor/field_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace editor {

// With fewer than four comma parts there is no colour part, so the result is invalid.
QColor FontStrColour(const QString &fontStr) {
    const QStringList parts = fontStr.split(QLatin1Char(','));
    if (parts.size() < 4)
        return {};
    QString name = parts[3].trimmed();
    if (name.startsWith(QLatin1Char('$'))) {
        // $00BBGGRR: blue, green and red bytes
        bool ok = false;
        // The digits after '$' are read as hex, with red in the low byte: "$00FF0000" gives red 0,
        // green 0, blue 255. A parse failure gives an invalid colour.
        const uint bgr = name.mid(1).toUInt(&ok, 16);
        return ok ? QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff)) : QColor();
    }
    // "clBlue" becomes "Blue" and then "blue" for the named-colour lookup; an unknown name gives
    // an invalid colour.
    if (name.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        name = name.mid(2);
    return QColor::fromString(name.toLower());
}

void ApplyFontStr(QWidget *widget, const QString &fontStr) {
    if (!widget || fontStr.trimmed().isEmpty())
        return;
    const QStringList parts = fontStr.split(QLatin1Char(','));
    // Each flag is set or cleared, so a missing letter clears it: "bi" makes the font bold and
    // italic and removes any underline or strike-out.
    if (parts.size() >= 3) {
        const QString styles = parts[2].toUpper();
        QFont f = widget->font();
        f.setBold(styles.contains(QLatin1Char('B')));
        f.setItalic(styles.contains(QLatin1Char('I')));
        f.setUnderline(styles.contains(QLatin1Char('U')));
        f.setStrikeOut(styles.contains(QLatin1Char('S')));
        widget->setFont(f);
    }
    const QColor colour = FontStrColour(fontStr);
    if (colour.isValid())
        SetTextColour(widget, colour);
}

void SetTextColour(QWidget *widget, const QColor &colour) {
    // The application's palette for this widget is the fallback. Only the Active and Inactive
    // groups change, so disabled text keeps the palette's own colour.
    const QPalette style = QApplication::palette(widget);
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, role, colour.isValid() ? colour : style.color(group, role));
    widget->setPalette(pal);
}

void SetBackground(QWidget *widget, const QColor &colour) {
    const QPalette style = QApplication::palette(widget);
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, role, colour.isValid() ? colour : style.color(group, role));
    widget->setPalette(pal);
    // Without a valid colour the widget stops filling its background, so the parent's shows
    // through again.
    widget->setAutoFillBackground(colour.isValid());
}

void ShrinkFontByOnePixel(QWidget *widget) {
    QFont f = widget->font();
    // QFontInfo gives the resolved pixel size even for a font set in points. A font already at 1
    // pixel stays as it is.
    const int pixels = QFontInfo(f).pixelSize();
    if (pixels > 1)
        f.setPixelSize(pixels - 1);
    widget->setFont(f);
}

} // namespace editor

// ------------------------------------------------------------------ TDatFieldEdit

namespace editor {

TDatFieldEdit::TDatFieldEdit(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(Gap());
}

// An average character width of 7 gives 3; the gap is never below 2.
int TDatFieldEdit::Gap() const { return std::max(2, fontMetrics().averageCharWidth() / 2); }

void TDatFieldEdit::SetParts(QLabel *label, QToolButton *menuButton, QWidget *control, QToolButton *button) {
    FLabel = label;
    FMenuButton = menuButton;
    FControl = control;
    FButton = button;
    // A memo's panel differs: its label is hidden, its control takes the stretch and the panel
    // expands horizontally instead of ending in a stretch.
    const bool memo = qobject_cast<QPlainTextEdit *>(control) != nullptr;
    if (FLabel) {
        FLabel->setParent(this);
        FLayout->addWidget(FLabel, 0, Qt::AlignVCenter);
        if (memo)
            FLabel->hide();   // the memo's box carries the caption
    }
    if (FMenuButton) {
        FMenuButton->setParent(this);
        FLayout->addWidget(FMenuButton, 0, Qt::AlignVCenter);
        FMenuButton->hide();
    }
    if (FControl) {
        FControl->setParent(this);
        FLayout->addWidget(FControl, memo ? 1 : 0);
        setFocusProxy(FControl);   // focusing the panel focuses its control
    }
    if (FButton) {
        FButton->setParent(this);
        FLayout->addSpacing(-FLayout->spacing() + 1);   // right next to the control
        FLayout->addWidget(FButton, 0, Qt::AlignVCenter);
    }
    if (!memo)
        FLayout->addStretch(1);
    setSizePolicy(memo ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This leaves the label showing (unless memo) and the menu button hidden until a caller asks
    // for it.
    MenuButtonVisible(false);
}

void TDatFieldEdit::MenuButtonVisible(bool visible) {
    // Stays false when there is no menu button, whatever `visible` says.
    FMenuShown = visible && FMenuButton;
    const bool memo = qobject_cast<QPlainTextEdit *>(FControl) != nullptr;
    if (FMenuButton)
        FMenuButton->setVisible(FMenuShown);
    if (FLabel)
        FLabel->setVisible(!FMenuShown && !memo);
}

int TDatFieldEdit::CaptionWidthNeeded() const {
    int needed = 0;
    if (auto *check = qobject_cast<const QCheckBox *>(FControl)) {
        // the caption drawn left of the box, ending where labels end
        needed = check->fontMetrics().horizontalAdvance(check->text()) + 2;
    }
    // A memo's label is hidden, so its text needs no room.
    if (FLabel && !qobject_cast<QPlainTextEdit *>(FControl))
        needed = std::max(needed, FLabel->fontMetrics().horizontalAdvance(FLabel->text()) + 2 * FLabel->margin() + 2);
    if (FMenuButton) {
        // the change mark makes the caption bold: room for that as well
        QFont bold = FMenuButton->font();
        bold.setBold(true);
        const QString text = FMenuButton->text();
        // The padding is the button's size hint less its regular text width. With a hint of 80,
        // text of 60 and bold text of 66 it needs 20 + 66 = 86.
        const int frame = FMenuButton->sizeHint().width() - FMenuButton->fontMetrics().horizontalAdvance(text);
        needed = std::max(needed, frame + QFontMetrics(bold).horizontalAdvance(text));
    }
    return needed;
}

void TDatFieldEdit::SetCaptionWidth(int width) {
    FCaptionWidth = width;
    if (FLabel)
        FLabel->setFixedWidth(width);
    if (FMenuButton)
        FMenuButton->setFixedWidth(width);
    if (auto *check = qobject_cast<QCheckBox *>(FControl)) {
        // the box where the other panels' controls begin
        QStyleOptionButton option;
        option.initFrom(check);
        const int box = check->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, check);
        // A caption width of 100, a gap of 3 and an indicator of 13 give a check box 118 wide.
        check->setFixedWidth(width + Gap() + box + 2);
    }
}

} // namespace editor
