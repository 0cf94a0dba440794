/*
 * Provides the default panel move and window activation using plain Qt window calls.
 */
#include "WindowHints.h"

#include <QPoint>
#include <QWindow>

void WindowHints::movePanel(QWindow &window, const QPoint &topLeft)
{
    window.setPosition(topLeft);
}

void WindowHints::activate(QWindow &window)
{
    window.raise();
    window.requestActivate();
}
