#pragma once

#include "SwayIpc.h"
#include "Workspace.h"

#include <QJsonObject>
#include <QPointF>
#include <QSizeF>

// The applications of a sway desktop. The frontmost application is the
// owner of the focused window (a view in sway's tree): its pid, its app_id
// (or, for an X11 client, its window class) as identifier and name, and the
// container id as handle. It is kept current from sway's window events, so
// asking costs no round trip; a change of the focused window to another
// process announces the newly active application. A workspace without windows
// has no frontmost application.
//
// `ipc` must outlive the workspace.
class SwayWorkspace : public Workspace
{
    Q_OBJECT
public:
    // Reads the focused window at once (waiting at most a moment for sway),
    // then follows the window and workspace events.
    explicit SwayWorkspace(SwayIpc &ipc, QObject *parent = nullptr);

    std::optional<RunningApp> frontmostApplication() const override;
    // Asks sway for its tree (waiting at most a moment).
    QList<RunningApp> runningApplications(const QString &identifier) const override;
    // Focuses the application's window: its container when `handle` is set,
    // else the first window with its identifier.
    void activate(const RunningApp &app) override;
    bool openURL(const QUrl &url) override;
    // The app_id Qt gives Varnelo's windows on Wayland: the desktop file name,
    // or the executable's name (after the reversed organisation domain).
    std::optional<QString> ownIdentifier() const override;

    // The focused window's node as last reported; empty when none has focus.
    QJsonObject focusedNode() const { return m_focused; }
    qint64 focusedContainer() const;
    // The container Varnelo asked sway to focus while sway has not yet
    // reported it focused; 0 when none is on its way.
    qint64 pendingActivation() const { return m_pendingActivation; }
    // Whether one of this process's windows has the keyboard.
    bool ownWindowFocused() const;
    // The origin of the focused window's surface in Qt's desktop coordinates
    // (see SwayGeometry::surfaceOrigin), as last reported, without a round
    // trip; absent when no window has focus.
    std::optional<QPointF> focusedSurfaceOrigin(const QSizeF &reportedSurfaceSize = QSizeF()) const;

    // The running application a view of sway's tree stands for.
    static RunningApp appFor(const QJsonObject &view);
    // The focused view in a tree from get_tree; empty when the focus is not
    // on a view (an empty workspace).
    static QJsonObject focusedView(const QJsonObject &tree);
    // Every view of a tree, in the tree's order.
    static QList<QJsonObject> views(const QJsonObject &tree);

signals:
    // The focused window changed, or moved, or changed its size.
    void focusedWindowChanged();

private:
    void onEvent(SwayIpc::Event type, const QJsonObject &payload);
    void setFocused(const QJsonObject &view);
    void refresh();

    SwayIpc &m_ipc;
    QJsonObject m_focused;
    qint64 m_pendingActivation = 0;
    qint32 m_lastPid = 0;
    // Focus events seen; a tree asked for before the latest one is stale.
    quint64 m_focusEvents = 0;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};
