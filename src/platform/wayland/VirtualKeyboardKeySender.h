#pragma once

#include "KeySender.h"
#include "VirtualKeyboard.h"

#include <cstdint>
#include <optional>

class WaylandConnection;

// Synthetic keystrokes through Varnelo's own virtual keyboard (see
// VirtualKeyboard): the modifiers as modifier state, the key down and up, no
// modifiers again. The key codes and modifier flags are the desktop
// algorithms' (see KeyCode and ModifierFlag); Command is Control, as
// everywhere on Linux, Option is Alt and Control is Super.
class VirtualKeyboardKeySender : public KeySender
{
public:
    // The connection must outlive the sender.
    explicit VirtualKeyboardKeySender(WaylandConnection &connection);

    bool isAvailable() const { return m_keyboard.isAvailable(); }
    // The compositor replaced the keyboard's keymap (see
    // VirtualKeyboard::restoreKeymap): it gets Varnelo's back.
    void keymapReplaced() { m_keyboard.restoreKeymap(); }
    void postChord(quint16 keyCode, quint64 flags) override;
    // Once the compositor has read the keys.
    void whenDelivered(QObject *context, std::function<void()> done) override;

    // The evdev key code of one of the algorithms' key codes; nothing for a
    // code the keymap has no key for.
    std::optional<uint32_t> evdevKey(quint16 keyCode) const;
    // The keymap's modifier mask for the algorithms' modifier flags.
    uint32_t modifierMask(quint64 flags) const;

private:
    WaylandConnection &m_connection;
    VirtualKeyboard m_keyboard;
};
