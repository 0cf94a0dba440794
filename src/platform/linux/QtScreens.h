#pragma once

#include "Screens.h"

// The displays as Qt sees them, turned over into coordinates whose origin is
// the bottom-left corner of the primary display with y growing upwards.
class QtScreens : public Screens
{
public:
    QList<ScreenFrame> screens() const override;
    QPointF mouseLocation() const override;

    // Turns a top-left-origin rectangle over, given the primary display's frame.
    static QRectF flipped(const QRectF &rect, const QRectF &primary);
};
