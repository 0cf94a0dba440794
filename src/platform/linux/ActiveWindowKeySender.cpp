/*
 * Holds each chord back while a window activation is pending, then adapts it to the frontmost
 * application and passes it to the wrapped sender. m_waiting counts the chords not yet passed on;
 * delivery callbacks that arrive meanwhile are queued and handed over when it reaches zero.
 */
#include "ActiveWindowKeySender.h"

#include "InputEvent.h"
#include "SelectionMemory.h"
#include "TerminalEmulators.h"
#include "Workspace.h"

#include <QTimer>

#include <utility>

ActiveWindowKeySender::ActiveWindowKeySender(KeySender &keys, const Workspace &workspace, SelectionMemory &selection,
                                             std::function<bool()> activationPending)
    : m_keys(keys), m_workspace(workspace), m_selection(selection), m_activationPending(std::move(activationPending))
{
}

void ActiveWindowKeySender::postChord(quint16 keyCode, quint64 flags)
{
    ++m_waiting;
    post(keyCode, flags, activationPolls);
}

void ActiveWindowKeySender::whenDelivered(QObject *context, std::function<void()> done)
{
    if (m_waiting == 0) {
        m_keys.whenDelivered(context, std::move(done));
        return;
    }
    m_afterWaiting.append({context, std::move(done)});
}

void ActiveWindowKeySender::post(quint16 keyCode, quint64 flags, int attemptsLeft)
{
    // 25 polls 20 ms apart make the half second; at zero attempts the chord goes out regardless.
    if (attemptsLeft > 0 && m_activationPending && m_activationPending()) {
        QTimer::singleShot(activationPollMs, &m_context,
                           [this, keyCode, flags, attemptsLeft] { post(keyCode, flags, attemptsLeft - 1); });
        return;
    }
    const auto app = m_workspace.frontmostApplication();
    // True for V or C with command as the only one of these four modifiers. It is worked out
    // before Shift is added, so a terminal's paste still counts below.
    const bool clipboardChord = (keyCode == KeyCode::v || keyCode == KeyCode::c)
        && (flags & (ModifierFlag::command | ModifierFlag::shift | ModifierFlag::option | ModifierFlag::control))
            == ModifierFlag::command;
    if (clipboardChord && app && TerminalEmulators::isTerminal(app->identifier.value_or(QString())))
        flags |= ModifierFlag::shift;
    if (keyCode == KeyCode::v && clipboardChord && app)
        m_selection.reselectIn(app->processId);
    m_keys.postChord(keyCode, flags);
    if (--m_waiting > 0)
        return;
    // The list is emptied first, so a callback that posts or queues anew does not alter the one
    // being walked. Callbacks whose context is gone are dropped.
    for (auto &[context, done] : std::exchange(m_afterWaiting, {})) {
        if (context)
            m_keys.whenDelivered(context, std::move(done));
    }
}
