#include "AtspiAccessibility.h"

#include "AtspiDesktop.h"
#include "AtspiElement.h"
#include "AtspiFocusTracker.h"
#include "SelectionMemory.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <unistd.h>

namespace {

constexpr int atspiStartupTimeoutMs = 2000;
constexpr int busLookupTimeoutMs = 1000;
// Bounds the descent in elementAtPosition(), so a tree whose answers lead in a circle cannot keep
// it going.
constexpr int maxHitDepth = 32;

// The system-wide element: only "AXFocusedUIElement" is answered.
class SystemWideElement : public AXElement
{
public:
    // Keeps a reference, so the element must not be used after its AtspiAccessibility is gone.
    explicit SystemWideElement(const AtspiAccessibility &accessibility) : m_accessibility(accessibility) {}

    std::optional<AXValue> attribute(const QString &name) const override
    {
        if (name != QLatin1String("AXFocusedUIElement"))
            return std::nullopt;
        if (AXElementPtr focused = m_accessibility.focusedElement())
            return AXValue(focused);
        return std::nullopt;
    }
    std::optional<AXValue> parameterizedAttribute(const QString &, const AXValue &) const override
    {
        return std::nullopt;
    }
    std::optional<bool> isAttributeSettable(const QString &) const override { return false; }

private:
    const AtspiAccessibility &m_accessibility;
};

// Elements without the component interface have no place on the screen and count as not containing
// the point. The interface comes with a reference of its own, which is released here.
bool contains(AtspiAccessible *accessible, int x, int y)
{
    AtspiComponent *component = atspi_accessible_get_component_iface(accessible);
    if (!component)
        return false;
    const bool inside = atspi_component_contains(component, x, y, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    return inside;
}

AtspiHandle childAt(AtspiAccessible *accessible, int x, int y)
{
    AtspiComponent *component = atspi_accessible_get_component_iface(accessible);
    if (!component)
        return {};
    // The returned child already carries a reference; adopt() takes it over.
    AtspiHandle child = AtspiHandle::adopt(
        atspi_component_get_accessible_at_point(component, x, y, ATSPI_COORD_TYPE_SCREEN, nullptr));
    g_object_unref(component);
    return child;
}

} // namespace

namespace {

// libatspi ends the process when it cannot reach the accessibility bus, so
// the bus is looked for first: given in the environment, or announced by the
// session bus within a short time.
bool accessibilityBusReachable()
{
    // A given address is taken as it is, without trying to connect to it.
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return true;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Blocks for at most a second. An error, a timeout or an empty address all count as no bus.
    const QDBusMessage reply = session.call(call, QDBus::Block, busLookupTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && !reply.arguments().first().toString().isEmpty();
}

// libatspi keeps a cache of other applications' objects, fed by every
// change any of them makes (states, properties, children, objects added
// and removed). Varnelo reads each application when the panel opens and
// needs none of it: with the cache off those events are dropped again, so
// a busy desktop (a shell redrawing its panels, a page loading) does not
// wake Varnelo. The events Varnelo listens for have rules of their own.
int initWithoutCache()
{
    const QByteArray previous = qgetenv("ATSPI_NO_CACHE");
    const bool wasSet = qEnvironmentVariableIsSet("ATSPI_NO_CACHE");
    qputenv("ATSPI_NO_CACHE", "1");
    const int result = atspi_init();
    // Only libatspi's start reads it; programs Varnelo starts do not get it.
    if (wasSet)
        qputenv("ATSPI_NO_CACHE", previous);
    else
        qunsetenv("ATSPI_NO_CACHE");
    if (result < 0)
        return result;
    DBusConnection *bus = atspi_get_a11y_bus();
    if (!bus)
        return result;
    static const char *const cacheRules[] = {
        "type='signal',interface='org.a11y.atspi.Cache',member='AddAccessible'",
        "type='signal',interface='org.a11y.atspi.Cache',member='RemoveAccessible'",
        "type='signal',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
        "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'",
        "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'",
    };
    for (const char *rule : cacheRules)
        dbus_bus_remove_match(bus, rule, nullptr);
    dbus_connection_flush(bus);
    return result;
}

} // namespace

AtspiAccessibility::AtspiAccessibility(const AtspiDesktop &desktop, SelectionMemory &selection, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_selection(selection)
{
    if (accessibilityBusReachable() && initWithoutCache() >= 0) {
        atspi_set_timeout(callTimeoutMs, atspiStartupTimeoutMs);
        m_focus = new AtspiFocusTracker(this);
    }
    m_systemWide = std::make_shared<SystemWideElement>(*this);
}

AtspiAccessibility::~AtspiAccessibility() = default;

AXElementPtr AtspiAccessibility::focusedElement() const
{
    const AtspiDesktop::Window window = m_desktop.focusedWindow();
    // Returning here leaves the remembered selection alone, so it survives while Varnelo's own
    // panel has the keyboard.
    if (window.pid <= 0 || window.pid == qint32(::getpid()) || !window.mapping)
        return nullptr;
    if (!m_focus)
        return nullptr;
    AtspiHandle focused = m_focus->focusedIn(window.pid);
    // A new look at the focus: a selection remembered in another element
    // no longer belongs to what the user is working on.
    m_selection.keepOnlyFor(focused.get());
    if (!focused)
        return nullptr;
    // The handle is moved away here, so keepOnlyFor() above has to come first; it also comes
    // before the null check, so that a look that finds no focus reaches it too.
    return std::make_shared<AtspiElement>(std::move(focused), m_selection, window.mapping);
}

AXElementPtr AtspiAccessibility::elementAtPosition(float x, float y)
{
    // The position counts logical pixels; the application counts its own way.
    const AtspiDesktop::Window window = m_desktop.windowAt(QPointF(x, y));
    if (!m_focus || window.pid <= 0 || window.pid == qint32(::getpid()) || !window.mapping)
        return nullptr;
    // From here on the application's own coordinates are used; mixing them with the logical ones
    // would hit the wrong element on a scaled screen or in a window that reports positions within
    // its surface.
    const QPoint reported = window.mapping->toReported(QPointF(x, y));
    const int reportedX = reported.x();
    const int reportedY = reported.y();
    AtspiHandle app = AtspiFocusTracker::applicationOf(window.pid);
    if (!app)
        return nullptr;

    AtspiHandle hit;
    // The application's children are its windows, and the first one containing the point is taken.
    // A failed count is negative and skips the loop.
    const gint windows = atspi_accessible_get_child_count(app.get(), nullptr);
    for (gint index = 0; index < windows && !hit; ++index) {
        AtspiHandle candidate = AtspiHandle::adopt(atspi_accessible_get_child_at_index(app.get(), index, nullptr));
        if (candidate && contains(candidate.get(), reportedX, reportedY))
            hit = std::move(candidate);
    }
    // The toolkit answers with a direct child only: descend to the deepest.
    for (int depth = 0; hit && depth < maxHitDepth; ++depth) {
        // Stops when there is no child at the point or when an element answers with itself; `hit`
        // then holds the deepest element found.
        AtspiHandle child = childAt(hit.get(), reportedX, reportedY);
        if (!child || child.get() == hit.get())
            break;
        hit = std::move(child);
    }
    if (!hit)
        return nullptr;
    return std::make_shared<AtspiElement>(std::move(hit), m_selection, window.mapping);
}
