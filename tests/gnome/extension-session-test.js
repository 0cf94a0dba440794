#!/usr/bin/env gjs
/* Varnelo's GNOME Shell extension in a real headless GNOME Shell, with IBus
 * running as GNOME runs it:
 *   tests/e2e/run-gnome-session --extension build/gnome-shell-extension/legacy/shell@varnelo.app -- \
 *       gjs tests/gnome/extension-session-test.js
 * Keys come from the test helper's virtual keyboard, typed with a person's
 * timing where it matters; Mousepad is the other application, and this
 * script's own GTK window stands for Varnelo's panel. */
imports.gi.versions.Gtk = '3.0';
imports.gi.versions.Gdk = '3.0';
const { Gdk, Gio, GLib, Gtk } = imports.gi;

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
// [code, pressed, ms after the key before]: typed as a person types them.
function type(list, done = () => {}) {
    bus.call('app.varnelo.TestShell', '/app/varnelo/TestShell', 'app.varnelo.TestShell', 'Type',
        new GLib.Variant('(a(ubu))', [list]), null, Gio.DBusCallFlags.NONE, 20000, null,
        (connection, result) => {
            connection.call_finish(result);
            done();
        });
}
function typeAndWait(list) {
    let typed = false;
    type(list, () => (typed = true));
    waitFor(() => typed);
}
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

// The taps come to this script alone once it asked for them; a program
// listening on the bus hears none of them, and another asking is refused.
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
shell('WatchTaps');
shell('WatchTaps');
const listener = Gio.Subprocess.new(['gdbus', 'monitor', '--session', '--dest', 'app.varnelo.Shell'],
    Gio.SubprocessFlags.STDOUT_PIPE);
const heard = [];
const listenerOut = new Gio.DataInputStream({ base_stream: listener.get_stdout_pipe() });
function listen() {
    listenerOut.read_line_async(GLib.PRIORITY_DEFAULT, null, (stream, result) => {
        const [line] = stream.read_line_finish_utf8(result);
        if (line !== null) {
            heard.push(line);
            listen();
        }
    });
}
listen();
const [, , othersErr, othersStatus] = GLib.spawn_sync(null, ['gdbus', 'call', '--session',
    '--dest', 'app.varnelo.Shell', '--object-path', '/app/varnelo/Shell', '--method', 'app.varnelo.Shell.WatchTaps'],
null, GLib.SpawnFlags.SEARCH_PATH, null);
check('another program may not take the taps', othersStatus !== 0 &&
    /TapsTaken/.test(new TextDecoder().decode(othersErr)), new TextDecoder().decode(othersErr));

const note = GLib.build_filenamev([GLib.get_home_dir(), 'note.txt']);
GLib.file_set_contents(note, 'ami kal ashbo\nSecond line of the note\n');
const [, editorPid] = GLib.spawn_async(null, ['mousepad', '--disable-server', note], null,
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

// Right Control, chords and a held Control are no taps, typed at once or
// with a person's timing (10 to 40 ms between keys); a lone tap counts once,
// though IBus hands every key back to the shell a second time; double taps
// 80 to 250 ms apart are two taps.
keys([[97, true], [97, false]]);
keys([[29, true], [42, true], [42, false], [29, false]]);
keys([[29, true], [30, true], [30, false], [29, false]]);
keys([[29, true], [29, false]]);
waitFor(() => taps.length >= 2);
sleep(300);
check('only lone left taps', taps.length === 2, `${taps.length} taps`);
for (const [name, sequence, expected] of [
    ['right Control', [[97, true, 0], [97, false, 60]], 0],
    ['Ctrl+C, 10 ms apart', [[29, true, 0], [46, true, 10], [46, false, 10], [29, false, 10]], 0],
    ['Ctrl+C, 40 ms apart', [[29, true, 0], [46, true, 40], [46, false, 40], [29, false, 40]], 0],
    ['Ctrl+C, Control let go first', [[29, true, 0], [46, true, 25], [29, false, 30], [46, false, 20]], 0],
    ['Ctrl+Shift+End, 10 ms apart', [[29, true, 0], [42, true, 10], [107, true, 10], [107, false, 10],
        [42, false, 10], [29, false, 10]], 0],
    ['Ctrl+Shift+End, 40 ms apart', [[29, true, 0], [42, true, 40], [107, true, 40], [107, false, 40],
        [42, false, 40], [29, false, 40]], 0],
    ['Shift then Control', [[42, true, 0], [29, true, 30], [29, false, 60], [42, false, 30]], 0],
    ['Control held 600 ms', [[29, true, 0], [29, false, 600]], 0],
    ['a tap, then Control held 500 ms', [[29, true, 0], [29, false, 70], [29, true, 150], [29, false, 500]], 1],
    ['a lone tap', [[29, true, 0], [29, false, 70]], 1],
    ['a double tap 80 ms apart', [[29, true, 0], [29, false, 50], [29, true, 80], [29, false, 50]], 2],
    ['a double tap 150 ms apart', [[29, true, 0], [29, false, 60], [29, true, 150], [29, false, 60]], 2],
    ['a double tap 250 ms apart', [[29, true, 0], [29, false, 90], [29, true, 250], [29, false, 90]], 2],
]) {
    const before = taps.length;
    typeAndWait(sequence);
    sleep(400);
    check(`taps: ${name}`, taps.length - before === expected, `${taps.length - before} taps`);
}
check('no other program heard a tap', !heard.some(line => /ControlTapped/.test(line)),
    heard.filter(line => /ControlTapped/.test(line)).join(' '));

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

// Ctrl+Return in the panel, then the paste, with the person letting go of
// Control 0, 30 or 150 ms after Return, as people do: the selected line in
// Mousepad becomes the clipboard's text, never a bare "v". The panel stand-in
// closes on Return with Control held and asks for the paste 150 ms later, as
// Varnelo does.
const editorFocused = () => windows().find(w => w[2] === editorPid)?.[3] ?? false;
const clipboard = Gtk.Clipboard.get_default(Gdk.Display.get_default());
let pasteAnswered = false;
let pasteError = '';
own.connect('key-press-event', (widget, event) => {
    const [, keyval] = event.get_keyval();
    const [, state] = event.get_state();
    if (keyval === Gdk.KEY_Return && (state & Gdk.ModifierType.CONTROL_MASK)) {
        own.hide();
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 150, () => {
            bus.call('app.varnelo.Shell', '/app/varnelo/Shell', 'app.varnelo.Shell', 'Paste',
                new GLib.Variant('(tb)', [window, false]), null, Gio.DBusCallFlags.NONE, 10000, null,
                (connection, result) => {
                    try {
                        connection.call_finish(result);
                    } catch (e) {
                        pasteError = e.message;
                    }
                    pasteAnswered = true;
                });
            return GLib.SOURCE_REMOVE;
        });
    }
    return false;
});
for (const releaseMs of [0, 30, 150]) {
    const text = `Pasted with Control let go ${releaseMs} ms after Return`;
    // The first line selected in Mousepad, and a tap there.
    waitFor(() => editorFocused() || (sleep(50), false));
    keys([[29, true], [102, true], [102, false], [29, false]]);     // Control+Home
    keys([[42, true], [107, true], [107, false], [42, false]]);     // Shift+End
    keys([[29, true], [29, false]]);
    sleep(300);
    // The panel comes, the clipboard holds the result.
    own.show_all();
    waitFor(() => windows().some(w => w[0] === 'own window') || (sleep(50), false));
    shell('ActivateOwnWindow', new GLib.Variant('(t)', [0]));
    waitFor(() => windows().find(w => w[0] === 'own window')?.[3] || (sleep(50), false));
    clipboard.set_text(text, -1);
    clipboard.store();
    pasteAnswered = false;
    pasteError = '';
    typeAndWait([[29, true, 0], [28, true, 90], [28, false, 60], [29, false, releaseMs]]);
    waitFor(() => pasteAnswered);
    check(`Control let go ${releaseMs} ms after Return: the paste is typed`, pasteError === '', pasteError);
    sleep(300);
    keys([[29, true], [31, true], [31, false], [29, false]]);       // Control+S
    let saved = '';
    waitFor(() => {
        sleep(100);
        saved = new TextDecoder().decode(GLib.file_get_contents(note)[1]);
        return saved.startsWith(text) || saved.startsWith('v');
    });
    const lines = saved.split('\n');
    check(`Control let go ${releaseMs} ms after Return: the line is replaced, no "v"`,
        lines[0] === text && !lines.some(line => /^v|v$/.test(line)), JSON.stringify(saved));
}

own.destroy();
GLib.spawn_command_line_sync(`kill ${editorPid}`);
listener.force_exit();
print(`${passed} passed, ${failures} failed`);
imports.system.exit(failures > 0 ? 1 : 0);
