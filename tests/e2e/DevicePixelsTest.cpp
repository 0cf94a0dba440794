// Positions from the X server and the accessibility bus (device pixels) in
// the logical pixels Varnelo's screens count, and back, for screens with
// different device pixel ratios.
#include "DevicePixels.h"

#include <gtest/gtest.h>

namespace {

struct PixelCase
{
    const char *name;
    QList<DevicePixels::Screen> screens; // the primary first
    QRectF device;                       // in the root window
    QRectF logical;                      // from the primary screen's corner
};

class DevicePixelsTest : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(DevicePixelsTest, ConvertsAtTheScreensRatio)
{
    const PixelCase &pixelCase = GetParam();
    const DevicePixels pixels(pixelCase.screens);
    EXPECT_EQ(pixels.fromRoot(pixelCase.device), pixelCase.logical);
    EXPECT_EQ(pixels.toRoot(pixelCase.logical.topLeft()), pixelCase.device.topLeft().toPoint());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DevicePixelsTest,
    ::testing::Values(
        PixelCase{"unscaled", {{QRectF(0, 0, 1280, 800), 1}}, QRectF(100, 410, 8, 20), QRectF(100, 410, 8, 20)},
        PixelCase{"doubled", {{QRectF(0, 0, 640, 400), 2}}, QRectF(100, 410, 8, 20), QRectF(50, 205, 4, 10)},
        PixelCase{"doubledSecondScreen",
                  {{QRectF(0, 0, 1920, 1080), 1}, {QRectF(1920, 0, 1280, 720), 2}},
                  QRectF(2020, 410, 8, 20),
                  QRectF(1970, 205, 4, 10)},
        PixelCase{"primaryOnTheRight",
                  {{QRectF(1280, 0, 640, 400), 2}, {QRectF(0, 0, 1280, 800), 1}},
                  QRectF(1380, 100, 40, 20),
                  QRectF(50, 50, 20, 10)},
        PixelCase{"leftOfThePrimary",
                  {{QRectF(1280, 0, 640, 400), 2}, {QRectF(0, 0, 1280, 800), 1}},
                  QRectF(100, 100, 10, 10),
                  QRectF(-1180, 100, 10, 10)},
        PixelCase{"noScreens", {}, QRectF(7, 9, 3, 4), QRectF(7, 9, 3, 4)}),
    [](const ::testing::TestParamInfo<PixelCase> &info) { return std::string(info.param.name); });

} // namespace
