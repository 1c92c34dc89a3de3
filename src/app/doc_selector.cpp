/*
 * Shows one checkable button per document window in a single row, and scrolls that row sideways
 * when it is wider than its room. TPageScroller puts any content widget in a QScrollArea with no
 * scroll bars, between two auto-repeating arrow buttons. It recomputes its height and its arrows
 * whenever the scroll range, the scroll position, its own size or the content's size changes.
 * TDocSelector maps each window key to its button; its owner adds and removes buttons, sets their
 * texts and presses one. Clicking a button presses it and emits Activated with its key, and Press
 * asks the scroller, when one is set, to bring that button into view.
 */
#include "app/doc_selector.h"

#include "app/app_icons.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace app {

namespace {
// Pixels moved per arrow click; with auto-repeat, holding an arrow down repeats the step.
constexpr int kScrollStep = 60;
}

TPageScroller::TPageScroller(QWidget *content, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PgScroll"));
    FArea = new QScrollArea(this);
    FArea->setObjectName(QStringLiteral("PgScrollArea"));
    FArea->setFrameShape(QFrame::NoFrame);
    FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable: the content keeps its own width, so a row wider than the viewport gives the
    // hidden scroll bar a range to move through.
    FArea->setWidgetResizable(false);
    FArea->setWidget(content);
    // The filter passes the content's resizes and layout requests on to UpdateArrows, since added
    // or removed buttons change the row's size without changing the scroller's.
    content->installEventFilter(this);

    const auto arrow = [this](Qt::ArrowType type, const char *name, int step) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // Each button captures its own signed step: -60 for the left arrow, +60 for the right.
        connect(b, &QToolButton::clicked, this, [this, step]() { ScrollBy(step); });
        return b;
    };
    FLeft = arrow(Qt::LeftArrow, "PgScrollLeft", -kScrollStep);
    FRight = arrow(Qt::RightArrow, "PgScrollRight", kScrollStep);
    // Value changes and range changes both refresh the arrows, so their states follow every scroll
    // and every change in the row's width.
    connect(FArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this]() { UpdateArrows(); });
    connect(FArea->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this]() { UpdateArrows(); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FLeft);
    layout->addWidget(FArea, 1);
    layout->addWidget(FRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Called once here so the arrows start in the right state before any signal arrives.
    UpdateArrows();
}

int TPageScroller::ScrollPosition() const { return FArea->horizontalScrollBar()->value(); }

void TPageScroller::ScrollBy(int dx) {
    QScrollBar *bar = FArea->horizontalScrollBar();
    // QScrollBar::setValue clamps to the bar's range, so a step past either end stops there: at
    // value 30, a left click goes to 0, not -30.
    bar->setValue(bar->value() + dx);
}

void TPageScroller::EnsureVisible(QWidget *child) {
    if (child)
        FArea->ensureWidgetVisible(child, 0, 0);
}

void TPageScroller::UpdateArrows() {
    QWidget *content = FArea->widget();
    // The height follows the content's preferred height plus 2; with no content it falls back to
    // 28.
    setFixedHeight(content ? content->sizeHint().height() + 2 : 28);
    const QScrollBar *bar = FArea->horizontalScrollBar();
    // The range maximum is how far the content sticks out: a 500-wide row in a 300-wide viewport
    // gives 200, so the arrows show; a row that fits gives 0 and hides them.
    const bool clipped = bar->maximum() > 0;
    FLeft->setVisible(clipped);
    FRight->setVisible(clipped);
    // At value 0 the left arrow is disabled; at the maximum, the right one is.
    FLeft->setEnabled(bar->value() > bar->minimum());
    FRight->setEnabled(bar->value() < bar->maximum());
}

void TPageScroller::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    UpdateArrows();
}

bool TPageScroller::eventFilter(QObject *watched, QEvent *event) {
    // Only events of the scrolled content count, and the filter consumes none, since each event is
    // handed on.
    if (watched == FArea->widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        UpdateArrows();
    return QWidget::eventFilter(watched, event);
}

TDocSelector::TDocSelector(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DocSelector"));
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(2, 1, 2, 1);
    FLayout->setSpacing(2);
    FLayout->setSizeConstraint(QLayout::SetFixedSize);   // as wide as its buttons: nothing wraps
    FGroup = new QButtonGroup(this);
    FGroup->setExclusive(false);   // pressing one releases the others by hand, so none may be pressed
    FModifiedIcon = AppIcon(QStringLiteral("doc_modified"));
    FSavedIcon = AppIcon(QStringLiteral("doc_saved"));
    setMinimumHeight(26);
}

QToolButton *TDocSelector::AddButton(QWidget *key) {
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("SelectorButton"));
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(false);
    // The group has no exclusivity of its own; Press keeps at most one button checked.
    FGroup->addButton(button);
    FLayout->addWidget(button);
    FButtons[key] = button;
    // Clicking presses the button alone before Activated is emitted, so handlers already see the
    // new pressed state.
    connect(button, &QToolButton::clicked, this, [this, key]() {
        Press(key);
        emit Activated(key);
    });
    return button;
}

void TDocSelector::RemoveButton(QWidget *key) {
    // Unknown keys are ignored, so removing the same key twice does nothing.
    const auto it = FButtons.find(key);
    if (it == FButtons.end())
        return;
    QToolButton *button = it->second;
    FButtons.erase(it);
    FGroup->removeButton(button);
    FLayout->removeWidget(button);
    // The button leaves the group and the layout before deletion, and the fixed-size layout then
    // shrinks the row.
    delete button;
}

QToolButton *TDocSelector::Button(QWidget *key) const {
    const auto it = FButtons.find(key);
    return it == FButtons.end() ? nullptr : it->second;
}

void TDocSelector::SetTexts(QWidget *key, const QString &caption, const QString &hint, bool modified) {
    QToolButton *button = Button(key);
    if (!button)
        return;
    // Each property is set only when it differs, so repeated refreshes with unchanged texts cause
    // no repaint.
    if (button->text() != caption)
        button->setText(caption);
    if (button->toolTip() != hint)
        button->setToolTip(hint);
    const char *state = modified ? "modified" : "saved";
    // The state is kept as the dynamic property "documentState" and compared as text; the icon
    // changes only when it flips between "modified" and "saved".
    if (button->property("documentState").toString() != QLatin1String(state)) {
        button->setProperty("documentState", QString::fromLatin1(state));
        button->setIcon(modified ? FModifiedIcon : FSavedIcon);
    }
}

void TDocSelector::Press(QWidget *key) {
    // Each button's checked state comes from the key comparison, so nullptr or an unknown key
    // leaves every button unchecked.
    for (const auto &[k, button] : FButtons)
        button->setChecked(k == key);
    // FScroller is a QPointer, so a destroyed scroller reads as null and the scroll is skipped.
    if (QToolButton *button = Button(key); button && FScroller)
        FScroller->EnsureVisible(button);
}

} // namespace app
