/* The parts of Varnelo's GNOME Shell extension that need no shell: what a
 * window is reported as, which callers may ask for what, which Control
 * releases are taps, and the key events of a paste. shell.js imports this
 * file; tests run it under plain gjs. Written once as an ES module; the build
 * derives the form GNOME Shell 43 and 44 load (assemble.cmake). */

/* Evdev key codes: the keyboard layout cannot change what they paste, unlike
 * key symbols, which a non-Latin layout may not have. */
export const KEY_LEFTCTRL = 29;
export const KEY_LEFTSHIFT = 42;
export const KEY_C = 46;
export const KEY_V = 47;

/* Meta.WindowClientType values. */
export const CLIENT_WAYLAND = 0;
export const CLIENT_X11 = 1;

/* Clutter.ModifierType bits of the keys a person holds: Shift, Control,
 * Alt (Mod1), Super (Mod4 and the virtual Super), Meta and Hyper. */
export const MODIFIER_SHIFT = 1 << 0;
export const MODIFIER_CONTROL = 1 << 2;
export const HELD_MODIFIERS = MODIFIER_SHIFT | MODIFIER_CONTROL | (1 << 3) | (1 << 6) |
    (1 << 26) | (1 << 27) | (1 << 28);

function rectTuple(rect) {
    return [rect.x, rect.y, rect.width, rect.height];
}

/* What Varnelo hears about a window (the signature "(tusu(iiii)(iiii))"):
 * its id in the shell, its process, its WM class, its kind of client, the
 * rectangle of its frame and that of its buffer (a Wayland client's surface,
 * in which GTK reports its accessible coordinates). No window: all zeros. */
export function describeWindow(window) {
    if (!window)
        return [0, 0, '', 0, [0, 0, 0, 0], [0, 0, 0, 0]];
    return [window.get_id(), window.get_pid(), window.get_wm_class() ?? '', window.get_client_type(),
        rectTuple(window.get_frame_rect()), rectTuple(window.get_buffer_rect())];
}

/* How long Control may be down for a tap (as Varnelo's tap on X11), and how
 * long after a held Control's release mutter's report of it may come (with
 * an input method it waits for the input method). */
export const TAP_HOLD_MS = 300;
export const HELD_REPORT_MS = 1000;

/* Clutter.EventFlags of a key event an input method handed back. */
export const EVENT_FLAG_INPUT_METHOD = 1 << 1;

/* Which Control releases mutter reports as lone taps are taps. With an
 * input method (IBus) running, the shell passes each key typed into a text
 * field through it, and the input method hands the keys it does not use back
 * as copies of the same events, with the same times, marked as its own.
 * GNOME Shell 45 and later judge taps on the copies alone, in order. GNOME
 * Shell 43 and 44 judge the keys as typed and then the copies again: a tap
 * typed in one instant comes twice, and when the input method lags behind
 * quick typing, the copy of Control's press lands between the keys of a chord
 * (Control, Shift, the copy of Control, Control up) and mutter takes the
 * chord's Control for a lone tap. There a reported release waits for the
 * copies: it is a tap when no other key came between the copies of
 * Control's press and of this release. And mutter reports the release of a
 * Control held for any time: a Control held past TAP_HOLD_MS (the shell's
 * idle monitor says so while it is down) is no tap. */
export class TapFilter {
    constructor() {
        this._lastTime = null;
        this._pending = null;
        this._otherKey = false;
        this._held = false;
        this._heldReleaseAt = null;
        // The last Control release the input method handed back: its time,
        // and whether no other key came between its press and it.
        this._copiedRelease = null;
    }

    /* Control has been down for TAP_HOLD_MS with no other input: held, not
     * tapped. */
    controlHeld() {
        this._held = true;
    }

    /* The first input after Control was found held, at `now` (ms): with
     * Control still down another key or button came (a chord); with Control
     * up it was released, and mutter's report of that release, due within
     * HELD_REPORT_MS, is no tap. */
    activity(controlDown, now) {
        if (!this._held)
            return;
        this._held = false;
        this._heldReleaseAt = controlDown ? null : now;
    }

    /* mutter reported a lone tap. Whether it counts now. `time`: the
     * release's time in milliseconds (null when unknown); `copy`: the report
     * came for the input method's copy; `copyToCome`: the input method takes
     * this release and will hand back a copy. */
    reported(time, copy, copyToCome, now = null) {
        const known = time !== null && time !== undefined;
        if (known && time === this._lastTime)
            return false;
        if (this._heldReleaseAt !== null) {
            const held = now === null || now - this._heldReleaseAt <= HELD_REPORT_MS;
            this._heldReleaseAt = null;
            if (held) {
                this._pending = null;
                return false;
            }
        }
        if (!copy && copyToCome && known) {
            this._pending = time;
            return false;
        }
        // A report for the copy itself: the copies decide. GNOME Shell 43
        // sees the copies of a chord's modifiers without the key between
        // them and reports them as a lone tap.
        if (copy && known && this._copiedRelease !== null && this._copiedRelease.time === time) {
            if (!this._copiedRelease.lone)
                return false;
        }
        return this._count(time);
    }

    /* The input method handed key `code` back (pressed or released, at
     * `time`). Whether a tap that waited for it counts now. */
    copied(code, pressed, time) {
        if (code !== KEY_LEFTCTRL) {
            this._otherKey = true;
            return false;
        }
        if (pressed) {
            this._otherKey = false;
            return false;
        }
        this._copiedRelease = { time, lone: !this._otherKey };
        if (this._pending === null || time !== this._pending)
            return false;
        this._pending = null;
        return this._otherKey ? false : this._count(time);
    }

    _count(time) {
        this._pending = null;
        this._lastTime = time ?? null;
        return true;
    }
}

/* The key events of Control+`key` (KEY_V or KEY_C), or Control+Shift+`key`:
 * [code, pressed] in order. */
export function chordKeys(key, withShift) {
    const held = withShift ? [KEY_LEFTCTRL, KEY_LEFTSHIFT] : [KEY_LEFTCTRL];
    return [
        ...held.map(code => [code, true]),
        [key, true],
        [key, false],
        ...held.slice().reverse().map(code => [code, false]),
    ];
}

/* The modifier bits the chord's own keys hold while `key` is typed. */
export function chordModifiers(withShift) {
    return withShift ? MODIFIER_CONTROL | MODIFIER_SHIFT : MODIFIER_CONTROL;
}

/* Whether a key of the chord may go out now. `state`: { focused (the target
 * window has the keyboard), modifiers (the seat's Clutter.ModifierType) }.
 * A modifier goes only to the focused target. The letter goes only while the
 * chord's modifiers are down, so the target can never receive it bare. */
export function mayTypeChordKey(code, pressed, withShift, state) {
    if (!state.focused)
        return false;
    const isLetter = code === KEY_C || code === KEY_V;
    if (!isLetter || !pressed)
        return true;
    const needed = chordModifiers(withShift);
    return (state.modifiers & needed) === needed;
}

/* How long the chord waits for the person's own modifier keys to come up
 * (Control from Ctrl+Return, still held or released during the paste) and
 * for the target to have the keyboard, and for the input method to hand each
 * key on. */
export const HANDS_OFF_MS = 2000;
export const FOCUS_MS = 1000;
export const INPUT_METHOD_MS = 1500;

/* Whether the chord may start now, given the seat's modifiers: none of the
 * person's modifier keys is down. Once `waitedMs` reaches HANDS_OFF_MS a
 * Control still held is no obstacle (Control+key is what the chord types
 * anyway), any other modifier still is. */
export function handsOff(modifiers, waitedMs) {
    const held = modifiers & HELD_MODIFIERS;
    if (held === 0)
        return true;
    return waitedMs >= HANDS_OFF_MS && held === MODIFIER_CONTROL;
}

/* How long a process may still ask for keys after it last had the keyboard,
 * or after the tap for a copy. */
export const KEYS_GRANT_MS = 3000;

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
export function maySendKeysTo(window, lastTappedId, callerPid, key, times) {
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
export function ownWindow(windows, callerPid, xid) {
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

/* Who receives the taps: the one program that asked (its unique bus name),
 * until it leaves the bus. Another program asking meanwhile is refused, so
 * the window the person works in is told to one program only. */
export class TapSubscription {
    constructor() {
        this.subscriber = null;
    }

    /* Whether `name` receives the taps now (it asked, or asked again). */
    subscribe(name) {
        if (this.subscriber !== null && this.subscriber !== name)
            return false;
        this.subscriber = name;
        return true;
    }

    /* `name` left the bus. */
    vanished(name) {
        if (this.subscriber === name)
            this.subscriber = null;
    }
}
