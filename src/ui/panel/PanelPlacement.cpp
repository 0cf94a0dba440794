#include "PanelPlacement.h"

#include <algorithm>

namespace {

constexpr qreal anchorGap = 6;
constexpr qreal screenMargin = 8;

// A display contains the points of its left and bottom edges, not those of
// its right and top edges, so a point on a shared edge belongs to one display.
bool containsPoint(const QRectF &frame, const QPointF &point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

} // namespace

QPointF panelOrigin(const QList<ScreenFrame> &screens, const QRectF &anchor, const QSizeF &size)
{
    // In these coordinates QRectF's top() is the lowest y and bottom() the highest.
    qreal x = anchor.left();
    qreal y = anchor.top() - size.height() - anchorGap;
    if (screens.isEmpty())
        return {x, y};

    const QPointF centre = anchor.center();
    const auto holding = std::find_if(screens.cbegin(), screens.cend(),
                                      [&](const ScreenFrame &screen) { return containsPoint(screen.frame, centre); });
    const QRectF visible = (holding != screens.cend() ? *holding : screens.first()).visibleFrame;

    if (visible.top() > y)
        y = anchor.bottom() + anchorGap;

    // The lower limit first, the upper one last: a panel larger than the
    // visible frame ends at the upper limit.
    x = std::min(std::max(x, visible.left() + screenMargin), visible.right() - size.width() - screenMargin);
    y = std::min(std::max(y, visible.top() + screenMargin), visible.bottom() - size.height() - screenMargin);
    return {x, y};
}

QPointF desktopTopLeft(const QPointF &origin, const QSizeF &size, const QRectF &primary)
{
    return {primary.left() + origin.x(), primary.top() + primary.height() - origin.y() - size.height()};
}
