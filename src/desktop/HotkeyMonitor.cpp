/*
 * Feeds key-down and modifier events from both monitors into one state machine that looks for two
 * short, lone Command taps. A press records its time, a release decides whether it was a tap, and
 * a second tap close enough to the first calls the handler. Other keys and switches of application
 * discard a first tap.
 */
#include "HotkeyMonitor.h"

#include "Clock.h"
#include "Platform.h"
#include "Workspace.h"

namespace {

constexpr quint64 keyMask = EventMask::keyDown | EventMask::flagsChanged;
// Shift, Control, Option, Command, Help and the top byte; Caps Lock, the
// numeric-pad and function-key flags and the device bits do not matter.
constexpr quint64 loneCommandMask = 0xFF5E0000;

} // namespace

HotkeyMonitor::HotkeyMonitor(Platform &platform, std::function<void()> handler, QObject *parent)
    : QObject(parent), m_platform(platform), m_handler(std::move(handler))
{
}

HotkeyMonitor::~HotkeyMonitor()
{
    stop();
}

void HotkeyMonitor::start()
{
    EventMonitor &events = m_platform.events();
    const auto handle = [this](const InputEvent &event) { this->handle(event); };
    if (const auto token = events.addGlobalMonitor(keyMask, this, handle))
        m_monitors << *token;
    if (const auto token = events.addLocalMonitor(keyMask, this, handle))
        m_monitors << *token;
    m_activationObserver = connect(&m_platform.workspace(), &Workspace::applicationActivated, this,
                                   [this] { m_lastTapAt.reset(); });
}

void HotkeyMonitor::restart()
{
    stop();
    start();
}

void HotkeyMonitor::stop()
{
    for (const auto token : std::as_const(m_monitors))
        m_platform.events().removeMonitor(token);
    m_monitors.clear();
    if (m_activationObserver)
        disconnect(m_activationObserver);
}

// Spoils both halves: the press now held will not count when released, and an earlier tap is
// dropped. In Command+C, the C lands here, so letting go of Command is not a tap.
void HotkeyMonitor::forgetFirstTap()
{
    m_interrupted = true;
    m_lastTapAt.reset();
}

void HotkeyMonitor::handle(const InputEvent &event)
{
    const double now = m_platform.clock().uptime();

    if (event.type == InputEvent::Type::keyDown) {
        forgetFirstTap();
        return;
    }
    if (event.type != InputEvent::Type::flagsChanged)
        return;

    const quint64 flags = event.modifierFlags;
    const bool commandHeld = flags & ModifierFlag::command;

    // If the flags show Command up although its release was not seen, the held state is cleared
    // here; otherwise the next press would not register as new.
    if (event.keyCode != KeyCode::leftCommand && event.keyCode != KeyCode::rightCommand) {
        forgetFirstTap();
        if (!commandHeld)
            m_cmdIsDown = false;
        return;
    }

    if ((flags & loneCommandMask) == ModifierFlag::command && !m_cmdIsDown) {
        m_cmdIsDown = true;
        m_interrupted = false;
        m_cmdDownAt = now;
        return;
    }

    if (commandHeld) {
        // Command together with another modifier, or the second Command key.
        forgetFirstTap();
        return;
    }

    if (!m_cmdIsDown) {
        forgetFirstTap();
        return;
    }
    m_cmdIsDown = false;

    if (m_interrupted || !m_cmdDownAt || !(now - *m_cmdDownAt < maxTapDuration)) {
        m_lastTapAt.reset();
        return;
    }

    std::optional<qint32> pid;
    if (const auto app = m_platform.workspace().frontmostApplication())
        pid = app->processId;

    // Gaps run from release to release: presses at 10.00 and 10.30 released at 10.10 and 10.40
    // give 0.30, under 0.4, so the handler runs. Clearing the time first makes a third tap start a
    // new pair.
    if (m_lastTapAt && now - *m_lastTapAt < maxGap && m_lastTapApp == pid) {
        m_lastTapAt.reset();
        m_handler();
        return;
    }
    m_lastTapAt = now;
    m_lastTapApp = pid;
}
