// Varnelo in a scaled Qt session (QT_SCALE_FACTOR=2): the accessibility bus
// and the X server count device pixels, Varnelo's screens and mouse count
// Qt's logical pixels. The editors here run unscaled, so their own reports
// are in device pixels; this test process is unscaled too.
#include "Desktop.h"
#include "QtPrinters.h"
#include "SessionFixture.h"
#include "Subject.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

namespace {

constexpr double scale = 2;
constexpr int readMs = 60000;

QProcessEnvironment scaled()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    return environment;
}

QRectF jsonRect(const QJsonValue &value)
{
    const QJsonObject rect = value.toObject();
    return QRectF(rect.value(QStringLiteral("x")).toDouble(), rect.value(QStringLiteral("y")).toDouble(),
                  rect.value(QStringLiteral("width")).toDouble(), rect.value(QStringLiteral("height")).toDouble());
}

// The editor's selection on screen in device pixels, once it has reported it.
std::optional<QRectF> selectionOnScreen(const Subject &editor)
{
    if (!QTest::qWaitFor([&] { return editor.report().contains(QStringLiteral("selectionRect")); }, 10000))
        return std::nullopt;
    return jsonRect(editor.report().value(QStringLiteral("selectionRect")));
}

using ScaledScreenE2E = SessionFixture;

TEST_F(ScaledScreenE2E, TheCaretCountsInLogicalPixels)
{
    auto editor = Subject::editor(QStringLiteral("Scaled"), QStringLiteral("Some words"),
                                  {QStringLiteral("--select"), QStringLiteral("5,10"), QStringLiteral("--at"),
                                   QStringLiteral("300,420")});
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(editor->activate());
    const auto own = selectionOnScreen(*editor);
    ASSERT_TRUE(own.has_value());

    QJsonObject json;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        json = Desktop::diagnose(scaled());
        return json.value(QStringLiteral("selectedText")).toString() == QStringLiteral("words");
    }, readMs)) << "the selection was never read";

    // Logical pixels from the bottom-left corner of the main screen.
    const double height = QGuiApplication::primaryScreen()->geometry().height() / scale;
    const QRectF caret = jsonRect(json.value(QStringLiteral("caretRect")));
    EXPECT_NEAR(caret.left(), own->left() / scale, 3);
    EXPECT_NEAR(caret.top(), height - own->bottom() / scale, 3);
    EXPECT_NEAR(caret.height(), own->height() / scale, 3);
}

TEST_F(ScaledScreenE2E, TheTextUnderTheMouseIsLookedForUnderTheMouse)
{
    // A message selected in one window while the user works in another.
    auto message = Subject::editor(QStringLiteral("Message"), QStringLiteral("Hello from a colleague"),
                                   {QStringLiteral("--select"), QStringLiteral("0,5"), QStringLiteral("--read-only"),
                                    QStringLiteral("--at"), QStringLiteral("680,440")});
    ASSERT_TRUE(message->waitForWindow());
    const auto own = selectionOnScreen(*message);
    ASSERT_TRUE(own.has_value());
    auto front = Subject::editor(QStringLiteral("Front"), QStringLiteral("Nothing selected here"),
                                 {QStringLiteral("--at"), QStringLiteral("0,0")});
    ASSERT_TRUE(front->waitForWindow());
    ASSERT_TRUE(front->activate());

    const QPoint mouse = own->center().toPoint();
    const QRect frontWindow = Desktop::windowGeometry(front->window());
    ASSERT_FALSE(frontWindow.contains(mouse));
    // Read unconverted, the mouse would stand over the other window.
    ASSERT_TRUE(frontWindow.contains(mouse / scale));
    Desktop::xdotool({QStringLiteral("mousemove"), QString::number(mouse.x()), QString::number(mouse.y())});

    QJsonObject json;
    (void)QTest::qWaitFor([&] {
        json = Desktop::diagnose(scaled());
        return json.value(QStringLiteral("selectedText")).toString() == QStringLiteral("Hello");
    }, readMs);
    Desktop::screenshot(QStringLiteral("scaled-text-under-mouse"));
    EXPECT_EQ(json.value(QStringLiteral("selectedText")).toString(), QStringLiteral("Hello"));
    EXPECT_EQ(json.value(QStringLiteral("app")).toObject().value(QStringLiteral("pid")).toInt(), front->pid());
    EXPECT_EQ(json.value(QStringLiteral("selectionEditable")).type(), QJsonValue::Bool);
    EXPECT_FALSE(json.value(QStringLiteral("selectionEditable")).toBool());
}

} // namespace
