/*
 * Reads positions and sizes out of a sway tree node, taking fields that are absent as 0, and
 * derives the surface's corner from the content area.
 */
#include "SwayGeometry.h"

#include <QString>

#include <algorithm>

namespace {

QRectF rectangle(const QJsonObject &object)
{
    return {object.value(QStringLiteral("x")).toDouble(), object.value(QStringLiteral("y")).toDouble(),
            object.value(QStringLiteral("width")).toDouble(), object.value(QStringLiteral("height")).toDouble()};
}

} // namespace

namespace SwayGeometry {

QRectF contentRect(const QJsonObject &node)
{
    const QRectF rect = rectangle(node.value(QStringLiteral("rect")).toObject());
    const QRectF window = rectangle(node.value(QStringLiteral("window_rect")).toObject());
    return window.translated(rect.topLeft());
}

QPointF surfaceOrigin(const QJsonObject &node, const QSizeF &reportedSurfaceSize)
{
    if (node.value(QStringLiteral("shell")).toString() == QLatin1String("xwayland"))
        return {0, 0};
    const QRectF content = contentRect(node);
    if (node.value(QStringLiteral("border")).toString() != QLatin1String("csd") || !reportedSurfaceSize.isValid())
        return content.topLeft();
    // With content 800 wide and a reported width of 852, (852 - 800) / 2 = 26, so the surface
    // begins 26 left of the content. A reported size smaller than the content gives 0, which keeps
    // the origin from moving inwards.
    const qreal shadowX = std::max<qreal>(0, (reportedSurfaceSize.width() - content.width()) / 2);
    const qreal shadowY = std::max<qreal>(0, (reportedSurfaceSize.height() - content.height()) / 2);
    return content.topLeft() - QPointF(shadowX, shadowY);
}

} // namespace SwayGeometry
