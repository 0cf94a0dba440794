/*
 * Follows one panel window from the request to show it until it hides, steering it with commands
 * sent over the bridge. `makeFloatingPanel` has to run before the window is shown: it sets
 * `m_awaitingMap`, and the next matching report in `onOwnWindow` supplies KWin's id. From then on
 * `movePanel` and `activate` address that id. Hiding clears it, so each showing needs a new
 * `makeFloatingPanel` call.
 */
#include "KWinWindowPlacer.h"

#include "KWinBridge.h"
#include "KWinWorkspace.h"

#include <QWindow>

KWinWindowPlacer::KWinWindowPlacer(KWinBridge &bridge, KWinWorkspace &workspace, QObject *parent)
    : QObject(parent), m_bridge(bridge), m_workspace(workspace)
{
    connect(&m_bridge, &KWinBridge::ownWindowReported, this, &KWinWindowPlacer::onOwnWindow);
}

void KWinWindowPlacer::makeFloatingPanel(QWindow &window)
{
    if (m_panel != &window) {
        if (m_panel)
            disconnect(m_panel, nullptr, this, nullptr);
        m_panel = &window;
        m_target = window.position();
        connect(&window, &QWindow::visibleChanged, this, &KWinWindowPlacer::onVisibleChanged);
    }
    // A visible panel keeps its id; clearing it here would cut off later moves while waiting for a
    // report of a new window.
    if (window.isVisible())
        return;
    m_awaitingMap = true;
    m_panelId.clear();
    // The window that has the keyboard now is the one the panel is for.
    if (!m_workspace.ownWindowFocused())
        m_sourceId = m_workspace.activeWindowId();
}

void KWinWindowPlacer::movePanel(QWindow &window, const QPoint &topLeft)
{
    window.setPosition(topLeft);
    if (&window != m_panel && m_panel)
        return;
    m_target = topLeft;
    // Without an id the position just waits in `m_target`, which the "place" command sends once
    // KWin reports the window.
    if (!m_panelId.isEmpty())
        m_bridge.send({{QStringLiteral("move"),
                        QJsonObject{{QStringLiteral("id"), m_panelId},
                                    {QStringLiteral("x"), topLeft.x()},
                                    {QStringLiteral("y"), topLeft.y()}}}});
}

void KWinWindowPlacer::activate(QWindow &window)
{
    if (&window == m_panel && !m_panelId.isEmpty()) {
        m_bridge.send({{QStringLiteral("activate"), m_panelId}});
        return;
    }
    WindowHints::activate(window);
}

void KWinWindowPlacer::onOwnWindow(const QJsonObject &window)
{
    if (!m_awaitingMap || !m_panel)
        return;
    // Qt may map a window before it gives it its title: an untitled window
    // is the panel when it has the panel's size.
    const QString caption = window.value(QStringLiteral("caption")).toString();
    const QRectF buffer = KWinWorkspace::rectOf(window, "buffer");
    const bool panelSized = buffer.size().toSize() == m_panel->size();
    if (caption != m_panel->title() && !(caption.isEmpty() && panelSized))
        return;
    // One report ends the wait, so later windows of this process with the same title or size are
    // not taken for the panel.
    m_awaitingMap = false;
    m_panelId = window.value(QStringLiteral("id")).toString();
    m_bridge.send({{QStringLiteral("place"),
                    QJsonObject{{QStringLiteral("id"), m_panelId},
                                {QStringLiteral("x"), m_target.x()},
                                {QStringLiteral("y"), m_target.y()},
                                {QStringLiteral("width"), m_panel->width()},
                                {QStringLiteral("height"), m_panel->height()},
                                {QStringLiteral("activate"), true}}}});
}

void KWinWindowPlacer::onVisibleChanged(bool visible)
{
    if (visible)
        return;
    // This must be read before `m_panelId` is cleared. If the user has already moved to another
    // window, the focus stays there.
    const bool hadKeyboard = !m_panelId.isEmpty() && m_workspace.activeWindowId() == m_panelId;
    m_awaitingMap = false;
    m_panelId.clear();
    if (hadKeyboard)
        m_workspace.activateWindow(m_sourceId);
}
