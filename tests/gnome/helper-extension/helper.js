/* Varnelo's test helper for a headless GNOME Shell. Only the test session
 * (tests/e2e/run-gnome-session) installs it. It leaves the overview the shell
 * opens at start, stands in for the keyboard a headless session lacks, lists
 * the windows and lets org.gnome.Shell.Screenshot take pictures. Written as
 * an ES module, as Varnelo's extension: run-gnome-session puts it together in
 * the form of the running GNOME Shell (src/platform/gnome/extension/assemble.cmake). */
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';

const BUS_NAME = 'app.varnelo.TestShell';
const OBJECT_PATH = '/app/varnelo/TestShell';
const INTERFACE = `
<node>
  <interface name="app.varnelo.TestShell">
    <!-- Keys presses and releases evdev key codes in order, (code, pressed),
         20 ms apart. Answers once all are typed. -->
    <method name="Keys">
      <arg type="a(ub)" name="keys" direction="in"/>
    </method>
    <!-- Type does the same with a person's timing: each key (code, pressed)
         the given milliseconds after the one before. Answers once all are
         typed. -->
    <method name="Type">
      <arg type="a(ubu)" name="keys" direction="in"/>
    </method>
    <!-- Windows lists the windows: (title, wm class, pid, focused,
         client type 0 Wayland 1 X11, x, y, width, height of the frame). -->
    <method name="Windows">
      <arg type="a(ssibuiiii)" name="windows" direction="out"/>
    </method>
    <method name="HideOverview"/>
    <!-- WindowShown: a window's first frame is on screen (pid, and the time
         in microseconds of the monotonic clock). -->
    <signal name="WindowShown">
      <arg type="i" name="pid"/>
      <arg type="x" name="time"/>
    </signal>
    <property name="Ready" type="b" access="read"/>
  </interface>
</node>`;

class TestShell {
    constructor() {
        const seat = Clutter.get_default_backend().get_default_seat();
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    }

    get Ready() {
        return !Main.layoutManager._startingUp && !Main.overview.visible;
    }

    /* Keys typed 20 ms apart, as a quick typist's keyboard sends them: a
     * real keyboard never delivers a chord in one instant, and with IBus
     * the shell would see the modifier's release before the input method
     * handed on the key it held. */
    KeysAsync([keys], invocation) {
        this.TypeAsync([keys.map(([code, pressed], i) => [code, pressed, i === 0 ? 0 : 20])], invocation);
    }

    TypeAsync([keys], invocation) {
        const next = index => {
            if (index === keys.length) {
                invocation.return_value(null);
                return;
            }
            const [code, pressed, afterMs] = keys[index];
            GLib.timeout_add(GLib.PRIORITY_HIGH, afterMs, () => {
                this._keyboard.notify_key(GLib.get_monotonic_time(), code,
                    pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);
                next(index + 1);
                return GLib.SOURCE_REMOVE;
            });
        };
        next(0);
    }

    Windows() {
        const focus = global.display.focus_window;
        return global.get_window_actors()
            .map(actor => actor.meta_window)
            .map(w => {
                const r = w.get_frame_rect();
                return [w.get_title() ?? '', w.get_wm_class() ?? '', w.get_pid(), w === focus,
                    w.get_client_type(), r.x, r.y, r.width, r.height];
            });
    }

    HideOverview() {
        Main.overview.hide();
    }
}

let impl = null;
let exported = null;
let ownerId = 0;
let startupId = 0;
let createdId = 0;

export function enable() {
    global.context.unsafe_mode = true;
    impl = new TestShell();
    exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, impl);
    exported.export(Gio.DBus.session, OBJECT_PATH);
    ownerId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
        Gio.BusNameOwnerFlags.NONE, null, null);
    createdId = global.display.connect('window-created', (_display, window) => {
        window.get_compositor_private()?.connect('first-frame', () => {
            exported?.emit_signal('WindowShown',
                new GLib.Variant('(ix)', [window.get_pid(), GLib.get_monotonic_time()]));
        });
    });
    const leaveOverview = () => {
        Main.overview.hide();
        exported.emit_property_changed('Ready', GLib.Variant.new_boolean(true));
    };
    if (Main.layoutManager._startingUp)
        startupId = Main.layoutManager.connect('startup-complete', leaveOverview);
    else
        leaveOverview();
}

export function disable() {
    if (startupId)
        Main.layoutManager.disconnect(startupId);
    startupId = 0;
    if (createdId)
        global.display.disconnect(createdId);
    createdId = 0;
    if (ownerId)
        Gio.bus_unown_name(ownerId);
    ownerId = 0;
    exported?.unexport();
    exported = null;
    impl = null;
}
