/* Varnelo on GNOME on Wayland. The shell lets no other program watch the
 * keyboard, type into other windows or place windows; this extension does
 * just those things for Varnelo, over a small D-Bus interface on the session
 * bus (app.varnelo.Shell):
 *
 *  - ControlTapped: each lone tap of the left Control key, with the window
 *    that has the keyboard. mutter notices these taps itself, for its
 *    "locate pointer" feature, whether or not that feature is on (when it is
 *    off the shell draws nothing), so no setting of the user's changes.
 *    Varnelo judges which taps make a double tap.
 *  - Paste / Copy: activates the window of the last tap and types Control+V
 *    or Control+C (with Shift for terminals) on a virtual keyboard of the
 *    shell's, by key code, for a caller that had the keyboard a moment ago
 *    (Varnelo's panel), or for a copy right after the tap.
 *  - PlaceOwnWindow / ActivateOwnWindow: moves or raises a window of the
 *    calling process, and nothing else.
 *
 * The clipboard is left to Varnelo, an XWayland client, which reads and
 * restores every type through mutter's bridge: the shell is never asked to
 * own the clipboard. */
const { Clutter, Gio, GLib, Meta } = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;
const Me = ExtensionUtils.getCurrentExtension();
const Logic = Me.imports.logic;

const BUS_NAME = 'app.varnelo.Shell';
const OBJECT_PATH = '/app/varnelo/Shell';
const INTERFACE = `
<node>
  <interface name="app.varnelo.Shell">
    <!-- The version of this interface. -->
    <property name="Version" type="u" access="read"/>
    <!-- A lone left Control tap, released, and the window that had the
         keyboard: id, process, WM class, client type (0 Wayland, 1 X11),
         frame and buffer rectangles (x, y, width, height) on the screen. -->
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
         at most three seconds ago. -->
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

class VarneloShell {
    constructor() {
        this._lastTapped = 0;
        this._tappedAt = null;
        // When each process last had the keyboard, for those that had it
        // within the grant; the process that has it now is not listed.
        this._focusedAt = new Map();
        this._focusedPid = global.display.focus_window?.get_pid() ?? 0;
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        const seat = Clutter.get_default_backend().get_default_seat();
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    }

    start() {
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._ownerId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._tapId = global.connect('locate-pointer', () => this._onTap());
        this._focusId = global.display.connect('notify::focus-window', () => this._onFocus());
    }

    stop() {
        global.disconnect(this._tapId);
        global.display.disconnect(this._focusId);
        Gio.bus_unown_name(this._ownerId);
        this._exported.unexport();
        this._keyboard = null;
    }

    get Version() {
        return 1;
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

    _onTap() {
        const window = global.display.focus_window;
        this._lastTapped = window ? window.get_id() : 0;
        this._tappedAt = milliseconds();
        this._exported.emit_signal('ControlTapped',
            new GLib.Variant('(tusu(iiii)(iiii))', Logic.describeWindow(window)));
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
            let time = GLib.get_monotonic_time();
            for (const [code, pressed] of Logic.chordKeys(key, withShift)) {
                this._keyboard.notify_key(time, code,
                    pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);
                time += 1000;
            }
            invocation.return_value(null);
        });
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

let shell = null;

function init() {
}

function enable() {
    shell = new VarneloShell();
    shell.start();
}

function disable() {
    shell?.stop();
    shell = null;
}
