/*
 * Types key chords into the active window with the XTest extension. postChord starts post, which
 * waits on the event loop for a pending activation, and type then adapts the chord to the target
 * window and sends the key events. The workspace supplies both the pending and the active window.
 */
#include "XTestKeySender.h"

#include "TerminalEmulators.h"

#include "InputEvent.h"
#include "KeyMapping.h"
#include "SelectionMemory.h"
#include "X11Connection.h"
#include "X11Workspace.h"

#include <QSet>
#include <QTimer>

#include "XlibIncludes.h"

namespace {

constexpr int activationPollMs = 10;
// 25 polls of 10 ms wait about 250 ms at most. After that the chord is typed into whatever window
// is active.
constexpr int activationPolls = 25;

} // namespace

XTestKeySender::XTestKeySender(X11Connection &connection, X11Workspace &workspace, SelectionMemory &selection,
                               QObject *parent)
    : QObject(parent), m_connection(connection), m_workspace(workspace), m_selection(selection)
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    m_available = XTestQueryExtension(m_connection.display(), &event, &error, &major, &minor);
}

void XTestKeySender::postChord(quint16 keyCode, quint64 flags)
{
    if (!m_available)
        return;
    post(keyCode, flags, activationPolls);
}

void XTestKeySender::post(quint16 keyCode, quint64 flags, int attemptsLeft)
{
    // The activation Varnelo asked for may still be on its way: a keystroke
    // now would go to the window that is leaving.
    const quint64 pending = m_workspace.pendingActivation();
    if (pending && attemptsLeft > 0 && m_workspace.activeWindow() != pending) {
        // The timer keeps the event loop running and is dropped if this object is destroyed. The
        // pending window is read again each time, so a newer request is waited for instead.
        QTimer::singleShot(activationPollMs, this, [this, keyCode, flags, attemptsLeft] {
            post(keyCode, flags, attemptsLeft - 1);
        });
        return;
    }
    type(keyCode, flags);
}

void XTestKeySender::type(quint16 keyCode, quint64 flags)
{
    const quint64 target = m_workspace.activeWindow();
    const auto [instance, className] = m_workspace.windowClass(target);
    // The mask leaves out other flags such as Caps Lock: command with v still counts, command and
    // shift with v does not.
    const bool clipboardChord = (keyCode == KeyCode::v || keyCode == KeyCode::c)
        && (flags & (ModifierFlag::command | ModifierFlag::shift | ModifierFlag::option | ModifierFlag::control))
            == ModifierFlag::command;
    // Terminals commonly keep the plain control chords for the shell and copy or paste with shift
    // added. clipboardChord was settled before this, so the paste test below holds for terminals
    // too.
    if (clipboardChord && (TerminalEmulators::isTerminal(instance) || TerminalEmulators::isTerminal(className)))
        flags |= ModifierFlag::shift;
    if (keyCode == KeyCode::v && clipboardChord)
        m_selection.reselectIn(m_workspace.windowPid(target));

    Display *display = m_connection.display();
    const unsigned long keysym = KeyMapping::keysymFor(keyCode);
    const XlibKeyCode key = keysym ? XKeysymToKeycode(display, keysym) : 0;
    // Leaves before any modifier is pressed, so a key missing from the layout cannot leave one
    // held down.
    if (!key)
        return;
    QList<XlibKeyCode> modifiers;
    for (unsigned long modifier : KeyMapping::modifierKeysymsFor(flags)) {
        if (const XlibKeyCode code = XKeysymToKeycode(display, modifier))
            modifiers << code;
    }
    // Modifiers go down first and come up last, in reverse: A down, B down, key down, key up, B
    // up, A up. Each press needs its release, or the key would stay down for the whole desktop.
    for (XlibKeyCode modifier : std::as_const(modifiers))
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XFlush(display);
}
