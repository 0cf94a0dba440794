#pragma once

#include "Workspace.h"

#include <QElapsedTimer>
#include <QPoint>

class X11Connection;

// The applications of an EWMH desktop. The frontmost application is the owner
// of the window the window manager names in _NET_ACTIVE_WINDOW: its
// _NET_WM_PID, its WM_CLASS class as identifier and name. A change of that
// window to another process announces the newly active application; the short
// moments in which the window manager names no window are passed over.
class X11Workspace : public Workspace
{
    Q_OBJECT
public:
    explicit X11Workspace(X11Connection &connection, QObject *parent = nullptr);

    std::optional<RunningApp> frontmostApplication() const override;
    QList<RunningApp> runningApplications(const QString &identifier) const override;
    void activate(const RunningApp &app) override;
    bool openURL(const QUrl &url) override;
    std::optional<QString> ownIdentifier() const override;

    // The active top-level window (0 when none is known).
    quint64 activeWindow() const;
    // The WM_CLASS of a window: instance name and class name.
    QPair<QString, QString> windowClass(quint64 window) const;
    qint32 windowPid(quint64 window) const;
    // Whether the active window belongs to this process.
    bool ownWindowIsActive() const;
    // The window Varnelo last asked to activate, while that request is recent
    // (one second); 0 otherwise.
    quint64 pendingActivation() const;
    // The topmost client window showing the root point `at`; 0 when none.
    quint64 windowAt(const QPoint &at) const;
    // The top-level client windows, bottom to top.
    QList<quint64> clientsInStackingOrder() const;

private:
    void noteActiveWindowChange();
    std::optional<RunningApp> appFor(quint64 window) const;
    QList<quint64> windowList(const char *property) const;

    X11Connection &m_connection;
    quint64 m_lastActive = 0;
    qint32 m_lastPid = 0;
    quint64 m_requested = 0;
    QElapsedTimer m_requestedAt;
};
