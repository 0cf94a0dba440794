// The frontmost application and its changes, with real windows.
#include "Desktop.h"
#include "SessionFixture.h"
#include "Subject.h"
#include "Workspace.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using WorkspaceE2E = SessionFixture;

// Starts Mousepad and then the editor, and checks that Workspace follows the focus as it goes from
// the editor to Mousepad and back. The first switch comes from outside through Subject::activate,
// the second from Workspace itself; both must appear in the signal and in frontmostApplication.
// The spy is created only once the editor is known to be in front, so it records nothing from the
// start-up.
TEST_F(WorkspaceE2E, FollowsAndChangesTheFrontmostApplication)
{
    auto mousepad = Subject::mousepad(QStringLiteral("A note\n"));
    ASSERT_TRUE(mousepad->waitForWindow());
    // Mousepad may present its window once more shortly after starting.
    ASSERT_TRUE(mousepad->activate());
    QTest::qWait(800);
    auto editor = Subject::editor(QStringLiteral("Front"), QStringLiteral("Front text"));
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(editor->activate());

    Workspace &workspace = platform().workspace();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto app = workspace.frontmostApplication();
        return app && app->processId == editor->pid();
    }, 5000));
    EXPECT_EQ(workspace.frontmostApplication()->handle, editor->window());

    // The user clicks into Mousepad: the change is announced.
    QSignalSpy activated(&workspace, &Workspace::applicationActivated);
    ASSERT_TRUE(mousepad->activate());
    // wait() only sees signals emitted after it is called. activate() already waits for the window
    // to become active, so the signal may have been recorded by then, and a non-empty spy counts
    // as success too.
    ASSERT_TRUE(activated.wait(5000) || !activated.isEmpty());
    const auto announced = activated.last().first().value<RunningApp>();
    EXPECT_EQ(announced.processId, mousepad->pid());
    EXPECT_EQ(announced.identifier, QStringLiteral("Mousepad"));
    const auto front = workspace.frontmostApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->processId, mousepad->pid());
    Desktop::screenshot(QStringLiteral("workspace-mousepad-front"));

    // Varnelo brings the editor back.
    activated.clear();
    // Only the process id and the window handle are filled in, so activation has to work without
    // an identifier.
    RunningApp target;
    target.processId = editor->pid();
    target.handle = editor->window();
    workspace.activate(target);
    ASSERT_TRUE(activated.wait(5000) || !activated.isEmpty());
    EXPECT_EQ(activated.last().first().value<RunningApp>().processId, editor->pid());
    EXPECT_EQ(workspace.frontmostApplication()->processId, editor->pid());

    // Looking applications up by identifier.
    const auto mousepads = workspace.runningApplications(QStringLiteral("Mousepad"));
    ASSERT_EQ(mousepads.size(), 1);
    EXPECT_EQ(mousepads.first().processId, mousepad->pid());
}

} // namespace
