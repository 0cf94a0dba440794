#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>

// Where the two ways of counting screen positions meet. The X server and the
// accessibility bus count device pixels from the root window's corner; Qt,
// and with it Varnelo's screens, mouse and panel, counts logical pixels: a
// screen's device pixels divided by its device pixel ratio, counted from the
// screen's top-left corner, which stays where it is. The accessibility tree of
// Varnelo counts logical pixels from the primary screen's top-left corner.
class DevicePixels
{
public:
    struct Screen
    {
        QRectF geometry; // in logical pixels
        qreal ratio = 1;
    };

    // The screens as Qt has them now, the primary screen first.
    static DevicePixels current();
    // The first screen is the primary one.
    explicit DevicePixels(QList<Screen> screens);

    // A rectangle in device pixels of the root window, in logical pixels
    // from the primary screen's corner.
    QRectF fromRoot(const QRectF &device) const;
    // A point in logical pixels from the primary screen's corner, in device
    // pixels of the root window.
    QPoint toRoot(const QPointF &logical) const;

private:
    // The screen holding the point, or the primary screen.
    const Screen &screenAtDevice(const QPointF &device) const;
    const Screen &screenAtLogical(const QPointF &logical) const;
    QPointF primaryOrigin() const;

    QList<Screen> m_screens;
};
