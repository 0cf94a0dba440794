#pragma once

#include "AppDelegate.h"
#include "ChatViewModel.h"
#include "FakePlatform.h"
#include "TestHttpServer.h"
#include "TestSettings.h"
#include "TrayItem.h"
#include "Updates.h"
#include "WindowPanel.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The coordinator on the in-memory platform, with an Ollama server on
// loopback that answers the status check, and a text editor in front whose
// focused field has "Hello" selected with the caret at `caret`.
class CoordinatorFixture : public ::testing::Test
{
protected:
    inline static const RunningApp editor{4242, QStringLiteral("Mousepad"), QStringLiteral("Mousepad"),
                                          QIcon(), false, 77};
    inline static const QRectF caret{300, 500, 2, 18};

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        settings.store().setString(QStringLiteral("ollamaURL"), server.url(QStringLiteral("/")).toString());
        server.setFallback([](const RecordedRequest &) {
            return ScriptedResponse::body(200, R"({"version":"0.6.0"})");
        });
        platform.trust().trusted = true;
        platform.screens().list = {{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 780)}};
        platform.screens().mouse = QPointF(640, 400);
        platform.workspace().setFrontmost(editor);
        focused = selectHello();
    }

    void TearDown() override { delegate.reset(); }

    std::shared_ptr<FakeElement> selectHello()
    {
        auto element = FakeElement::make();
        element->set(QStringLiteral("AXSelectedText"), AXValue(QStringLiteral("Hello")));
        element->setSettable(QStringLiteral("AXValue"), true);
        element->set(QStringLiteral("AXSelectedTextRange"), AXValue(AXTextRange{0, 5}));
        const QRectF topLeftCaret(caret.x(), 800 - caret.y() - caret.height(), caret.width(), caret.height());
        element->answer(QStringLiteral("AXBoundsForRange"), [=](const AXValue &) -> std::optional<AXValue> {
            return AXValue(topLeftCaret);
        });
        platform.accessibility().systemWideElement().set(QStringLiteral("AXFocusedUIElement"),
                                                         AXValue(AXElementPtr(element)));
        return element;
    }

    void launch()
    {
        delegate = std::make_unique<AppDelegate>(
            platform,
            [this](ChatViewModel &) {
                auto made = std::make_unique<WindowPanel>();
                panel = made.get();
                return made;
            },
            updates);
        delegate->applicationDidFinishLaunching();
    }

    TrayItem &tray() { return *delegate->statusItem(); }
    ChatViewModel &vm() { return delegate->vm(); }

    bool waitForKey() { return QTest::qWaitFor([&] { return panel->isKeyWindow(); }, 5000); }

    TestSettings settings;
    TestHttpServer server{std::chrono::seconds(60)};
    FakePlatform platform;
    Updates updates{QUrl(), QStringLiteral("0.1.0")};
    std::shared_ptr<FakeElement> focused;
    std::unique_ptr<AppDelegate> delegate;
    WindowPanel *panel = nullptr;
};
