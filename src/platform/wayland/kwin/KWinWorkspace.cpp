/*
 * Answers questions about applications from the window reports the bridge holds and sends
 * activation requests back through it. `appFor` turns a report into a `RunningApp` whose handle
 * comes from `m_handles`, and `activate` looks that handle up in reverse to find the window.
 * `activateWindow` marks its request as pending until the bridge reports that window as active.
 */
#include "KWinWorkspace.h"

#include "KWinBridge.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRectF>
#include <QUrl>

KWinWorkspace::KWinWorkspace(KWinBridge &bridge, QObject *parent) : Workspace(parent), m_bridge(bridge)
{
    connect(&m_bridge, &KWinBridge::activeWindowChanged, this, [this](const QJsonObject &window) {
        // This comes before the process check below, since switching between two windows of one
        // process must also end the wait.
        if (window.value(QStringLiteral("id")).toString() == m_pendingActivation)
            m_pendingActivation.clear();
        const qint32 pid = window.value(QStringLiteral("pid")).toInt();
        // The signal marks a change of process, not of window. An empty report keeps `m_lastPid`:
        // pid 100, no window, then 100 again emits nothing, while 200 after that does.
        if (window.isEmpty() || pid == m_lastPid)
            return;
        m_lastPid = pid;
        emit applicationActivated(appFor(window));
    });
    // Starting from the current window keeps its next report from looking like a switch.
    m_lastPid = m_bridge.activeWindow().value(QStringLiteral("pid")).toInt();
}

QJsonObject KWinWorkspace::activeWindow() const
{
    return m_bridge.activeWindow();
}

QString KWinWorkspace::activeWindowId() const
{
    return activeWindow().value(QStringLiteral("id")).toString();
}

bool KWinWorkspace::ownWindowFocused() const
{
    const QJsonObject window = activeWindow();
    return !window.isEmpty() && window.value(QStringLiteral("pid")).toInt() == QCoreApplication::applicationPid();
}

std::optional<QPointF> KWinWorkspace::focusedSurfaceOrigin() const
{
    const QJsonObject window = activeWindow();
    if (window.isEmpty())
        return std::nullopt;
    return rectOf(window, "buffer").topLeft();
}

QRectF KWinWorkspace::rectOf(const QJsonObject &window, const char *which)
{
    const QJsonArray r = window.value(QLatin1String(which)).toArray();
    // A report of [10, 20, 800, 600] gives a top-left corner of (10, 20) and a size of 800 by 600.
    // A missing or malformed array gives a null rectangle, whose corner is (0, 0).
    if (r.size() != 4)
        return {};
    return QRectF(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble());
}

quint64 KWinWorkspace::handleFor(const QString &id) const
{
    if (id.isEmpty())
        return 0;
    auto found = m_handles.constFind(id);
    if (found != m_handles.constEnd())
        return *found;
    // Entries are never taken out of `m_handles`, so its size plus one is unused: the third id
    // gets 3. Removing entries would make this hand out duplicates. 0 stays reserved for "no
    // window".
    const quint64 handle = quint64(m_handles.size()) + 1;
    m_handles.insert(id, handle);
    return handle;
}

RunningApp KWinWorkspace::appFor(const QJsonObject &window) const
{
    RunningApp app;
    app.processId = window.value(QStringLiteral("pid")).toInt();
    // The application's name is its class, as on the other desktops: the
    // window's caption names the document (and often its folder).
    const QString resourceClass = window.value(QStringLiteral("resourceClass")).toString();
    if (!resourceClass.isEmpty()) {
        app.identifier = resourceClass;
        app.localizedName = resourceClass;
    }
    app.handle = handleFor(window.value(QStringLiteral("id")).toString());
    return app;
}

std::optional<RunningApp> KWinWorkspace::frontmostApplication() const
{
    const QJsonObject window = activeWindow();
    if (window.isEmpty())
        return std::nullopt;
    return appFor(window);
}

// The result has one element per matching window, so an application with two windows appears
// twice, with the same pid and different handles.
QList<RunningApp> KWinWorkspace::runningApplications(const QString &identifier) const
{
    QList<RunningApp> apps;
    for (const QJsonValue &value : m_bridge.windows()) {
        const QJsonObject window = value.toObject();
        if (window.value(QStringLiteral("resourceClass")).toString() == identifier)
            apps << appFor(window);
    }
    return apps;
}

void KWinWorkspace::activate(const RunningApp &app)
{
    // An unknown handle gives an empty id and leads to the search by identifier. If that finds
    // nothing either, `activateWindow` ignores the empty id.
    QString id = m_handles.key(app.handle);
    if (app.handle == 0 || id.isEmpty()) {
        for (const QJsonValue &value : m_bridge.windows()) {
            const QJsonObject window = value.toObject();
            if (app.identifier && window.value(QStringLiteral("resourceClass")).toString() == *app.identifier) {
                id = window.value(QStringLiteral("id")).toString();
                break;
            }
        }
    }
    activateWindow(id);
}

void KWinWorkspace::activateWindow(const QString &id)
{
    if (id.isEmpty())
        return;
    // KWin reports no activation of the window that is active already.
    m_pendingActivation = id == activeWindowId() ? QString() : id;
    m_bridge.send({{QStringLiteral("activate"), id}});
}

bool KWinWorkspace::openURL(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

std::optional<QString> KWinWorkspace::ownIdentifier() const
{
    // KWin's resource class of a Wayland window is its app_id: the desktop
    // file name Qt gives it, else the executable's name.
    QString name = QGuiApplication::desktopFileName();
    // The suffix has 8 characters: "org.example.App.desktop" becomes "org.example.App". The
    // fallback below uses `baseName`, which stops at the first dot of the executable's name.
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
