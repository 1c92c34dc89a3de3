/*
 * A tri-state check box for one field value, where partially checked stands for an empty value.
 * ShowValue sets the state from the field's text with signals blocked, and Value maps the state
 * back to the checked or unchecked text. A click goes through nextCheckState and then the clicked
 * connection; Delete goes through keyPressEvent. Either one emits Committed only when the box is
 * not read-only. Painting puts the indicator at the right edge and draws the caption right-aligned
 * in the space to its left, and hitButton makes the whole widget clickable.
 */
#include "editor/my_check_box.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace editor {

TmyCheckBox::TmyCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {
    setTristate(true); // for the empty value; clicks never choose it (nextCheckState)
    setCheckState(Qt::PartiallyChecked);
    // clicked arrives after nextCheckState has set the new state, so Value() already reflects the
    // click when Committed goes out; a read-only click changes nothing and emits nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!FReadOnly)
            emit Committed();
    });
}

void TmyCheckBox::ShowValue(const QString &text) {
    // Blocked so that a value coming from the field does not reach stateChanged or toggled
    // listeners as if the user had changed it.
    const QSignalBlocker block(this);
    const QString value = text.trimmed();
    // Examples with the default texts: "" or "  " gives partially checked, "1" or "TRUE" gives
    // checked, and "0", "false" or "yes" give unchecked.
    if (value.isEmpty())
        setCheckState(Qt::PartiallyChecked);
    else if (value.compare(FValueChecked, Qt::CaseInsensitive) == 0 || value.compare("true", Qt::CaseInsensitive) == 0)
        setCheckState(Qt::Checked);
    else
        setCheckState(Qt::Unchecked);
}

// A shown "true" comes back as FValueChecked, for example "1", not as "true".
TFieldValue TmyCheckBox::Value() const {
    switch (checkState()) {
    case Qt::Checked:
        return TFieldValue::Text(FValueChecked);
    case Qt::Unchecked:
        return TFieldValue::Text(FValueUnchecked);
    case Qt::PartiallyChecked:
        break;
    }
    return {};
}

void TmyCheckBox::nextCheckState() {
    if (FReadOnly)
        return;
    // From partially checked a click gives checked; otherwise it flips between checked and
    // unchecked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TmyCheckBox::keyPressEvent(QKeyEvent *event) {
    // The keypad flag is masked, so the keypad's Delete counts too; Shift+Delete and other
    // combinations go to the base class.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!FReadOnly && checkState() != Qt::PartiallyChecked) {
            // setCheckState does not emit clicked, so Committed is emitted here.
            setCheckState(Qt::PartiallyChecked);
            emit Committed();
        }
        event->accept(); // consumed even when there was nothing to clear
        return;
    }
    QCheckBox::keyPressEvent(event);
}

// ------------------------------------------------------------------ look

QRect TmyCheckBox::IndicatorRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // Sits 2 px from the right edge, centred vertically. A 100×24 widget with a 13×13 indicator
    // gives QRect(85, 5, 13, 13).
    return QRect(width() - w - 2, (height() - h) / 2, w, h);
}

QRect TmyCheckBox::CaptionRect() const {
    // ends half a "0" before the box, like a label next to its control
    const int gap = fontMetrics().horizontalAdvance(QLatin1Char('0')) / 2;
    // Example: indicator left 85 and a "0" 7 px wide give gap 3 and a caption width of 82; a very
    // narrow widget gets width 0 rather than a negative one.
    return QRect(0, 0, std::max(0, IndicatorRect().left() - gap), height());
}

// The caption area accepts clicks as well as the box.
bool TmyCheckBox::hitButton(const QPoint &pos) const { return rect().contains(pos); }

QSize TmyCheckBox::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const QFontMetrics metrics = fontMetrics();
    const int gap = metrics.horizontalAdvance(QLatin1Char('0')) / 2;
    // The height is the taller of a text line and the box, plus 4.
    return QSize(metrics.horizontalAdvance(text()) + gap + box + 4, std::max(metrics.height(), box) + 4);
}

// Leaves room for the box only; a narrower caption wraps or is shrunk in paintEvent.
QSize TmyCheckBox::minimumSizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    return QSize(box + 4, std::max(fontMetrics().height(), box) + 4);
}

void TmyCheckBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Drawn from primitives instead of the whole check box control, so the indicator lands at
    // IndicatorRect rather than where the style would put it.
    option.rect = IndicatorRect();
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame is one pixel larger than the box on each side.
        focus.rect = option.rect.adjusted(-1, -1, 1, 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }

    const QRect caption = CaptionRect();
    const int flags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap;
    QFont font = this->font();
    // a caption wider than its place is drawn one pixel smaller
    if (QFontMetrics(font).boundingRect(caption, flags, text()).width() > caption.width()) {
        // Only one step: a pixel-sized font loses one pixel, and a point size is scaled by (px −
        // 1)/px, so 16 px becomes 15/16. The max guards against a zero pixel size, and the caption
        // may still not fit.
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() - 1);
        else
            font.setPointSizeF(font.pointSizeF() * (QFontInfo(font).pixelSize() - 1) / std::max(1, QFontInfo(font).pixelSize()));
        painter.setFont(font);
    }
    // The colour group is chosen explicitly, so a disabled box draws its caption greyed.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, flags, text());
}

} // namespace editor
