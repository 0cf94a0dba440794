// varnelo-test-keyboard: the keyboard every Wayland end-to-end test types
// with. It opens a virtual keyboard in the compositor's seat (Varnelo's own
// VirtualKeyboard, with its fixed US keymap) and runs the commands written
// to the named pipe given as its only argument, one per line, in order:
//
//   press KEY        KEY goes down (a modifier key changes the modifiers, as
//                    on a real keyboard)
//   release KEY      KEY comes up
//   tap KEY          KEY down and up, under the modifiers pressed keys hold; a
//                    symbol on a shifted level (A, !) is typed with that
//                    level's modifiers set as state, and none afterwards
//   chord MODS+KEY   KEY down and up with exactly the modifiers set as state,
//                    and none afterwards, the way Varnelo posts its shortcuts:
//                    ctrl+v, ctrl+shift+c, alt+f, super+Return (ctrl, control,
//                    shift, alt, super, logo; case does not matter)
//   type TEXT        the rest of the line, each character as tap would type
//                    it (what the US layout has: ASCII letters, digits,
//                    punctuation, spaces)
//   sleep MS         waits MS milliseconds before the next command
//   quit             ends the program
//
// KEY is an X key symbol name: Control_L, Control_R, Shift_L, Return,
// Escape, Tab, BackSpace, a, v, F5... (the exact name first, then without
// regard to case). Empty lines and lines starting with # are skipped. A
// command that cannot be carried out is reported on standard error and
// skipped.
//
// Any number of writers may use the pipe, one after another: it stays open
// between them. The keyboard exists until the program ends (quit, or a
// signal). It prints "ready" once the compositor has the keyboard.
#include "VirtualKeyboard.h"
#include "WaylandConnection.h"

#include <QCoreApplication>
#include <QList>
#include <QSocketNotifier>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

class Commands : public QObject
{
public:
    Commands(VirtualKeyboard &keyboard, int fd) : m_keyboard(keyboard), m_fd(fd)
    {
        m_readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_readable, &QSocketNotifier::activated, this, &Commands::readLines);
        m_sleep.setSingleShot(true);
        connect(&m_sleep, &QTimer::timeout, this, &Commands::runQueued);
    }

private:
    void readLines()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_partial.append(buffer, got);
        }
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_queue << m_partial.left(end);
            m_partial.remove(0, end + 1);
        }
        runQueued();
    }

    void runQueued()
    {
        while (!m_queue.isEmpty() && !m_sleep.isActive())
            run(m_queue.takeFirst().trimmed());
    }

    static void complain(const QByteArray &line, const char *why)
    {
        std::fprintf(stderr, "varnelo-test-keyboard: %s: %s\n", line.constData(), why);
    }

    static uint32_t keysymNamed(const QByteArray &name)
    {
        uint32_t keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_NO_FLAGS);
        if (keysym == XKB_KEY_NoSymbol)
            keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
        return keysym;
    }

    std::optional<VirtualKeyboard::Stroke> strokeNamed(const QByteArray &name) const
    {
        const uint32_t keysym = keysymNamed(name);
        if (keysym == XKB_KEY_NoSymbol)
            return std::nullopt;
        return m_keyboard.strokeFor(keysym);
    }

    std::optional<uint32_t> modifierNamed(const QByteArray &name) const
    {
        const QByteArray lower = name.toLower();
        if (lower == "ctrl" || lower == "control")
            return m_keyboard.controlMask();
        if (lower == "shift")
            return m_keyboard.shiftMask();
        if (lower == "alt")
            return m_keyboard.altMask();
        if (lower == "super" || lower == "logo")
            return m_keyboard.superMask();
        return std::nullopt;
    }

    // A key down and up; only a symbol on a shifted level touches the
    // modifier state (keys held with press stay in effect otherwise).
    void tap(const VirtualKeyboard::Stroke &stroke)
    {
        if (stroke.modifiers) {
            m_keyboard.chord(stroke.key, stroke.modifiers);
            return;
        }
        m_keyboard.press(stroke.key);
        m_keyboard.release(stroke.key);
    }

    void run(const QByteArray &line)
    {
        if (line.isEmpty() || line.startsWith('#'))
            return;
        const qsizetype space = line.indexOf(' ');
        const QByteArray command = space < 0 ? line : line.left(space);
        const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
        if (command == "quit") {
            QCoreApplication::quit();
        } else if (command == "sleep") {
            bool ok = false;
            const int ms = argument.trimmed().toInt(&ok);
            if (!ok || ms < 0)
                return complain(line, "not a number of milliseconds");
            m_sleep.start(ms);
        } else if (command == "press" || command == "release" || command == "tap") {
            const auto stroke = strokeNamed(argument.trimmed());
            if (!stroke)
                return complain(line, "no such key in the keymap");
            if (command == "press")
                m_keyboard.press(stroke->key);
            else if (command == "release")
                m_keyboard.release(stroke->key);
            else
                tap(*stroke);
        } else if (command == "chord") {
            const QList<QByteArray> parts = argument.trimmed().split('+');
            uint32_t modifiers = 0;
            for (qsizetype index = 0; index + 1 < parts.size(); ++index) {
                const auto modifier = modifierNamed(parts.at(index));
                if (!modifier)
                    return complain(line, "unknown modifier");
                modifiers |= *modifier;
            }
            const auto stroke = strokeNamed(parts.last());
            if (!stroke)
                return complain(line, "no such key in the keymap");
            m_keyboard.chord(stroke->key, modifiers | stroke->modifiers);
        } else if (command == "type") {
            for (const char character : argument) {
                const auto stroke = m_keyboard.strokeFor(xkb_utf32_to_keysym(uint32_t(uchar(character))));
                if (!stroke) {
                    complain(line, "a character the US layout cannot type");
                    continue;
                }
                tap(*stroke);
            }
        } else {
            complain(line, "unknown command");
        }
    }

    VirtualKeyboard &m_keyboard;
    int m_fd;
    QSocketNotifier *m_readable;
    QTimer m_sleep;
    QByteArray m_partial;
    QList<QByteArray> m_queue;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnelo-test-keyboard COMMAND-PIPE\n");
        return 2;
    }
    // The pipe is opened for writing here too, so that it never reaches its
    // end when a writer closes it and the next writer finds it open.
    const int fd = ::open(argv[1], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int keepOpen = fd < 0 ? -1 : ::open(argv[1], O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || keepOpen < 0) {
        std::perror("varnelo-test-keyboard: the command pipe");
        return 1;
    }
    auto connection = WaylandConnection::open();
    if (!connection) {
        std::fprintf(stderr, "varnelo-test-keyboard: no Wayland compositor\n");
        return 1;
    }
    VirtualKeyboard keyboard(*connection);
    if (!keyboard.isAvailable() || !connection->roundtrip(std::chrono::seconds(5))) {
        std::fprintf(stderr, "varnelo-test-keyboard: the compositor gives no virtual keyboard (missing: %s)\n",
                     qPrintable(connection->missingGlobals().join(QLatin1String(", "))));
        return 1;
    }
    QObject::connect(connection.get(), &WaylandConnection::broken, &app, [] { QCoreApplication::exit(1); });
    Commands commands(keyboard, fd);
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = app.exec();
    ::close(keepOpen);
    ::close(fd);
    return status;
}
