/*
 * Pairs a process with a mapping between its reported coordinates and the screen, for the
 * frontmost application or for the window under a point. Each mapping holds its own copy of the
 * screen layout as it was at the call, so it does not follow later changes.
 */
#include "X11AtspiDesktop.h"

#include "DevicePixels.h"
#include "X11Workspace.h"

namespace {

class RootWindowMapping : public ScreenMapping
{
public:
    explicit RootWindowMapping(DevicePixels pixels) : m_pixels(std::move(pixels)) {}

    QRectF toScreen(const QRectF &reported) const override { return m_pixels.fromRoot(reported); }
    QPoint toReported(const QPointF &screen) const override { return m_pixels.toRoot(screen); }

private:
    DevicePixels m_pixels;
};

} // namespace

AtspiDesktop::Window X11AtspiDesktop::focusedWindow() const
{
    const auto app = m_workspace.frontmostApplication();
    if (!app)
        return {};
    return {app->processId, std::make_shared<RootWindowMapping>(DevicePixels::current())};
}

AtspiDesktop::Window X11AtspiDesktop::windowAt(const QPointF &screen) const
{
    // One layout serves both the lookup and the returned mapping, so the two cannot disagree.
    const DevicePixels pixels = DevicePixels::current();
    const quint64 window = m_workspace.windowAt(pixels.toRoot(screen));
    return {m_workspace.windowPid(window), std::make_shared<RootWindowMapping>(pixels)};
}
