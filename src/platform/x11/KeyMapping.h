#pragma once

#include <QtGlobal>

#include <optional>

// Translation between X key symbols and the key model the desktop algorithms
// use. Control plays the hotkey (Command) role: Control_L is 55, Control_R 54,
// with the Command flag. Shift stays Shift, Alt is Option, Super is Control.
// Num Lock has no part in it.
namespace KeyMapping {

// The modifier a key symbol stands for.
struct Modifier
{
    quint16 keyCode;
    quint64 flag;
};

// The modifier of `keysym` (Caps Lock reports the Caps Lock flag); nothing
// for an ordinary key.
std::optional<Modifier> modifierFor(unsigned long keysym);
// Whether `keysym` is a key the model leaves out entirely (Num Lock).
bool isIgnored(unsigned long keysym);
// The model's key code of an ordinary key; 0xFFFF when the model has none.
quint16 keyCodeFor(unsigned long keysym);
// The key symbol to type for a model key code; 0 when unknown.
unsigned long keysymFor(quint16 keyCode);
// The key symbols to hold for the model's modifier flags, in pressing order.
QList<unsigned long> modifierKeysymsFor(quint64 flags);

} // namespace KeyMapping
