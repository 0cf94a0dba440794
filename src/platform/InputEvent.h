#pragma once

#include <QtGlobal>

// One event seen by an event monitor, in the event model the desktop
// algorithms are written against: key-down with a key code, modifier-flags
// changed with the key code of the modifier and the flags now held,
// left-mouse-up with its click count and left-mouse-dragged.
struct InputEvent
{
    // The values are the event type numbers the masks below are built from.
    enum class Type { leftMouseUp = 2, leftMouseDragged = 6, keyDown = 10, flagsChanged = 12 };

    Type type = Type::keyDown;
    quint16 keyCode = 0;
    quint64 modifierFlags = 0;
    int clickCount = 0;

    static InputEvent keyDown(quint16 key, quint64 flags = 0) { return {Type::keyDown, key, flags, 0}; }
    static InputEvent flagsChanged(quint16 key, quint64 flags) { return {Type::flagsChanged, key, flags, 0}; }
    static InputEvent mouseUp(int clicks) { return {Type::leftMouseUp, 0, 0, clicks}; }
    static InputEvent mouseDragged() { return {Type::leftMouseDragged, 0, 0, 0}; }
};

// Bit sets of event types: bit n stands for the event type n.
namespace EventMask {
constexpr quint64 of(InputEvent::Type type) { return quint64(1) << int(type); }
constexpr quint64 keyDown = of(InputEvent::Type::keyDown);
constexpr quint64 flagsChanged = of(InputEvent::Type::flagsChanged);
constexpr quint64 leftMouseUp = of(InputEvent::Type::leftMouseUp);
constexpr quint64 leftMouseDragged = of(InputEvent::Type::leftMouseDragged);
} // namespace EventMask

// Modifier flag bits. On Linux the hotkey modifier (Control) reports itself as
// `command`.
namespace ModifierFlag {
constexpr quint64 capsLock = 0x10000;
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;
constexpr quint64 numericPad = 0x200000;
constexpr quint64 help = 0x400000;
constexpr quint64 function = 0x800000;
} // namespace ModifierFlag

// Virtual key codes used by the desktop algorithms.
namespace KeyCode {
constexpr quint16 c = 8;
constexpr quint16 v = 9;
constexpr quint16 escape = 53;
constexpr quint16 rightCommand = 54;
constexpr quint16 leftCommand = 55;
} // namespace KeyCode
