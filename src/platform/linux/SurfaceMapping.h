#pragma once

#include "AtspiDesktop.h"

#include <QPointF>
#include <QRectF>

// Positions an application reports from the corner of its own surface, as
// Wayland clients do over the accessibility bus: the compositor says where
// that corner is on the screen.
class SurfaceMapping : public ScreenMapping
{
public:
    explicit SurfaceMapping(QPointF origin) : m_origin(origin) {}

    QRectF toScreen(const QRectF &reported) const override { return reported.translated(m_origin); }
    QPoint toReported(const QPointF &screen) const override { return (screen - m_origin).toPoint(); }

private:
    QPointF m_origin;
};
