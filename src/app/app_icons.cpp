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

QIcon IconFrom(const QString &resource) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QPixmap p = SvgPixmap(resource, QSize(size, size));
        if (p.isNull())
            return QIcon();
        icon.addPixmap(p);
    }
    return icon;
}

} // namespace

QIcon AppIcon(const QString &name) { return IconFrom(QStringLiteral(":/app/icons/%1.svg").arg(name)); }

QIcon ProgramIcon() { return IconFrom(QStringLiteral(":/association/raveditor.svg")); }

} // namespace app
