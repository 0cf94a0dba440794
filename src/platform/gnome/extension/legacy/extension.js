/* Varnelo's GNOME Shell extension as GNOME Shell 43 and 44 load it: a
 * script with init, enable and disable. What it does is in shell.js, shared
 * with the form for GNOME Shell 45 and later (../extension.js). */
const Me = imports.misc.extensionUtils.getCurrentExtension();
const { VarneloShell } = Me.imports.shell;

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
