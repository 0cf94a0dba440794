#!/usr/bin/env gjs
/* The shell-free logic of Varnelo's GNOME Shell extension, under plain gjs:
 *   gjs -I src/platform/gnome/extension tests/gnome/logic-test.js */
const Logic = imports.logic;

let failures = 0;
let passed = 0;
function check(name, actual, expected) {
    const a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a === e) {
        passed++;
    } else {
        failures++;
        printerr(`FAIL ${name}: got ${a}, expected ${e}`);
    }
}

function fakeWindow({ id = 1, pid = 100, type = Logic.CLIENT_WAYLAND, description = 'W1', wmClass = null,
    frame = { x: 0, y: 0, width: 0, height: 0 }, buffer = frame }) {
    return {
        get_id: () => id, get_pid: () => pid, get_client_type: () => type,
        get_description: () => description, get_wm_class: () => wmClass,
        get_frame_rect: () => frame, get_buffer_rect: () => buffer,
    };
}

// A GTK window on Wayland draws its shadow inside its buffer: the two
// rectangles differ, and both reach Varnelo unchanged.
check('describe a window',
    Logic.describeWindow(fakeWindow({ id: 7, pid: 42, type: Logic.CLIENT_X11, wmClass: 'Mousepad',
        frame: { x: 319, y: 115, width: 640, height: 480 },
        buffer: { x: 293, y: 92, width: 692, height: 532 } })),
    [7, 42, 'Mousepad', 1, [319, 115, 640, 480], [293, 92, 692, 532]]);
check('describe no window', Logic.describeWindow(null), [0, 0, '', 0, [0, 0, 0, 0], [0, 0, 0, 0]]);

for (const [key, withShift, keys] of [
    [Logic.KEY_V, false, [[29, true], [47, true], [47, false], [29, false]]],
    [Logic.KEY_V, true, [[29, true], [42, true], [47, true], [47, false], [42, false], [29, false]]],
    [Logic.KEY_C, false, [[29, true], [46, true], [46, false], [29, false]]],
])
    check(`chord keys ${key}, shift ${withShift}`, Logic.chordKeys(key, withShift), keys);

const editor = fakeWindow({ id: 5, pid: 100 });
// The caller (pid 200) had the keyboard 1 s ago, unless a case says otherwise.
const justFocused = { now: 10000, callerFocusedAt: 9000, tappedAt: 2000 };
for (const [name, window, lastTapped, caller, key, times, allowed] of [
    ['the tapped window', editor, 5, 200, Logic.KEY_V, justFocused, true],
    ['another window', editor, 6, 200, Logic.KEY_V, justFocused, false],
    ['before any tap', editor, 0, 200, Logic.KEY_V, justFocused, false],
    ['no window', null, 5, 200, Logic.KEY_V, justFocused, false],
    ['the caller itself', editor, 5, 100, Logic.KEY_V, justFocused, false],
    ['for a caller that never had the keyboard', editor, 5, 200, Logic.KEY_V,
        { now: 10000, callerFocusedAt: null, tappedAt: 9900 }, false],
    ['for a caller that had the keyboard 3 s ago', editor, 5, 200, Logic.KEY_V,
        { now: 10000, callerFocusedAt: 7000, tappedAt: 2000 }, true],
    ['for a caller that had it longer ago', editor, 5, 200, Logic.KEY_V,
        { now: 10000, callerFocusedAt: 6999, tappedAt: 2000 }, false],
    ['a copy right after the tap', editor, 5, 200, Logic.KEY_C,
        { now: 10000, callerFocusedAt: null, tappedAt: 9950 }, true],
    ['a copy long after the tap', editor, 5, 200, Logic.KEY_C,
        { now: 10000, callerFocusedAt: null, tappedAt: 5000 }, false],
])
    check(`may send keys to ${name}`, Logic.maySendKeysTo(window, lastTapped, caller, key, times), allowed);

const windows = [
    fakeWindow({ id: 1, pid: 100, type: Logic.CLIENT_X11, description: '0x400006' }),
    fakeWindow({ id: 2, pid: 200, type: Logic.CLIENT_X11, description: '0x600003 (Varnelo)' }),
    fakeWindow({ id: 3, pid: 200, type: Logic.CLIENT_X11, description: '0x60000a' }),
    fakeWindow({ id: 4, pid: 300, type: Logic.CLIENT_WAYLAND, description: 'W4' }),
];
for (const [name, pid, xid, id] of [
    ['by X window id', 200, 0x60000a, 3],
    ['with a title in the description', 200, 0x600003, 2],
    ['any of the caller\'s', 200, 0, 2],
    ['another process\'s X window', 200, 0x400006, null],
    ['of a process without windows', 400, 0, null],
    ['a Wayland window', 300, 0, 4],
    ['a Wayland window by X id', 300, 0x1, null],
    ['an unknown caller', 0, 0, null],
])
    check(`own window ${name}`, Logic.ownWindow(windows, pid, xid)?.get_id() ?? null, id);

print(`${passed} passed, ${failures} failed`);
if (failures > 0)
    imports.system.exit(1);
