// The tray item's two faces draw. Without Qt's SVG image and icon plugins (a
// package of their own on Debian 13) the icons are empty: the tray shows its
// placeholder or nothing, and Qt only logs "No Icon set".
#include "TrayIcons.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// How many pixels of the image are mostly opaque.
int visiblePixels(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) > 128)
                ++count;
        }
    }
    return count;
}

TEST(TrayIcons, EachFaceDrawsAtTraySizes)
{
    const std::pair<const char *, QIcon> faces[] = {{"mark", TrayIcons::mark()}, {"warning", TrayIcons::warning()}};
    for (const auto &[name, icon] : faces) {
        ASSERT_FALSE(icon.isNull()) << name;
        for (const int side : {16, 22, 32, 64}) {
            const QImage image = icon.pixmap(QSize(side, side)).toImage();
            ASSERT_FALSE(image.isNull()) << name << " at " << side;
            // Both faces fill well over a tenth of their square.
            EXPECT_GE(visiblePixels(image), side * side / 10)
                << name << " at " << side << " draws " << visiblePixels(image) << " visible pixels";
        }
    }
}

TEST(TrayIcons, AnEmptyImageCountsAsNothing)
{
    QImage empty(22, 22, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    EXPECT_EQ(visiblePixels(empty), 0);
}

} // namespace
