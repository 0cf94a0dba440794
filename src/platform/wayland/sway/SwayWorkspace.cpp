/*
 * Keeps a cached copy of sway's focused view and answers questions about the frontmost application
 * from it. The constructor subscribes and then fills the cache from one blocking read of the tree.
 * Afterwards `onEvent` takes the node of a focus event directly or has `refresh` fetch the tree
 * asynchronously; both routes end in `setFocused`, which updates the cache and emits the signals.
 * `runningApplications`, and `activate` when it gets no handle, wait for a fresh tree instead of
 * using the cache.
 */
#include "SwayWorkspace.h"

#include "SwayGeometry.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QUrl>

namespace {

constexpr int startTimeoutMs = 1000;

// Workspaces and outputs fail on the type. A container that only groups others has no pid, so
// `toInt` gives 0 and it is rejected too.
bool isView(const QJsonObject &node)
{
    const QString type = node.value(QStringLiteral("type")).toString();
    return (type == QLatin1String("con") || type == QLatin1String("floating_con"))
        && node.value(QStringLiteral("pid")).toInt() > 0;
}

// Walks depth first, tiled children before floating ones. This order decides which window
// `activate` picks when several share an identifier.
void collectViews(const QJsonObject &node, QList<QJsonObject> &views)
{
    if (isView(node))
        views << node;
    for (const char *key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue &child : node.value(QLatin1String(key)).toArray())
            collectViews(child.toObject(), views);
    }
}

QString identifierOf(const QJsonObject &view)
{
    // An X11 client has a null app_id, which `toString` turns into an empty string, so the class
    // is used.
    const QString appId = view.value(QStringLiteral("app_id")).toString();
    if (!appId.isEmpty())
        return appId;
    return view.value(QStringLiteral("window_properties")).toObject().value(QStringLiteral("class")).toString();
}

} // namespace

SwayWorkspace::SwayWorkspace(SwayIpc &ipc, QObject *parent) : Workspace(parent), m_ipc(ipc)
{
    connect(&m_ipc, &SwayIpc::event, this, &SwayWorkspace::onEvent);
    // Subscribing comes before reading the tree, so that a focus change in between still arrives
    // as an event.
    m_ipc.subscribe({QStringLiteral("window"), QStringLiteral("workspace")});
    if (const auto tree = m_ipc.blocking(SwayIpc::Message::getTree, {}, startTimeoutMs)) {
        m_focused = focusedView(tree->object());
        // Seeded so that a later focus event within the same process is not announced as an
        // activation.
        m_lastPid = m_focused.value(QStringLiteral("pid")).toInt();
    }
}

RunningApp SwayWorkspace::appFor(const QJsonObject &view)
{
    RunningApp app;
    app.processId = view.value(QStringLiteral("pid")).toInt();
    app.handle = quint64(view.value(QStringLiteral("id")).toInteger());
    const QString identifier = identifierOf(view);
    // Without a name the identifier stays unset, and `activate` then relies on the handle alone.
    if (!identifier.isEmpty()) {
        app.identifier = identifier;
        app.localizedName = identifier;
        app.icon = QIcon::fromTheme(identifier.toLower());
    }
    return app;
}

QJsonObject SwayWorkspace::focusedView(const QJsonObject &tree)
{
    // sway marks the one focused node; it is a view unless a workspace or an
    // output without windows has the focus.
    if (tree.value(QStringLiteral("focused")).toBool())
        return isView(tree) ? tree : QJsonObject();
    for (const char *key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue &child : tree.value(QLatin1String(key)).toArray()) {
            // An empty object means that this branch has no focused view, so the search goes on
            // with the next child.
            const QJsonObject found = focusedView(child.toObject());
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

QList<QJsonObject> SwayWorkspace::views(const QJsonObject &tree)
{
    QList<QJsonObject> list;
    collectViews(tree, list);
    return list;
}

std::optional<RunningApp> SwayWorkspace::frontmostApplication() const
{
    if (m_focused.isEmpty())
        return std::nullopt;
    return appFor(m_focused);
}

qint64 SwayWorkspace::focusedContainer() const
{
    return m_focused.value(QStringLiteral("id")).toInteger();
}

bool SwayWorkspace::ownWindowFocused() const
{
    return !m_focused.isEmpty() && m_focused.value(QStringLiteral("pid")).toInt() == QCoreApplication::applicationPid();
}

std::optional<QPointF> SwayWorkspace::focusedSurfaceOrigin(const QSizeF &reportedSurfaceSize) const
{
    if (m_focused.isEmpty())
        return std::nullopt;
    return SwayGeometry::surfaceOrigin(m_focused, reportedSurfaceSize);
}

QList<RunningApp> SwayWorkspace::runningApplications(const QString &identifier) const
{
    QList<RunningApp> apps;
    const auto tree = m_ipc.blocking(SwayIpc::Message::getTree, {}, startTimeoutMs);
    if (!tree)
        return apps;
    // One entry per process, carrying the handle of its first window: views with pids 40, 40 and
    // 52 give two applications.
    QList<qint32> seen;
    for (const QJsonObject &view : views(tree->object())) {
        if (identifierOf(view) != identifier)
            continue;
        const RunningApp app = appFor(view);
        if (!seen.contains(app.processId)) {
            seen << app.processId;
            apps << app;
        }
    }
    return apps;
}

void SwayWorkspace::activate(const RunningApp &app)
{
    quint64 container = app.handle;
    if (!container && app.identifier) {
        const auto candidates = runningApplications(*app.identifier);
        if (!candidates.isEmpty())
            container = candidates.first().handle;
    }
    if (!container)
        return;
    // sway reports no focus change for the window that has the focus already.
    m_pendingActivation = qint64(container) == focusedContainer() ? 0 : qint64(container);
    m_ipc.command(QStringLiteral("[con_id=%1] focus").arg(container));
}

bool SwayWorkspace::openURL(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

std::optional<QString> SwayWorkspace::ownIdentifier() const
{
    QString name = QGuiApplication::desktopFileName();
    if (!name.isEmpty()) {
        if (name.endsWith(QLatin1String(".desktop")))
            name.chop(8);
        return name;
    }
    name = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    if (name.isEmpty())
        return std::nullopt;
    QStringList domain = QCoreApplication::organizationDomain().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (domain.isEmpty())
        return name;
    // The domain "example.org" and the executable "panel" give "org.example.panel".
    std::reverse(domain.begin(), domain.end());
    return domain.join(QLatin1Char('.')) + QLatin1Char('.') + name;
}

void SwayWorkspace::onEvent(SwayIpc::Event type, const QJsonObject &payload)
{
    const QString change = payload.value(QStringLiteral("change")).toString();
    if (type == SwayIpc::Event::window) {
        const QJsonObject container = payload.value(QStringLiteral("container")).toObject();
        if (change == QLatin1String("focus")) {
            // Makes `refresh` drop the answer to a tree request that is already under way.
            ++m_focusEvents;
            // A focused container that is not a view counts as no focus, as in `focusedView`.
            // Control then goes on to the refresh below.
            setFocused(isView(container) ? container : QJsonObject());
        } else if (change == QLatin1String("title") || change == QLatin1String("mark")
                   || change == QLatin1String("urgent")) {
            // Only the cached node is replaced, without a signal or a new tree request.
            if (container.value(QStringLiteral("id")) == m_focused.value(QStringLiteral("id")))
                m_focused = container;
            return;
        }
        // New, closed, moved, floating, full-screen windows move the others.
        refresh();
    } else if (type == SwayIpc::Event::workspace) {
        refresh();
    }
}

void SwayWorkspace::setFocused(const QJsonObject &view)
{
    // Compares whole nodes, so new geometry counts as a change even when the id is the same.
    const bool moved = view != m_focused;
    m_focused = view;
    if (focusedContainer() == m_pendingActivation)
        m_pendingActivation = 0;
    const qint32 pid = view.value(QStringLiteral("pid")).toInt();
    if (moved)
        emit focusedWindowChanged();
    // The pid is stored before the signal goes out. Focus going from pid 40 to another window of
    // 40 is silent, but 40, then nothing, then 40 announces it again, because the empty focus
    // resets `m_lastPid` to 0.
    if (pid && pid != m_lastPid) {
        m_lastPid = pid;
        emit applicationActivated(appFor(view));
    } else if (!pid) {
        m_lastPid = 0;
    }
}

void SwayWorkspace::refresh()
{
    // At most one request is under way. However many events arrive meanwhile, they lead to a
    // single further request once the answer is in.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    const quint64 focusEvents = m_focusEvents;
    m_ipc.request(SwayIpc::Message::getTree, {}, this, [this, focusEvents](const std::optional<QJsonDocument> &tree) {
        m_refreshing = false;
        // A focus event that came after the request is newer than this tree.
        if (tree && focusEvents == m_focusEvents && !m_refreshAgain)
            setFocused(focusedView(tree->object()));
        if (m_refreshAgain && m_ipc.isConnected()) {
            m_refreshAgain = false;
            refresh();
        }
    });
}
