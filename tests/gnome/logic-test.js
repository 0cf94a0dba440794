#!/usr/bin/env gjs
/* The shell-free logic of Varnelo's GNOME Shell extension, under plain gjs,
 * as the ES module it is written as and as the script the build derives for
 * GNOME Shell 43 and 44:
 *   gjs tests/gnome/logic-test.js module src/platform/gnome/extension/logic.js
 *   gjs tests/gnome/logic-test.js legacy build/gnome-shell-extension/legacy/shell@varnelo.app/logic.js */
const { GLib } = imports.gi;

const [form, file] = ARGV;
function loadLogic() {
    if (form === 'legacy') {
        imports.searchPath.unshift(GLib.path_get_dirname(file));
        return Promise.resolve(imports.logic);
    }
    return import(`file://${file}`);
}

function run(Logic) {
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

    // With IBus, the input method hands each key back to the shell as a copy
    // of the same event: GNOME Shell 43 reports a tap for the release (and
    // for its copy when all came at once), 45 and later for the copy alone;
    // without a text field (or without IBus) there is no copy. Steps:
    // ['reported', time, copy, copyToCome] or ['copied', code, pressed, time].
    for (const [name, steps, taps] of [
        ['43: a tap, copies after it', [['reported', 1000, false, true], ['copied', 29, true, 900],
            ['copied', 29, false, 1000]], 1],
        ['43: a tap typed in one instant, reported twice', [['reported', 1000, false, true],
            ['copied', 29, true, 999], ['copied', 29, false, 1000], ['reported', 1000, true, true]], 1],
        ['43: a tap, the press\'s copy before the release', [['copied', 29, true, 900],
            ['reported', 1000, false, true], ['copied', 29, false, 1000]], 1],
        ['43: Ctrl+Shift with the input method lagging', [['copied', 29, true, 900],
            ['reported', 1000, false, true], ['copied', 42, true, 920], ['copied', 42, false, 960],
            ['copied', 29, false, 1000]], 0],
        ['43: no copy of the release ever comes', [['reported', 1000, false, true]], 0],
        ['43: Ctrl+A, its modifier\'s copies reported as a tap', [['copied', 29, true, 900],
            ['copied', 30, true, 920], ['copied', 30, false, 940], ['copied', 29, false, 960],
            ['reported', 960, true, true]], 0],
        ['43: a tap after Ctrl+A, both reported for the copies', [['copied', 29, true, 900],
            ['copied', 30, true, 920], ['copied', 30, false, 940], ['copied', 29, false, 960],
            ['reported', 960, true, true], ['copied', 29, true, 1000], ['copied', 29, false, 1050],
            ['reported', 1050, true, true]], 1],
        ['48: the copy alone', [['copied', 29, true, 900], ['copied', 29, false, 1000],
            ['reported', 1000, true, true]], 1],
        ['48: a double tap', [['copied', 29, true, 900], ['copied', 29, false, 1000],
            ['reported', 1000, true, true], ['copied', 29, true, 1120], ['copied', 29, false, 1190],
            ['reported', 1190, true, true]], 2],
        ['no text field: the release itself', [['reported', 1000, false, false]], 1],
        ['the same release reported again', [['reported', 1000, false, false],
            ['reported', 1000, false, false]], 1],
        ['releases without a time', [['reported', null, false, true], ['reported', null, false, false]], 2],
        ['Control held, then let go', [['controlHeld'], ['activity', false, 5000],
            ['reported', 5000, false, false, 5001]], 0],
        ['Control held, let go, the input method\'s copy reported', [['controlHeld'], ['activity', false, 5000],
            ['copied', 29, false, 5000], ['reported', 5000, true, true, 5020]], 0],
        ['Control held, let go, then a tap', [['controlHeld'], ['activity', false, 5000],
            ['reported', 5000, false, false, 5001], ['reported', 5400, false, false, 5400]], 1],
        ['Control held for Ctrl+C, then a tap', [['controlHeld'], ['activity', true, 5000],
            ['reported', 6000, false, false, 6000]], 1],
        ['a held release never reported, a tap long after', [['controlHeld'], ['activity', false, 5000],
            ['reported', 8000, false, false, 8000]], 1],
    ]) {
        const filter = new Logic.TapFilter();
        let counted = 0;
        for (const [what, ...args] of steps) {
            if (filter[what](...args))
                counted++;
        }
        check(`taps: ${name}`, counted, taps);
    }

    // The letter only while the chord's modifiers are down, and nothing to a
    // window without the keyboard.
    const control = Logic.MODIFIER_CONTROL, shift = Logic.MODIFIER_SHIFT;
    for (const [name, code, pressed, withShift, state, allowed] of [
        ['Control to the focused window', 29, true, false, { focused: true, modifiers: 0 }, true],
        ['Control to a window without the keyboard', 29, true, false, { focused: false, modifiers: 0 }, false],
        ['V with Control down', 47, true, false, { focused: true, modifiers: control }, true],
        ['V without Control', 47, true, false, { focused: true, modifiers: 0 }, false],
        ['V with Shift alone', 47, true, false, { focused: true, modifiers: shift }, false],
        ['V for a terminal with Control alone', 47, true, true, { focused: true, modifiers: control }, false],
        ['V for a terminal with Control and Shift', 47, true, true, { focused: true, modifiers: control | shift }, true],
        ['C with Control down', 46, true, false, { focused: true, modifiers: control }, true],
        ['V released after Control came up', 47, false, false, { focused: true, modifiers: 0 }, true],
        ['V to a window that lost the keyboard', 47, true, false, { focused: false, modifiers: control }, false],
    ])
        check(`chord key: ${name}`, Logic.mayTypeChordKey(code, pressed, withShift, state), allowed);

    // The chord waits for the person's own modifier keys to come up; a
    // Control held on and on does not block it for ever, other keys do.
    const alt = 1 << 3, superKey = 1 << 26, numLock = 1 << 4, capsLock = 1 << 1;
    for (const [name, modifiers, waited, start] of [
        ['hands off', 0, 0, true],
        ['Num Lock and Caps Lock on', numLock | capsLock, 0, true],
        ['Control still down from Ctrl+Return', control, 0, false],
        ['Control released 40 ms later', 0, 40, true],
        ['Control held past the wait', control, Logic.HANDS_OFF_MS, true],
        ['Alt held past the wait', alt, Logic.HANDS_OFF_MS, false],
        ['Control and Super held past the wait', control | superKey, Logic.HANDS_OFF_MS, false],
        ['Shift down', shift, 100, false],
    ])
        check(`hands off: ${name}`, Logic.handsOff(modifiers, waited), start);

    // The taps go to the one program that asked, until it leaves the bus.
    const subscription = new Logic.TapSubscription();
    check('taps: nobody asked', subscription.subscriber, null);
    check('taps: the first to ask', subscription.subscribe(':1.10'), true);
    check('taps: asking again', subscription.subscribe(':1.10'), true);
    check('taps: another program asks', subscription.subscribe(':1.20'), false);
    check('taps: still the first', subscription.subscriber, ':1.10');
    subscription.vanished(':1.20');
    check('taps: another program leaves', subscription.subscriber, ':1.10');
    subscription.vanished(':1.10');
    check('taps: the subscriber leaves', subscription.subscriber, null);
    check('taps: the next may ask', subscription.subscribe(':1.20'), true);

    print(`${form}: ${passed} passed, ${failures} failed`);
    return failures;
}

const loop = new GLib.MainLoop(null, false);
let status = 1;
loadLogic().then(Logic => {
    status = run(Logic) > 0 ? 1 : 0;
    loop.quit();
}, e => {
    printerr(`FAIL loading ${file}: ${e}`);
    loop.quit();
});
loop.run();
imports.system.exit(status);
