#pragma once

#include "Workspace.h"

#include <QHash>
#include <QJsonObject>
#include <QPointF>

class KWinBridge;

// The applications of a Plasma desktop, as Varnelo's KWin script reports
// them (see KWinBridge): the frontmost application owns KWin's active window
// (its pid, its resource class as identifier, its caption as name), kept
// current without a round trip. Windows are told apart by KWin's internal
// id, for which `handle` is a number of this workspace's own.
//
// `bridge` must outlive the workspace.
class KWinWorkspace : public Workspace
{
    Q_OBJECT
public:
    explicit KWinWorkspace(KWinBridge &bridge, QObject *parent = nullptr);

    std::optional<RunningApp> frontmostApplication() const override;
    QList<RunningApp> runningApplications(const QString &identifier) const override;
    // Asks KWin to activate the application's window (`handle`), else its
    // first window with the identifier.
    void activate(const RunningApp &app) override;
    // Asks KWin to activate the window with KWin's id `id`.
    void activateWindow(const QString &id);
    // An activation asked for has not been reported yet: the script's
    // commands and Varnelo's keys reach KWin on different connections.
    bool activationPending() const { return !m_pendingActivation.isEmpty(); }
    bool openURL(const QUrl &url) override;
    std::optional<QString> ownIdentifier() const override;

    // The active window as last reported; empty when none is active.
    QJsonObject activeWindow() const;
    QString activeWindowId() const;
    bool ownWindowFocused() const;
    // The top-left corner of the active window's surface; absent when none is active.
    std::optional<QPointF> focusedSurfaceOrigin() const;

    // The running application a window of the script's reports stands for.
    RunningApp appFor(const QJsonObject &window) const;
    // A window's rectangle ("frame" or "buffer") from a report.
    static QRectF rectOf(const QJsonObject &window, const char *which);

private:
    quint64 handleFor(const QString &id) const;

    KWinBridge &m_bridge;
    mutable QHash<QString, quint64> m_handles;
    qint32 m_lastPid = 0;
    QString m_pendingActivation;
};
