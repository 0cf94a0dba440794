/*
 * Steers KWin's windows through a script that is written to a file, loaded and run inside KWin,
 * with JSON passing both ways over D-Bus. The script pushes window state into report() and fetches
 * its orders by calling nextCommand() again after each answer. A command from send() either
 * answers a parked call in m_waiting or waits in m_queue, so at most one of the two lists holds
 * anything. start() returns true only after the first active report; stop() unloads the script
 * before it withdraws the object.
 */
#include "KWinBridge.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTemporaryFile>

namespace {

constexpr auto kwinService = "org.kde.KWin";
constexpr auto scriptingInterface = "org.kde.kwin.Scripting";
constexpr auto bridgePath = "/Bridge";
// A waiting nextCommand call is answered before D-Bus gives up on it (25 s).
constexpr int keepAliveMs = 20000;
constexpr int kwinTimeoutMs = 2000;

QDBusMessage kwinCall(const QString &path, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(kwinService), path, interface, method);
}

} // namespace

KWinBridge::KWinBridge(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    m_keepAlive.setInterval(keepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        // The list is emptied before the answers go out. Each call gets {}, which the script takes
        // as no command before it polls again. The timer runs freely, so a call parked 5 s before
        // a tick waits only those 5 s.
        const QList<QDBusMessage> waiting = std::exchange(m_waiting, {});
        for (const QDBusMessage &call : waiting)
            answer(call, {});
    });
}

KWinBridge::~KWinBridge()
{
    stop();
}

bool KWinBridge::kwinReachable(const QDBusConnection &bus)
{
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QString::fromLatin1(kwinService)).value();
}

// Fills in the bus name, the object path and the process id by which the script knows Varnelo's
// own windows. In the script, reportActive moves one geometry handler from the old active window
// to the new, so moving or resizing the active window is reported too. reportWindows leaves out
// the window just removed. poll catches errors in a command, since an uncaught one would keep it
// from asking for the next.
QString KWinBridge::script(const QString &service, qint64 ownPid)
{
    // KWin 5 names windows "clients"; KWin 6 "windows". The script takes
    // whichever this KWin has.
    static const char *text = R"JS(
(function () {
const service = %1, path = %2, iface = "org.varnelo.KWinBridge", ownPid = %3;
const signalOf = (six, five) => workspace[six] || workspace[five];
const active = () => workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
const setActive = (w) => { if (workspace.activeWindow !== undefined) workspace.activeWindow = w; else workspace.activeClient = w; };
const windows = () => workspace.windowList ? workspace.windowList() : workspace.clientList();
const rect = (r) => [r.x, r.y, r.width, r.height];
const describe = (w) => ({ id: String(w.internalId), pid: w.pid, resourceClass: String(w.resourceClass),
                           caption: String(w.caption), frame: rect(w.frameGeometry), buffer: rect(w.bufferGeometry),
                           keepAbove: !!w.keepAbove });
const send = (kind, payload) => { payload.kind = kind; callDBus(service, path, iface, "report", JSON.stringify(payload)); };
const find = (id) => windows().find((w) => String(w.internalId) === id);
let watched = null;
function reportActive() {
    const w = active();
    if (watched !== w) {
        if (watched)
            try { watched.frameGeometryChanged.disconnect(reportActive); } catch (e) {}
        watched = w;
        if (w)
            w.frameGeometryChanged.connect(reportActive);
    }
    send("active", { window: w ? describe(w) : null });
}
function reportWindows(gone) {
    send("windows", { windows: windows().filter((w) => w !== gone && (w.normalWindow || w.dialog)).map(describe) });
}
function watchGeometry(w) {
    w.frameGeometryChanged.connect(() => reportWindows(null));
}
function watchOwn(w) {
    if (w.pid !== ownPid)
        return;
    send("own", { window: describe(w) });
    w.captionChanged.connect(() => send("own", { window: describe(w) }));
}
function run(command) {
    if (command.place) {
        const p = command.place, w = find(p.id);
        if (!w)
            return;
        w.noBorder = true;
        w.keepAbove = true;
        w.skipTaskbar = true;
        w.skipPager = true;
        w.skipSwitcher = true;
        w.onAllDesktops = true;
        w.frameGeometry = { x: p.x, y: p.y, width: p.width, height: p.height };
        if (p.activate)
            setActive(w);
    }
    if (command.move) {
        const m = command.move, w = find(m.id);
        if (w)
            w.frameGeometry = { x: m.x, y: m.y, width: w.frameGeometry.width, height: w.frameGeometry.height };
    }
    if (command.activate) {
        const w = find(command.activate);
        if (w)
            setActive(w);
    }
}
function poll() {
    callDBus(service, path, iface, "nextCommand", (reply) => {
        try { run(JSON.parse(reply)); } catch (e) {}
        poll();
    });
}
signalOf("windowActivated", "clientActivated").connect(reportActive);
signalOf("windowAdded", "clientAdded").connect((w) => { watchOwn(w); watchGeometry(w); reportWindows(null); });
signalOf("windowRemoved", "clientRemoved").connect((w) => { if (w === watched) watched = null; reportWindows(w); });
windows().forEach((w) => { watchOwn(w); watchGeometry(w); });
reportWindows(null);
reportActive();
poll();
})();
)JS";
    // QJsonDocument holds only arrays and objects, so the string is wrapped in an array and the
    // brackets are cut off: [":1.42"] becomes ":1.42", quotes and escapes included, ready as a
    // JavaScript literal.
    const auto quoted = [](const QString &value) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };
    // Both strings go in through one arg() call, which does not search inserted text for
    // placeholders; the pid then fills %3.
    return QString::fromLatin1(text).arg(quoted(service), quoted(QString::fromLatin1(bridgePath))).arg(ownPid);
}

bool KWinBridge::start(int waitMs)
{
    if (isRunning())
        return true;
    if (!kwinReachable(m_bus))
        return false;
    // Exported before the script is loaded, because the script calls report and nextCommand as
    // soon as it runs.
    if (!m_bus.registerObject(QString::fromLatin1(bridgePath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    // Kept as a member because the file is deleted with the object; stop() lets it go after
    // unloading.
    m_file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("varnelo-kwin-XXXXXX.js")));
    // KWin opens the file by name in its own process, so the text is flushed first. baseService()
    // is this connection's unique name, which directs the script's calls to this process.
    if (!m_file->open()
        || m_file->write(script(m_bus.baseService(), QCoreApplication::applicationPid()).toUtf8()) < 0
        || !m_file->flush()) {
        m_bus.unregisterObject(QString::fromLatin1(bridgePath));
        return false;
    }
    const QString name = QStringLiteral("varnelo-%1").arg(QCoreApplication::applicationPid());
    QDBusMessage load = kwinCall(QStringLiteral("/Scripting"), QString::fromLatin1(scriptingInterface),
                                 QStringLiteral("loadScript"));
    load << m_file->fileName() << name;
    const QDBusReply<int> id = m_bus.call(load, QDBus::Block, kwinTimeoutMs);
    if (!id.isValid() || id.value() < 0) {
        m_bus.unregisterObject(QString::fromLatin1(bridgePath));
        return false;
    }
    // Set once KWin has accepted the script: stop() does nothing without a name, so the failure
    // paths above undo their own export, while the one below can call stop().
    m_scriptName = name;
    // KWin numbers scripts by how many are loaded, so after another script
    // was unloaded the number loadScript answers may be a running script's,
    // whose D-Bus object has that path: the script is started by start(),
    // which runs every loaded script that is not running yet, and known to
    // run by its first report, which only it sends to this object.
    const QDBusMessage started = m_bus.call(
        kwinCall(QStringLiteral("/Scripting"), QString::fromLatin1(scriptingInterface), QStringLiteral("start")),
        QDBus::Block, kwinTimeoutMs);
    if (started.type() != QDBusMessage::ReplyMessage) {
        stop();
        return false;
    }
    m_keepAlive.start();
    // report() arrives through the event loop, so a nested loop runs until the first active report
    // or waitMs, leaving user input queued. On a timeout the result is false but the script stays
    // loaded until stop().
    if (!m_activeReported) {
        QEventLoop loop;
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        connect(this, &KWinBridge::activeWindowChanged, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_activeReported;
}

void KWinBridge::stop()
{
    if (m_scriptName.isEmpty())
        return;
    QDBusMessage unload = kwinCall(QStringLiteral("/Scripting"), QString::fromLatin1(scriptingInterface),
                                   QStringLiteral("unloadScript"));
    unload << m_scriptName;
    m_bus.call(unload, QDBus::Block, kwinTimeoutMs);
    m_scriptName.clear();
    m_keepAlive.stop();
    for (const QDBusMessage &call : std::exchange(m_waiting, {}))
        answer(call, {});
    m_bus.unregisterObject(QString::fromLatin1(bridgePath));
    m_file.reset();
    // Cleared so that the next start() waits for a fresh report instead of counting an old one.
    m_activeReported = false;
}

void KWinBridge::send(const QJsonObject &command)
{
    // A parked call takes exactly one command, the oldest call first; further commands queue in
    // order until the next poll.
    if (!m_waiting.isEmpty()) {
        answer(m_waiting.takeFirst(), command);
        return;
    }
    m_queue.append(command);
}

void KWinBridge::answer(const QDBusMessage &call, const QJsonObject &command)
{
    m_bus.send(call.createReply(QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact))));
}

QString KWinBridge::nextCommand()
{
    if (!m_queue.isEmpty())
        return QString::fromUtf8(QJsonDocument(m_queue.takeFirst()).toJson(QJsonDocument::Compact));
    // With nothing to hand out, the reply is delayed and the message kept, so the empty string
    // returned below is not sent. answer() replies later, from send(), the timer or stop().
    setDelayedReply(true);
    m_waiting.append(message());
    return {};
}

void KWinBridge::report(const QString &json)
{
    // Text that is not a JSON object parses to an empty one, whose kind matches none of the
    // branches, so it is dropped.
    const QJsonObject payload = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString kind = payload.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("active")) {
        // With no active window the script sends null, which becomes an empty object and still
        // counts as the first report start() waits for.
        m_active = payload.value(QStringLiteral("window")).toObject();
        m_activeReported = true;
        emit activeWindowChanged(m_active);
    } else if (kind == QLatin1String("windows")) {
        m_windows = payload.value(QStringLiteral("windows")).toArray();
        emit windowsChanged(m_windows);
    } else if (kind == QLatin1String("own")) {
        emit ownWindowReported(payload.value(QStringLiteral("window")).toObject());
    }
}
