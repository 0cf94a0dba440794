#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// One display: its whole frame and the part not covered by panels and docks.
struct ScreenFrame
{
    QRectF frame;
    QRectF visibleFrame;
};

// The displays and the mouse, in global coordinates whose origin is the
// bottom-left corner of the primary display, with y growing upwards.
class Screens
{
public:
    virtual ~Screens() = default;

    // All displays; the first is the primary display. Empty without a desktop.
    virtual QList<ScreenFrame> screens() const = 0;
    virtual QPointF mouseLocation() const = 0;
};
