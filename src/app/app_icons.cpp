#include "app/app_icons.h"

#include <QPainter>
#include <QSvgRenderer>

static void InitResourcesOutsideNamespace() {
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(association);
}

namespace app {

void InitAppResources() {
    static const bool done = (InitResourcesOutsideNamespace(), true);
    (void)done;
}

QPixmap SvgPixmap(const QString &resource, const QSize &size) {
    InitAppResources();
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return QPixmap();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

namespace {

// The drawing is read and rendered when a size of it is first shown (Qt's SVG
// icon engine), not when the icon is made: the program's start does not pay
// for icons of menus nobody has opened.
QIcon IconFrom(const QString &resource) {
    InitAppResources();
    return QIcon(resource);
}

} // namespace

QIcon AppIcon(const QString &name) { return IconFrom(QStringLiteral(":/app/icons/%1.svg").arg(name)); }

QIcon ProgramIcon() { return IconFrom(QStringLiteral(":/association/raveditor.svg")); }

} // namespace app
