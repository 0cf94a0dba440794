/* Varnelo's test helper for a headless GNOME Shell. Only the test session
 * (tests/e2e/run-gnome-session) installs it. It leaves the overview the shell
 * opens at start, stands in for the keyboard a headless session lacks, lists
 * the windows and lets org.gnome.Shell.Screenshot take pictures. */
const { Clutter, Gio, GLib } = imports.gi;
const Main = imports.ui.main;

const BUS_NAME = 'app.varnelo.TestShell';
const OBJECT_PATH = '/app/varnelo/TestShell';
const INTERFACE = `
<node>
  <interface name="app.varnelo.TestShell">
    <!-- Keys presses and releases evdev key codes in order: (code, pressed). -->
    <method name="Keys">
      <arg type="a(ub)" name="keys" direction="in"/>
    </method>
    <!-- Windows lists the windows: (title, wm class, pid, focused,
         client type 0 Wayland 1 X11, x, y, width, height of the frame). -->
    <method name="Windows">
      <arg type="a(ssibuiiii)" name="windows" direction="out"/>
    </method>
    <method name="HideOverview"/>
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

    Keys(keys) {
        let time = GLib.get_monotonic_time();
        for (const [code, pressed] of keys) {
            this._keyboard.notify_key(time, code,
                pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);
            time += 1000;
        }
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

function init() {
}

function enable() {
    global.context.unsafe_mode = true;
    impl = new TestShell();
    exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, impl);
    exported.export(Gio.DBus.session, OBJECT_PATH);
    ownerId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
        Gio.BusNameOwnerFlags.NONE, null, null);
    const leaveOverview = () => {
        Main.overview.hide();
        exported.emit_property_changed('Ready', GLib.Variant.new_boolean(true));
    };
    if (Main.layoutManager._startingUp)
        startupId = Main.layoutManager.connect('startup-complete', leaveOverview);
    else
        leaveOverview();
}

function disable() {
    if (startupId)
        Main.layoutManager.disconnect(startupId);
    startupId = 0;
    if (ownerId)
        Gio.bus_unown_name(ownerId);
    ownerId = 0;
    exported?.unexport();
    exported = null;
    impl = null;
}
