#include "WindowHints.h"

#include <QPoint>
#include <QWindow>

void WindowHints::movePanel(QWindow &window, const QPoint &topLeft)
{
    window.setPosition(topLeft);
}
