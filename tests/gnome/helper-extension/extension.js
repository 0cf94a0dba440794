/* The test helper as GNOME Shell 45 and later load it (helper.js does the work). */
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';
import * as Helper from './helper.js';

export default class TestHelperExtension extends Extension {
    enable() {
        Helper.enable();
    }

    disable() {
        Helper.disable();
    }
}
