#include "SwayWindowPlacer.h"

#include "SwayWorkspace.h"

#include <QCoreApplication>
#include <QWindow>

SwayWindowPlacer::SwayWindowPlacer(SwayIpc &ipc, SwayWorkspace &workspace, QObject *parent)
    : QObject(parent), m_ipc(ipc), m_workspace(workspace)
{
    connect(&m_ipc, &SwayIpc::event, this, &SwayWindowPlacer::onEvent);
    m_ipc.subscribe({QStringLiteral("window")});
}

void SwayWindowPlacer::makeFloatingPanel(QWindow &window)
{
    if (m_panel != &window) {
        if (m_panel)
            disconnect(m_panel, nullptr, this, nullptr);
        m_panel = &window;
        connect(&window, &QWindow::visibleChanged, this, &SwayWindowPlacer::onVisibleChanged);
        connect(&window, &QWindow::xChanged, this, &SwayWindowPlacer::sendPosition);
        connect(&window, &QWindow::yChanged, this, &SwayWindowPlacer::sendPosition);
    }
    if (window.isVisible())
        return;
    m_awaitingMap = true;
    m_container = 0;
    // The window that has the keyboard now is the one the panel is for.
    if (!m_workspace.ownWindowFocused())
        m_source = m_workspace.focusedContainer();
}

void SwayWindowPlacer::move(QWindow &window, const QPoint &topLeft)
{
    window.setPosition(topLeft);
    if (&window == m_panel)
        sendPosition();
}

void SwayWindowPlacer::sendPosition()
{
    if (!m_panel || !m_container)
        return;
    const QPoint at = m_panel->position();
    m_ipc.command(QStringLiteral("[con_id=%1] move absolute position %2 %3").arg(m_container).arg(at.x()).arg(at.y()));
}

void SwayWindowPlacer::onEvent(SwayIpc::Event type, const QJsonObject &payload)
{
    if (type != SwayIpc::Event::window)
        return;
    const QString change = payload.value(QStringLiteral("change")).toString();
    const QJsonObject container = payload.value(QStringLiteral("container")).toObject();
    const qint64 id = container.value(QStringLiteral("id")).toInteger();
    if (change == QLatin1String("close") && id == m_container) {
        m_container = 0;
        return;
    }
    if (change != QLatin1String("new") || !m_awaitingMap || !m_panel)
        return;
    if (container.value(QStringLiteral("pid")).toInt() != QCoreApplication::applicationPid()
        || container.value(QStringLiteral("name")).toString() != m_panel->title())
        return;
    m_awaitingMap = false;
    m_container = id;
    const QPoint at = m_panel->position();
    m_ipc.command(QStringLiteral("[con_id=%1] floating enable, sticky enable, border none, "
                                 "move absolute position %2 %3, focus")
                      .arg(id)
                      .arg(at.x())
                      .arg(at.y()));
    emit placed(id);
}

void SwayWindowPlacer::onVisibleChanged(bool visible)
{
    if (visible)
        return;
    const bool hadKeyboard = m_container && m_workspace.focusedContainer() == m_container;
    m_awaitingMap = false;
    m_container = 0;
    if (hadKeyboard && m_source)
        m_ipc.command(QStringLiteral("[con_id=%1] focus").arg(m_source));
}
