#pragma once
// Standalone SVG 1.1 files of sail figures. The `svg` element a figure is
// drawn into (see sail_output.h) has no namespace and no style, as the print
// document wants it; a file of its own needs both to show anything. The
// document made here holds the figure's groups in the SVG namespace, a style
// with the look of the sail window (blue sail, grey dashed rig, no fill, the
// outline lightly filled, labels scaled to the figure), and a viewBox padded
// so that the labels are not cut. A figure that failed carries its message in
// the root's `error` attribute.

#include "xml/xml_document.h"

#include <QString>

namespace sails {

inline constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";

// The document of the figure in `svg` (its `sail`, `viewBox`, `error` and
// groups). `error`, when not empty, replaces the element's own `error`.
xml::Document SvgDocument(const xml::Node &svg, const QString &error = QString());

// Writes SvgDocument(svg, error) to `path` through the safe writer (a
// complete old or new file at every moment).
void SaveSvgDocument(const xml::Node &svg, const QString &path, const QString &error = QString());

} // namespace sails
