/*
 * Ties a libwayland client connection to the Qt event loop and binds the globals the platform code
 * needs. open connects and makes one bounded round trip, during which the registry events fill in
 * the seat and the managers. Afterwards notifiers drive reading and delayed flushing, and a hook
 * before the loop sleeps handles what is still queued. A fatal display error is final: the methods
 * then turn into no-ops or fail, and checkBroken reports it once through the broken signal.
 */
#include "WaylandConnection.h"

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace {

void onSyncDone(void *data, wl_callback *callback, uint32_t)
{
    *static_cast<bool *>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener syncListener = {onSyncDone};

} // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open(const char *name, std::chrono::milliseconds deadline)
{
    wl_display *display = wl_display_connect(name);
    if (!display)
        return nullptr;
    // From here the connection object owns the display, so a failed round trip also disconnects it
    // on return.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    // The globals arrive in answer to the registry request; the seat's and
    // the managers' binding needs nothing further.
    if (!connection->roundtrip(deadline))
        return nullptr;
    return connection;
}

WaylandConnection::WaylandConnection(wl_display *display) : m_display(display)
{
    // libwayland keeps the pointer to the listener, not a copy, so it must outlive this
    // constructor; the same holds for the other listeners.
    static const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);

    const int fd = wl_display_get_fd(m_display);
    m_readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
    // Only while the socket is full: the rest goes out once it drains.
    m_writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &WaylandConnection::flush);
    // Events a round trip read but did not dispatch, and requests made since
    // the last flush, are taken care of before the event loop sleeps.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        // Queued events no longer make the socket readable, so without this hook they could lie
        // there until the compositor sends something else.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            dispatchPending();
            flush();
        });
    }
}

struct WaylandConnection::PendingSync
{
    WaylandConnection *connection;
    wl_callback *callback;
    QPointer<QObject> context;
    std::function<void()> done;
};

void WaylandConnection::onSyncProcessed(void *data, wl_callback *callback, uint32_t)
{
    auto *pending = static_cast<PendingSync *>(data);
    // Taken off the list before `done` runs, so the destructor cannot free the same entry again.
    pending->connection->m_pendingSyncs.removeOne(pending);
    wl_callback_destroy(callback);
    // If the context has been destroyed meanwhile, the callback is skipped and only the
    // bookkeeping is cleared.
    if (pending->context)
        pending->done();
    delete pending;
}

void WaylandConnection::whenProcessed(QObject *context, std::function<void()> done)
{
    // A broken connection gets no more answers, so `done` is run from the event loop instead. It
    // is not called from within this method in either case.
    if (isBroken()) {
        QTimer::singleShot(0, context, std::move(done));
        return;
    }
    static const wl_callback_listener listener = {onSyncProcessed};
    // The compositor answers a sync after handling the requests before it, which is what tells the
    // caller they were processed.
    auto *pending = new PendingSync{this, wl_display_sync(m_display), context, std::move(done)};
    wl_callback_add_listener(pending->callback, &listener, pending);
    m_pendingSyncs.append(pending);
    flush();
}

WaylandConnection::~WaylandConnection()
{
    // Syncs still unanswered are dropped without calling their `done`.
    for (PendingSync *pending : std::as_const(m_pendingSyncs)) {
        wl_callback_destroy(pending->callback);
        delete pending;
    }
    if (m_virtualKeyboard)
        zwp_virtual_keyboard_manager_v1_destroy(m_virtualKeyboard);
    // Version 4 has no destructor request: only the proxy goes.
    if (m_fakeInput)
        org_kde_kwin_fake_input_destroy(m_fakeInput);
    if (m_dataControl)
        zwlr_data_control_manager_v1_destroy(m_dataControl);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    // Proxies are destroyed before the display they belong to, and the flush sends their last
    // requests, as disconnecting does not send them.
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

void WaylandConnection::onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                                 uint32_t version)
{
    auto *self = static_cast<WaylandConnection *>(data);
    const QByteArray id(interface);
    // The first global of each kind is kept and later ones are ignored. Once a removed seat has
    // been cleared, a new one can take its place.
    if (id == wl_seat_interface.name && !self->m_seat) {
        self->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        self->m_seatName = name;
    } else if (id == zwlr_data_control_manager_v1_interface.name && !self->m_dataControl) {
        self->m_dataControl = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, std::min(version, 2u)));
    } else if (id == zwp_virtual_keyboard_manager_v1_interface.name && !self->m_virtualKeyboard) {
        self->m_virtualKeyboard = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (id == org_kde_kwin_fake_input_interface.name && !self->m_fakeInput && version >= 4) {
        // Keys came with version 4.
        self->m_fakeInput = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void WaylandConnection::onGlobalRemove(void *data, wl_registry *, uint32_t name)
{
    auto *self = static_cast<WaylandConnection *>(data);
    // What was made for the seat goes inert with it.
    if (self->m_seat && name == self->m_seatName) {
        wl_seat_destroy(self->m_seat);
        self->m_seat = nullptr;
    }
}

QStringList WaylandConnection::missingGlobals() const
{
    QStringList missing;
    if (!m_seat)
        missing << QString::fromLatin1(wl_seat_interface.name);
    if (!m_dataControl)
        missing << QString::fromLatin1(zwlr_data_control_manager_v1_interface.name);
    // Either way of sending keys will do, so the virtual keyboard counts as missing only when fake
    // input is absent as well.
    if (!m_virtualKeyboard && !m_fakeInput)
        missing << QString::fromLatin1(zwp_virtual_keyboard_manager_v1_interface.name);
    return missing;
}

bool WaylandConnection::isBroken() const
{
    // libwayland keeps a fatal error for the life of the display, so once true this stays true.
    return wl_display_get_error(m_display) != 0;
}

void WaylandConnection::checkBroken()
{
    if (m_brokenReported || !isBroken())
        return;
    // Set before the signal goes out, so a slot that calls back into this object cannot cause a
    // second report.
    m_brokenReported = true;
    // A dead socket stays ready, and its notifiers would wake the event loop without end.
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    const wl_interface *interface = nullptr;
    uint32_t id = 0;
    const uint32_t code = wl_display_get_protocol_error(m_display, &interface, &id);
    // The interface is filled in only for a protocol error; otherwise the system error number says
    // what happened.
    if (interface) {
        qWarning().noquote() << QStringLiteral("The Wayland compositor ended Varnelo's connection: error %1 on %2.")
                                    .arg(code)
                                    .arg(QString::fromLatin1(interface->name));
    } else {
        qWarning().noquote() << QStringLiteral("Varnelo's connection to the Wayland compositor failed: %1.")
                                    .arg(QString::fromLocal8Bit(strerror(wl_display_get_error(m_display))));
    }
    emit broken();
}

void WaylandConnection::readEvents()
{
    if (isBroken())
        return;
    // Preparing to read fails while events are queued, so those are dispatched until the queue is
    // empty. Once it succeeds, a read or a cancel must follow.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            checkBroken();
            return;
        }
    }
    // The socket said it has data, so this does not wait.
    if (wl_display_read_events(m_display) < 0) {
        checkBroken();
        return;
    }
    dispatchPending();
}

void WaylandConnection::dispatchPending()
{
    if (isBroken())
        return;
    if (wl_display_dispatch_pending(m_display) < 0)
        checkBroken();
}

void WaylandConnection::flush()
{
    if (isBroken())
        return;
    // Once everything is out the write notifier must be off, because a socket with room is always
    // writable and would keep waking the loop.
    if (wl_display_flush(m_display) >= 0) {
        m_writable->setEnabled(false);
    } else if (errno == EAGAIN) {
        m_writable->setEnabled(true);
    } else {
        checkBroken();
    }
}

bool WaylandConnection::roundtrip(std::chrono::milliseconds deadline)
{
    if (isBroken())
        return false;
    using Clock = std::chrono::steady_clock;
    // One end time for all rounds: of 2000 ms, a wait that starts after 1500 ms gets at most 500.
    const Clock::time_point end = Clock::now() + deadline;
    bool done = false;
    wl_callback *callback = wl_display_sync(m_display);
    // The listener writes through a pointer to this local, so the callback must not outlive the
    // function.
    wl_callback_add_listener(callback, &syncListener, &done);
    while (!done) {
        // Dispatching runs whatever listeners have events queued, not just the sync's, so other
        // handlers can run inside this call.
        if (wl_display_dispatch_pending(m_display) < 0)
            break;
        if (done)
            break;
        // A full socket is no failure: the rest stays buffered, and the poll below then also waits
        // for room.
        const bool unsent = wl_display_flush(m_display) < 0;
        if (unsent && errno != EAGAIN)
            break;
        // Events were queued in the meantime: dispatch them first, as the awaited answer may be
        // among them.
        if (wl_display_prepare_read(m_display) != 0)
            continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            // Every way out after a successful prepare must read or cancel, or other readers of
            // this display would wait forever.
            wl_display_cancel_read(m_display);
            break;
        }
        pollfd fd = {wl_display_get_fd(m_display), short(POLLIN | (unsent ? POLLOUT : 0)), 0};
        const int ready = ::poll(&fd, 1, int(left.count()));
        // A timeout, or room to write with nothing to read, goes round again: the next pass
        // retries the flush and checks the time left.
        if (ready <= 0 || !(fd.revents & (POLLIN | POLLERR | POLLHUP))) {
            wl_display_cancel_read(m_display);
            if (ready < 0 && errno != EINTR)
                break;
            continue;
        }
        if (wl_display_read_events(m_display) < 0)
            break;
    }
    // The unanswered callback is destroyed, so a late answer cannot write to `done` after this
    // frame is gone.
    if (!done)
        wl_callback_destroy(callback);
    // Reached from every break above, so a fatal error is reported here; running out of time alone
    // leaves the connection in use.
    checkBroken();
    return done;
}
