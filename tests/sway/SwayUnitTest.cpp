/*
 * Tests the sway support without a running sway, in four groups: release bindings read from
 * configuration text, the origin of a window's surface computed from a tree node, key events made
 * from binding events, and the framing of the IPC connection. The first groups are mostly tables
 * of input and expected result, where the case's name is printed on failure. The framing group
 * puts a QLocalServer in sway's place. In the fixture, client and peer share the test's thread, so
 * both advance only while the event loop runs; the last test moves its peer to a thread of its
 * own.
 */
#include "SwayConfig.h"
#include "SwayGeometry.h"
#include "SwayIpc.h"
#include "SwayTapSource.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Text that does not parse gives an empty object rather than an error, so a typo in a table below
// shows up as a wrong result of the code under test.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// ---- the configuration ----

TEST(SwayConfig, ReleaseBindingsOfTheDefaultMode)
{
    // Results are lower case, with modifiers in a fixed order and under one name:
    // Control+Alt+Shift+x becomes shift+control+mod1+x. That lets two spellings of one binding
    // compare equal. Key codes come out as key names too, 37 as control_l and 105 as control_r.
    const struct
    {
        const char *name;
        const char *config;
        // A set, so the order of the bindings in the text does not matter; empty where the text
        // holds no release binding of the default mode.
        QSet<QString> expected;
    } cases[] = {
        {"lone Control", "bindsym --release Control_L exec foo", {"control_l"}},
        {"flags in any order, case", "bindsym --no-warn --release --locked control_r exec foo", {"control_r"}},
        {"press binding", "bindsym Control_L exec foo", {}},
        {"modifiers sorted, aliases", "bindsym --release Control+Alt+Shift+x exec foo", {"shift+control+mod1+x"}},
        {"variable", "set $mod Mod4\nset $m Shift\nbindsym --release $mod+Control_L nop", {"mod4+control_l"}},
        {"key codes", "bindcode --release 37 exec a\nbindcode --release Mod1+105 exec b",
         {"control_l", "mod1+control_r"}},
        {"comment", "# bindsym --release Control_L exec foo", {}},
        {"continued line", "bindsym --release \\\n  Control_R exec foo", {"control_r"}},
        {"block", "bindsym --release {\n  Control_L exec a\n  Shift+Control_R exec b\n}",
         {"control_l", "shift+control_r"}},
        {"another mode", "mode \"resize\" {\n  bindsym --release Control_L mode default\n}\nbindsym --release x nop",
         {"x"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SwayConfig::releaseBindings(QString::fromUtf8(c.config)), c.expected) << c.name;
}

// Follows an include inside an included file, with a variable set in the outermost text and used
// in the innermost one.
TEST(SwayConfig, IncludedFilesCount)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("config.d"));
    QFile keys(dir.filePath(QStringLiteral("config.d/keys")));
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    // Relative to the directory of the file that holds it: from config.d this names the file
    // "more" next to that directory.
    keys.write("include ../more\n");
    // Closing writes out QFile's buffer, so the line is on disk before the include is followed.
    keys.close();
    QFile more(dir.filePath(QStringLiteral("more")));
    ASSERT_TRUE(more.open(QIODevice::WriteOnly));
    // $key is not set in this file. The binding resolves only if the included text is put in after
    // the main file's "set" line and read together with it.
    more.write("bindsym --release $key exec foo\n");
    more.close();
    // The last include holds a shell command that would create the file "ran"; %1 becomes its full
    // path, so the check below knows where to look.
    const QString config = QStringLiteral("set $key Control_R\ninclude config.d/*\ninclude $(touch %1)\n")
                               .arg(dir.filePath(QStringLiteral("ran")));
    EXPECT_EQ(SwayConfig::releaseBindings(SwayConfig::withIncludes(config, dir.path())),
              QSet<QString>{QStringLiteral("control_r")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ran")))) << "an include ran a command";
}

// ---- the window geometry ----

TEST(SwayGeometry, SurfaceOrigin)
{
    // The origin is rect plus window_rect: in the title bar case (0+3, 25+0) gives (3, 25),
    // without adding deco_rect again. With client decorations, a reported size larger than the
    // window means a shadow, half on each side: (692-640)/2 = 26, so the origin moves from (300,
    // 200) to (274, 174). An xwayland window gives (0, 0) wherever it lies.
    const struct
    {
        const char *name;
        const char *node;
        // The size the client gives for its own surface. Empty braces make an invalid QSizeF,
        // standing for a client that reported none.
        QSizeF reported;
        QPointF expected;
    } cases[] = {
        {"pixel border, tiled",
         R"({"rect":{"x":0,"y":0,"width":640,"height":800},"window_rect":{"x":2,"y":2,"width":636,"height":796},
             "border":"pixel","shell":"xdg_shell"})",
         {636, 796}, {2, 2}},
        {"title bar: rect leaves it out",
         R"({"rect":{"x":0,"y":25,"width":640,"height":375},"window_rect":{"x":3,"y":0,"width":634,"height":372},
             "deco_rect":{"x":0,"y":0,"width":640,"height":25},"border":"normal","shell":"xdg_shell"})",
         {}, {3, 25}},
        {"client decorations with a shadow (GTK 3, floating)",
         R"({"rect":{"x":300,"y":200,"width":640,"height":511},"window_rect":{"x":0,"y":0,"width":640,"height":511},
             "border":"csd","shell":"xdg_shell"})",
         {692, 563}, {274, 174}},
        {"client decorations, no size reported",
         R"({"rect":{"x":300,"y":200,"width":640,"height":511},"window_rect":{"x":0,"y":0,"width":640,"height":511},
             "border":"csd","shell":"xdg_shell"})",
         {}, {300, 200}},
        {"server borders: a larger reported size is no shadow",
         R"({"rect":{"x":10,"y":20,"width":640,"height":480},"window_rect":{"x":2,"y":2,"width":636,"height":476},
             "border":"pixel","shell":"xdg_shell"})",
         {700, 500}, {12, 22}},
        {"output at scale 2: layout coordinates are logical already",
         R"({"rect":{"x":0,"y":0,"width":640,"height":400},"window_rect":{"x":2,"y":2,"width":636,"height":396},
             "border":"pixel","shell":"xdg_shell"})",
         {}, {2, 2}},
        {"second output at x 1280, scale 2",
         R"({"rect":{"x":1600,"y":100,"width":320,"height":300},"window_rect":{"x":2,"y":2,"width":316,"height":296},
             "border":"pixel","shell":"xdg_shell"})",
         {}, {1602, 102}},
        {"X11 client: root coordinates",
         R"({"rect":{"x":1600,"y":100,"width":320,"height":300},"window_rect":{"x":2,"y":2,"width":316,"height":296},
             "border":"pixel","shell":"xwayland"})",
         {}, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SwayGeometry::surfaceOrigin(json(c.node), c.reported), c.expected) << c.name;
}

// ---- binding events ----

TEST(SwayTapSource, BindingEventsBecomeKeyEvents)
{
    // Builds a binding event as sway sends it. The change is "run" unless a case passes another,
    // which is how the last row gets an event to be ignored.
    const auto event = [](const char *command, const char *symbol, const char *change = "run") {
        return json(QStringLiteral(R"({"change":"%1","binding":{"command":"%2","symbol":"%3",
                                     "event_state_mask":[],"input_type":"keyboard"}})")
                        .arg(QLatin1String(change), QLatin1String(command), QLatin1String(symbol))
                        .toUtf8()
                        .constData());
    };
    // A tap is two events: the flag appears with the key, then the flags are back to 0. Control_L
    // and Control_R are expected as the left and right command keys.
    const auto tap = [](quint16 key) {
        return QList<InputEvent>{InputEvent::flagsChanged(key, ModifierFlag::command), InputEvent::flagsChanged(key, 0)};
    };
    const struct
    {
        const char *name;
        QJsonObject event;
        QList<InputEvent> expected;
    } cases[] = {
        {"left", event("nop varnelo-tap", "Control_L"), tap(KeyCode::leftCommand)},
        {"right", event("nop varnelo-tap", "Control_R"), tap(KeyCode::rightCommand)},
        {"chord", event("nop varnelo-chord", "Control_L"), {InputEvent::keyDown(0, ModifierFlag::command)}},
        {"someone else's binding", event("exec foot", "Control_L"), {}},
        {"another key", event("nop varnelo-tap", "Shift_L"), {}},
        {"not a run", event("nop varnelo-tap", "Control_L", "other"), {}},
    };
    for (const auto &c : cases) {
        const QList<InputEvent> events = SwayTapSource::eventsFor(c.event);
        // Stops here on a different count, because the loop below indexes both lists by the size
        // of the first.
        ASSERT_EQ(events.size(), c.expected.size()) << c.name;
        for (qsizetype index = 0; index < events.size(); ++index) {
            // Compared field by field, so a failure tells which part of the event is wrong.
            EXPECT_EQ(events[index].type, c.expected[index].type) << c.name;
            EXPECT_EQ(events[index].keyCode, c.expected[index].keyCode) << c.name;
            EXPECT_EQ(events[index].modifierFlags, c.expected[index].modifierFlags) << c.name;
        }
    }
}

// A tap goes to the global monitors while another program's window is in front and to the local
// ones while our own is, so one tap is not handled twice.
TEST(SwayTapSource, EachTapGoesToOneKindOfMonitor)
{
    SwayIpc nowhere(QString{});
    bool ownWindow = false;
    // The source calls this function to learn whose window is in front. It captures the variable
    // by reference, so setting ownWindow later changes where the next tap goes.
    SwayTapSource source(nowhere, [&] { return ownWindow; });
    QObject context;
    QList<InputEvent> global;
    QList<InputEvent> local;
    const quint64 keys = EventMask::flagsChanged | EventMask::keyDown;
    ASSERT_TRUE(source.addGlobalMonitor(keys, &context, [&](const InputEvent &e) { global << e; }));
    ASSERT_TRUE(source.addLocalMonitor(keys, &context, [&](const InputEvent &e) { local << e; }));
    // Writes to the same list as the key monitor. Were a tap delivered without regard to the mask,
    // the count of 2 below would be too high.
    const auto mouse = source.addGlobalMonitor(EventMask::leftMouseUp, &context, [&](const InputEvent &e) { global << e; });
    ASSERT_TRUE(mouse);

    // Stands in for a binding event from sway. One tap adds two events, the press and the release.
    source.reportTap();
    EXPECT_EQ(global.size(), 2);
    EXPECT_EQ(local.size(), 0);
    ownWindow = true;
    source.reportTap();
    EXPECT_EQ(global.size(), 2);
    EXPECT_EQ(local.size(), 2);
}

// ---- framing, against a peer that speaks badly ----

QByteArray reply(quint32 type, const QByteArray &payload)
{
    return SwayIpc::frame(type, payload);
}

// Plays sway's part on a socket in a temporary directory. A test creates its SwayIpc on this path,
// takes the connection with accept() and then writes whatever bytes it wants the client to read.
class SwayIpcFraming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("sway.sock"));
        // The server must listen before a client is created; a fatal failure here keeps the test
        // body from running.
        ASSERT_TRUE(server.listen(path));
    }
    // The next connection of the client under test.
    QLocalSocket *accept()
    {
        // The event loop may have taken the connection in already, and waiting would then be for a
        // further one.
        if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
            return nullptr;
        return server.nextPendingConnection();
    }
    // Reads one whole request from the client.
    static bool readRequest(QLocalSocket *peer)
    {
        // Waits in the event loop, since the client on this same thread needs it to send.
        // Everything that has arrived is read and dropped, and only the magic at its start is
        // checked.
        return QTest::qWaitFor([&] { return peer->bytesAvailable() >= SwayIpc::headerSize; }, 5000)
            && peer->read(peer->bytesAvailable()).startsWith("i3-ipc");
    }

    // Declared before the server and so destroyed after it: the socket is closed before its
    // directory is removed.
    QTemporaryDir dir;
    QString path;
    QLocalServer server;
};

TEST_F(SwayIpcFraming, RepliesInPiecesAndTogetherReachTheirRequestsInOrder)
{
    SwayIpc ipc(path);
    QStringList answers;
    const auto record = [&](const std::optional<QJsonDocument> &r) {
        answers << (r ? QString::fromUtf8(r->toJson(QJsonDocument::Compact)) : QStringLiteral("none"));
    };
    // Three requests are under way before the first reply. The expected answers are in this order,
    // so a reply belongs to the oldest request still waiting.
    ipc.request(SwayIpc::Message::getVersion, {}, nullptr, record);
    ipc.request(SwayIpc::Message::getTree, {}, nullptr, record);
    ipc.request(SwayIpc::Message::getConfig, {}, nullptr, record);
    QLocalSocket *peer = accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(readRequest(peer));

    // The first reply a byte at a time, the other two in one write.
    const QByteArray first = reply(7, R"({"major":1})");
    for (char byte : first) {
        peer->write(&byte, 1);
        peer->flush();
        // Lets the client read between the bytes, so it meets headers and payloads that are cut at
        // every position.
        QTest::qWait(1);
    }
    peer->write(reply(4, R"({"id":1})") + reply(9, R"({"config":""})"));
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 5000)) << answers.join(' ').toStdString();
    EXPECT_EQ(answers, (QStringList{R"({"major":1})", R"({"id":1})", R"({"config":""})"}));
    EXPECT_TRUE(ipc.isConnected());
}

TEST_F(SwayIpcFraming, BadFramesEndTheConnectionAndAreReportedOnce)
{
    // In the last row the first reply answers the request and the second has no request left to go
    // to.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"wrong magic", QByteArray("i3-ipX") + QByteArray(8, '\0')},
        {"huge length", QByteArray("i3-ipc") + QByteArray::fromHex("f0ffffff00000000")},
        {"not JSON", reply(0, "[{\"success\": tru")},
        {"event on the request connection", reply(0x80000005u, "{}")},
        {"a reply nobody asked for", reply(0, "[]") + reply(0, "[]")},
    };
    for (const auto &c : cases) {
        SwayIpc ipc(path);
        QSignalSpy lost(&ipc, &SwayIpc::lost);
        // Counts the answers without a document, so the check for 1 below also catches a request
        // that is answered twice.
        int nothing = 0;
        ipc.request(SwayIpc::Message::runCommand, "nop", nullptr, [&](const std::optional<QJsonDocument> &r) {
            if (!r)
                ++nothing;
        });
        QLocalSocket *peer = accept();
        ASSERT_TRUE(peer) << c.name;
        ASSERT_TRUE(readRequest(peer)) << c.name;
        peer->write(c.bytes);
        peer->flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ipc.isConnected(); }, 5000)) << c.name;
        // The peer going away afterwards is not a second report.
        peer->abort();
        // Gives a second report time to arrive; without this the count could be taken too early.
        QTest::qWait(20);
        EXPECT_EQ(lost.count(), 1) << c.name;
        // That case is left out because its request got a proper reply before the connection
        // ended.
        if (std::string(c.name) != "a reply nobody asked for") {
            EXPECT_EQ(nothing, 1) << c.name;
        }

        // Later requests are answered with nothing.
        bool answered = false;
        // A request on a lost connection must still call back, or its caller would wait forever.
        ipc.request(SwayIpc::Message::getTree, {}, nullptr, [&](const std::optional<QJsonDocument> &r) {
            answered = !r.has_value();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000)) << c.name;
        delete peer;
    }
}

// The subscription waits for its answer, so this peer runs on a thread of
// its own: it answers the subscription, sends an event in two pieces, then
// goes away.
TEST(SwayIpcEvents, EventsArriveWholeAndAVanishingPeerIsReportedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sway.sock"));
    // Keeps the client from connecting before the socket exists.
    std::promise<void> listening;
    // Keeps the peer from hanging up before the client has seen the event.
    std::promise<void> eventSeen;
    std::thread peer([&] {
        QLocalServer server;
        server.listen(path);
        listening.set_value();
        QList<QLocalSocket *> connections;
        // The client opens two connections, one for requests and one for events. The later one is
        // taken as the subscriber.
        while (connections.size() < 2 && server.waitForNewConnection(5000))
            connections << server.nextPendingConnection();
        if (connections.size() < 2)
            return;
        QLocalSocket *subscriber = connections.last();
        // This thread runs no event loop, so reads and writes here move only inside the waitFor
        // calls.
        while (subscriber->bytesAvailable() < SwayIpc::headerSize && subscriber->waitForReadyRead(5000)) {
        }
        const QByteArray event = reply(0x80000005u, R"({"change":"run"})");
        // Nine bytes end within the event's header, and they travel with the subscription's
        // answer. The client has to keep this rest until the remainder comes.
        subscriber->write(reply(2, R"({"success":true})") + event.left(9));
        subscriber->waitForBytesWritten(5000);
        subscriber->write(event.mid(9));
        subscriber->waitForBytesWritten(5000);
        // Bounded, so the thread ends even if the signal does not come.
        eventSeen.get_future().wait_for(std::chrono::seconds(10));
        for (QLocalSocket *connection : connections) {
            connection->abort();
            delete connection;
        }
    });
    listening.get_future().wait();

    SwayIpc ipc(path);
    QSignalSpy lost(&ipc, &SwayIpc::lost);
    QList<QJsonObject> events;
    QObject::connect(&ipc, &SwayIpc::event, &ipc, [&](SwayIpc::Event type, const QJsonObject &payload) {
        if (type == SwayIpc::Event::binding)
            events << payload;
    });
    // Blocks until the peer has answered, which is why the peer could not run on this thread.
    ipc.subscribe({QStringLiteral("binding")});
    EXPECT_TRUE(ipc.isConnected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 5000));
    eventSeen.set_value();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().value(QStringLiteral("change")).toString(), QStringLiteral("run"));

    // Both connections end: one report.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ipc.isConnected(); }, 5000));
    peer.join();
    // Both connections were cut; this leaves time for a second report to show up before counting.
    QTest::qWait(20);
    EXPECT_EQ(lost.count(), 1);
}

} // namespace
