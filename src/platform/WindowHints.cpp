#include "WindowHints.h"

#include <QPoint>
#include <QWindow>

void WindowHints::moveTo(QWindow &window, const QPoint &topLeft)
{
    window.setPosition(topLeft);
}

void WindowHints::activate(QWindow &window)
{
    window.raise();
    window.requestActivate();
}
