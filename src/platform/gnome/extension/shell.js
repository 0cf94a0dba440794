/* Varnelo on GNOME on Wayland. The shell lets no other program watch the
 * keyboard, type into other windows or place windows; this extension does
 * just those things for Varnelo, over a small D-Bus interface on the session
 * bus (app.varnelo.Shell):
 *
 *  - ControlTapped: each lone tap of the left Control key, with the window
 *    that has the keyboard, sent to the one program that asked for taps
 *    (WatchTaps) and to no other. mutter notices these taps itself, for its
 *    "locate pointer" feature, whether or not that feature is on (when it is
 *    off the shell draws nothing), so no setting of the user's changes.
 *    Varnelo judges which taps make a double tap.
 *  - Paste / Copy: activates the window of the last tap and types Control+V
 *    or Control+C (with Shift for terminals) on a virtual keyboard of the
 *    shell's, by key code, for a caller that had the keyboard a moment ago
 *    (Varnelo's panel), or for a copy right after the tap. The keys go out
 *    once the person's own modifier keys are up and the window has the
 *    keyboard, one at a time, each once the input method (IBus) has handed
 *    the one before on, so the window never sees the letter without Control.
 *  - PlaceOwnWindow / ActivateOwnWindow: moves or raises a window of the
 *    calling process, and nothing else.
 *
 * The clipboard is left to Varnelo, an XWayland client, which reads and
 * restores every type through mutter's bridge: the shell is never asked to
 * own the clipboard.
 *
 * Written once as an ES module for GNOME Shell 45 and later; the build
 * derives the form GNOME Shell 43 and 44 load (assemble.cmake). */
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as Logic from './logic.js';

const BUS_NAME = 'app.varnelo.Shell';
const OBJECT_PATH = '/app/varnelo/Shell';
const INTERFACE = `
<node>
  <interface name="app.varnelo.Shell">
    <!-- The version of this interface. -->
    <property name="Version" type="u" access="read"/>
    <!-- Asks for ControlTapped: the caller receives the taps until it
         leaves the bus. Refused while another program receives them. -->
    <method name="WatchTaps"/>
    <!-- A lone left Control tap, released, and the window that had the
         keyboard: id, process, WM class, client type (0 Wayland, 1 X11),
         frame and buffer rectangles (x, y, width, height) on the screen.
         Sent only to the program that called WatchTaps. -->
    <signal name="ControlTapped">
      <arg type="t" name="window"/>
      <arg type="u" name="pid"/>
      <arg type="s" name="wmClass"/>
      <arg type="u" name="clientType"/>
      <arg type="(iiii)" name="frame"/>
      <arg type="(iiii)" name="buffer"/>
    </signal>
    <!-- The window that has the keyboard now, as ControlTapped reports it. -->
    <method name="FocusedWindow">
      <arg type="t" name="window" direction="out"/>
      <arg type="u" name="pid" direction="out"/>
      <arg type="s" name="wmClass" direction="out"/>
      <arg type="u" name="clientType" direction="out"/>
      <arg type="(iiii)" name="frame" direction="out"/>
      <arg type="(iiii)" name="buffer" direction="out"/>
    </method>
    <!-- Activates the window reported with the last tap and types
         Control+V, or Control+Shift+V, for a caller that had the keyboard
         at most three seconds ago. Answers once the keys are typed. -->
    <method name="Paste">
      <arg type="t" name="window" direction="in"/>
      <arg type="b" name="withShift" direction="in"/>
    </method>
    <!-- The same with Control+C (or Control+Shift+C); also within three
         seconds of the tap. -->
    <method name="Copy">
      <arg type="t" name="window" direction="in"/>
      <arg type="b" name="withShift" direction="in"/>
    </method>
    <!-- Moves the caller's own window (its X window id, 0 for any of its
         windows) so that its frame's top-left corner is at x, y, and keeps it
         above other windows. -->
    <method name="PlaceOwnWindow">
      <arg type="t" name="xid" direction="in"/>
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <!-- Raises the caller's own window and gives it the keyboard. -->
    <method name="ActivateOwnWindow">
      <arg type="t" name="xid" direction="in"/>
    </method>
  </interface>
</node>`;

function callerPid(invocation, callback) {
    Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
        'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
        new GLib.Variant('(s)', [invocation.get_sender()]), new GLib.VariantType('(u)'),
        Gio.DBusCallFlags.NONE, -1, null, (connection, result) => {
            try {
                const [pid] = connection.call_finish(result).deepUnpack();
                callback(pid);
            } catch (e) {
                invocation.return_dbus_error('app.varnelo.Shell.Error.UnknownCaller', e.message);
            }
        });
}

function milliseconds() {
    return GLib.get_monotonic_time() / 1000;
}

function normalWindows() {
    return global.get_window_actors().map(actor => actor.meta_window);
}

function delay(ms) {
    return new Promise(resolve => GLib.timeout_add(GLib.PRIORITY_DEFAULT, ms, () => {
        resolve();
        return GLib.SOURCE_REMOVE;
    }));
}

/* True once `condition(waitedMs)` holds, false when it did not within
 * `timeoutMs`. */
async function waitUntil(condition, timeoutMs) {
    const start = milliseconds();
    for (;;) {
        const waited = milliseconds() - start;
        if (condition(waited))
            return true;
        if (waited >= timeoutMs)
            return false;
        await delay(10);
    }
}

/* The modifier keys down on the seat, whichever keyboard pressed them. */
function seatModifiers() {
    return global.get_pointer()[2];
}

class ChordError extends Error {
    constructor(name, message) {
        super(message);
        this.dbusName = `app.varnelo.Shell.Error.${name}`;
    }
}

/* The shell's input method (IBus) takes each key for the focused text field
 * and hands the ones it does not use back to the shell later, while the
 * shell tells the window at once that a modifier changed. A chord typed in
 * one go therefore reaches the window as Control down, Control up, then the
 * letter: a bare "v". These copies also decide which taps GNOME Shell 43
 * reports are taps (Logic.TapFilter). InputMethodCopies sees each key the
 * input method hands on, by wrapping the shell's
 * InputMethod.notify_key_event while the extension runs, and tells its
 * listeners the key code, whether it was pressed, and its time; no key is
 * kept. */
class InputMethodCopies {
    constructor(inputMethod) {
        this._im = inputMethod ?? null;
        this._listeners = new Set();
        this._hooked = false;
    }

    /* Whether the input method takes the keys of the focused window now. */
    get active() {
        const im = this._im;
        if (!im || !im.currentFocus)
            return false;
        if ('_context' in im && !im._context)
            return false;
        return !('_currentSource' in im) || Boolean(im._currentSource);
    }

    get watching() {
        return this._hooked;
    }

    start() {
        const im = this._im;
        if (!im || typeof im.notify_key_event !== 'function')
            return;
        const inherited = im.notify_key_event;
        im.notify_key_event = (event, filtered) => {
            inherited.call(im, event, filtered);
            const code = event.get_key_code() - 8;
            const pressed = event.type() === Clutter.EventType.KEY_PRESS;
            const time = event.get_time();
            for (const listener of [...this._listeners])
                listener(code, pressed, time);
        };
        this._hooked = true;
    }

    stop() {
        if (this._hooked)
            delete this._im.notify_key_event;
        this._hooked = false;
        this._listeners.clear();
    }

    listen(listener) {
        this._listeners.add(listener);
        return () => this._listeners.delete(listener);
    }

    /* Waits until the input method has handed on the key `code` (pressed or
     * released); false when it did not within `timeoutMs`. Without the
     * wrapper it waits a short while instead. */
    async passed(code, pressed, timeoutMs) {
        if (!this._hooked)
            return waitUntil(() => false, Math.min(timeoutMs, 100));
        let seen = false;
        const stop = this.listen((c, p) => {
            if (c === code && p === pressed)
                seen = true;
        });
        try {
            return await waitUntil(() => seen, timeoutMs);
        } finally {
            stop();
        }
    }
}

export class VarneloShell {
    constructor() {
        this._lastTapped = 0;
        this._tappedAt = null;
        this._taps = new Logic.TapSubscription();
        this._tapFilter = new Logic.TapFilter();
        this._pendingTapWindow = null;
        this._copies = new InputMethodCopies(Main.inputMethod);
        this._subscriberWatch = 0;
        // When each process last had the keyboard, for those that had it
        // within the grant; the process that has it now is not listed.
        this._focusedAt = new Map();
        this._focusedPid = global.display.focus_window?.get_pid() ?? 0;
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        const seat = Clutter.get_default_backend().get_default_seat();
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        // One chord at a time: the next waits for the one before.
        this._chords = Promise.resolve();
    }

    start() {
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._ownerId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._copies.start();
        this._copies.listen((code, pressed, time) => {
            if (this._tapFilter.copied(code, pressed, time))
                this._sendTap(this._pendingTapWindow);
        });
        this._tapId = global.connect('locate-pointer', () => this._onTap());
        // A Control held past a tap's length: its release is no tap.
        this._idleMonitor = global.backend.get_core_idle_monitor();
        this._holdWatch = this._idleMonitor.add_idle_watch(Logic.TAP_HOLD_MS, () => this._onStill());
        this._activeWatch = 0;
        this._focusId = global.display.connect('notify::focus-window', () => this._onFocus());
    }

    stop() {
        global.disconnect(this._tapId);
        global.display.disconnect(this._focusId);
        this._idleMonitor.remove_watch(this._holdWatch);
        if (this._activeWatch)
            this._idleMonitor.remove_watch(this._activeWatch);
        this._activeWatch = 0;
        this._copies.stop();
        if (this._subscriberWatch)
            Gio.bus_unwatch_name(this._subscriberWatch);
        this._subscriberWatch = 0;
        Gio.bus_unown_name(this._ownerId);
        this._exported.unexport();
        this._keyboard = null;
    }

    get Version() {
        return 2;
    }

    _onFocus() {
        const now = milliseconds();
        if (this._focusedPid > 0)
            this._focusedAt.set(this._focusedPid, now);
        for (const [pid, at] of this._focusedAt) {
            if (now - at > Logic.KEYS_GRANT_MS)
                this._focusedAt.delete(pid);
        }
        this._focusedPid = global.display.focus_window?.get_pid() ?? 0;
    }

    _onStill() {
        if ((seatModifiers() & Logic.MODIFIER_CONTROL) === 0 || this._activeWatch)
            return;
        this._tapFilter.controlHeld();
        this._activeWatch = this._idleMonitor.add_user_active_watch(() => {
            this._activeWatch = 0;
            this._tapFilter.activity((seatModifiers() & Logic.MODIFIER_CONTROL) !== 0, milliseconds());
        });
    }

    _onTap() {
        const event = Clutter.get_current_event();
        const copy = event ? (event.get_flags() & Logic.EVENT_FLAG_INPUT_METHOD) !== 0 : false;
        const copyToCome = this._copies.watching && this._copies.active;
        const window = global.display.focus_window;
        this._pendingTapWindow = window;
        if (this._tapFilter.reported(event ? event.get_time() : null, copy, copyToCome, milliseconds()))
            this._sendTap(window);
    }

    _sendTap(window) {
        this._pendingTapWindow = null;
        this._lastTapped = window ? window.get_id() : 0;
        this._tappedAt = milliseconds();
        if (this._taps.subscriber === null)
            return;
        Gio.DBus.session.emit_signal(this._taps.subscriber, OBJECT_PATH, BUS_NAME, 'ControlTapped',
            new GLib.Variant('(tusu(iiii)(iiii))', Logic.describeWindow(window)));
    }

    WatchTapsAsync(params, invocation) {
        const name = invocation.get_sender();
        const already = this._taps.subscriber === name;
        if (!this._taps.subscribe(name)) {
            invocation.return_dbus_error('app.varnelo.Shell.Error.TapsTaken',
                'Another program receives the Control taps');
            return;
        }
        if (!already) {
            this._subscriberWatch = Gio.bus_watch_name_on_connection(Gio.DBus.session, name,
                Gio.BusNameWatcherFlags.NONE, null, () => {
                    this._taps.vanished(name);
                    Gio.bus_unwatch_name(this._subscriberWatch);
                    this._subscriberWatch = 0;
                });
        }
        invocation.return_value(null);
    }

    FocusedWindow() {
        return Logic.describeWindow(global.display.focus_window);
    }

    PasteAsync([id, withShift], invocation) {
        this._chord(Logic.KEY_V, id, withShift, invocation);
    }

    CopyAsync([id, withShift], invocation) {
        this._chord(Logic.KEY_C, id, withShift, invocation);
    }

    _chord(key, id, withShift, invocation) {
        callerPid(invocation, pid => {
            const window = normalWindows().find(w => w.get_id() === id) ?? null;
            const now = milliseconds();
            const times = {
                now,
                callerFocusedAt: pid === this._focusedPid ? now : this._focusedAt.get(pid) ?? null,
                tappedAt: this._tappedAt,
            };
            if (!Logic.maySendKeysTo(window, this._lastTapped, pid, key, times)) {
                invocation.return_dbus_error('app.varnelo.Shell.Error.NotAllowed',
                    'Keys go only to the window of the last Control tap, for a program that had the keyboard ' +
                    'a moment ago');
                return;
            }
            window.activate(global.get_current_time());
            this._chords = this._chords.then(() => this._typeChord(window, key, withShift)).then(
                () => invocation.return_value(null),
                e => invocation.return_dbus_error(e.dbusName ?? 'app.varnelo.Shell.Error.Failed', e.message));
        });
    }

    _send(code, pressed) {
        this._keyboard?.notify_key(GLib.get_monotonic_time(), code,
            pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);
    }

    /* Types the chord into `window` once the person's modifier keys are up
     * and the window has the keyboard, one key at a time. */
    async _typeChord(window, key, withShift) {
        const focused = () => global.display.focus_window === window;
        const ready = await waitUntil(waited => focused() && Logic.handsOff(seatModifiers(), waited),
            Logic.HANDS_OFF_MS + Logic.FOCUS_MS);
        if (!ready) {
            throw new ChordError('NotReady', focused()
                ? 'A modifier key stayed held, so no keys were typed'
                : 'The window did not take the keyboard, so no keys were typed');
        }
        const watch = this._copies;
        const down = [];
        try {
            for (const [code, pressed] of Logic.chordKeys(key, withShift)) {
                const state = { focused: focused(), modifiers: seatModifiers() };
                if (!Logic.mayTypeChordKey(code, pressed, withShift, state)) {
                    throw new ChordError('NotReady', state.focused
                        ? 'The chord\'s modifier keys were not down, so the letter was not typed'
                        : 'The window lost the keyboard, so the keys were not typed');
                }
                const viaInputMethod = watch.watching && watch.active;
                this._send(code, pressed);
                if (pressed)
                    down.push(code);
                else
                    down.splice(down.indexOf(code), 1);
                if (viaInputMethod)
                    await watch.passed(code, pressed, Logic.INPUT_METHOD_MS);
                if (pressed && code !== key) {
                    // A modifier counts once the seat has it.
                    const bit = code === Logic.KEY_LEFTCTRL ? Logic.MODIFIER_CONTROL : Logic.MODIFIER_SHIFT;
                    await waitUntil(() => (seatModifiers() & bit) !== 0, 200);
                }
            }
        } finally {
            for (const code of down.reverse())
                this._send(code, false);
        }
    }

    _withOwnWindow(xid, invocation, action) {
        callerPid(invocation, pid => {
            const window = Logic.ownWindow(normalWindows(), pid, Number(xid));
            if (!window) {
                invocation.return_dbus_error('app.varnelo.Shell.Error.NoSuchWindow',
                    'The caller has no such window');
                return;
            }
            action(window);
            invocation.return_value(null);
        });
    }

    PlaceOwnWindowAsync([xid, x, y], invocation) {
        this._withOwnWindow(xid, invocation, window => {
            window.make_above();
            window.move_frame(true, x, y);
        });
    }

    ActivateOwnWindowAsync([xid], invocation) {
        this._withOwnWindow(xid, invocation, window => {
            window.make_above();
            window.activate(global.get_current_time());
        });
    }
}
