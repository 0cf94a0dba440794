// Which way a lone Control tap reaches Varnelo on the running KWin, and the
// KWin 6 way end to end over D-Bus: the tap source registers its shortcut
// with a stand-in for kglobalaccel on a private bus of the test's own, reports
// one tap per globalShortcutPressed of its action, leaves a shortcut of
// someone else's on Control alone as it is, and takes its own away again.
#include "KGlobalAccelShortcut.h"
#include "KWinTapMechanism.h"
#include "KWinTapSource.h"
#include "QtPrinters.h"
#include "SecretServiceSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// A key sequence as kglobalaccel sends it over D-Bus: "(ai)", four keys,
// the unused ones 0.
// (Outside the anonymous namespace: QtDBus finds a slot's parameter types
// by their names.)
struct FakeKeySequence
{
    // It holds as many keys as the sender gave, so a single-key value such as {0x10000020} is
    // valid here and only becomes four keys when it is streamed out.
    QList<int> keys;
    friend bool operator==(const FakeKeySequence &, const FakeKeySequence &) = default;
};

// This makes the type known to Qt's meta-object system. QtDBus can stream it, alone or in a list,
// only after run() has also passed both forms to qDBusRegisterMetaType.
Q_DECLARE_METATYPE(FakeKeySequence)

QDBusArgument &operator<<(QDBusArgument &argument, const FakeKeySequence &sequence)
{
    // The padding is done on a copy because the sequence is const. {0x10000020} goes out as
    // [0x10000020, 0, 0, 0], while a sequence of four or more keys is sent unchanged.
    QList<int> four = sequence.keys;
    while (four.size() < 4)
        four << 0;
    argument.beginStructure();
    argument << four;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, FakeKeySequence &sequence)
{
    // The read must mirror the write: one structure holding one integer array. The array's length
    // is not checked, so the log shows exactly as many keys as the caller sent.
    argument.beginStructure();
    argument >> sequence.keys;
    argument.endStructure();
    return argument;
}

namespace {

// What the stand-in was asked, one line per call.
class CallLog
{
public:
    void add(const QString &line)
    {
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    QStringList lines() const
    {
        // Returns a copy made under the lock, so a test can go through it while further calls are
        // being logged.
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// kglobalaccel's component object, which announces the presses.
class FakeComponent : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kglobalaccel.Component")
public:
    // Invokable so that KGlobalAccelPeer::press() can reach it by name across threads. The
    // component and action are passed on unchecked, which lets a test announce presses that are
    // not Varnelo's.
    Q_INVOKABLE void press(const QString &component, const QString &action)
    {
        emit globalShortcutPressed(component, action, 0);
    }

signals:
    Q_SCRIPTABLE void globalShortcutPressed(const QString &componentUnique, const QString &actionUnique,
                                            qlonglong timestamp);
};

// kglobalaccel's main object: a registry of one action. `held` is an action
// of another component that has Control alone; `usersKeys` the keys the
// user gave Varnelo's action in an earlier session.
class FakeKGlobalAccel : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")
public:
    // The log is held by reference and belongs to the peer, so it outlives this object, which
    // exists only inside run().
    FakeKGlobalAccel(CallLog &log, QStringList held, QList<int> usersKeys)
        : m_log(log), m_held(std::move(held)), m_usersKeys(std::move(usersKeys))
    {
    }

public Q_SLOTS:
    Q_SCRIPTABLE void doRegister(const QStringList &actionId)
    {
        m_log.add(QStringLiteral("doRegister ") + actionId.join(QLatin1Char('|')));
    }
    // The reply decides how the registration ends, and the order of the checks matters. Flag bit 8
    // gets the requested keys back whatever the test set up. Without it, keys of the user's win,
    // then a foreign holder yields an empty list, and otherwise the request is granted. For the
    // flags 8 and then 2 that the first test expects, the second reply is the one that differs
    // between tests.
    Q_SCRIPTABLE QList<FakeKeySequence> setShortcutKeys(const QStringList &actionId, const QList<FakeKeySequence> &keys, uint flags)
    {
        QStringList written;
        for (const FakeKeySequence &sequence : keys) {
            QStringList parts;
            for (int key : sequence.keys)
                parts << QStringLiteral("0x%1").arg(key, 0, 16);
            written << parts.join(QLatin1Char(','));
        }
        // Only the second part of the action id is logged, and value() gives an empty string if
        // the id is shorter. Keys are joined by commas and sequences by semicolons, so one
        // sequence of Control alone reads "tap-control [0x4000000,0x0,0x0,0x0] 2".
        m_log.add(QStringLiteral("setShortcutKeys %1 [%2] %3").arg(actionId.value(1), written.join(QLatin1Char(';')))
                      .arg(flags));
        if (flags & 8)
            return keys;
        if (!m_usersKeys.isEmpty())
            return {FakeKeySequence{m_usersKeys}};
        if (!m_held.isEmpty())
            return {};
        return keys;
    }
    Q_SCRIPTABLE QDBusObjectPath getComponent(const QString &component)
    {
        m_log.add(QStringLiteral("getComponent ") + component);
        // For "varnelo" this gives /component/varnelo, the path under which run() registers the
        // FakeComponent. If the two differed, the source would listen on an object that announces
        // nothing.
        return QDBusObjectPath(QStringLiteral("/component/") + component);
    }
    // Answers with the same holder for any key; just the first key of the sequence is logged. An
    // empty list means nobody holds it.
    Q_SCRIPTABLE QStringList actionList(const FakeKeySequence &key)
    {
        m_log.add(QStringLiteral("actionList 0x%1").arg(key.keys.value(0), 0, 16));
        return m_held;
    }
    // The reply is empty even when the peer was given keys of the user's; those are handed out
    // through setShortcutKeys() alone.
    Q_SCRIPTABLE QList<FakeKeySequence> shortcutKeys(const QStringList &actionId)
    {
        m_log.add(QStringLiteral("shortcutKeys ") + actionId.value(1));
        return {};
    }
    // Reports success without changing any state, so a later press() is still announced. The first
    // test relies on this to see whether a stopped source stays silent.
    Q_SCRIPTABLE bool unregister(const QString &component, const QString &action)
    {
        m_log.add(QStringLiteral("unregister %1|%2").arg(component, action));
        return true;
    }
    Q_SCRIPTABLE void setInactive(const QStringList &actionId)
    {
        m_log.add(QStringLiteral("setInactive ") + actionId.join(QLatin1Char('|')));
    }

private:
    CallLog &m_log;
    QStringList m_held;
    QList<int> m_usersKeys;
};

// The stand-in runs on a thread of its own, so that it answers while the
// code under test waits for its replies.
class KGlobalAccelPeer : public QThread
{
public:
    // The thread starts in the body, when the members that run() uses are already constructed. The
    // constructor then blocks until run() has tried to publish its objects, so a test can call
    // isServing() and press() at once.
    KGlobalAccelPeer(QString address, QStringList held = {}, QList<int> usersKeys = {})
        : m_address(std::move(address)), m_held(std::move(held)), m_usersKeys(std::move(usersKeys))
    {
        start();
        m_ready.acquire();
    }
    // The thread has to end here, before the members are destroyed, because run() uses the log,
    // the semaphore and the address.
    ~KGlobalAccelPeer() override
    {
        quit();
        wait();
    }

    bool isServing() const { return m_serving; }
    QStringList calls() const { return m_log.lines(); }
    void press(const QString &component, const QString &action)
    {
        // The component lives on the peer's thread, so the call is queued there and returns before
        // the signal is sent. Tests therefore have to wait for its effect.
        QMetaObject::invokeMethod(m_component, "press", Qt::QueuedConnection, Q_ARG(QString, component),
                                  Q_ARG(QString, action));
    }

protected:
    void run() override
    {
        qDBusRegisterMetaType<FakeKeySequence>();
        qDBusRegisterMetaType<QList<FakeKeySequence>>();
        {
            // The connection has a name of its own, separate from the fixture's, so calls and
            // signals really travel over the bus. The inner scope ends the connection object and
            // both exported objects before the name is disconnected below.
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("kglobalaccel-peer"));
            FakeKGlobalAccel accel(m_log, m_held, m_usersKeys);
            FakeComponent component;
            m_component = &component;
            // The service name is claimed last, so whoever sees org.kde.kglobalaccel on the bus
            // already finds both objects. A failed step skips the ones after it and leaves
            // m_serving false.
            m_serving = bus.registerObject(QStringLiteral("/kglobalaccel"), &accel,
                                           QDBusConnection::ExportScriptableSlots)
                && bus.registerObject(QStringLiteral("/component/varnelo"), &component,
                                      QDBusConnection::ExportScriptableSignals)
                && bus.registerService(QStringLiteral("org.kde.kglobalaccel"));
            // Released after m_component and m_serving are set, so the constructor's thread sees
            // both. It is also released when registration failed, as the constructor would
            // otherwise wait for ever.
            m_ready.release();
            exec();
            bus.unregisterService(QStringLiteral("org.kde.kglobalaccel"));
            bus.unregisterObject(QStringLiteral("/kglobalaccel"));
            bus.unregisterObject(QStringLiteral("/component/varnelo"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("kglobalaccel-peer"));
    }

private:
    QString m_address;
    QStringList m_held;
    QList<int> m_usersKeys;
    CallLog m_log;
    FakeComponent *m_component = nullptr;
    bool m_serving = false;
    QSemaphore m_ready;
};

// Checks the decision on given facts alone, without a bus or a running KWin.
TEST(KWinTapMechanism, ChoosesByTheKWinThatRuns)
{
    using KWinTapMechanism::Kind;
    struct Case
    {
        const char *name;
        KWinTapMechanism::Facts facts;
        // Empty when the facts do not reveal a generation.
        std::optional<int> generation;
        Kind kind;
    };
    // The facts are the plugin names followed by the support information text. The first two rows
    // decide by names alone, the next two by the "KWin version:" line when there are no names.
    // With neither, the generation stays unknown and the choice falls back to the modifier-only
    // entry, as for KWin 5.
    const Case cases[] = {
        {"KWin 5's plugins", {{QStringLiteral("kwin5_plugin_krunner"), QStringLiteral("kwin5_plugin_screencast")}, {}},
         5, Kind::modifierOnlyEntry},
        {"KWin 6's plugins", {{QStringLiteral("kwin_plugin_krunner"), QStringLiteral("screencast")}, {}}, 6,
         Kind::globalShortcut},
        {"no plugins, KWin 6.3", {{}, QStringLiteral("KWin Support Information:\n\nVersion\n=======\nKWin version: 6.3.6\n")},
         6, Kind::globalShortcut},
        {"no plugins, KWin 5.27", {{}, QStringLiteral("Version\n=======\nKWin version: 5.27.5\nQt Version: 5.15.8\n")},
         5, Kind::modifierOnlyEntry},
        {"KWin said nothing", {{}, {}}, std::nullopt, Kind::modifierOnlyEntry},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KWinTapMechanism::generation(c.facts), c.generation) << c.name;
        EXPECT_EQ(KWinTapMechanism::choose(c.facts), c.kind) << c.name;
    }
}

class KGlobalAccelTaps : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use the bus without
    // checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(session.isReady()) << session.failure().toStdString();
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(session.busAddress(),
                                                                              QStringLiteral("varnelo-under-test")));
        ASSERT_TRUE(bus->isConnected());
    }
    void TearDown() override
    {
        // Connections are cached by name. Without the disconnect, the next test in this process
        // would get this test's connection back instead of one to its own new bus.
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("varnelo-under-test"));
    }

    // A tap source on the private bus that uses kglobalaccel, with a global
    // monitor counting the Control presses and releases it reports.
    std::unique_ptr<KWinTapSource> tapSource()
    {
        // The last argument fixes the mechanism, so these tests do not depend on what a KWin would
        // answer, and kwinrc lies in the temporary folder, away from the user's own.
        auto source = std::make_unique<KWinTapSource>(
            [] { return false; }, QDir(home.path()).filePath(QStringLiteral("kwinrc")), *bus,
            [](const QDBusConnection &) { return KWinTapMechanism::Kind::globalShortcut; });
        // A tap arrives as two flagsChanged events: one with the command flag set, counted as a
        // press, and one without it, counted as a release. A complete tap thus raises both
        // counters by one.
        source->addGlobalMonitor(EventMask::flagsChanged, &context, [this](const InputEvent &event) {
            (event.modifierFlags & ModifierFlag::command ? presses : releases)++;
        });
        return source;
    }

    SecretServiceSession session{SecretServiceSession::Keyring::none};
    std::unique_ptr<QDBusConnection> bus;
    QTemporaryDir home;
    QObject context;
    int presses = 0;
    int releases = 0;
};

TEST_F(KGlobalAccelTaps, RegistersControlAloneReportsEachPressAndUnregistersOnStop)
{
    // The peer has to serve before the source is created, since the source is expected to be bound
    // straight after construction. Being declared first, it is also destroyed last and can still
    // answer the source's final calls.
    KGlobalAccelPeer peer(session.busAddress());
    ASSERT_TRUE(peer.isServing());
    auto source = tapSource();
    EXPECT_EQ(source->state(), KWinTapSource::State::bound) << source->status().toStdString();
    EXPECT_EQ(source->mechanism(), KWinTapMechanism::Kind::globalShortcut);
    EXPECT_TRUE(source->status().contains(QStringLiteral("kglobalaccel"))) << source->status().toStdString();
    const QString id = KGlobalAccelShortcut::actionId().join(QLatin1Char('|'));
    // The whole conversation is compared, so an extra, missing or reordered call fails too.
    // Control alone travels as 0x4000000 followed by three unused keys.
    EXPECT_EQ(peer.calls(), (QStringList{QStringLiteral("doRegister ") + id,
                                         QStringLiteral("setShortcutKeys tap-control [0x4000000,0x0,0x0,0x0] 8"),
                                         QStringLiteral("setShortcutKeys tap-control [0x4000000,0x0,0x0,0x0] 2"),
                                         QStringLiteral("getComponent varnelo")}));

    // One tap per press of Varnelo's action; another action's presses are not taps.
    peer.press(QStringLiteral("varnelo"), QStringLiteral("tap-control"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1 && releases == 1; }, 5000));
    // Each of these two differs from Varnelo's action in one part, the action or the component.
    // They are sent before the real press, so they have been announced by the time that one
    // arrives.
    peer.press(QStringLiteral("varnelo"), QStringLiteral("something-else"));
    peer.press(QStringLiteral("kwin"), QStringLiteral("tap-control"));
    peer.press(QStringLiteral("varnelo"), QStringLiteral("tap-control"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 2; }, 5000));
    // Had a wrong press been counted, the wait above could have ended early at 2. The pause lets
    // stragglers arrive, so the exact counts below would expose them.
    QTest::qWait(200);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(releases, 2);

    source->stop();
    EXPECT_EQ(peer.calls().last(), QStringLiteral("unregister varnelo|tap-control"));
    EXPECT_EQ(source->state(), KWinTapSource::State::stopped);
    peer.press(QStringLiteral("varnelo"), QStringLiteral("tap-control"));
    QTest::qWait(200);
    EXPECT_EQ(presses, 2) << "a tap came after the source stopped";
}

TEST_F(KGlobalAccelTaps, ControlHeldByAnotherShortcutStaysItsOwn)
{
    // The four strings come back from actionList() as they are. The status is expected to name the
    // holder by the last two, as "KWin: Toggle Overview".
    KGlobalAccelPeer peer(session.busAddress(), {QStringLiteral("kwin"), QStringLiteral("Overview"),
                                                 QStringLiteral("KWin"), QStringLiteral("Toggle Overview")});
    ASSERT_TRUE(peer.isServing());
    auto source = tapSource();
    EXPECT_EQ(source->state(), KWinTapSource::State::userBindsControl);
    EXPECT_TRUE(source->status().contains(QStringLiteral("KWin: Toggle Overview"))) << source->status().toStdString();
    EXPECT_TRUE(peer.calls().contains(QStringLiteral("actionList 0x4000000")));
    peer.press(QStringLiteral("varnelo"), QStringLiteral("tap-control"));
    QTest::qWait(200);
    EXPECT_EQ(presses, 0);
    // Only Varnelo's own keyless action goes; nothing else is asked of kglobalaccel.
    source.reset();
    // Read after the source is destroyed, so the calls made on the way out are included. The
    // filter is case-sensitive and looks for "kwin" anywhere in a line, which would catch a call
    // that names the holder's component.
    const QStringList calls = peer.calls();
    EXPECT_EQ(calls.last(), QStringLiteral("unregister varnelo|tap-control"));
    EXPECT_EQ(calls.filter(QStringLiteral("kwin")).size(), 0) << calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(KGlobalAccelTaps, KeysTheUserChoseAreKeptForTheNextStart)
{
    const int metaSpace = 0x10000000 | 0x20; // Qt::MetaModifier | Qt::Key_Space
    KGlobalAccelPeer peer(session.busAddress(), {}, {metaSpace});
    ASSERT_TRUE(peer.isServing());
    auto source = tapSource();
    EXPECT_EQ(source->state(), KWinTapSource::State::bound);
    EXPECT_FALSE(source->status().contains(QStringLiteral("Control alone"))) << source->status().toStdString();
    source->stop();
    // Setting the action inactive instead of unregistering it is what keeps the user's keys, in
    // contrast to the first test, where the action is unregistered.
    EXPECT_EQ(peer.calls().last(), QStringLiteral("setInactive ") + KGlobalAccelShortcut::actionId().join(QLatin1Char('|')));
}

TEST_F(KGlobalAccelTaps, WithoutKGlobalAccelNoTapsAndStatusSaysSo)
{
    // No peer is started, so nobody owns the service name on the private bus, and a kglobalaccel
    // of the desktop's own cannot answer in its place.
    auto source = tapSource();
    EXPECT_EQ(source->state(), KWinTapSource::State::failed);
    EXPECT_TRUE(source->status().contains(QStringLiteral("kglobalaccel"))) << source->status().toStdString();
}

} // namespace

#include "KWinTapMechanismTest.moc"
