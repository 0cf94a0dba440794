/*
 * Converts Qt's top-left-origin screen and cursor positions into coordinates measured upwards from
 * the primary display's bottom-left corner; both queries return a default value while there is no
 * primary screen.
 */
#include "QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

// The result's y is the rectangle's lower edge: with a 1920x1080 primary at (0, 0), a 1280x1024
// display at (1920, 0) gets y = 1080 - 1024 = 56.
QRectF QtScreens::flipped(const QRectF &rect, const QRectF &primary)
{
    return QRectF(rect.left() - primary.left(), primary.bottom() - rect.bottom(), rect.width(), rect.height());
}

QList<ScreenFrame> QtScreens::screens() const
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QRectF primaryFrame = primary->geometry();
    QList<ScreenFrame> frames;
    // The primary goes first, and the loop skips it so that it is not listed twice.
    frames << ScreenFrame{flipped(primaryFrame, primaryFrame), flipped(primary->availableGeometry(), primaryFrame)};
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            frames << ScreenFrame{flipped(screen->geometry(), primaryFrame),
                                  flipped(screen->availableGeometry(), primaryFrame)};
    }
    return frames;
}

QPointF QtScreens::mouseLocation() const
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QRectF primaryFrame = primary->geometry();
    const QPointF cursor = QCursor::pos();
    return QPointF(cursor.x() - primaryFrame.left(), primaryFrame.bottom() - cursor.y());
}
