/*
 * Keeps the installed monitors in a list and calls the matching handlers directly from post(), in
 * the order they were installed. Both kinds share that list and one token counter, and a refused
 * installation uses up no token.
 */
#include "FakeEventMonitor.h"

std::optional<EventMonitor::Token> FakeEventMonitor::addGlobalMonitor(quint64 mask, QObject *context, Handler handler)
{
    if (m_refuseGlobal)
        return std::nullopt;
    return add(true, mask, context, std::move(handler));
}

std::optional<EventMonitor::Token> FakeEventMonitor::addLocalMonitor(quint64 mask, QObject *context, Handler handler)
{
    if (m_refuseLocal)
        return std::nullopt;
    return add(false, mask, context, std::move(handler));
}

std::optional<EventMonitor::Token> FakeEventMonitor::add(bool global, quint64 mask, QObject *context, Handler handler)
{
    const Token token = m_nextToken++;
    m_monitors.append({token, global, mask, context, std::move(handler)});
    return token;
}

void FakeEventMonitor::removeMonitor(Token token)
{
    m_monitors.removeIf([token](const Monitor &monitor) { return monitor.token == token; });
}

void FakeEventMonitor::post(const InputEvent &event, bool toOwnWindow)
{
    // A handler may install or remove monitors: deliver to a copy, skipping
    // monitors removed meanwhile.
    const auto monitors = m_monitors;
    for (const auto &monitor : monitors) {
        // With toOwnWindow false, only monitors with global true pass; with true, only those with
        // global false. A destroyed context reads as null and silences its monitor, which still
        // counts as installed until removed.
        if (monitor.global == toOwnWindow || !(monitor.mask & EventMask::of(event.type)) || !monitor.context)
            continue;
        // A monitor added by a handler is not in the copy, so it first sees the next event.
        const bool stillInstalled = std::any_of(m_monitors.cbegin(), m_monitors.cend(),
                                                [&](const Monitor &m) { return m.token == monitor.token; });
        if (stillInstalled)
            monitor.handler(event);
    }
}

void FakeEventMonitor::reportTap()
{
    // Both events go to global monitors only, since toOwnWindow keeps its default of false.
    post(InputEvent::flagsChanged(KeyCode::leftCommand, ModifierFlag::command));
    post(InputEvent::flagsChanged(KeyCode::leftCommand, 0));
}

int FakeEventMonitor::globalMonitorCount(quint64 mask) const
{
    // The mask must be equal, not just overlap: a monitor with mask 3 is not counted for 1.
    return int(std::count_if(m_monitors.cbegin(), m_monitors.cend(),
                             [mask](const Monitor &m) { return m.global && m.mask == mask; }));
}
