#pragma once

#include "InputEvent.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QObject;

// Observes input events of the whole desktop without ever consuming them.
// A global monitor sees the events that go to other applications, a local
// monitor those that go to Varnelo's own windows; every event reaches exactly
// one of the two kinds. Handlers run on the main thread, only while their
// context object exists, and never after their monitor was removed.
class EventMonitor
{
public:
    using Token = quint64;
    using Handler = std::function<void(const InputEvent &)>;

    virtual ~EventMonitor() = default;

    // Installs a monitor for the event types in `mask` (see EventMask). Returns
    // its token, or nothing when the platform refuses it.
    virtual std::optional<Token> addGlobalMonitor(quint64 mask, QObject *context, Handler handler) = 0;
    virtual std::optional<Token> addLocalMonitor(quint64 mask, QObject *context, Handler handler) = 0;
    // Removes a monitor; an unknown token is ignored.
    virtual void removeMonitor(Token token) = 0;
    // A tap of the hotkey key that the desktop reports in place of the
    // keyboard (`varnelo tap`, bound to the key in the compositor's own
    // configuration): delivered like an observed one, as a press and a
    // release. Platforms that observe the keyboard themselves ignore it.
    virtual void reportTap() {}
};
