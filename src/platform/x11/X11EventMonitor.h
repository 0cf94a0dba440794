#pragma once

#include "EventMonitor.h"
#include "MonitorList.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>

class X11Connection;
class X11Workspace;

// Input observed through XInput2 raw events on the root window, for the master
// devices only: nothing is grabbed and nothing is consumed, and the events
// arrive also while another client holds a keyboard grab. Events go to the
// local monitors while one of Varnelo's own windows is active, otherwise to
// the global ones. A release of a key that is not down (synthetic input sends
// one after a modifier tap) is dropped.
class X11EventMonitor : public QObject, public EventMonitor
{
    Q_OBJECT
public:
    X11EventMonitor(X11Connection &connection, X11Workspace &workspace, QObject *parent = nullptr);

    // Whether the X server offers XInput 2 (without it no monitor is installed).
    bool isAvailable() const { return m_opcode >= 0; }

    std::optional<Token> addGlobalMonitor(quint64 mask, QObject *context, Handler handler) override;
    std::optional<Token> addLocalMonitor(quint64 mask, QObject *context, Handler handler) override;
    void removeMonitor(Token token) override;

private:
    std::optional<Token> add(bool global, quint64 mask, QObject *context, Handler handler);
    void handleRaw(int type, int detail, bool repeat);
    void onKey(int keycode, bool press, bool repeat);
    void onButton(bool press);
    quint64 currentFlags() const;
    void deliver(const InputEvent &event);

    X11Connection &m_connection;
    X11Workspace &m_workspace;
    int m_opcode = -1;
    int m_xkbEvent = -1;
    MonitorList m_monitors;
    QSet<int> m_keysDown;
    quint64 m_heldFlags = 0;
    bool m_capsLocked = false;
    bool m_leftDown = false;
    bool m_dragReported = false;
    int m_clickCount = 0;
    QElapsedTimer m_lastClick;
    QPoint m_lastClickAt;
};
