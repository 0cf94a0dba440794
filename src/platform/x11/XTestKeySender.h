#pragma once

#include "KeySender.h"

#include <QObject>

class SelectionMemory;
class X11Connection;
class X11Workspace;

// Synthetic keystrokes through XTest: the modifiers down, the key down and
// up, the modifiers up. Terminals take their clipboard chords with Shift
// added (Control+Shift+V pastes there; Control+C would interrupt the running
// program). Before a paste the selection captured from the target is selected
// again when the target dropped it. While an activation Varnelo asked for is
// still under way, the chord waits for it (at most a quarter of a second).
class XTestKeySender : public QObject, public KeySender
{
    Q_OBJECT
public:
    XTestKeySender(X11Connection &connection, X11Workspace &workspace, SelectionMemory &selection,
                   QObject *parent = nullptr);

    bool isAvailable() const { return m_available; }
    void postChord(quint16 keyCode, quint64 flags) override;


private:
    void post(quint16 keyCode, quint64 flags, int attemptsLeft);
    void type(quint16 keyCode, quint64 flags);

    X11Connection &m_connection;
    X11Workspace &m_workspace;
    SelectionMemory &m_selection;
    bool m_available = false;
};
