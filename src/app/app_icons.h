#pragma once
// The pictures of the desktop program's windows, drawn from the SVG files of
// app.qrc without depending on an icon plug-in.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace app {

// Makes the resources of app.qrc available (the window library is static).
void InitAppResources();
// The icon `name` (":/app/icons/<name>.svg") at the usual sizes; a null icon
// for an unknown name.
QIcon AppIcon(const QString &name);
// The program's own icon.
QIcon ProgramIcon();
// An SVG resource rendered at `size`.
QPixmap SvgPixmap(const QString &resource, const QSize &size);

} // namespace app
