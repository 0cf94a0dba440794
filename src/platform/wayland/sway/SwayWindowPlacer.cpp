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
        m_target = window.position();
        connect(&window, &QWindow::visibleChanged, this, &SwayWindowPlacer::onVisibleChanged);
    }
    if (window.isVisible())
        return;
    m_awaitingMap = true;
    m_container = 0;
    m_size = window.size();
    // sway floats a window of fixed size as it appears, so the panel never
    // shows as a tile (whose size Qt would take); the limits come back once
    // it is placed.
    m_limits = {window.minimumSize(), window.maximumSize()};
    window.setMinimumSize(m_size);
    window.setMaximumSize(m_size);
    // The window that has the keyboard now is the one the panel is for.
    if (!m_workspace.ownWindowFocused())
        m_source = m_workspace.focusedContainer();
}

void SwayWindowPlacer::movePanel(QWindow &window, const QPoint &topLeft)
{
    window.setPosition(topLeft);
    if (&window != m_panel && m_panel)
        return;
    m_target = topLeft;
    if (m_container)
        m_ipc.command(QStringLiteral("[con_id=%1] move absolute position %2 %3")
                          .arg(m_container)
                          .arg(topLeft.x())
                          .arg(topLeft.y()));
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
    if ((change != QLatin1String("new") && change != QLatin1String("title")) || !m_awaitingMap || !m_panel
        || container.value(QStringLiteral("pid")).toInt() != QCoreApplication::applicationPid())
        return;
    // Qt maps a window before it gives it its title: a new window without a
    // title is the panel when it has the panel's size, else its title says.
    const QString title = container.value(QStringLiteral("name")).toString();
    const QJsonObject size = container.value(QStringLiteral("geometry")).toObject();
    const bool panelSized = size.value(QStringLiteral("width")).toInt() == m_panel->width()
        && size.value(QStringLiteral("height")).toInt() == m_panel->height();
    if (title != m_panel->title() && !(title.isEmpty() && panelSized))
        return;
    m_awaitingMap = false;
    m_container = id;
    restoreLimits();
    m_ipc.command(QStringLiteral("[con_id=%1] floating enable, sticky enable, border none, resize set %2 %3, "
                                 "move absolute position %4 %5, focus")
                      .arg(id)
                      .arg(m_size.width())
                      .arg(m_size.height())
                      .arg(m_target.x())
                      .arg(m_target.y()));
    emit placed(id);
}

void SwayWindowPlacer::restoreLimits()
{
    if (!m_limits || !m_panel)
        return;
    m_panel->setMinimumSize(m_limits->first);
    m_panel->setMaximumSize(m_limits->second);
    m_limits.reset();
}

void SwayWindowPlacer::onVisibleChanged(bool visible)
{
    if (visible)
        return;
    restoreLimits();
    const bool hadKeyboard = m_container && m_workspace.focusedContainer() == m_container;
    m_awaitingMap = false;
    m_container = 0;
    if (hadKeyboard && m_source)
        m_ipc.command(QStringLiteral("[con_id=%1] focus").arg(m_source));
}
