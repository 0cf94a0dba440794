#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a window lies on the desktop, read from its node in sway's tree (a
// node of get_tree or the container of a window event). sway's rectangles are
// in its layout coordinates: logical pixels with the outputs where their
// `position` puts them. Qt's desktop coordinates on Wayland are the same
// ones, whatever the outputs' scale, so nothing is scaled here.
namespace SwayGeometry {

// The window's own area: `rect` (the node without its title bar, with its
// borders) moved by `window_rect` (the area inside the borders, relative to
// `rect`). For a window that draws its own decorations (border "csd") it is
// the window geometry the client declared, without its shadow.
QRectF contentRect(const QJsonObject &node);

// The top-left corner, in Qt's desktop coordinates, of the surface that the
// window's toolkit measures its accessible rectangles from (GTK 3 and Qt on
// Wayland report positions relative to their surface). A client that draws
// its own decorations may surround its window with a shadow that is part of
// the surface but not of the window; sway does not say how wide it is, so
// `reportedSurfaceSize`, the size the toolkit reports for its top-level
// window, tells it: the excess over the content is taken as spread evenly
// (GTK 3's shadows are). X11 clients (shell "xwayland") report positions
// relative to the X root window, whose origin is the desktop's: (0, 0).
QPointF surfaceOrigin(const QJsonObject &node, const QSizeF &reportedSurfaceSize = QSizeF());

} // namespace SwayGeometry
