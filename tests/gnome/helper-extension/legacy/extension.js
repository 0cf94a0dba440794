/* The test helper as GNOME Shell 43 and 44 load it (helper.js does the work). */
const Helper = imports.misc.extensionUtils.getCurrentExtension().imports.helper;

function init() {
}

function enable() {
    Helper.enable();
}

function disable() {
    Helper.disable();
}
