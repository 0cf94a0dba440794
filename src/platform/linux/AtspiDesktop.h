#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <memory>

// How the positions an application reports over the accessibility bus become
// Varnelo's screen positions (logical pixels from the primary screen's
// corner). On X11 applications report device pixels of the root window; on
// Wayland they report positions in their own surface, which the compositor
// alone places on the screen.
class ScreenMapping
{
public:
    virtual ~ScreenMapping() = default;
    virtual QRectF toScreen(const QRectF &reported) const = 0;
    virtual QPoint toReported(const QPointF &screen) const = 0;
};

// What the accessibility code needs from the window system: which process
// has the keyboard, which window lies under a point, and how each reports its
// positions. Answers are taken at the moment they are asked for.
class AtspiDesktop
{
public:
    struct Window
    {
        // Zero when there is no such window or its process is unknown.
        qint32 pid = 0;
        // Never null for a window that was found.
        std::shared_ptr<const ScreenMapping> mapping;
    };

    virtual ~AtspiDesktop() = default;
    // The window that receives the keyboard.
    virtual Window focusedWindow() const = 0;
    // The topmost window at a point in logical pixels.
    virtual Window windowAt(const QPointF &screen) const = 0;
};
