#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <functional>

// Posts synthetic keystrokes to whatever application has the keyboard.
class KeySender
{
public:
    virtual ~KeySender() = default;

    // Posts a key-down and then a key-up of `keyCode` (see KeyCode) with
    // exactly the modifiers in `flags` (see ModifierFlag) held. An event the
    // platform cannot create or post is skipped silently.
    virtual void postChord(quint16 keyCode, quint64 flags) = 0;

    // Calls `done` on the main thread once the window system has taken the
    // keys posted so far (on Wayland, once the compositor has read them; a
    // busy compositor may take a second), unless `context` is gone by then.
    // By default from the event loop, right away.
    virtual void whenDelivered(QObject *context, std::function<void()> done)
    {
        QTimer::singleShot(0, context, std::move(done));
    }
};
