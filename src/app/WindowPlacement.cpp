/*
 * Centring uses the window's own size, without the system frame, within the space the desktop
 * leaves free, and leaves the window where it is when there is no primary screen.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace WindowPlacement {

void centre(QWindow &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area.center());
    window.setPosition(frame.topLeft());
}

void bringForward(QWindow &window)
{
    window.show();
    window.raise();
    window.requestActivate();
}

} // namespace WindowPlacement
