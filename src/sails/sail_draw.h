#pragma once
// Pictures of sail figures: a sail drawn into an image of a given size, as the
// sail window and the benchmarks use it. The drawing itself is each sail's
// Draw / DrawSail (sail_geometry.h).

#include "sails/sail_geometry.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace sails {

// The margin in pixels kept around a figure in a picture: twice the label
// font's height, so that labels beside the outline are not cut.
int PictureMargin(double fontHeightMult);

// Draws `sail` smoothed on a white image of `size`: its DrawRect becomes the
// image less PictureMargin on every side. When the figure fails, the message
// goes to `error` (when given; else it is raised) and the image keeps what was
// drawn before the failure. Text needs a QGuiApplication.
QImage SailImage(TCustomSail &sail, const QSize &size, QString *error = nullptr);

} // namespace sails
