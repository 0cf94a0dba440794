/* Varnelo's GNOME Shell extension as GNOME Shell 45 and later load it: an
 * ES module whose default export the shell constructs. What it does is in
 * shell.js, shared with the form for GNOME Shell 43 and 44 (legacy/). */
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';
import { VarneloShell } from './shell.js';

export default class VarneloExtension extends Extension {
    enable() {
        this._shell = new VarneloShell();
        this._shell.start();
    }

    disable() {
        this._shell?.stop();
        this._shell = null;
    }
}
