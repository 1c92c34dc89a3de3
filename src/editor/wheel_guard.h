#pragma once
// The mouse wheel over a value control (a combo box, a date edit) never changes
// the value: the wheel event goes to the scroll area the control sits in, which
// scrolls the page as if the wheel had turned over its background. Outside a
// scroll area the wheel does nothing over such a control.
//
//     TWheelGuard::Install(dateEdit);

#include <QObject>

class QWidget;

namespace editor {

class TWheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards `control` (the guard is owned by it); installing twice is harmless.
    static void Install(QWidget *control);
    // True when `control` has a guard.
    static bool Installed(const QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TWheelGuard(QObject *parent) : QObject(parent) {}
};

} // namespace editor
