/*
 * Creates one platform for a whole suite and releases it when the suite ends, and flips
 * bottom-left-origin rectangles by the height of the first screen listed.
 */
#include "SessionFixture.h"

#include "Screens.h"

std::unique_ptr<Platform> SessionFixture::s_platform;

void SessionFixture::SetUpTestSuite()
{
    if (!s_platform)
        s_platform = Platform::create();
}

void SessionFixture::TearDownTestSuite()
{
    s_platform.reset();
}

QRectF SessionFixture::toScreen(const QRectF &rect)
{
    const auto screens = s_platform->screens().screens();
    const double height = screens.isEmpty() ? 0 : screens.first().frame.height();
    return QRectF(rect.left(), height - rect.bottom(), rect.width(), rect.height());
}
