#include "HeadlessPlatform.h"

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
    pasteboard.writeItems({PasteboardItem{{QStringLiteral("image/png"), "png"}},
                           PasteboardItem{{QStringLiteral("image/png"), "2"}, {pasteboard.plainTextType(), "two"}}});
    EXPECT_EQ(pasteboard.changeCount(), 4);
    EXPECT_EQ(pasteboard.itemCount(), 2);
    EXPECT_EQ(pasteboard.types(1), (QStringList{QStringLiteral("image/png"), pasteboard.plainTextType()}));
    EXPECT_EQ(pasteboard.data(0, QStringLiteral("image/png")), QByteArray("png"));
    EXPECT_EQ(pasteboard.data(0, pasteboard.plainTextType()), std::nullopt);
    EXPECT_EQ(pasteboard.data(5, QStringLiteral("image/png")), std::nullopt);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("two"));
}
