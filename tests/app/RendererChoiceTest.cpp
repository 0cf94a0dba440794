#include "RendererChoice.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    RendererChoice::Facts facts;
    bool software;
    bool noClientFrames;
};

} // namespace

// Software drawing unless the user chose a Qt Quick backend; Qt draws no
// window frames of its own only where the compositor draws them and Varnelo
// draws in software, and never against the user's own setting.
TEST(RendererChoice, SoftwareByDefaultAndNoClientFramesWhereTheCompositorDrawsThem)
{
    using Facts = RendererChoice::Facts;
    const Case cases[] = {
        {"X11, GNOME or another desktop", Facts{false, false, false}, true, false},
        {"sway or KWin", Facts{false, false, true}, true, true},
        {"sway or KWin, QT_QUICK_BACKEND set", Facts{true, false, true}, false, false},
        {"sway or KWin, the user set the frame variable", Facts{false, true, true}, true, false},
        {"X11, QT_QUICK_BACKEND set", Facts{true, false, false}, false, false},
    };
    for (const Case &c : cases) {
        const RendererChoice::Choice choice = RendererChoice::choose(c.facts);
        EXPECT_EQ(choice.software, c.software) << c.name;
        EXPECT_EQ(choice.noClientFrames, c.noClientFrames) << c.name;
    }
}

// The session's facts come from the environment the desktop gives.
TEST(RendererChoice, ReadsTheCompositorFromTheSession)
{
    SessionEnvironment sway;
    sway.sessionType = QStringLiteral("wayland");
    sway.waylandDisplay = QStringLiteral("wayland-1");
    sway.swaySocket = QStringLiteral("/run/user/1000/sway-ipc.sock");
    sway.currentDesktop = QStringLiteral("sway");
    EXPECT_TRUE(RendererChoice::current(sway).compositorDrawsFrames);

    SessionEnvironment x11;
    x11.sessionType = QStringLiteral("x11");
    x11.x11Display = QStringLiteral(":0");
    EXPECT_FALSE(RendererChoice::current(x11).compositorDrawsFrames);
}
