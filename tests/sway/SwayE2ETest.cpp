// The sway pieces against a real (headless) sway: run by run-sway-session,
// with QT_QPA_PLATFORM=wayland so this process's windows are sway's windows.
#include "SwayIpc.h"
#include "SwayTapSource.h"
#include "SwayWindowPlacer.h"
#include "SwayWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Upper limit in milliseconds for the polled waits below. qWaitFor returns as soon as its
// condition holds, so the full time is spent only when something never happens.
constexpr int waitMs = 10000;

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would end the helper and let the test run on. An empty SWAYSOCK counts as unset, and the
// do/while makes the call a single statement.
#define REQUIRE_SWAY()                                                                                                \
    do {                                                                                                              \
        if (qEnvironmentVariableIsEmpty("SWAYSOCK"))                                                                  \
            GTEST_SKIP() << "not inside sway (run through run-sway-session)";                                        \
    } while (false)

// Talks to sway beside the code under test, as swaymsg would.
struct Sway
{
    // A connection of its own, apart from the SwayIpc that a test hands to the code under test.
    SwayIpc ipc;

    // Gives an empty object when sway does not answer within five seconds. The lookups built on it
    // then find no view or container 0, so a polling caller simply tries again.
    QJsonObject tree() const
    {
        const auto reply = ipc.blocking(SwayIpc::Message::getTree, {}, 5000);
        return reply ? reply->object() : QJsonObject();
    }
    bool run(const QString &commands) const { return ipc.blockingCommand(commands, 5000); }
    // Whether sway has the release binding: removing it succeeds only then
    // (and it is gone afterwards).
    bool takeReleaseBinding(const QString &combination) const
    {
        // The check uses up what it finds: asking twice for the same combination gives true, then
        // false.
        return run(QStringLiteral("unbindsym --release ") + combination);
    }
    // The first view of the process whose title matches exactly; an empty title accepts whichever
    // view comes first. The result is an empty object when nothing matches.
    QJsonObject view(qint64 pid, const QString &title = {}) const
    {
        for (const QJsonObject &view : SwayWorkspace::views(tree())) {
            if (view.value(QStringLiteral("pid")).toInt() == pid
                && (title.isEmpty() || view.value(QStringLiteral("name")).toString() == title))
                return view;
        }
        return {};
    }
    // 0 when no view has the keyboard, since a missing "id" reads as 0.
    qint64 focusedContainer() const
    {
        return SwayWorkspace::focusedView(tree()).value(QStringLiteral("id")).toInteger();
    }
};

// A window of another process, for the focus to move between.
class OtherApp
{
public:
    OtherApp(const QString &title, const QString &appId)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(VARNELO_E2E_SWAY_WINDOW), {title, appId});
    }
    ~OtherApp()
    {
        // Waiting after the kill makes sure the process has ended before the next test looks at
        // which window has the focus.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    qint64 pid() const { return m_process.processId(); }
    // The window's container, once sway shows it; 0 if it never does.
    qint64 waitForWindow(const Sway &sway)
    {
        // The condition stores each lookup in `container`, so after the wait it holds either the
        // id or the 0 of the last failed try. That is why the result of qWaitFor can be dropped.
        qint64 container = 0;
        (void)QTest::qWaitFor([&] { return (container = sway.view(pid()).value(QStringLiteral("id")).toInteger()) != 0; },
                        waitMs);
        return container;
    }

private:
    QProcess m_process;
};

// The window the placement test shows. Its title is how that test finds it in sway's tree, and 360
// by 240 is the size it expects sway to report, so change them together.
class Panel : public QRasterWindow
{
public:
    Panel()
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setTitle(QStringLiteral("Varnelo"));
        resize(360, 240);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkGreen); }
};

// Polls the state instead of waiting for a signal, so a state reached before the call counts too.
// The event loop runs meanwhile.
bool waitForState(SwayTapSource &source, SwayTapSource::State state)
{
    return QTest::qWaitFor([&] { return source.state() == state; }, waitMs);
}

// ---- SwayIpc ----

TEST(SwayIpcE2E, RepliesComeInTheOrderOfTheRequests)
{
    REQUIRE_SWAY();
    SwayIpc ipc;
    ASSERT_TRUE(ipc.isConnected());
    QStringList order;
    ipc.request(SwayIpc::Message::getVersion, {}, nullptr, [&](const std::optional<QJsonDocument> &r) {
        // A failed ASSERT leaves only this callback, not the test. The name is then not added to
        // `order`, and the wait for three entries fails as well.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->object().value(QStringLiteral("major")).toInt(), 1);
        order << QStringLiteral("version");
    });
    ipc.command(QStringLiteral("nop; nop"), nullptr, [&](const std::optional<QJsonDocument> &r) {
        ASSERT_TRUE(r);
        // sway answers a command line with one array entry for each command in it, so two commands
        // separated by a semicolon give two.
        EXPECT_EQ(r->array().size(), 2);
        order << QStringLiteral("command");
    });
    ipc.request(SwayIpc::Message::getTree, {}, nullptr, [&](const std::optional<QJsonDocument> &r) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->object().value(QStringLiteral("type")).toString(), QStringLiteral("root"));
        order << QStringLiteral("tree");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, waitMs));
    EXPECT_EQ(order, (QStringList{"version", "command", "tree"}));
}

// ---- SwayTapSource ----

TEST(SwayTapSourceE2E, ItsBindingsAreInSwayWhileItRuns)
{
    REQUIRE_SWAY();
    Sway sway;
    SwayIpc ipc;
    SwayTapSource source(ipc, [] { return false; });
    source.start();
    ASSERT_TRUE(waitForState(source, SwayTapSource::State::bound)) << source.status().toStdString();
    EXPECT_EQ(source.addedBindings().size(), SwayTapSource::bindings().size());
    // Each successful check removes the binding from sway, so this has to stay the last step of
    // the test.
    for (const auto &binding : SwayTapSource::bindings())
        EXPECT_TRUE(sway.takeReleaseBinding(binding.first)) << binding.first.toStdString();
}

TEST(SwayTapSourceE2E, StoppingOrDestroyingItTakesItsBindingsAway)
{
    REQUIRE_SWAY();
    Sway sway;
    SwayIpc ipc;
    {
        // The inner scope ends the source's life while `sway` and `ipc` still exist, so the loop
        // after it can ask sway what the destructor left.
        SwayTapSource source(ipc, [] { return false; });
        source.start();
        ASSERT_TRUE(waitForState(source, SwayTapSource::State::bound));
        source.stop();
        EXPECT_EQ(source.state(), SwayTapSource::State::stopped);
        // Nothing waits between stop() and these checks, which go over another connection: the
        // removal must have taken effect by the time stop() returns.
        for (const auto &binding : SwayTapSource::bindings())
            EXPECT_FALSE(sway.takeReleaseBinding(binding.first)) << "left behind: " << binding.first.toStdString();

        // Started again so that the destructor has bindings to remove; this also shows that a
        // stopped source can be restarted.
        source.start();
        ASSERT_TRUE(waitForState(source, SwayTapSource::State::bound));
    }
    for (const auto &binding : SwayTapSource::bindings())
        EXPECT_FALSE(sway.takeReleaseBinding(binding.first)) << "left behind: " << binding.first.toStdString();
}

TEST(SwayTapSourceE2E, AReloadOfSwayBringsTheBindingsBack)
{
    REQUIRE_SWAY();
    Sway sway;
    SwayIpc ipc;
    SwayTapSource source(ipc, [] { return false; });
    source.start();
    ASSERT_TRUE(waitForState(source, SwayTapSource::State::bound));
    // Created only once the source is bound, so it counts just the changes that follow the reload.
    QSignalSpy states(&source, &SwayTapSource::stateChanged);
    ASSERT_TRUE(sway.run(QStringLiteral("reload")));
    // The state may still read bound from before the reload. Asking for two changes, one away from
    // bound and one back, keeps the wait from passing too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.count() >= 2 && source.state() == SwayTapSource::State::bound; },
                                waitMs));
    EXPECT_TRUE(sway.takeReleaseBinding(QStringLiteral("Control_L")));
    EXPECT_TRUE(sway.takeReleaseBinding(QStringLiteral("Mod4+Control_R")));
}

// The session's own configuration (never a user's) gets a Control binding in
// a file it includes, for one test.
class SessionConfig
{
public:
    SessionConfig()
        : m_path(qEnvironmentVariable("VARNELO_E2E_SESSION") + QStringLiteral("/sway.config")),
          m_include(qEnvironmentVariable("VARNELO_E2E_SESSION") + QStringLiteral("/keys.conf"))
    {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly))
            m_original = file.readAll();
    }
    // The original text goes back before the included file is removed, and the reload comes last,
    // so sway does not read a configuration that names a missing file.
    ~SessionConfig()
    {
        write(m_path, m_original);
        QFile::remove(m_include);
        Sway().run(QStringLiteral("reload"));
    }
    bool bindControlRInIncludedFile()
    {
        // The steps stop at the first failure and their order matters: the included file must
        // exist before the configuration names it, and both must be written before the reload. An
        // original that could not be read is refused. It must end in a newline, or the include
        // would join its last line.
        return !m_original.isEmpty() && write(m_include, "bindsym --release Control_R exec true\n")
            && write(m_path, m_original + "include keys.conf\n") && Sway().run(QStringLiteral("reload"));
    }

private:
    static bool write(const QString &path, const QByteArray &text)
    {
        // The file is closed, and so flushed, when the function returns, which puts the text in
        // place before a reload reads it.
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }
    QString m_path;
    QString m_include;
    QByteArray m_original;
};

TEST(SwayTapSourceE2E, LeavesAControlBindingOfTheUsersConfigurationAlone)
{
    REQUIRE_SWAY();
    // Declared after the guard, so nothing is touched outside sway, and before the source, so it
    // is destroyed after it: the source is gone when the configuration is restored and reloaded.
    SessionConfig config;
    ASSERT_TRUE(config.bindControlRInIncludedFile());
    Sway sway;
    SwayIpc ipc;
    SwayTapSource source(ipc, [] { return false; });
    source.start();
    ASSERT_TRUE(waitForState(source, SwayTapSource::State::userBindsControl)) << source.status().toStdString();
    EXPECT_TRUE(source.status().contains(QStringLiteral("Control_R"))) << source.status().toStdString();
    // One clash on Control_R holds back the whole set, not just that key, which is why Control_L
    // is checked below too.
    EXPECT_TRUE(source.addedBindings().isEmpty());
    EXPECT_FALSE(sway.takeReleaseBinding(QStringLiteral("Control_L"))) << "a binding was added";
    EXPECT_FALSE(sway.takeReleaseBinding(QStringLiteral("Shift+Control_L"))) << "a binding was added";
    // Removing the user's binding here does no lasting harm, because `config` restores the file
    // and reloads sway at the end.
    EXPECT_TRUE(sway.takeReleaseBinding(QStringLiteral("Control_R"))) << "the user's binding is gone";
}

// ---- SwayWorkspace ----

TEST(SwayWorkspaceE2E, FollowsTheKeyboardFromApplicationToApplication)
{
    REQUIRE_SWAY();
    Sway sway;
    OtherApp alpha(QStringLiteral("Alpha"), QStringLiteral("varnelo.test.alpha"));
    const qint64 alphaWindow = alpha.waitForWindow(sway);
    // Started only after Alpha's window was looked for, so that Beta opens last and gets the
    // keyboard.
    OtherApp beta(QStringLiteral("Beta"), QStringLiteral("varnelo.test.beta"));
    const qint64 betaWindow = beta.waitForWindow(sway);
    ASSERT_TRUE(alphaWindow && betaWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sway.focusedContainer() == betaWindow; }, waitMs));

    SwayIpc ipc;
    // Created with Beta already focused, and checked without a wait: the workspace has to learn
    // the current application while it is constructed, not from a later focus event.
    SwayWorkspace workspace(ipc);
    ASSERT_TRUE(workspace.frontmostApplication());
    EXPECT_EQ(workspace.frontmostApplication()->processId, beta.pid());
    EXPECT_FALSE(workspace.ownWindowFocused());

    QSignalSpy activated(&workspace, &Workspace::applicationActivated);
    ASSERT_TRUE(sway.run(QStringLiteral("[con_id=%1] focus").arg(alphaWindow)));
    // wait() sees only signals that arrive while it runs; the count covers one that was delivered
    // before it.
    ASSERT_TRUE(activated.wait(waitMs) || activated.count() > 0);
    const auto app = activated.first().at(0).value<RunningApp>();
    EXPECT_EQ(app.processId, alpha.pid());
    EXPECT_EQ(app.identifier, QStringLiteral("varnelo.test.alpha"));
    EXPECT_EQ(workspace.frontmostApplication()->processId, alpha.pid());
    // The handle is sway's container id, the same number the focus command above used.
    EXPECT_EQ(workspace.frontmostApplication()->handle, quint64(alphaWindow));

    // Back to Beta through the workspace, found by its identifier.
    const auto betas = workspace.runningApplications(QStringLiteral("varnelo.test.beta"));
    ASSERT_EQ(betas.size(), 1);
    EXPECT_EQ(betas.first().processId, beta.pid());
    workspace.activate(betas.first());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sway.focusedContainer() == betaWindow; }, waitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.frontmostApplication()->processId == beta.pid(); }, waitMs));
    // One signal for the move to Alpha and one for the move back to Beta, with no repeats.
    EXPECT_EQ(activated.count(), 2);
}

// ---- SwayWindowPlacer ----

TEST(SwayPlacementE2E, PutsThePanelWhereAskedAndGivesTheKeyboardBack)
{
    REQUIRE_SWAY();
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        GTEST_SKIP() << "Qt does not run on Wayland here";
    Sway sway;
    OtherApp source(QStringLiteral("Source"), QStringLiteral("varnelo.test.source"));
    const qint64 sourceWindow = source.waitForWindow(sway);
    ASSERT_TRUE(sourceWindow);
    // The source window must have the keyboard before the panel appears, because hiding the panel
    // is expected to return it there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sway.focusedContainer() == sourceWindow; }, waitMs));

    SwayIpc ipc;
    SwayWorkspace workspace(ipc);
    SwayWindowPlacer placer(ipc, workspace);
    Panel panel;
    const qint64 self = QCoreApplication::applicationPid();
    const auto panelNode = [&] { return sway.view(self, QStringLiteral("Varnelo")); };
    // Asks sway anew at each call. A panel that is not in the tree reads as 0,0 and so cannot
    // match the points used here.
    const auto at = [&](int x, int y) {
        const QJsonObject rect = panelNode().value(QStringLiteral("rect")).toObject();
        return rect.value(QStringLiteral("x")).toInt() == x && rect.value(QStringLiteral("y")).toInt() == y;
    };

    // The second round shows the same window again after a hide. The first round leaves it at
    // 500,320, so reaching 300,200 again takes a fresh move.
    for (int showing = 0; showing < 2; ++showing) {
        // The window is not in sway's tree yet, so the placer has to keep this point until show()
        // brings it there.
        placer.movePanel(panel, QPoint(300, 200));
        placer.makeFloatingPanel(panel);
        panel.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return at(300, 200); }, waitMs)) << "showing " << showing << " rect "
            << QJsonDocument(panelNode().value(QStringLiteral("rect")).toObject()).toJson(QJsonDocument::Compact).toStdString()
            << " Qt's position " << panel.position().x() << "," << panel.position().y();
        // A single snapshot, taken once the position is right. Type, sticky and border are read
        // from it without waiting, so they must already be in effect by then.
        const QJsonObject node = panelNode();
        // The size it had before sway gave it a tile.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QJsonObject rect = panelNode().value(QStringLiteral("rect")).toObject();
            return rect.value(QStringLiteral("width")).toInt() == 360 && rect.value(QStringLiteral("height")).toInt() == 240;
        }, waitMs)) << QJsonDocument(panelNode().value(QStringLiteral("rect")).toObject()).toJson(QJsonDocument::Compact).toStdString()
                    << " Qt's size " << panel.width() << "x" << panel.height();
        EXPECT_EQ(node.value(QStringLiteral("type")).toString(), QStringLiteral("floating_con"));
        EXPECT_TRUE(node.value(QStringLiteral("sticky")).toBool());
        EXPECT_EQ(node.value(QStringLiteral("border")).toString(), QStringLiteral("none"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.ownWindowFocused(); }, waitMs))
            << "the panel did not get the keyboard";
        // The panel has no border, so its surface starts at the corner of its container and both
        // have the same origin.
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.focusedSurfaceOrigin() == QPointF(300, 200); }, waitMs));

        // Moved while shown.
        placer.movePanel(panel, QPoint(500, 320));
        EXPECT_TRUE(QTest::qWaitFor([&] { return at(500, 320); }, waitMs));

        panel.hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sway.focusedContainer() == sourceWindow; }, waitMs))
            << "the keyboard did not go back to the source window";
        // The old node must be gone before the next round, or the checks there could match the
        // previous showing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panelNode().isEmpty(); }, waitMs));
    }
}

} // namespace
