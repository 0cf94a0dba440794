#pragma once

#include "SwayIpc.h"
#include "WindowHints.h"

#include <QObject>
#include <QPoint>
#include <QPair>
#include <QSize>

#include <optional>
#include <QPointer>

class QWindow;
class SwayWorkspace;

// Places Varnelo's panel on sway, where a Wayland client cannot place its own
// windows. Each time a window made a floating panel appears (sway's "new"
// window event for a window of this process with the panel's title), it
// becomes floating and sticky, loses its border, keeps the size the window
// had before it was shown (it shows with a fixed size, which sway floats at
// once, so it is never a tile whose size Qt would take), moves so that its top-left corner is where `movePanel` (or,
// before that, the window's position) put it, and gets the keyboard. sway's
// layout coordinates are Qt's desktop coordinates. Qt on Wayland forgets a
// window's position once shown, so the placer keeps it. When the panel hides
// while it has the keyboard, the keyboard goes back to the window that had it
// before the panel appeared.
//
// The states are given to the one window by command each time, not by a
// `for_window` rule: sway keeps such rules until it exits, and Varnelo
// leaves nothing behind in sway when it quits. `ipc` and `workspace` must
// outlive the placer.
class SwayWindowPlacer : public QObject, public WindowHints
{
    Q_OBJECT
public:
    SwayWindowPlacer(SwayIpc &ipc, SwayWorkspace &workspace, QObject *parent = nullptr);

    void makeFloatingPanel(QWindow &window) override;
    // Wayland compositors always blend translucent windows.
    bool translucencySupported() const override { return true; }

    // Moves the panel so that its top-left corner is at `topLeft`, at once
    // when it is shown, else when it appears.
    void movePanel(QWindow &window, const QPoint &topLeft) override;

    // The sway container of the shown panel; 0 while it is not shown.
    qint64 panelContainer() const { return m_container; }
    // The container that had the keyboard before the panel appeared.
    qint64 sourceContainer() const { return m_source; }

signals:
    // The panel appeared and the placing commands were sent.
    void placed(qint64 container);

private:
    void onEvent(SwayIpc::Event type, const QJsonObject &payload);
    void onVisibleChanged(bool visible);
    void restoreLimits();

    SwayIpc &m_ipc;
    SwayWorkspace &m_workspace;
    QPointer<QWindow> m_panel;
    QPoint m_target;
    QSize m_size;
    std::optional<QPair<QSize, QSize>> m_limits;
    qint64 m_container = 0;
    qint64 m_source = 0;
    bool m_awaitingMap = false;
};
