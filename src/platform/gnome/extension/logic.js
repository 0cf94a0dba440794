/* The parts of Varnelo's GNOME Shell extension that need no shell: what a
 * window is reported as, which callers may ask for what, and the key codes
 * of a paste. extension.js imports this file; tests run it under plain gjs. */

/* Evdev key codes: the keyboard layout cannot change what they paste, unlike
 * key symbols, which a non-Latin layout may not have. */
var KEY_LEFTCTRL = 29;
var KEY_LEFTSHIFT = 42;
var KEY_C = 46;
var KEY_V = 47;

/* Meta.WindowClientType values. */
var CLIENT_WAYLAND = 0;
var CLIENT_X11 = 1;

function rectTuple(rect) {
    return [rect.x, rect.y, rect.width, rect.height];
}

/* What Varnelo hears about a window (the signature "(tusu(iiii)(iiii))"):
 * its id in the shell, its process, its WM class, its kind of client, the
 * rectangle of its frame and that of its buffer (a Wayland client's surface,
 * in which GTK reports its accessible coordinates). No window: all zeros. */
function describeWindow(window) {
    if (!window)
        return [0, 0, '', 0, [0, 0, 0, 0], [0, 0, 0, 0]];
    return [window.get_id(), window.get_pid(), window.get_wm_class() ?? '', window.get_client_type(),
        rectTuple(window.get_frame_rect()), rectTuple(window.get_buffer_rect())];
}

/* The key events of Control+`key` (KEY_V or KEY_C), or Control+Shift+`key`:
 * [code, pressed] in order. */
function chordKeys(key, withShift) {
    const held = withShift ? [KEY_LEFTCTRL, KEY_LEFTSHIFT] : [KEY_LEFTCTRL];
    return [
        ...held.map(code => [code, true]),
        [key, true],
        [key, false],
        ...held.slice().reverse().map(code => [code, false]),
    ];
}

/* How long a process may still ask for keys after it last had the keyboard,
 * or after the tap for a copy. */
var KEYS_GRANT_MS = 3000;

/* Keys go only to the window the last tap was reported with, never to a
 * window of the process asking (a program has no need to type into itself
 * through the shell), and only for a process the user was just working in:
 * one that had the keyboard at most KEYS_GRANT_MS ago (Varnelo's panel,
 * closed with Use right before the paste). A copy may also come right after
 * the tap (Varnelo copies a selection it cannot read). So a program running
 * in the background cannot make the shell type into the user's window.
 *
 * `times`: { now, callerFocusedAt (null when the caller never had the
 * keyboard), tappedAt }, in milliseconds of one clock. */
function maySendKeysTo(window, lastTappedId, callerPid, key, times) {
    if (!window || lastTappedId === 0)
        return false;
    if (window.get_id() !== lastTappedId || window.get_pid() === callerPid)
        return false;
    const recent = at => at !== null && at !== undefined && times.now - at <= KEYS_GRANT_MS;
    return recent(times.callerFocusedAt) || (key === KEY_C && recent(times.tappedAt));
}

/* The asking process's own window to place or raise: one whose process is
 * the caller and, for an X11 window, whose X window id matches (mutter
 * describes X11 windows as "0x" and the id in hexadecimal). Null when the
 * caller has no such window. */
function ownWindow(windows, callerPid, xid) {
    return windows.find(w => {
        if (w.get_pid() !== callerPid || callerPid <= 0)
            return false;
        if (w.get_client_type() !== CLIENT_X11)
            return xid === 0;
        const description = w.get_description() ?? '';
        const match = /^0x([0-9a-f]+)/i.exec(description);
        return xid === 0 || (match !== null && parseInt(match[1], 16) === xid);
    }) ?? null;
}
