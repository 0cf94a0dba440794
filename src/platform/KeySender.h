#pragma once

#include <QtGlobal>

// Posts synthetic keystrokes to whatever application has the keyboard.
class KeySender
{
public:
    virtual ~KeySender() = default;

    // Posts a key-down and then a key-up of `keyCode` (see KeyCode) with
    // exactly the modifiers in `flags` (see ModifierFlag) held. An event the
    // platform cannot create or post is skipped silently.
    virtual void postChord(quint16 keyCode, quint64 flags) = 0;
};
