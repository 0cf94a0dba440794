#pragma once

#include "AppDelegate.h"
#include "ChatViewModel.h"
#include "FakePlatform.h"
#include "TestHttpServer.h"
#include "TestSettings.h"
#include "TrayItem.h"
#include "Updates.h"
#include "ChatPanelControl.h"
#include "PanelControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The coordinator with the real panel on the in-memory platform, whose one
// display is Qt's primary screen; an Ollama server on loopback answers the
// status check, and a text editor in front has "Hello" selected in its
// focused field with the caret at `caret` (bottom-left origin).
class CoordinatorFixture : public ::testing::Test
{
protected:
    inline static const RunningApp editor{4242, QStringLiteral("Mousepad"), QStringLiteral("Mousepad"),
                                          QIcon(), false, 77};

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        settings.store().setString(QStringLiteral("ollamaURL"), server.url(QStringLiteral("/")).toString());
        server.setFallback([](const RecordedRequest &) {
            return ScriptedResponse::body(200, R"({"version":"0.6.0"})");
        });
        platform.trust().trusted = true;
        screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        const QRectF frame(QPointF(0, 0), QGuiApplication::primaryScreen()->geometry().size());
        platform.screens().list = {{frame, frame}};
        // Both with room for the panel below them.
        caret = QRectF(300, screenHeight - 300, 2, 18);
        platform.screens().mouse = QPointF(100, screenHeight - 100);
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
        const QRectF topLeftCaret(caret.x(), screenHeight - caret.y() - caret.height(), caret.width(),
                                  caret.height());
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
            platform, [this](ChatViewModel &vm) { return makeChatPanel(vm, platform); }, updates);
        delegate->applicationDidFinishLaunching();
        panel = delegate->panel();
    }

    TrayItem &tray() { return *delegate->statusItem(); }
    ChatViewModel &vm() { return delegate->vm(); }

    bool waitForKey() { return QTest::qWaitFor([&] { return panel->isKeyWindow(); }, 5000); }

    // Where the panel's top-left corner should be when it opens 6 points
    // below `anchor` (bottom-left origin), in Qt's coordinates.
    QPoint belowAnchor(const QRectF &anchor) const
    {
        return QPoint(int(anchor.x()), int(screenHeight - (anchor.y() - 6)));
    }

    TestSettings settings;
    TestHttpServer server{std::chrono::seconds(60)};
    FakePlatform platform;
    Updates updates{QUrl(), QStringLiteral("0.1.0")};
    std::shared_ptr<FakeElement> focused;
    std::unique_ptr<AppDelegate> delegate;
    PanelControl *panel = nullptr;
    int screenHeight = 0;
    QRectF caret;
};
