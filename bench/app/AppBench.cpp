// Measures the running application the way it is used, on the X display of
// the session it runs in (run it under tests/e2e/run-session --tray):
//   - resident memory while idle with the panel created, after it was shown,
//     and after it was shown and hidden;
//   - wake-ups while idle for 60 seconds (context switches of every thread);
//   - time from the second tap's key release to the panel's first frame on
//     screen, selection capture included: the X server's DAMAGE extension
//     reports when Varnelo first draws into the panel's window (the window
//     has no background of its own, so mapping it draws nothing).
//
//   tests/e2e/run-session --tray --timeout 400 -- build/bench/app/app_bench [--idle-seconds 60] [--rounds 15]
#include "BenchProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace BenchProcess;

namespace {

class Display_
{
public:
    Display_() : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        // Windows come and go while the benchmark watches them.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        int error = 0;
        m_hasDamage = XDamageQueryExtension(m_display, &m_damageEvent, &error);
        // New top-level windows (Varnelo's panel among them) are watched for
        // drawing from their creation on.
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
    }
    bool hasDamage() const { return m_hasDamage; }

    // Reads the X events that arrived: a new window gets a damage object, a
    // window drawn into is noted with the time.
    void pump(const QElapsedTimer &clock)
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == CreateNotify) {
                const Window window = event.xcreatewindow.window;
                m_damage[window] = XDamageCreate(m_display, window, XDamageReportNonEmpty);
            } else if (event.type == m_damageEvent + XDamageNotify) {
                const auto &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
                m_drawnAt.try_emplace(notify.drawable, clock.nsecsElapsed());
                XDamageSubtract(m_display, notify.damage, None, None);
            }
        }
    }
    // Forgets what was drawn so far.
    void forgetDrawing() { m_drawnAt.clear(); }
    // When `window` was first drawn into since forgetDrawing(), on pump()'s clock.
    std::optional<qint64> drawnAt(Window window) const
    {
        const auto it = m_drawnAt.find(window);
        return it == m_drawnAt.end() ? std::nullopt : std::optional<qint64>(it->second);
    }
    ~Display_()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display *get() const { return m_display; }

    void tapControl()
    {
        // The XSync after the press makes the server handle it before the 60 ms hold begins.
        // Without it both events could wait in Xlib's buffer and arrive together, with no hold
        // between them.
        const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
        XTestFakeKeyEvent(m_display, control, True, 0);
        XSync(m_display, False);
        QThread::msleep(60);
        XTestFakeKeyEvent(m_display, control, False, 0);
        XSync(m_display, False);
    }
    void key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XSync(m_display, False);
    }

    // The viewable top-level client window of `pid` larger than 100 pixels.
    std::optional<Window> windowOf(qint64 pid)
    {
        // The window manager keeps this list on the root window. Without such a property
        // cardinals() returns nothing, and the result is nullopt.
        const Atom clientList = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        for (Window window : cardinals(DefaultRootWindow(m_display), clientList)) {
            // A window that carries no process id is passed over, which also keeps front() away
            // from an empty vector.
            const auto pids = cardinals(window, pidAtom);
            if (pids.empty() || qint64(pids.front()) != pid)
                continue;
            XWindowAttributes attributes;
            // Only the width is compared: 100 is refused, 101 is accepted.
            if (XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable
                && attributes.width > 100)
                return window;
        }
        return std::nullopt;
    }

private:
    std::vector<unsigned long> cardinals(Window window, Atom property)
    {
        // Accepts a property of whatever type, so the same code reads the window list and the
        // process id. The length of 1024 counts 32-bit units, which limits the result to 1024
        // entries.
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(m_display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success && data && format == 32) {
            // Xlib hands over format 32 data as an array of C longs, 8 bytes each on 64-bit Linux,
            // so a cast to a 32-bit type would misread it.
            const auto *longs = reinterpret_cast<unsigned long *>(data);
            values.assign(longs, longs + count);
        }
        // The buffer belongs to the caller even when its format was refused above.
        if (data)
            XFree(data);
        return values;
    }

    Display *m_display;
    bool m_hasDamage = false;
    int m_damageEvent = 0;
    std::map<Window, Damage> m_damage;
    std::map<Window, qint64> m_drawnAt;
};

Run measure(const QString &backend, int idleSeconds, int rounds, const QString &editorPath, Display_ &display)
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    Process editor;
    editor.start(editorPath, {QStringLiteral("--title"), QStringLiteral("Bench"), QStringLiteral("--text"),
                              QStringLiteral("ami kal office e ashte parbo na\nsecond line\n"),
                              QStringLiteral("--select"), QStringLiteral("0,30"), QStringLiteral("--at"),
                              QStringLiteral("120,140")},
                 {{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}});
    std::optional<Window> editorWindow;
    waitUntil([&] { return (editorWindow = display.windowOf(editor.process.processId())).has_value(); }, 15000, 20);

    QMap<QString, QString> extra;
    if (!backend.isEmpty())
        extra.insert(QStringLiteral("QT_QUICK_BACKEND"), backend);
    Process varnelo;
    varnelo.start(QStringLiteral(VARNELO_EXECUTABLE), {}, extra);
    const qint64 pid = varnelo.process.processId();
    const QString socket = varnelo.dir.filePath(QStringLiteral("runtime/varnelo.socket"));
    if (!waitUntil([&] { return QFileInfo::exists(socket); }, 15000, 20)) {
        std::fprintf(stderr, "Varnelo did not start.\n");
        return run;
    }
    QThread::sleep(3);
    run.idleKiB = residentKiB(pid);

    if (idleSeconds > 0) {
        const auto before = switches(pid);
        QThread::sleep(unsigned(idleSeconds));
        const auto after = switches(pid);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            run.idleSwitches[it.key()] = it.value() - before.value(it.key());
    }

    for (int round = 0; round < rounds; ++round) {
        if (editorWindow) {
            XSetInputFocus(display.get(), *editorWindow, RevertToParent, CurrentTime);
            XRaiseWindow(display.get(), *editorWindow);
            XSync(display.get(), False);
        }
        QThread::msleep(400); // a pause the hotkey detector sees as the end of typing
        display.tapControl();
        QThread::msleep(100);
        const KeyCode control = XKeysymToKeycode(display.get(), XK_Control_L);
        XTestFakeKeyEvent(display.get(), control, True, 0);
        XSync(display.get(), False);
        QThread::msleep(60);
        display.pump(clock);
        display.forgetDrawing();
        XTestFakeKeyEvent(display.get(), control, False, 0);
        XSync(display.get(), False);
        const qint64 released = clock.nsecsElapsed();
        std::optional<Window> panel;
        std::optional<qint64> drawn;
        const bool shown = waitUntil(
            [&] {
                display.pump(clock);
                if (!panel)
                    panel = display.windowOf(pid);
                return panel && (drawn = display.drawnAt(*panel)).has_value();
            },
            3000);
        if (!shown) {
            std::fprintf(stderr, "round %d: no panel within 3 s\n", round + 1);
            continue;
        }
        run.latenciesMs.push_back(double(*drawn - released) / 1e6);
        QThread::msleep(300);
        if (round == 0)
            run.shownKiB = residentKiB(pid);
        display.key(XK_Escape);
        waitUntil([&] { return !display.windowOf(pid); }, 3000, 5);
    }
    run.shownKiB = std::max(run.shownKiB, residentKiB(pid));
    QThread::msleep(1000);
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

    Display_ display;
    if (!display.get()) {
        std::fprintf(stderr, "No X display: run this under tests/e2e/run-session.\n");
        return 1;
    }
    if (!display.hasDamage()) {
        std::fprintf(stderr, "The X server has no DAMAGE extension.\n");
        return 1;
    }
    const QString editor = QStringLiteral(VARNELO_BENCH_EDITOR);
    const Run software = measure(QString(), parser.value(idle).toInt(), parser.value(rounds).toInt(), editor, display);
    report("Qt Quick software renderer (Varnelo's default):", software);
    const Run opengl = measure(QStringLiteral("rhi"), 0, 3, editor, display);
    report("Qt Quick hardware renderer, OpenGL through Mesa (QT_QUICK_BACKEND=rhi):", opengl);
    return software.latenciesMs.empty() ? 1 : 0;
}
