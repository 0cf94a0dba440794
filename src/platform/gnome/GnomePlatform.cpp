/*
 * Builds the services Varnelo needs in a GNOME Wayland session, out of an X11 connection and the
 * link to the shell extension. One GnomeShell object is shared by most of the adapters here: its
 * tap signal feeds the hotkey monitors and the notice of a newly active application, and the
 * window it remembers from that tap is where later copy and paste chords go. Reading text takes a
 * separate road, the accessibility bus, with the shell supplying the window's position. Creation
 * starts at createGnomePlatform, which opens the X11 connection first because the parts cannot be
 * built without it.
 */
#include "GnomePlatform.h"

#include "AtspiAccessibility.h"
#include "AtspiDesktop.h"
#include "ClipboardPasteboard.h"
#include "AtspiFocusTracker.h"
#include "GioSettings.h"
#include "GnomeTrust.h"
#include "EventMonitor.h"
#include "GnomeShell.h"
#include "ToggleShortcut.h"
#include "HostSystemInfo.h"
#include "InputEvent.h"
#include "KeySender.h"
#include "MonitorList.h"
#include "QtScreens.h"
#include "SelectionMemory.h"
#include "SessionEnvironment.h"
#include "SystemClock.h"
#include "TerminalEmulators.h"
#include "X11Connection.h"
#include "X11WindowHints.h"
#include "X11Workspace.h"
#include "XdgLoginItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace {

// Window pids are held as qint32, so the process id is brought to the same type before the two are
// compared.
qint32 ownPid()
{
    return static_cast<qint32>(QCoreApplication::applicationPid());
}

// The window class serves as both identifier and display name. A window without one yields an app
// known by its process id alone.
RunningApp appFor(const GnomeShell::Window &window)
{
    RunningApp app;
    app.processId = window.pid;
    if (!window.wmClass.isEmpty()) {
        app.identifier = window.wmClass;
        app.localizedName = window.wmClass;
    }
    return app;
}

// Each lone left Control tap the extension reports becomes a Control press
// and release for the hotkey detector, which judges the double tap. They go
// to the local monitors while one of Varnelo's own windows has the keyboard.
class GnomeTapSource : public EventMonitor
{
public:
    explicit GnomeTapSource(GnomeShell &shell) : m_shell(shell)
    {
        // The shell is the context object, so this connection lasts until the shell is destroyed,
        // not until this source is. Both must share one lifetime, as they do in Parts. Parts also
        // builds the workspace before this source, and Qt calls slots in the order they were
        // connected, so applicationActivated goes out before the monitors see the tap.
        QObject::connect(&shell, &GnomeShell::controlTapped, &shell,
                         [this](const GnomeShell::Window &window) { deliver(window.pid == ownPid()); });
    }
    std::optional<Token> addGlobalMonitor(quint64 mask, QObject *context, Handler handler) override
    {
        return m_monitors.add(true, mask, context, std::move(handler));
    }
    std::optional<Token> addLocalMonitor(quint64 mask, QObject *context, Handler handler) override
    {
        return m_monitors.add(false, mask, context, std::move(handler));
    }
    void removeMonitor(Token token) override { m_monitors.remove(token); }
    // Replays a tap without a new signal, judging the side by the window the shell remembers
    // rather than asking which one has the focus now.
    void reportTap() override { deliver(m_shell.tapped().pid == ownPid()); }

private:
    void deliver(bool toOwnWindow)
    {
        // The command key code and flag carry Control here: set for the press, then 0 for the
        // release. The order matters, since the pair describes one complete tap, and both halves
        // go to the same side because `toOwnWindow` was settled once by the caller.
        m_monitors.deliver(InputEvent::flagsChanged(KeyCode::leftCommand, ModifierFlag::command), toOwnWindow);
        m_monitors.deliver(InputEvent::flagsChanged(KeyCode::leftCommand, 0), toOwnWindow);
    }
    GnomeShell &m_shell;
    MonitorList m_monitors;
};

// The applications: the one in front is the one whose window the shell has
// focused; the rest is what X11 knows of XWayland's windows.
class GnomeWorkspace : public Workspace
{
public:
    GnomeWorkspace(GnomeShell &shell, X11Workspace &x11) : m_shell(shell), m_x11(x11)
    {
        // The active application is noticed at taps, not at focus changes. Repeats are dropped:
        // taps in pids 41, 41 and 52 emit twice. A tap with pid 0 is neither announced nor stored,
        // so 41, 0, 41 emits once.
        QObject::connect(&shell, &GnomeShell::controlTapped, this, [this](const GnomeShell::Window &window) {
            if (window.pid != m_lastPid && window.pid != 0) {
                m_lastPid = window.pid;
                emit applicationActivated(appFor(window));
            }
        });
    }
    std::optional<RunningApp> frontmostApplication() const override
    {
        // This is a blocking call to the extension, so callers should not use it in a tight loop.
        // No extension, no answer and no focused window all give nullopt.
        const auto window = m_shell.focusedWindow();
        if (!window)
            return std::nullopt;
        return appFor(*window);
    }
    QList<RunningApp> runningApplications(const QString &identifier) const override
    {
        return m_x11.runningApplications(identifier);
    }
    void activate(const RunningApp &app) override { m_x11.activate(app); }
    bool openURL(const QUrl &url) override { return m_x11.openURL(url); }
    std::optional<QString> ownIdentifier() const override { return m_x11.ownIdentifier(); }

private:
    GnomeShell &m_shell;
    X11Workspace &m_x11;
    // The process last announced; 0 until the first tap with a known process.
    qint32 m_lastPid = 0;
};

// Shifts between an application's own coordinates and the screen by a fixed origin. With origin
// (100, 50), a reported rectangle at (10, 20) lies at (110, 70) on the screen, and the screen
// point (110, 70) maps back to (10, 20). Going back rounds to whole pixels.
class OffsetMapping : public ScreenMapping
{
public:
    explicit OffsetMapping(QPointF origin) : m_origin(origin) {}
    QRectF toScreen(const QRectF &reported) const override { return reported.translated(m_origin); }
    QPoint toReported(const QPointF &screen) const override { return (screen - m_origin).toPoint(); }

private:
    QPointF m_origin;
};

// Where nothing says where an application's surface lies: no position it
// reports is used, so the panel opens where the window system puts it.
class UnplacedMapping : public ScreenMapping
{
public:
    QRectF toScreen(const QRectF &) const override { return {}; }
    QPoint toReported(const QPointF &) const override { return {}; }
};

// GTK on Wayland reports positions within its surface, which the shell says
// where it is; XWayland applications report screen positions. Without the
// extension the application with the active window on the accessibility bus
// is read, and its positions are not used.
class GnomeAtspiDesktop : public AtspiDesktop
{
public:
    explicit GnomeAtspiDesktop(const GnomeShell &shell) : m_shell(shell) {}
    // The answer pairs a process with a mapping for its coordinates. An empty Window means there
    // is nothing to read, either because the shell names no focused window or because the fallback
    // finds no positive pid.
    Window focusedWindow() const override
    {
        if (!m_shell.isAvailable()) {
            const qint32 pid = AtspiFocusTracker::activeApplicationPid(ownPid());
            if (pid <= 0)
                return {};
            return {pid, std::make_shared<UnplacedMapping>()};
        }
        const auto window = m_shell.focusedWindow();
        if (!window)
            return {};
        return windowFor(*window);
    }
    // A point outside the focused window finds nothing, even if another window lies there. The
    // point is rounded first: a frame starting at x 100 with width 200 holds 100 to 299, so 299.4
    // hits and 299.6 misses. Without the extension the result is empty, since no frame is known.
    Window windowAt(const QPointF &screen) const override
    {
        // The shell tells only of the focused window, the one Varnelo reads.
        const auto window = m_shell.focusedWindow();
        if (!window || !window->frame.contains(screen.toPoint()))
            return {};
        return windowFor(*window);
    }

private:
    // The origin is copied at this moment, so the mapping does not follow a window that moves
    // later; a fresh one has to be asked for.
    static Window windowFor(const GnomeShell::Window &window)
    {
        return {window.pid, std::make_shared<OffsetMapping>(window.reportedOrigin())};
    }
    const GnomeShell &m_shell;
};

// Ctrl+V and Ctrl+C go, through the extension, to the window of the last
// tap: with Shift for terminals, and after selecting again a selection the
// application dropped meanwhile. Other chords are not sent on GNOME.
class GnomeKeySender : public KeySender
{
public:
    GnomeKeySender(GnomeShell &shell, SelectionMemory &selection) : m_shell(shell), m_selection(selection) {}
    void postChord(quint16 keyCode, quint64 flags) override
    {
        // Flags outside these four modifiers are dropped, so they cannot spoil the exact
        // comparison below. Command with Shift still differs from command alone and is ignored;
        // the Shift a terminal needs is added by the extension call instead.
        const quint64 modifiers =
            flags & (ModifierFlag::command | ModifierFlag::shift | ModifierFlag::option | ModifierFlag::control);
        // The target is the tapped window and not the focused one, because Varnelo's own panel may
        // hold the keyboard by now. An id of 0 means there is no such window, as after the
        // extension has gone away.
        const GnomeShell::Window &target = m_shell.tapped();
        if (modifiers != ModifierFlag::command || target.id == 0)
            return;
        const bool terminal = TerminalEmulators::isTerminal(target.wmClass);
        if (keyCode == KeyCode::v) {
            // This has to come before the paste, which replaces whatever is selected at that
            // moment; otherwise the text would be inserted beside the original. Copying does not
            // restore a selection.
            m_selection.reselectIn(target.pid);
            m_shell.paste(target.id, terminal);
        } else if (keyCode == KeyCode::c) {
            m_shell.copy(target.id, terminal);
        }
    }

private:
    GnomeShell &m_shell;
    SelectionMemory &m_selection;
};

// The X11 hints, and what mutter does not grant an X11 client on Wayland:
// the place and the keyboard for the panel, which the extension gives.
class GnomeWindowHints : public X11WindowHints
{
public:
    GnomeWindowHints(X11Connection &connection, GnomeShell &shell) : X11WindowHints(connection), m_shell(shell) {}
    // The X11 move is made in every case, and the extension's placement is added for a visible
    // window. A panel that is still hidden gets the X11 request alone, so it has to be moved again
    // once shown to be placed by the shell.
    void movePanel(QWindow &window, const QPoint &topLeft) override
    {
        X11WindowHints::movePanel(window, topLeft);
        if (window.isVisible() && m_shell.isAvailable())
            m_shell.placeOwnWindow(window.winId(), topLeft);
    }
    // Both requests are made, so without the extension the plain X11 activation still stands.
    void activate(QWindow &window) override
    {
        X11WindowHints::activate(window);
        if (m_shell.isAvailable())
            m_shell.activateOwnWindow(window.winId());
    }

private:
    GnomeShell &m_shell;
};

} // namespace

// Owns the services and fixes their lifetimes. Members are built in the order they are declared,
// whatever the initialiser list says, and destroyed in reverse. Several keep references to earlier
// ones: the workspace to the shell and `x11Workspace`, the accessibility reader to `atspiDesktop`
// and `selection`. Moving a member above one it uses would hand it an object that does not exist
// yet.
struct GnomePlatform::Parts
{
    // `opened` must not be null, because it is dereferenced while the members are built;
    // createGnomePlatform checks this beforehand.
    explicit Parts(std::unique_ptr<X11Connection> opened)
        : connection(std::move(opened)), x11Workspace(*connection), workspace(shell, x11Workspace),
          atspiDesktop(shell), events(shell), accessibility(atspiDesktop, selection), pasteboard(connection.get()),
          keys(shell, selection), trust(shell, settings, QCoreApplication::applicationFilePath()),
          windowHints(*connection, shell)
    {
    }

    std::unique_ptr<X11Connection> connection;
    GnomeShell shell;
    GioSettings settings;
    SelectionMemory selection;
    X11Workspace x11Workspace;
    GnomeWorkspace workspace;
    GnomeAtspiDesktop atspiDesktop;
    GnomeTapSource events;
    AtspiAccessibility accessibility;
    ClipboardPasteboard pasteboard;
    GnomeKeySender keys;
    GnomeTrust trust;
    QtScreens screens;
    SystemClock clock;
    HostSystemInfo systemInfo;
    XdgLoginItem loginItem;
    GnomeWindowHints windowHints;
};

GnomePlatform::GnomePlatform(std::unique_ptr<X11Connection> connection)
    : m_parts(std::make_unique<Parts>(std::move(connection)))
{
}

// Defined here, where Parts is a complete type; unique_ptr could not delete it from the header,
// which only declares it.
GnomePlatform::~GnomePlatform() = default;

// These accessors lend references into Parts, which stay valid for as long as the platform lives.
EventMonitor &GnomePlatform::events() { return m_parts->events; }
Workspace &GnomePlatform::workspace() { return m_parts->workspace; }
Accessibility &GnomePlatform::accessibility() { return m_parts->accessibility; }
Pasteboard &GnomePlatform::pasteboard() { return m_parts->pasteboard; }
KeySender &GnomePlatform::keys() { return m_parts->keys; }
Trust &GnomePlatform::trust() { return m_parts->trust; }
Screens &GnomePlatform::screens() { return m_parts->screens; }
Clock &GnomePlatform::clock() { return m_parts->clock; }
SystemInfo &GnomePlatform::systemInfo() { return m_parts->systemInfo; }
LoginItem &GnomePlatform::loginItem() { return m_parts->loginItem; }
WindowHints &GnomePlatform::windowHints() { return m_parts->windowHints; }

DesktopTerms GnomePlatform::terms() const
{
    // The help page's fix turns the extension on, as the permission window's does.
    DesktopTerms terms = DesktopTerms::controlKey();
    terms.permissionHelp = QStringLiteral(
        "Varnelo's GNOME Shell extension notices the double tap of Ctrl and pastes for Varnelo. Open Settings turns "
        "it on; if Varnelo was installed since you logged in, log out and back in once.");
    return terms;
}

// Two switches decide nearly everything: whether the extension answers and whether the
// accessibility bus is on. With the extension running and the bus off, the double tap and pasting
// are available, while reading the selection and finding the caret are not. The caret needs both,
// and its text names the bus first when both are missing. The clipboard is always reported as
// available because it works through XWayland alone.
QList<Capability> GnomePlatform::capabilities() const
{
    const Parts &parts = *m_parts;
    const bool shell = parts.shell.isAvailable();
    const bool bus = parts.trust.isAccessibilityBusEnabled();
    const QString busOff = QStringLiteral(
        "The accessibility bus is off. Turn it on from Varnelo's permission window, then restart the applications "
        "you write in.");
    const ExtensionSwitch::Status status = parts.trust.status();
    const QString noExtension =
        QStringLiteral("Varnelo's GNOME Shell extension (%1) does not run: %2. Varnelo's permission window turns it "
                       "on or adds a shortcut that runs varnelo toggle.")
            .arg(QLatin1String(GnomeShell::uuid), ExtensionSwitch::statusName(status));
    const auto shortcut = ToggleShortcut::find(parts.settings);
    // `found` is null when the settings could not be read, and points to an empty optional when no
    // shortcut runs the command. Both cases get the second sentence.
    const auto *found = std::get_if<std::optional<ToggleShortcut::Shortcut>>(&shortcut);
    const QString shortcutText = found && *found
                                     ? QStringLiteral("the shortcut %1 runs varnelo toggle")
                                           .arg(ToggleShortcut::readable((*found)->binding))
                                     : QStringLiteral("no shortcut runs varnelo toggle yet");
    return {
        {QStringLiteral("path"), shell,
         shell ? QStringLiteral("The full path: %1.").arg(ExtensionSwitch::statusName(status))
               : QStringLiteral("Without the extension (%1): %2, the panel opens as a normal window, and Use copies "
                                "the result for you to paste with Ctrl+V.")
                     .arg(ExtensionSwitch::statusName(status), shortcutText)},
        {QStringLiteral("double tap of Control"), shell,
         shell ? QStringLiteral("Varnelo's GNOME Shell extension reports each lone tap of the left Control key.")
               : noExtension},
        {QStringLiteral("reading the selection"), bus,
         bus ? QStringLiteral("Applications are read over the accessibility bus.") : busOff},
        {QStringLiteral("caret on the screen"), bus && shell,
         !bus ? busOff
              : shell ? QStringLiteral("Applications report the caret within their own window; the extension says "
                                       "where that window is.")
                      : noExtension},
        {QStringLiteral("panel next to the caret"), shell,
         shell ? QStringLiteral("The extension moves the panel next to the caret and gives it the keyboard.")
               : noExtension},
        {QStringLiteral("clipboard"), true,
         QStringLiteral("The clipboard is read and given back with all its types through XWayland, which GNOME "
                        "Shell bridges to Wayland applications.")},
        {QStringLiteral("sending keys"), shell,
         shell ? QStringLiteral("Ctrl+V goes to the application through the extension's virtual keyboard.")
               : noExtension},
    };
}

// Null means either that this is not a GNOME Wayland session with Qt on its X11 plugin, or that
// the display did not open. The plugin matters because the window hints and the extension calls
// take Varnelo's window ids as X11 ids.
std::unique_ptr<Platform> createGnomePlatform()
{
    if (!SessionEnvironment::current().isGnomeOnWayland()
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<GnomePlatform>(std::move(connection));
}

// Meant for use after createGnomePlatform has failed in a GNOME session: it does not test the
// connection again, it only tells the two causes apart.
QString gnomeUnavailableReason()
{
    // An unset variable and an empty one count alike.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("GNOME runs without XWayland here, and Varnelo's windows need it. The hotkey, reading "
                              "the selection and pasting are off.");
    return QStringLiteral("XWayland's display cannot be opened. The hotkey, reading the selection and pasting are "
                          "off.");
}
