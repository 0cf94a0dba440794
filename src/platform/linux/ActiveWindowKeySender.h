#pragma once

#include "KeySender.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class SelectionMemory;
class Workspace;

// Keystrokes for the window the compositor has active, sent through another
// sender (a virtual keyboard): terminals take Shift with the clipboard
// chords, and a selection the application dropped meanwhile is selected again
// before a paste. Where the compositor takes window activations on another
// connection than the keys (sway's IPC, KWin's D-Bus), an activation Varnelo
// asked for may still be on its way: while `activationPending` says so, the
// keys wait, for half a second at most, and then go to whichever window has
// the keyboard.
//
// `keys`, `workspace` and `selection` must outlive the sender.
class ActiveWindowKeySender : public KeySender
{
public:
    static constexpr int activationPollMs = 20;
    static constexpr int activationPolls = 25;

    ActiveWindowKeySender(KeySender &keys, const Workspace &workspace, SelectionMemory &selection,
                          std::function<bool()> activationPending);

    void postChord(quint16 keyCode, quint64 flags) override;
    // Once the keys waiting for an activation have gone too.
    void whenDelivered(QObject *context, std::function<void()> done) override;

private:
    void post(quint16 keyCode, quint64 flags, int attemptsLeft);

    KeySender &m_keys;
    const Workspace &m_workspace;
    SelectionMemory &m_selection;
    std::function<bool()> m_activationPending;
    int m_waiting = 0;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_afterWaiting;
    // Owns the waits, so none runs after the sender is gone.
    QObject m_context;
};
