#pragma once

#include "EventMonitor.h"
#include "InputEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

// The monitors an EventMonitor implementation has installed, and the rule
// that hands each event to exactly one kind: the local monitors while one of
// Varnelo's own windows has the keyboard, the global ones otherwise.
class MonitorList
{
public:
    using Token = EventMonitor::Token;
    using Handler = EventMonitor::Handler;

    // A token for a new monitor; nothing without a context or a handler.
    std::optional<Token> add(bool global, quint64 mask, QObject *context, Handler handler);
    void remove(Token token);
    // Hands `event` to the monitors of its kind whose mask takes it. A
    // handler may remove monitors; those removed meanwhile are skipped.
    void deliver(const InputEvent &event, bool toOwnWindow) const;

private:
    struct Monitor
    {
        Token token;
        bool global;
        quint64 mask;
        QPointer<QObject> context;
        Handler handler;
    };

    bool contains(Token token) const;

    QList<Monitor> m_monitors;
    Token m_nextToken = 1;
};
