#include "editor/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QWheelEvent>
#include <QWidget>

namespace editor {

namespace {

const char *const kGuardName = "WheelGuard";

} // namespace

void TWheelGuard::Install(QWidget *control) {
    if (!control || Installed(control))
        return;
    auto *guard = new TWheelGuard(control);
    guard->setObjectName(QLatin1String(kGuardName));
    control->installEventFilter(guard);
    // A date edit or an editable combo takes the wheel in its line edit too (its
    // drop-down list is left alone: the wheel scrolls the list there).
    for (QLineEdit *child : control->findChildren<QLineEdit *>())
        child->installEventFilter(guard);
}

bool TWheelGuard::Installed(const QWidget *control) {
    return control && control->findChild<TWheelGuard *>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly);
}

bool TWheelGuard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ChildPolished && watched == parent()) {
        // a line edit made later (a combo made editable) is guarded too
        if (auto *child = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(w);
    if (area) {
        // The same turn of the wheel, at the same place, over the page's background.
        QWidget *viewport = area->viewport();
        const QPointF position = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent copy(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &copy);
    }
    return true; // the control itself never sees it
}

} // namespace editor
