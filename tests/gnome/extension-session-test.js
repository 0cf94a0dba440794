#!/usr/bin/env gjs
/* Varnelo's GNOME Shell extension in a real headless GNOME Shell:
 *   tests/e2e/run-gnome-session --extension src/platform/gnome/extension -- \
 *       gjs tests/gnome/extension-session-test.js
 * Keys come from the test helper's virtual keyboard; Mousepad is the other
 * application, and this script's own GTK window stands for Varnelo's. */
imports.gi.versions.Gtk = '3.0';
const { Gio, GLib, Gtk } = imports.gi;

const bus = Gio.DBus.session;
let failures = 0;
let passed = 0;
function check(name, ok, detail = '') {
    if (ok) {
        passed++;
    } else {
        failures++;
        printerr(`FAIL ${name} ${detail}`);
    }
}

function call(dest, path, iface, method, args = null, type = null) {
    return bus.call_sync(dest, path, iface, method, args, type ? new GLib.VariantType(type) : null,
        Gio.DBusCallFlags.NONE, 5000, null).deepUnpack();
}
const helper = (method, args, type) =>
    call('app.varnelo.TestShell', '/app/varnelo/TestShell', 'app.varnelo.TestShell', method, args, type);
const shell = (method, args, type) =>
    call('app.varnelo.Shell', '/app/varnelo/Shell', 'app.varnelo.Shell', method, args, type);
const keys = list => helper('Keys', new GLib.Variant('(a(ub))', [list]));
const windows = () => helper('Windows', null, '(a(ssibuiiii))')[0];

// Runs the main loop until `done` answers true; the session's timeout ends a hang.
function waitFor(done) {
    const context = GLib.MainContext.default();
    while (!done())
        context.iteration(true);
}
function sleep(ms) {
    let over = false;
    GLib.timeout_add(GLib.PRIORITY_DEFAULT, ms, () => (over = true, false));
    waitFor(() => over);
}

const taps = [];
bus.signal_subscribe('app.varnelo.Shell', 'app.varnelo.Shell', 'ControlTapped', '/app/varnelo/Shell',
    null, Gio.DBusSignalFlags.NONE, (c, s, p, i, n, params) => taps.push(params.deepUnpack()));
waitFor(() => {
    try {
        return shell('FocusedWindow', null, '(tusu(iiii)(iiii))') !== null;
    } catch (e) {
        sleep(100);
        return false;
    }
});

const [, editorPid] = GLib.spawn_async(null, ['mousepad', '--disable-server'], null,
    GLib.SpawnFlags.SEARCH_PATH, null);
let editor = null;
waitFor(() => {
    editor = windows().find(w => w[2] === editorPid && w[3]);
    if (!editor)
        sleep(100);
    return editor !== undefined;
});

// A lone left Control tap reports the window with the keyboard, where it is.
keys([[29, true], [29, false]]);
waitFor(() => taps.length === 1);
const [window, pid, wmClass, clientType, frame] = taps[0];
check('the tap names the editor', pid === editorPid, `pid ${pid}`);
check('a Wayland client', clientType === 0);
check('its class', wmClass === editor[1], wmClass);
check('the frame', JSON.stringify(frame) === JSON.stringify(editor.slice(5)),
    `${frame} vs ${editor.slice(5)}`);
const focused = shell('FocusedWindow', null, '(tusu(iiii)(iiii))');
check('FocusedWindow agrees', focused[0] === window && focused[1] === editorPid);

// Right Control and chords are no taps; the next lone tap comes right after.
keys([[97, true], [97, false]]);
keys([[29, true], [42, true], [42, false], [29, false]]);
keys([[29, true], [30, true], [30, false], [29, false]]);
keys([[29, true], [29, false]]);
waitFor(() => taps.length >= 2);
sleep(300);
check('only lone left taps', taps.length === 2, `${taps.length} taps`);

function error(f) {
    try {
        f();
        return '';
    } catch (e) {
        return e.message;
    }
}

// This script's own window stands for Varnelo's panel.
Gtk.init(null);
const own = new Gtk.Window({ title: 'own window', default_width: 200, default_height: 100 });
own.show_all();
waitFor(() => windows().some(w => w[0] === 'own window') || (sleep(50), false));
check('no placing without a window', /NoSuchWindow/.test(error(() =>
    shell('PlaceOwnWindow', new GLib.Variant('(tii)', [0x12345, 10, 10])))));
shell('PlaceOwnWindow', new GLib.Variant('(tii)', [0, 300, 200]));
shell('ActivateOwnWindow', new GLib.Variant('(t)', [0]));
sleep(300);
const placed = windows().find(w => w[0] === 'own window');
check('the own window is placed', placed[5] === 300 && placed[6] === 200, `${placed.slice(5)}`);
check('and has the keyboard', placed[3]);

// Pasting goes only to the last tapped window, which gets the keyboard back,
// and only for a program that had the keyboard a moment ago: here this
// script, whose window was just active; not a program in the background.
check('no paste into another window', /NotAllowed/.test(error(() =>
    shell('Paste', new GLib.Variant('(tb)', [window + 1000, false])))));
const [, , backgroundErr, backgroundStatus] = GLib.spawn_sync(null, ['gdbus', 'call', '--session',
    '--dest', 'app.varnelo.Shell', '--object-path', '/app/varnelo/Shell', '--method', 'app.varnelo.Shell.Paste',
    `${window}`, 'false'], null, GLib.SpawnFlags.SEARCH_PATH, null);
check('no paste for a program in the background', backgroundStatus !== 0 &&
    /NotAllowed/.test(new TextDecoder().decode(backgroundErr)), new TextDecoder().decode(backgroundErr));
shell('Paste', new GLib.Variant('(tb)', [window, false]));
sleep(300);
check('the tapped window has the keyboard again', windows().find(w => w[2] === editorPid)[3]);

own.destroy();
GLib.spawn_command_line_sync(`kill ${editorPid}`);
print(`${passed} passed, ${failures} failed`);
imports.system.exit(failures > 0 ? 1 : 0);
