// Measures the running application in a Plasma session the way it is used
// (run it under tests/e2e/run-kwin-session):
//   - resident memory while idle with the panel created, after it was shown,
//     and after it was shown and hidden;
//   - wake-ups while idle (context switches of every thread);
//   - time from the second tap's key release to the panel's first frame:
//     KWin adds a Wayland window once its first frame arrives, and the
//     benchmark's own KWin script reports it then.
// The taps come through KDE's fake input, as from the test keyboard (KWin
// offers it only to programs it has a desktop file for: --trust gives the
// benchmark one, and the build's Varnelo, which pastes through it, another);
// KWin reports each tap to Varnelo the way it offers (see KWinTapMechanism).
//
//   tests/e2e/run-kwin-session --timeout 400 --trust "$PWD"/build/bench/app/app_bench_kwin --trust "$PWD"/build/src/app/varnelo -- "$PWD"/build/bench/app/app_bench_kwin [--idle-seconds 60] [--rounds 15]
#include "BenchProcess.h"
#include "KWinBridge.h"
#include "VirtualKeyboard.h"
#include "WaylandConnection.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace BenchProcess;

namespace {

QString windowIdOf(const KWinBridge &bridge, qint64 pid)
{
    for (const QJsonValue &window : bridge.windows()) {
        if (window.toObject().value(QStringLiteral("pid")).toInteger() == pid)
            return window.toObject().value(QStringLiteral("id")).toString();
    }
    return {};
}

Run measure(int idleSeconds, int rounds, KWinBridge &bridge, VirtualKeyboard &keyboard)
{
    Run run;
    const auto control = keyboard.strokeFor(XKB_KEY_Control_L);
    const auto escape = keyboard.strokeFor(XKB_KEY_Escape);
    if (!control || !escape)
        return run;

    // Windows as KWin adds them, by process.
    QMap<qint64, qint64> mappedAt; // pid -> nanoseconds on `clock`
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&bridge, &KWinBridge::windowsChanged, &bridge, [&](const QJsonArray &windows) {
        const qint64 now = clock.nsecsElapsed();
        QMap<qint64, qint64> mapped;
        for (const QJsonValue &window : windows) {
            const qint64 pid = window.toObject().value(QStringLiteral("pid")).toInteger();
            mapped[pid] = mappedAt.value(pid, now);
        }
        mappedAt = mapped;
    });

    const QString display =
        QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(qEnvironmentVariable("WAYLAND_DISPLAY"));
    Process editor;
    editor.start(QStringLiteral(VARNELO_BENCH_EDITOR),
                 {QStringLiteral("--title"), QStringLiteral("Bench"), QStringLiteral("--text"),
                  QStringLiteral("ami kal office e ashte parbo na\nsecond line\n"), QStringLiteral("--select"),
                  QStringLiteral("0,30")},
                 {{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")},
                  {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
                  {QStringLiteral("WAYLAND_DISPLAY"), display}});
    const qint64 editorPid = editor.process.processId();
    processEventsUntil([&] { return mappedAt.contains(editorPid); }, 15000);

    // Varnelo adds its entry to the session's kwinrc, where KWin reads it.
    Process varnelo;
    varnelo.start(QStringLiteral(VARNELO_EXECUTABLE), {},
                  {{QStringLiteral("QT_QPA_PLATFORM"), QString()},
                   {QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")},
                   {QStringLiteral("WAYLAND_DISPLAY"), display}});
    const qint64 pid = varnelo.process.processId();
    const QString socket = varnelo.dir.filePath(QStringLiteral("runtime/varnelo.socket"));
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
        bridge.send({{QStringLiteral("activate"), windowIdOf(bridge, editorPid)}});
        processEventsUntil(
            [&] { return bridge.activeWindow().value(QStringLiteral("pid")).toInteger() == editorPid; }, 2000);
        pause(400); // a pause the hotkey detector sees as the end of typing
        mappedAt.remove(pid);
        for (int tap = 0; tap < 2; ++tap) {
            if (tap == 1)
                pause(100);
            keyboard.press(control->key);
            pause(60);
            keyboard.release(control->key);
        }
        const qint64 released = clock.nsecsElapsed();
        if (!processEventsUntil([&] { return mappedAt.contains(pid); }, 3000)) {
            std::fprintf(stderr, "round %d: no panel within 3 s\n", round + 1);
            continue;
        }
        run.latenciesMs.push_back(double(mappedAt.value(pid) - released) / 1e6);
        pause(300);
        if (round == 0)
            run.shownKiB = residentKiB(pid);
        keyboard.press(escape->key);
        keyboard.release(escape->key);
        if (!processEventsUntil([&] { return !mappedAt.contains(pid); }, 3000))
            std::fprintf(stderr, "round %d: the panel did not close\n", round + 1);
    }
    run.shownKiB = std::max(run.shownKiB, residentKiB(pid));
    pause(1000);
    run.hiddenKiB = residentKiB(pid);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // The benchmark's own Qt runs without a window system; it speaks
    // Wayland and KWin's D-Bus interfaces itself.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption idle(QStringLiteral("idle-seconds"), QStringLiteral("Idle period to watch."),
                                  QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Panel openings to time."),
                                    QStringLiteral("n"), QStringLiteral("15"));
    parser.addOptions({idle, rounds});
    parser.process(app);

    KWinBridge bridge;
    auto connection = WaylandConnection::open();
    if (!connection || !bridge.start()) {
        std::fprintf(stderr, "No KWin session: run this under tests/e2e/run-kwin-session.\n");
        return 1;
    }
    VirtualKeyboard keyboard(*connection);
    if (!keyboard.isAvailable()) {
        std::fprintf(stderr, "KWin offers no fake input.\n");
        return 1;
    }
    const Run run = measure(parser.value(idle).toInt(), parser.value(rounds).toInt(), bridge, keyboard);
    report("KWin, Qt Quick software renderer (Varnelo's default):", run);
    return run.latenciesMs.empty() ? 1 : 0;
}
