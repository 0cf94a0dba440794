#pragma once

#include "Screens.h"

// Displays and a mouse position the test sets (bottom-left origin).
class FakeScreens : public Screens
{
public:
    QList<ScreenFrame> screens() const override { return list; }
    QPointF mouseLocation() const override { return mouse; }

    QList<ScreenFrame> list;
    QPointF mouse;
};
