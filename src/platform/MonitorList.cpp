/*
 * Keeps the monitors in the order they were added and runs the handlers that match an event.
 * Tokens count up from 1 and a removed one is not handed out again.
 */
#include "MonitorList.h"

#include <algorithm>

std::optional<MonitorList::Token> MonitorList::add(bool global, quint64 mask, QObject *context, Handler handler)
{
    if (!context || !handler)
        return std::nullopt;
    const Token token = m_nextToken++;
    m_monitors.append({token, global, mask, context, std::move(handler)});
    return token;
}

void MonitorList::remove(Token token)
{
    m_monitors.removeIf([token](const Monitor &monitor) { return monitor.token == token; });
}

bool MonitorList::contains(Token token) const
{
    return std::any_of(m_monitors.cbegin(), m_monitors.cend(), [token](const Monitor &m) { return m.token == token; });
}

void MonitorList::deliver(const InputEvent &event, bool toOwnWindow) const
{
    const quint64 bit = EventMask::of(event.type);
    // Looping over a copy lets handlers add or remove monitors; one added meanwhile first sees the
    // next event.
    const QList<Monitor> monitors = m_monitors;
    for (const Monitor &monitor : monitors) {
        // A destroyed context silences its monitor, though the entry stays until remove().
        if (monitor.global == toOwnWindow || !(monitor.mask & bit) || !monitor.context)
            continue;
        if (contains(monitor.token))
            monitor.handler(event);
    }
}
