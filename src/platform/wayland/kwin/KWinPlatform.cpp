/*
 * Assembles the services Varnelo uses on a Plasma Wayland session and tells which of them work.
 * createKWinPlatform checks the session, opens the Wayland connection and hands it to
 * KWinPlatform, whose Parts build every service in one go and wire them to each other by
 * reference. The accessors return references into Parts, so what they give out must not outlive
 * the platform. KWinBridge is the shared source of window places: the workspace, the accessibility
 * desktop and the window placer all work from it. capabilities turns the state of the parts into
 * sentences for the user.
 */
#include "KWinPlatform.h"

#include "ActiveWindowKeySender.h"
#include "AtspiAccessibility.h"
#include "AtspiDesktop.h"
#include "DataControlPasteboard.h"
#include "HostSystemInfo.h"
#include "KWinBridge.h"
#include "KWinTapSource.h"
#include "KWinTrust.h"
#include "KWinWindowPlacer.h"
#include "KWinWorkspace.h"
#include "QtScreens.h"
#include "SelectionMemory.h"
#include "SessionEnvironment.h"
#include "SurfaceMapping.h"
#include "SystemClock.h"
#include "VirtualKeyboardKeySender.h"
#include "WaylandConnection.h"
#include "XdgLoginItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>

namespace {

// Where KWin has the windows, as Varnelo's script last reported.
class KWinAtspiDesktop : public AtspiDesktop
{
public:
    // Keeps references, not copies, so later reports are seen; Parts declares both objects ahead
    // of this one, which makes them outlive it.
    KWinAtspiDesktop(const KWinBridge &bridge, const KWinWorkspace &workspace)
        : m_bridge(bridge), m_workspace(workspace)
    {
    }

    Window focusedWindow() const override
    {
        // Both answers are needed: the process says which application to read, the origin says
        // where on the desktop its surface starts. With either absent the result is an empty
        // Window, not a half-filled one.
        const auto app = m_workspace.frontmostApplication();
        const auto origin = m_workspace.focusedSurfaceOrigin();
        if (!app || !origin)
            return {};
        return {app->processId, std::make_shared<SurfaceMapping>(*origin)};
    }

    Window windowAt(const QPointF &screen) const override
    {
        // The report lists the windows bottom to top; the active one is on
        // top of its layer.
        const QJsonObject active = m_workspace.activeWindow();
        // A hit on the active window is settled by focusedWindow() alone; the list below is not
        // consulted, even when that answer is empty.
        if (!active.isEmpty() && KWinWorkspace::rectOf(active, "frame").contains(screen))
            return focusedWindow();
        // The loop runs on after a hit, so the last match wins, and in a bottom-to-top list that
        // is the uppermost. With frames [0, 0, 800, 600] and then [100, 100, 400, 300], the point
        // (150, 150) lies in both and gives the second, while (50, 50) gives the first. A point
        // over no window leaves `found` empty.
        Window found;
        for (const QJsonValue &value : m_bridge.windows()) {
            const QJsonObject window = value.toObject();
            if (!KWinWorkspace::rectOf(window, "frame").contains(screen))
                continue;
            // The hit test takes the frame, the mapping takes the buffer: accessibility
            // coordinates count from the surface's corner, which can differ from the frame's
            // corner.
            found = {window.value(QStringLiteral("pid")).toInt(),
                     std::make_shared<SurfaceMapping>(KWinWorkspace::rectOf(window, "buffer").topLeft())};
        }
        return found;
    }

private:
    const KWinBridge &m_bridge;
    const KWinWorkspace &m_workspace;
};

} // namespace

struct KWinPlatform::Parts
{
    // Members are initialised in the order of their declaration below, so bridge.start() runs, and
    // may wait up to its default 2000 ms, before the workspace exists. The two lambdas look up the
    // workspace at each call, long after construction. `opened` must not be null, since the
    // pasteboard and the key sender take *connection.
    explicit Parts(std::unique_ptr<WaylandConnection> opened)
        : connection(std::move(opened)), bridgeRunning(bridge.start()), workspace(bridge),
          atspiDesktop(bridge, workspace), accessibility(atspiDesktop, selection),
          events([this] { return workspace.ownWindowFocused(); }), pasteboard(*connection),
          virtualKeys(*connection),
          keys(virtualKeys, workspace, selection, [this] { return workspace.activationPending(); }),
          trust(virtualKeys.isAvailable(), QCoreApplication::applicationFilePath()), windowHints(bridge, workspace)
    {
    }

    // The Wayland connection goes last: everything below speaks through it.
    std::unique_ptr<WaylandConnection> connection;
    KWinBridge bridge;
    // The outcome of the single start above. It is not updated afterwards, so capabilities()
    // describes how the start went.
    bool bridgeRunning;
    // Must stay below the bridge and above the parts that take it by reference; moving it changes
    // the order of construction and destruction.
    KWinWorkspace workspace;
    KWinAtspiDesktop atspiDesktop;
    SelectionMemory selection;
    AtspiAccessibility accessibility;
    KWinTapSource events;
    DataControlPasteboard pasteboard;
    VirtualKeyboardKeySender virtualKeys;
    ActiveWindowKeySender keys;
    KWinTrust trust;
    QtScreens screens;
    SystemClock clock;
    HostSystemInfo systemInfo;
    XdgLoginItem loginItem;
    KWinWindowPlacer windowHints;
};

KWinPlatform::KWinPlatform(std::unique_ptr<WaylandConnection> connection)
    : m_parts(std::make_unique<Parts>(std::move(connection)))
{
}

// Defined here because deleting Parts through the unique_ptr needs the complete type, which the
// header only declares.
KWinPlatform::~KWinPlatform() = default;

EventMonitor &KWinPlatform::events() { return m_parts->events; }
Workspace &KWinPlatform::workspace() { return m_parts->workspace; }
Accessibility &KWinPlatform::accessibility() { return m_parts->accessibility; }
Pasteboard &KWinPlatform::pasteboard() { return m_parts->pasteboard; }
KeySender &KWinPlatform::keys() { return m_parts->keys; }
Trust &KWinPlatform::trust() { return m_parts->trust; }
Screens &KWinPlatform::screens() { return m_parts->screens; }
Clock &KWinPlatform::clock() { return m_parts->clock; }
SystemInfo &KWinPlatform::systemInfo() { return m_parts->systemInfo; }
LoginItem &KWinPlatform::loginItem() { return m_parts->loginItem; }
WindowHints &KWinPlatform::windowHints() { return m_parts->windowHints; }

QList<Capability> KWinPlatform::capabilities() const
{
    const Parts &parts = *m_parts;
    const bool bus = parts.trust.isAccessibilityBusEnabled();
    const QString busOff = QStringLiteral(
        "The accessibility bus is off. Turn it on from Varnelo's permission window, then restart the applications "
        "you write in.");
    const QString noScript = QStringLiteral(
        "KWin did not run Varnelo's script over its D-Bus scripting interface, so Varnelo does not know where "
        "windows are.");
    const QStringList missing = parts.connection->missingGlobals();
    const auto missingSentence = [&missing](const QString &what) {
        return QStringLiteral("KWin does not offer %1 to Varnelo (%2 is missing).")
            .arg(what, missing.join(QLatin1String(", ")));
    };
    // A program that watches no keys itself (`varnelo diagnose`) tells what
    // this KWin calls for, and whether a running Varnelo has it in place.
    const bool watching = parts.events.state() != KWinTapSource::State::stopped;
    // describeRunning asks over D-Bus, so it is called just for a process whose source is stopped.
    // Failed and userBindsControl count as watching: there the source's own status explains more
    // than a look from outside.
    const auto running = watching ? std::pair<bool, QString>()
                                  : KWinTapSource::describeRunning(QDBusConnection::sessionBus(),
                                                                   parts.events.configPath());
    // Each entry holds a name, whether it works, and a sentence that says how or why not. The
    // caret needs both the accessibility bus and the script; when both are absent, the bus is
    // named first.
    return {
        {QStringLiteral("double tap of Control"),
         watching ? parts.events.state() == KWinTapSource::State::bound : running.first,
         watching ? parts.events.status() : running.second},
        {QStringLiteral("reading the selection"), bus,
         bus ? QStringLiteral("Applications are read over the accessibility bus.") : busOff},
        {QStringLiteral("caret on the screen"), bus && parts.bridgeRunning,
         !bus ? busOff
              : parts.bridgeRunning ? QStringLiteral("Applications report the caret within their own window; "
                                                     "Varnelo's KWin script says where that window is.")
                                    : noScript},
        {QStringLiteral("panel next to the caret"), parts.bridgeRunning,
         parts.bridgeRunning ? QStringLiteral("Varnelo's KWin script keeps the panel above other windows and moves "
                                              "it next to the caret.")
                             : noScript},
        {QStringLiteral("clipboard"), parts.pasteboard.isAvailable(),
         parts.pasteboard.isAvailable()
             ? QStringLiteral("The clipboard is read and given back with all its types through the wlr "
                              "data-control protocol.")
             : missingSentence(QStringLiteral("the wlr data-control protocol"))},
        {QStringLiteral("sending keys"), parts.virtualKeys.isAvailable(),
         parts.virtualKeys.isAvailable()
             ? QStringLiteral("Ctrl+V goes to the application through KDE's fake input.")
             : KWinTrust::fakeInputAdvice(QCoreApplication::applicationFilePath())},
    };
}

// Finds the reason by elimination, with the same checks in the same order as createKWinPlatform.
// It does not try the connection itself, so the last sentence holds only after createKWinPlatform
// has returned null.
QString kwinUnavailableReason()
{
    if (!SessionEnvironment::current().isKWin())
        return QStringLiteral("This is not a Plasma session.");
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return QStringLiteral("Varnelo's windows do not run on Wayland here, so KWin cannot place them. The hotkey, "
                              "reading the selection and pasting are off.");
    return QStringLiteral("KWin's Wayland display cannot be reached. The hotkey, reading the selection and pasting "
                          "are off.");
}

// Null means that this platform cannot be used here; kwinUnavailableReason then has the words for
// it. Constructing the platform starts the bridge, so this call can block while the script makes
// its first report.
std::unique_ptr<Platform> createKWinPlatform()
{
    if (!SessionEnvironment::current().isKWin() || QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    auto connection = WaylandConnection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<KWinPlatform>(std::move(connection));
}
