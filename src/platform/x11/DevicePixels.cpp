/*
 * Converts positions between the root window's device pixels and logical pixels counted from the
 * primary screen's corner. Each conversion finds the screen holding the point, then scales the
 * point's distance from that screen's corner by the screen's ratio, so the corner itself does not
 * move. The screen list is fixed at construction; a changed layout needs a new object.
 */
#include "DevicePixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

QRectF deviceGeometry(const DevicePixels::Screen &screen)
{
    return QRectF(screen.geometry.topLeft(), screen.geometry.size() * screen.ratio);
}

} // namespace

DevicePixels DevicePixels::current()
{
    QList<Screen> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << Screen{primary->geometry(), primary->devicePixelRatio()};
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            screens << Screen{screen->geometry(), screen->devicePixelRatio()};
    }
    return DevicePixels(std::move(screens));
}

DevicePixels::DevicePixels(QList<Screen> screens) : m_screens(std::move(screens))
{
    // The lookups fall back on the first entry, so the list must not be empty. A default screen
    // has ratio 1 and leaves values unscaled.
    if (m_screens.isEmpty())
        m_screens << Screen{};
}

const DevicePixels::Screen &DevicePixels::screenAtDevice(const QPointF &device) const
{
    for (const Screen &screen : m_screens) {
        if (deviceGeometry(screen).contains(device))
            return screen;
    }
    return m_screens.first();
}

const DevicePixels::Screen &DevicePixels::screenAtLogical(const QPointF &logical) const
{
    for (const Screen &screen : m_screens) {
        if (screen.geometry.contains(logical))
            return screen;
    }
    return m_screens.first();
}

QPointF DevicePixels::primaryOrigin() const
{
    return m_screens.first().geometry.topLeft();
}

QRectF DevicePixels::fromRoot(const QRectF &device) const
{
    const Screen &screen = screenAtDevice(device.topLeft());
    const QPointF corner = screen.geometry.topLeft();
    // With a corner at x 1920 and ratio 2, device x 2120 becomes 1920 + 200 / 2 = 2020.
    const QPointF topLeft = corner + (device.topLeft() - corner) / screen.ratio;
    return QRectF(topLeft - primaryOrigin(), device.size() / screen.ratio);
}

QPoint DevicePixels::toRoot(const QPointF &logical) const
{
    const QPointF global = logical + primaryOrigin();
    const Screen &screen = screenAtLogical(global);
    const QPointF corner = screen.geometry.topLeft();
    const QPointF device = corner + (global - corner) * screen.ratio;
    // Rounding down also holds for negative positions: -0.5 becomes -1, where a plain cast would
    // give 0.
    return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
}
