#include "PanelPlacement.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Bottom-left coordinates: a 1440 × 900 primary display whose visible frame
// leaves out a 25-point bar at the top and a 70-point dock at the bottom, and
// a 1920 × 1080 display to its right, 180 points lower, without bars.
const ScreenFrame primary{QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805)};
const ScreenFrame secondary{QRectF(1440, -180, 1920, 1080), QRectF(1440, -180, 1920, 1080)};
const QSizeF panel(480, 375);

struct Case
{
    const char *name;
    QList<ScreenFrame> screens;
    QRectF anchor;
    QSizeF size;
    QPointF origin;
};

class PanelPlacementTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(PanelPlacementTest, PlacesThePanel)
{
    const Case &c = GetParam();
    EXPECT_EQ(panelOrigin(c.screens, c.anchor, c.size), c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, PanelPlacementTest,
    ::testing::Values(
        // Room below the caret: the top edge 6 points below the caret's bottom.
        Case{"CaretWithRoomBelow", {primary, secondary}, QRectF(200, 600, 2, 18), panel, QPointF(200, 600 - 375 - 6)},
        // Near the bottom: above the caret, 6 points over its top.
        Case{"CaretNearTheBottom", {primary, secondary}, QRectF(200, 300, 2, 18), panel, QPointF(200, 318 + 6)},
        // In the right-most 480 points: pushed left, 8 points inside.
        Case{"CaretAtTheRightEdge", {primary, secondary}, QRectF(1300, 600, 2, 18), panel,
             QPointF(1440 - 480 - 8, 219)},
        // Near the left edge of the visible frame: 8 points inside.
        Case{"CaretAtTheLeftEdge", {primary, secondary}, QRectF(3, 600, 2, 18), panel, QPointF(8, 219)},
        // On the second display: placed and clamped there.
        Case{"CaretOnTheSecondDisplay", {primary, secondary}, QRectF(3300, 100, 2, 18), panel,
             QPointF(3360 - 480 - 8, 118 + 6)},
        // The centre on no display: the first display's frame clamps it.
        Case{"AnchorOnNoDisplay", {primary, secondary}, QRectF(-900, 2000, 10, 10), panel,
             QPointF(8, 875 - 375 - 8)},
        // An empty anchor (the mouse position) works like a caret.
        Case{"MouseAnchor", {primary, secondary}, QRectF(700, 500, 0, 0), panel, QPointF(700, 500 - 375 - 6)},
        // Larger than the visible frame: ends at the upper limits.
        Case{"PanelLargerThanTheFrame", {primary}, QRectF(200, 600, 2, 18), QSizeF(1500, 1000),
             QPointF(1440 - 1500 - 8, 875 - 1000 - 8)},
        // Without any display the panel sits below the anchor unclamped.
        Case{"NoDisplays", {}, QRectF(5000, 100, 2, 18), panel, QPointF(5000, 100 - 375 - 6)}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(DesktopTopLeftTest, TurnsTheOriginOverAtThePrimaryDisplay)
{
    // Qt's primary display at (0, 0), 1280 × 800: a panel whose bottom-left
    // corner is 100 points up has its top 800 - 100 - 375 points down.
    EXPECT_EQ(desktopTopLeft(QPointF(40, 100), panel, QRectF(0, 0, 1280, 800)), QPointF(40, 325));
    // A primary display that does not start at Qt's origin.
    EXPECT_EQ(desktopTopLeft(QPointF(40, 100), panel, QRectF(1920, 200, 1280, 800)), QPointF(1960, 525));
}

} // namespace
