#pragma once

#include "WindowHints.h"

#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

class KWinBridge;
class KWinWorkspace;

// Places Varnelo's panel on KWin, where a Wayland client cannot place its own
// windows. When a window of this process with the panel's title (or, still
// untitled, the panel's size) appears after `makeFloatingPanel`, Varnelo's
// KWin script makes it a panel (no border, kept above, on every desktop, out
// of the task bar), puts its top-left corner where `movePanel` (or, before
// that, the window's position) put it, and gives it the keyboard. KWin's
// coordinates are Qt's desktop coordinates. When the panel hides while it has
// the keyboard, the keyboard goes back to the window that had it before.
class KWinWindowPlacer : public QObject, public WindowHints
{
    Q_OBJECT
public:
    KWinWindowPlacer(KWinBridge &bridge, KWinWorkspace &workspace, QObject *parent = nullptr);

    void makeFloatingPanel(QWindow &window) override;
    void movePanel(QWindow &window, const QPoint &topLeft) override;
    void activate(QWindow &window) override;
    bool translucencySupported() const override { return true; }

    // KWin's id of the shown panel; empty while it is not shown.
    QString panelId() const { return m_panelId; }

private:
    void onOwnWindow(const QJsonObject &window);
    void onVisibleChanged(bool visible);

    KWinBridge &m_bridge;
    KWinWorkspace &m_workspace;
    QPointer<QWindow> m_panel;
    QPoint m_target;
    QString m_panelId;
    QString m_sourceId;
    bool m_awaitingMap = false;
};
