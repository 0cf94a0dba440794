#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

struct wl_display;
struct wl_callback;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
struct org_kde_kwin_fake_input;
class QSocketNotifier;

// Varnelo's own connection to the Wayland compositor, beside Qt's: the
// globals Varnelo needs (the seat, the data-control manager for the clipboard
// and, for synthetic keystrokes, the virtual-keyboard manager or, on KWin,
// which gives that only to input methods, KDE's fake input) are bound here,
// and Qt's connection cannot give them out. Events are read when the socket
// has data and dispatched on the main thread; requests go out whenever the
// event loop is about to sleep (and at once with flush()).
class WaylandConnection : public QObject
{
    Q_OBJECT
public:
    // Connects to the compositor WAYLAND_DISPLAY names (or to `name`) and
    // learns its globals within `deadline`; null when there is no compositor
    // or it does not answer. KWin answers a new client's first round trip
    // only once it has read the client's whole executable (twice, to check
    // where it comes from before it offers fake input): about 80 ms for the
    // packaged program, over a second for a build with debugging
    // information on a busy machine.
    static std::unique_ptr<WaylandConnection> open(const char *name = nullptr,
                                                   std::chrono::milliseconds deadline = std::chrono::seconds(6));
    ~WaylandConnection() override;

    wl_display *display() const { return m_display; }
    // The first seat the compositor offers; null when it offers none.
    wl_seat *seat() const { return m_seat; }
    zwlr_data_control_manager_v1 *dataControlManager() const { return m_dataControl; }
    zwp_virtual_keyboard_manager_v1 *virtualKeyboardManager() const { return m_virtualKeyboard; }
    org_kde_kwin_fake_input *fakeInput() const { return m_fakeInput; }

    // The interfaces Varnelo needs that this compositor does not offer
    // ("wl_seat", "zwlr_data_control_manager_v1",
    // "zwp_virtual_keyboard_manager_v1"), in that order. Fake input stands
    // in for the virtual keyboard.
    QStringList missingGlobals() const;

    // Whether the connection has failed (the compositor went away or ended it
    // over a protocol error); nothing works on it any more.
    bool isBroken() const;

    // Sends every request made so far.
    void flush();
    // Sends every request and waits until the compositor has handled them
    // and every event they caused has been dispatched; false when that did
    // not happen within `deadline` or the connection failed. The event loop
    // stands still meanwhile, so only short waits belong here.
    bool roundtrip(std::chrono::milliseconds deadline);
    // Calls `done` once the compositor has read every request sent so far
    // (a sync request's answer), unless `context` is gone; from the event
    // loop right away when the connection has failed.
    void whenProcessed(QObject *context, std::function<void()> done);

signals:
    // The connection failed; emitted once.
    void broken();

private:
    struct PendingSync;
    static void onSyncProcessed(void *data, wl_callback *callback, uint32_t);
    QList<PendingSync *> m_pendingSyncs;

    explicit WaylandConnection(wl_display *display);

    static void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    static void onGlobalRemove(void *data, wl_registry *registry, uint32_t name);

    // Reads whatever the socket holds and dispatches it.
    void readEvents();
    void dispatchPending();
    void checkBroken();

    wl_display *m_display;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    uint32_t m_seatName = 0;
    zwlr_data_control_manager_v1 *m_dataControl = nullptr;
    zwp_virtual_keyboard_manager_v1 *m_virtualKeyboard = nullptr;
    org_kde_kwin_fake_input *m_fakeInput = nullptr;
    QSocketNotifier *m_readable = nullptr;
    QSocketNotifier *m_writable = nullptr;
    bool m_brokenReported = false;
};
