// Measures the running application in a GNOME session the way it is used
// (run it under tests/e2e/run-gnome-session with Varnelo's extension):
//   - resident memory while idle with the panel created, after it was shown,
//     and after it was shown and hidden;
//   - wake-ups while idle (context switches of every thread);
//   - time from the second tap's key release to the panel's first frame:
//     the test helper extension reports when GNOME Shell has drawn a
//     window's first frame.
// The taps come from the test helper's virtual keyboard; Varnelo's extension
// reports them to Varnelo as it does for a keyboard's.
//
//   tests/e2e/run-gnome-session --timeout 400 --extension "$PWD"/build/gnome-shell-extension/legacy/shell@varnelo.app --
//       "$PWD"/build/bench/app/app_bench_gnome [--idle-seconds 60] [--rounds 15]
// (the extension's "module" form on GNOME Shell 45 and later).
#include "BenchProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <ctime>

using namespace BenchProcess;

namespace {

const QString helperService = QStringLiteral("app.varnelo.TestShell");
const QString helperPath = QStringLiteral("/app/varnelo/TestShell");

// Microseconds of the monotonic clock, as GLib counts them.
qint64 monotonicUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// One key of the helper's Keys call: (code, pressed).
struct KeyStroke
{
    uint code = 0;
    bool pressed = false;
};

QDBusArgument &operator<<(QDBusArgument &argument, const KeyStroke &stroke)
{
    argument.beginStructure();
    argument << stroke.code << stroke.pressed;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, KeyStroke &stroke)
{
    argument.beginStructure();
    argument >> stroke.code >> stroke.pressed;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(KeyStroke)

namespace {

// The test helper extension: its keyboard, its window list and its word when
// a window's first frame is on screen.
class TestShell : public QObject
{
    Q_OBJECT
public:
    TestShell() : m_bus(QDBusConnection::sessionBus())
    {
        qDBusRegisterMetaType<KeyStroke>();
        qDBusRegisterMetaType<QList<KeyStroke>>();
        m_bus.connect(helperService, helperPath, helperService, QStringLiteral("WindowShown"), this,
                      SLOT(onWindowShown(int, qint64)));
    }

    bool isReady()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(helperService, helperPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << helperService << QStringLiteral("Ready");
        const QDBusReply<QDBusVariant> reply = m_bus.call(get);
        return reply.isValid() && reply.value().variant().toBool();
    }

    // Presses (true) or releases an evdev key; answers once the shell has it.
    void key(uint code, bool pressed)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(helperService, helperPath, helperService,
                                                           QStringLiteral("Keys"));
        call << QVariant::fromValue(QList<KeyStroke>{{code, pressed}});
        m_bus.call(call);
    }

    // Whether a window of `pid` is open, and whether it has the keyboard.
    struct WindowState
    {
        bool open = false;
        bool focused = false;
    };
    WindowState windowOf(qint64 pid)
    {
        const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(helperService, helperPath, helperService,
                                                                             QStringLiteral("Windows")));
        WindowState state;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return state;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString title;
            QString wmClass;
            int windowPid = 0;
            bool focused = false;
            uint clientType = 0;
            int x = 0, y = 0, width = 0, height = 0;
            list.beginStructure();
            list >> title >> wmClass >> windowPid >> focused >> clientType >> x >> y >> width >> height;
            list.endStructure();
            if (windowPid == pid) {
                state.open = true;
                state.focused = state.focused || focused;
            }
        }
        list.endArray();
        return state;
    }

    // pid -> when its last window's first frame was on screen (monotonic µs).
    QMap<qint64, qint64> shownAt;

private slots:
    void onWindowShown(int pid, qint64 timeUs) { shownAt[pid] = timeUs; }

private:
    QDBusConnection m_bus;
};

constexpr uint controlKey = 29; // KEY_LEFTCTRL
constexpr uint escapeKey = 1;   // KEY_ESC

Run measure(int idleSeconds, int rounds, TestShell &shell)
{
    Run run;
    Process editor;
    editor.start(QStringLiteral(VARNELO_BENCH_EDITOR),
                 {QStringLiteral("--title"), QStringLiteral("Bench"), QStringLiteral("--text"),
                  QStringLiteral("ami kal office e ashte parbo na\nsecond line\n"), QStringLiteral("--select"),
                  QStringLiteral("0,30")},
                 {{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")},
                  {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
                  {QStringLiteral("WAYLAND_DISPLAY"), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                                                          .filePath(qEnvironmentVariable("WAYLAND_DISPLAY"))}});
    const qint64 editorPid = editor.process.processId();
    processEventsUntil([&] { return shell.windowOf(editorPid).focused; }, 15000);

    // Varnelo reads GNOME's settings (its extension's switch) from the
    // session's dconf, and listens in the session's runtime folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    Process varnelo;
    varnelo.start(QStringLiteral(VARNELO_EXECUTABLE), {},
                  {{QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")},
                   {QStringLiteral("XDG_RUNTIME_DIR"), runtime}});
    const qint64 pid = varnelo.process.processId();
    const QString socket = QDir(runtime).filePath(QStringLiteral("varnelo.socket"));
    if (!processEventsUntil([&] { return QFileInfo::exists(socket); }, 15000)) {
        std::fprintf(stderr, "Varnelo did not start.\n");
        return run;
    }
    pause(3000);
    run.idleKiB = residentKiB(pid);

    if (idleSeconds > 0) {
        const auto before = switches(pid);
        QThread::sleep(unsigned(idleSeconds));
        const auto after = switches(pid);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            run.idleSwitches[it.key()] = it.value() - before.value(it.key());
    }

    for (int round = 0; round < rounds; ++round) {
        processEventsUntil([&] { return shell.windowOf(editorPid).focused; }, 2000);
        pause(400); // a pause the hotkey detector sees as the end of typing
        shell.shownAt.remove(pid);
        shell.key(controlKey, true);
        pause(60);
        shell.key(controlKey, false);
        pause(100);
        shell.key(controlKey, true);
        pause(60);
        const qint64 released = monotonicUs();
        shell.key(controlKey, false);
        if (!processEventsUntil([&] { return shell.shownAt.contains(pid); }, 3000)) {
            std::fprintf(stderr, "round %d: no panel within 3 s\n", round + 1);
            continue;
        }
        run.latenciesMs.push_back(double(shell.shownAt.value(pid) - released) / 1e3);
        pause(300);
        if (round == 0)
            run.shownKiB = residentKiB(pid);
        shell.key(escapeKey, true);
        shell.key(escapeKey, false);
        if (!processEventsUntil([&] { return !shell.windowOf(pid).open; }, 3000))
            std::fprintf(stderr, "round %d: the panel did not close\n", round + 1);
        pause(100);
    }
    run.shownKiB = std::max(run.shownKiB, residentKiB(pid));
    pause(1000);
    run.hiddenKiB = residentKiB(pid);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption idle(QStringLiteral("idle-seconds"), QStringLiteral("Idle period to watch."),
                                  QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Panel openings to time."),
                                    QStringLiteral("n"), QStringLiteral("15"));
    parser.addOptions({idle, rounds});
    parser.process(app);

    TestShell shell;
    if (!shell.isReady()) {
        std::fprintf(stderr, "No GNOME test session: run this under tests/e2e/run-gnome-session.\n");
        return 1;
    }
    const Run run = measure(parser.value(idle).toInt(), parser.value(rounds).toInt(), shell);
    report("GNOME, Qt Quick software renderer (Varnelo's default):", run);
    return run.latenciesMs.empty() ? 1 : 0;
}

#include "GnomeAppBench.moc"
