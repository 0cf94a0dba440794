/*
 * Assembles the services of a sway session around one Wayland connection and one IPC client.
 * createSwayPlatform checks the session and opens the connection, then hands it to Parts, which
 * owns every service. The members of Parts refer to one another, so the order of their
 * declarations decides what exists when each is built and what is still alive when each is
 * destroyed. The accessors return references into Parts, valid as long as the platform object.
 * capabilities puts the current state of these services into sentences for the user.
 */
#include "SwayPlatform.h"

#include "ActiveWindowKeySender.h"
#include "AtspiAccessibility.h"
#include "AtspiDesktop.h"
#include "DataControlPasteboard.h"
#include "DesktopAccessibilityTrust.h"
#include "HostSystemInfo.h"
#include "QtScreens.h"
#include "SelectionMemory.h"
#include "SessionEnvironment.h"
#include "SurfaceMapping.h"
#include "SwayIpc.h"
#include "SwayTapSource.h"
#include "SwayWindowPlacer.h"
#include "SwayWorkspace.h"
#include "SystemClock.h"
#include "VirtualKeyboardKeySender.h"
#include "WaylandConnection.h"
#include "XdgLoginItem.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// How sway names the layout of Varnelo's virtual keyboard (see VirtualKeyboard).
constexpr auto ownLayoutName = "English (US)";

// Where sway has the windows. XWayland applications report screen
// positions; sway's surface origin for them is the screen's corner.
class SwayAtspiDesktop : public AtspiDesktop
{
public:
    SwayAtspiDesktop(SwayIpc &ipc, const SwayWorkspace &workspace) : m_ipc(ipc), m_workspace(workspace) {}

    // Needs both the application and its surface origin from the workspace. With either one
    // lacking it returns an empty Window rather than one with a wrong mapping.
    Window focusedWindow() const override
    {
        const auto app = m_workspace.frontmostApplication();
        const auto origin = m_workspace.focusedSurfaceOrigin();
        if (!app || !origin)
            return {};
        return {app->processId, std::make_shared<SurfaceMapping>(*origin)};
    }

    Window windowAt(const QPointF &screen) const override
    {
        // Asks sway for a fresh tree and blocks for up to treeTimeoutMs; without an answer in that
        // time, no window is reported.
        const auto tree = m_ipc.blocking(SwayIpc::Message::getTree, {}, treeTimeoutMs);
        if (!tree)
            return {};
        // Floating windows lie above the tiles; the last one listed is on top.
        Window found;
        // The loop does not stop at the first match, so a later view replaces an earlier one. With
        // a tile at (0, 0) of 1920x1080 and, after it, a floating window at (100, 100) of 400x300,
        // the point (200, 200) finds the tile first and ends with the floating window.
        for (const QJsonObject &view : SwayWorkspace::views(tree->object())) {
            const QJsonObject rect = view.value(QStringLiteral("rect")).toObject();
            const QRectF frame(rect.value(QStringLiteral("x")).toDouble(), rect.value(QStringLiteral("y")).toDouble(),
                               rect.value(QStringLiteral("width")).toDouble(),
                               rect.value(QStringLiteral("height")).toDouble());
            // A view without the field counts as visible.
            const bool visible = view.value(QStringLiteral("visible")).toBool(true);
            if (!visible || !frame.contains(screen))
                continue;
            const QJsonObject inner = view.value(QStringLiteral("window_rect")).toObject();
            // A frame at (100, 50) with a window_rect offset of (2, 2) puts the surface at (102,
            // 52). The offset is relative to the frame, so leaving it out would shift every
            // position by the width of the borders.
            const QPointF origin = view.value(QStringLiteral("shell")).toString() == QLatin1String("xwayland")
                ? QPointF()
                : frame.topLeft()
                    + QPointF(inner.value(QStringLiteral("x")).toDouble(), inner.value(QStringLiteral("y")).toDouble());
            found = {SwayWorkspace::appFor(view).processId, std::make_shared<SurfaceMapping>(origin)};
        }
        return found;
    }

private:
    static constexpr int treeTimeoutMs = 300;
    // Both references must outlive this object; Parts declares their targets above it.
    SwayIpc &m_ipc;
    const SwayWorkspace &m_workspace;
};

} // namespace

struct SwayPlatform::Parts
{
    // Members are built in the order of their declarations, whatever the order of this list. ipc
    // is not in the list: its default constructor takes the path from $SWAYSOCK, and it exists
    // before workspace receives it. The lambdas capture `this` and read workspace when they are
    // called, so they give the state of that moment.
    explicit Parts(std::unique_ptr<WaylandConnection> opened)
        : connection(std::move(opened)), workspace(ipc), atspiDesktop(ipc, workspace),
          accessibility(atspiDesktop, selection), events(ipc, [this] { return workspace.ownWindowFocused(); }),
          pasteboard(*connection), virtualKeys(*connection),
          keys(virtualKeys, workspace, selection, [this] { return workspace.pendingActivation() != 0; }),
          trust(virtualKeys.isAvailable()), windowHints(ipc, workspace)
    {
        // sway gives every keyboard its configured keymap when the layout
        // changes; Varnelo's keyboard takes its own back.
        ipc.subscribe({QStringLiteral("input")});
        QObject::connect(&ipc, &SwayIpc::event, &workspace, [this](SwayIpc::Event type, const QJsonObject &payload) {
            // Events that already name Varnelo's own layout are passed over, so a keymap change
            // that ends in that layout does not call keymapReplaced again.
            if (type == SwayIpc::Event::input
                && payload.value(QStringLiteral("change")).toString() == QLatin1String("xkb_keymap")
                && payload.value(QStringLiteral("input")).toObject().value(QStringLiteral("xkb_active_layout_name"))
                       != QLatin1String(ownLayoutName))
                virtualKeys.keymapReplaced();
        });
    }

    // The Wayland connection goes last: everything below speaks through it.
    std::unique_ptr<WaylandConnection> connection;
    // Stands above the members that are given a reference to it, so that it is built before them
    // and destroyed after them.
    SwayIpc ipc;
    SwayWorkspace workspace;
    SwayAtspiDesktop atspiDesktop;
    // One memory shared by accessibility and keys, which both receive it on construction.
    SelectionMemory selection;
    AtspiAccessibility accessibility;
    // Its destructor still sends commands to sway to remove the bindings, so ipc must be alive at
    // that point.
    SwayTapSource events;
    DataControlPasteboard pasteboard;
    // Declared before keys, which sends through it, and before trust, whose constructor takes its
    // availability.
    VirtualKeyboardKeySender virtualKeys;
    ActiveWindowKeySender keys;
    DesktopAccessibilityTrust trust;
    QtScreens screens;
    SystemClock clock;
    HostSystemInfo systemInfo;
    XdgLoginItem loginItem;
    SwayWindowPlacer windowHints;
};

SwayPlatform::SwayPlatform(std::unique_ptr<WaylandConnection> connection)
    : m_parts(std::make_unique<Parts>(std::move(connection)))
{
}

// Defined here because the unique_ptr can delete Parts only where that type is complete, and the
// header merely declares it.
SwayPlatform::~SwayPlatform() = default;

EventMonitor &SwayPlatform::events() { return m_parts->events; }
Workspace &SwayPlatform::workspace() { return m_parts->workspace; }
Accessibility &SwayPlatform::accessibility() { return m_parts->accessibility; }
Pasteboard &SwayPlatform::pasteboard() { return m_parts->pasteboard; }
KeySender &SwayPlatform::keys() { return m_parts->keys; }
Trust &SwayPlatform::trust() { return m_parts->trust; }
Screens &SwayPlatform::screens() { return m_parts->screens; }
Clock &SwayPlatform::clock() { return m_parts->clock; }
SystemInfo &SwayPlatform::systemInfo() { return m_parts->systemInfo; }
LoginItem &SwayPlatform::loginItem() { return m_parts->loginItem; }
WindowHints &SwayPlatform::windowHints() { return m_parts->windowHints; }

QList<Capability> SwayPlatform::capabilities() const
{
    // Everything is read anew on each call, so the answer can change while the program runs, for
    // example once the IPC connection is lost.
    const Parts &parts = *m_parts;
    const bool bus = parts.trust.isAccessibilityBusEnabled();
    const QString busOff = QStringLiteral(
        "The accessibility bus is off. Turn it on from Varnelo's permission window, then restart the applications "
        "you write in.");
    const QStringList missing = parts.connection->missingGlobals();
    const auto missingSentence = [&missing](const QString &what) {
        return QStringLiteral("sway does not offer %1 (%2 is missing).").arg(what, missing.join(QLatin1String(", ")));
    };
    // Only the tray application watches the keys; a command reports what it
    // would do.
    const bool watching = parts.events.state() != SwayTapSource::State::stopped;
    // Each row holds a name, whether it works, and a sentence saying how or why not. If the user's
    // configuration binds Control, the tap source is not stopped, so the first row is off and
    // status() gives the reason. If the tap source is stopped, the same row is on whenever the IPC
    // connection stands.
    return {
        {QStringLiteral("double tap of Control"),
         watching ? parts.events.state() == SwayTapSource::State::bound : parts.ipc.isConnected(),
         watching ? parts.events.status()
                  : QStringLiteral("While it runs, Varnelo watches the Control key through release bindings it adds "
                                   "to sway and takes away when it quits.")},
        {QStringLiteral("reading the selection"), bus,
         bus ? QStringLiteral("Applications are read over the accessibility bus.") : busOff},
        {QStringLiteral("caret on the screen"), bus,
         bus ? QStringLiteral("Applications report the caret within their own window; sway's tree says where "
                              "that window is.")
             : busOff},
        {QStringLiteral("panel next to the caret"), parts.ipc.isConnected(),
         parts.ipc.isConnected() ? QStringLiteral("sway floats the panel and moves it next to the caret when "
                                                  "Varnelo asks over its IPC socket.")
                                 : QStringLiteral("sway's IPC socket cannot be reached, so the panel opens where "
                                                  "sway puts new windows.")},
        {QStringLiteral("clipboard"), parts.pasteboard.isAvailable(),
         parts.pasteboard.isAvailable()
             ? QStringLiteral("The clipboard is read and given back with all its types through the wlr "
                              "data-control protocol.")
             : missingSentence(QStringLiteral("the wlr data-control protocol"))},
        {QStringLiteral("sending keys"), parts.virtualKeys.isAvailable(),
         parts.virtualKeys.isAvailable()
             ? QStringLiteral("Ctrl+V goes to the application through a virtual keyboard of Varnelo's own.")
             : missingSentence(QStringLiteral("the virtual keyboard protocol"))},
    };
}

// Goes through the conditions of createSwayPlatform in the same order and names the first that
// fails. The last sentence is what remains, a display that could not be opened, so the answer
// means something only after createSwayPlatform has returned null.
QString swayUnavailableReason()
{
    const SessionEnvironment environment = SessionEnvironment::current();
    if (!environment.isSway())
        return QStringLiteral("This is not a sway session.");
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return QStringLiteral("Varnelo's windows do not run on Wayland here, so sway cannot place them. The hotkey, "
                              "reading the selection and pasting are off.");
    return QStringLiteral("sway's Wayland display cannot be reached. The hotkey, reading the selection and pasting "
                          "are off.");
}

std::unique_ptr<Platform> createSwayPlatform()
{
    // Both tests come before the connection is opened, so other sessions never get a Wayland
    // connection from here.
    if (!SessionEnvironment::current().isSway() || QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    // The IPC socket is not tested: a platform is made even when that socket cannot be reached,
    // and capabilities then reports it.
    auto connection = WaylandConnection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<SwayPlatform>(std::move(connection));
}
