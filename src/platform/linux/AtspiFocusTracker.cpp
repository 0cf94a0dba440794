/*
 * Finds the object with the keyboard focus in a given process, by memory first and by search
 * second. A bus listener stores the latest object that reported gaining the focus, and focusedIn()
 * returns it only after checking that it belongs to the process and is still focused. Otherwise
 * the windows of the application are walked with findFocused(). The static lookups keep no state
 * and go through the desktop's list of applications at each call.
 */
#include "AtspiFocusTracker.h"

#include <atspi/atspi.h>

namespace {

constexpr int maxSearchedObjects = 3000;
constexpr int maxSearchDepth = 40;

// An object that gives no state set counts as not having the state.
bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

// Depth-first search for the focused object below `node`, within a budget of
// visited objects. Subtrees that are not showing are skipped.
AtspiHandle findFocused(AtspiAccessible *node, int depth, int &budget)
{
    // The depth test stands before the decrement, so an object that lies too deep costs no budget.
    if (!node || depth > maxSearchDepth || --budget < 0)
        return {};
    AtspiStateSet *states = atspi_accessible_get_state_set(node);
    if (!states)
        return {};
    const bool focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    // The starting window is searched even when it does not report itself as showing; the test
    // applies to what lies below it.
    const bool showing = depth == 0 || atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    const bool manages = atspi_state_set_contains(states, ATSPI_STATE_MANAGES_DESCENDANTS);
    g_object_unref(states);
    // Tested before the two reasons to stop, so a focused container that manages its descendants
    // is itself the result. The node is only borrowed from the caller, hence the added reference.
    if (focused)
        return AtspiHandle::retain(node);
    if (!showing || manages)
        return {};
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(node, &error);
    if (error) {
        g_error_free(error);
        return {};
    }
    // The budget is tested here too, so that no further child is fetched once it is spent.
    for (gint index = 0; index < count && budget > 0; ++index) {
        AtspiHandle child = AtspiHandle::adopt(atspi_accessible_get_child_at_index(node, index, nullptr));
        if (AtspiHandle found = findFocused(child.get(), depth + 1, budget))
            return found;
    }
    return {};
}

} // namespace

AtspiFocusTracker::AtspiFocusTracker(QObject *parent) : QObject(parent)
{
    auto *listener = atspi_event_listener_new(
        [](AtspiEvent *event, void *self) { onFocusEvent(event, self); }, this, nullptr);
    GError *error = nullptr;
    // When registration fails the tracker stays usable: m_lastFocused is never set, and
    // focusedIn() searches each time.
    if (atspi_event_listener_register(listener, "object:state-changed:focused", &error))
        m_listener = listener;
    else
        g_object_unref(listener);
    g_clear_error(&error);
}

AtspiFocusTracker::~AtspiFocusTracker()
{
    if (m_listener) {
        auto *listener = static_cast<AtspiEventListener *>(m_listener);
        // The callback holds a plain pointer to this tracker, so it must be deregistered before
        // the tracker is gone.
        atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
        g_object_unref(listener);
    }
}

void AtspiFocusTracker::onFocusEvent(void *rawEvent, void *self)
{
    auto *event = static_cast<AtspiEvent *>(rawEvent);
    auto *tracker = static_cast<AtspiFocusTracker *>(self);
    // Only a gain of focus (detail1 is 1) is stored. A loss leaves the old object in place, which
    // is why focusedIn() asks for its state again. The source belongs to the event freed below, so
    // it must be retained first.
    if (event->detail1 == 1 && event->source)
        tracker->m_lastFocused = AtspiHandle::retain(event->source);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

AtspiHandle AtspiFocusTracker::applicationOf(qint32 pid)
{
    // processId() returns 0 for an unknown process, so without this test a pid of 0 could match an
    // application that did not answer.
    if (pid <= 0)
        return {};
    AtspiHandle desktop = AtspiHandle::adopt(atspi_get_desktop(0));
    if (!desktop)
        return {};
    const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint index = 0; index < count; ++index) {
        AtspiHandle app = AtspiHandle::adopt(atspi_accessible_get_child_at_index(desktop.get(), index, nullptr));
        if (app && app.processId() == pid)
            return app;
    }
    return {};
}

qint32 AtspiFocusTracker::activeApplicationPid(qint32 except)
{
    AtspiHandle desktop = AtspiHandle::adopt(atspi_get_desktop(0));
    if (!desktop)
        return 0;
    const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint index = 0; index < count; ++index) {
        AtspiHandle app = AtspiHandle::adopt(atspi_accessible_get_child_at_index(desktop.get(), index, nullptr));
        if (!app)
            continue;
        const qint32 pid = app.processId();
        // Tested before the windows are listed, so the excluded process is not asked about them.
        if (pid <= 0 || pid == except)
            continue;
        const gint windows = atspi_accessible_get_child_count(app.get(), nullptr);
        for (gint child = 0; child < windows; ++child) {
            AtspiHandle window = AtspiHandle::adopt(atspi_accessible_get_child_at_index(app.get(), child, nullptr));
            if (window && hasState(window.get(), ATSPI_STATE_ACTIVE))
                return pid;
        }
    }
    return 0;
}

AtspiHandle AtspiFocusTracker::focusedIn(qint32 pid) const
{
    if (pid <= 0)
        return {};
    // Our own reference: a focus event handled while libatspi waits for an
    // answer may replace m_lastFocused under our feet.
    const AtspiHandle last = m_lastFocused;
    if (last && last.processId() == pid && hasState(last.get(), ATSPI_STATE_FOCUSED))
        return last;

    AtspiHandle app = applicationOf(pid);
    if (!app)
        return {};
    // Shared by both passes and all windows, so 3000 objects is the limit of the whole search, not
    // of each window.
    int budget = maxSearchedObjects;
    const gint windows = atspi_accessible_get_child_count(app.get(), nullptr);
    // The active window first: the focus is there.
    for (int pass = 0; pass < 2; ++pass) {
        for (gint index = 0; index < windows; ++index) {
            AtspiHandle window = AtspiHandle::adopt(atspi_accessible_get_child_at_index(app.get(), index, nullptr));
            // Pass 0 takes the active windows and pass 1 the others, so a window whose state does
            // not change in between is searched at most once.
            if (!window || hasState(window.get(), ATSPI_STATE_ACTIVE) != (pass == 0))
                continue;
            if (AtspiHandle found = findFocused(window.get(), 0, budget))
                return found;
        }
    }
    return {};
}
