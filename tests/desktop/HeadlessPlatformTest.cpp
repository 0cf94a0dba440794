/*
 * Pins down what the platform answers when there is no desktop to talk to, how the in-memory
 * pasteboard stores and counts, and which Qt platform list is picked for a given session. The
 * tests share no state, since each builds its own objects and compares return values. The
 * pasteboard test is one sequence whose later counts rest on the earlier calls, while the session
 * test runs independent table rows through a single function.
 */
#include "HeadlessPlatform.h"
#include "SessionEnvironment.h"

#include "Accessibility.h"
#include "EventMonitor.h"
#include "MemoryPasteboard.h"
#include "Trust.h"
#include "Workspace.h"

#include <QObject>

#include <gtest/gtest.h>

TEST(HeadlessPlatform, NothingReachesOtherApplications)
{
    HeadlessPlatform platform;
    QObject context;
    EXPECT_FALSE(platform.events().addGlobalMonitor(EventMask::keyDown, &context, [](const InputEvent &) {}));
    EXPECT_FALSE(platform.workspace().frontmostApplication());
    EXPECT_FALSE(platform.trust().isProcessTrusted());
    // systemWide() still has to return an element here, because the result is dereferenced; what
    // is absent is the attribute asked of it.
    EXPECT_FALSE(platform.accessibility().systemWide()->attribute(QStringLiteral("AXFocusedUIElement")));
    EXPECT_EQ(platform.accessibility().elementAtPosition(1, 1), nullptr);
}

TEST(MemoryPasteboard, HoldsItemsAndCountsChanges)
{
    MemoryPasteboard pasteboard;
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    pasteboard.clearContents();
    pasteboard.setString(QStringLiteral("héllo"));
    EXPECT_EQ(pasteboard.changeCount(), 2);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("héllo"));

    pasteboard.clearContents();
    // The first item carries no plain text on purpose: string() has to move past it and return
    // "two" from the second item.
    pasteboard.writeItems({PasteboardItem{{QStringLiteral("image/png"), "png"}},
                           PasteboardItem{{QStringLiteral("image/png"), "2"}, {pasteboard.plainTextType(), "two"}}});
    // The count carries on from 2: clearing makes it 3 and writeItems makes it 4, so a write
    // counts once even when it stores two items.
    EXPECT_EQ(pasteboard.changeCount(), 4);
    EXPECT_EQ(pasteboard.itemCount(), 2);
    EXPECT_EQ(pasteboard.types(1), (QStringList{QStringLiteral("image/png"), pasteboard.plainTextType()}));
    EXPECT_EQ(pasteboard.data(0, QStringLiteral("image/png")), QByteArray("png"));
    EXPECT_EQ(pasteboard.data(0, pasteboard.plainTextType()), std::nullopt);
    // An index past the last item yields nullopt, the same answer as a type the item lacks.
    EXPECT_EQ(pasteboard.data(5, QStringLiteral("image/png")), std::nullopt);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("two"));
}

TEST(SessionEnvironment, ChoosesTheQtPlatformForTheSession)
{
    struct Case
    {
        const char *what;
        SessionEnvironment environment;
        bool waylandBuiltIn;
        // Platform names separated by semicolons, which Qt tries from left to right, so the order
        // states the preference.
        QByteArray expected;
    };
    const QString wl = QStringLiteral("wayland-1");
    const QString x = QStringLiteral(":0");
    const QString sway = QStringLiteral("/run/user/1000/sway-ipc.sock");
    const QString wayland = QStringLiteral("wayland");
    // The environments are filled by position: session type, Wayland display, X display, sway
    // socket, the user's own choice, desktop name, KDE session flag. Reordering the struct's
    // fields would change what the rows mean. For example, the same sway session gives
    // "wayland;xcb" with Wayland built in and "xcb;wayland" without it.
    const Case cases[] = {
        {"X11", {QStringLiteral("x11"), {}, x, {}, {}, {}, {}}, true, "xcb"},
        {"no session type, a display", {{}, {}, x, {}, {}, {}, {}}, true, "xcb"},
        {"sway", {wayland, wl, {}, sway, {}, {}, {}}, true, "wayland;xcb"},
        {"sway with XWayland", {wayland, wl, x, sway, {}, {}, {}}, true, "wayland;xcb"},
        {"sway, no Wayland support built in", {wayland, wl, x, sway, {}, {}, {}}, false, "xcb;wayland"},
        {"another compositor with XWayland", {wayland, wl, x, {}, {}, {}, {}}, true, "xcb;wayland"},
        {"another compositor without XWayland", {wayland, wl, {}, {}, {}, {}, {}}, true, "wayland;xcb"},
        {"the user's choice", {wayland, wl, x, sway, QStringLiteral("xcb"), {}, {}}, true, ""},
        {"GNOME with XWayland", {wayland, wl, x, {}, {}, QStringLiteral("GNOME"), {}}, true, "xcb"},
        {"a GNOME flavour with XWayland", {wayland, wl, x, {}, {}, QStringLiteral("ubuntu:GNOME"), {}}, true, "xcb"},
        {"GNOME without XWayland", {wayland, wl, {}, {}, {}, QStringLiteral("GNOME"), {}}, true, "wayland;xcb"},
        {"GNOME on X11", {QStringLiteral("x11"), {}, x, {}, {}, QStringLiteral("GNOME"), {}}, true, "xcb"},
        {"Plasma", {wayland, wl, x, {}, {}, QStringLiteral("KDE"), {}}, true, "wayland;xcb"},
        {"Plasma, named by KDE_FULL_SESSION", {{}, wl, x, {}, {}, {}, QStringLiteral("true")}, true, "wayland;xcb"},
        {"Plasma, no Wayland support built in", {wayland, wl, x, {}, {}, QStringLiteral("KDE"), {}}, false, "xcb;wayland"},
        {"Plasma on X11", {QStringLiteral("x11"), {}, x, {}, {}, QStringLiteral("KDE"), {}}, true, "xcb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.environment.qtPlatforms(c.waylandBuiltIn), c.expected) << c.what;
}
