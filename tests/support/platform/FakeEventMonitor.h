#pragma once

#include "EventMonitor.h"

#include <QList>
#include <QPointer>

// Event monitors that a test feeds by hand: `post` delivers an event to every
// installed monitor of the right kind whose mask covers it. Installing can be
// made to fail per kind.
class FakeEventMonitor : public EventMonitor
{
public:
    std::optional<Token> addGlobalMonitor(quint64 mask, QObject *context, Handler handler) override;
    std::optional<Token> addLocalMonitor(quint64 mask, QObject *context, Handler handler) override;
    void removeMonitor(Token token) override;
    // Delivers a Control press and release, as a platform that takes reported
    // taps does.
    void reportTap() override;

    // Delivers an event that goes to another application (global monitors)
    // or to one of Varnelo's windows (local monitors).
    void post(const InputEvent &event, bool toOwnWindow = false);

    void setRefuseGlobal(bool refuse) { m_refuseGlobal = refuse; }
    void setRefuseLocal(bool refuse) { m_refuseLocal = refuse; }
    int monitorCount() const { return int(m_monitors.size()); }
    int globalMonitorCount(quint64 mask) const;

private:
    struct Monitor
    {
        Token token;
        bool global;
        quint64 mask;
        QPointer<QObject> context;
        Handler handler;
    };
    std::optional<Token> add(bool global, quint64 mask, QObject *context, Handler handler);

    QList<Monitor> m_monitors;
    Token m_nextToken = 1;
    bool m_refuseGlobal = false;
    bool m_refuseLocal = false;
};
