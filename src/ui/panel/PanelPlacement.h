#pragma once

#include "Screens.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the panel opens next to an anchor (the caret or the mouse), in the
// platform's coordinates: origin at the bottom-left of the primary display,
// y growing upwards. The panel goes on the display holding the anchor's
// centre (else the first display), 6 points below the anchor or, without room
// there, 6 points above it, and stays 8 points inside the visible frame;
// a panel larger than the frame ends at its top and right limits. Without
// any display the panel simply sits below the anchor. Answers the panel's
// bottom-left corner.
QPointF panelOrigin(const QList<ScreenFrame> &screens, const QRectF &anchor, const QSizeF &size);

// The top-left corner, in Qt's desktop coordinates (origin at the top-left,
// y growing downwards), of a panel of `size` whose bottom-left corner is
// `origin` in the platform's coordinates; `primary` is the primary display's
// geometry as Qt reports it.
QPointF desktopTopLeft(const QPointF &origin, const QSizeF &size, const QRectF &primary);
