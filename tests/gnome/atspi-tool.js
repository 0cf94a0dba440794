// Reads and presses Varnelo's own windows over the accessibility bus, as a
// screen reader would, for the GNOME end-to-end scripts.
//
//   gjs atspi-tool.js texts PID         every name and text, one a line
//   gjs atspi-tool.js focus PID LABEL   gives the button named LABEL the
//                                      keyboard focus (Space then presses it:
//                                      Qt Quick's buttons ignore the bus's
//                                      own "Press")
//
// Exits with 1 when the application or the button is not found.
imports.gi.versions.Atspi = '2.0';
const {Atspi} = imports.gi;

const [command, pidText, label] = ARGV;
const pid = Number(pidText);
Atspi.init();

function application() {
    const desktop = Atspi.get_desktop(0);
    for (let i = 0; i < desktop.get_child_count(); i++) {
        const app = desktop.get_child_at_index(i);
        try {
            if (app && app.get_process_id() === pid)
                return app;
        } catch (e) {
            // An application that went away while we looked.
        }
    }
    return null;
}

function* walk(node, depth = 0) {
    if (!node || depth > 60)
        return;
    yield node;
    let count = 0;
    try {
        count = node.get_child_count();
    } catch (e) {
        return;
    }
    for (let i = 0; i < count; i++)
        yield* walk(node.get_child_at_index(i), depth + 1);
}

function textOf(node) {
    const text = node.get_text_iface();
    if (!text)
        return '';
    // Called through the interface: since libatspi 2.5x an Accessible has a
    // get_text() of its own (no arguments), which hides the Text one.
    return Atspi.Text.prototype.get_text.call(text, 0, text.get_character_count());
}

const app = application();
if (!app) {
    printerr(`no accessible application with pid ${pid}`);
    imports.system.exit(1);
}
if (command === 'texts') {
    for (const node of walk(app)) {
        const states = node.get_state_set();
        if (!states.contains(Atspi.StateType.SHOWING) && node.get_role() !== Atspi.Role.APPLICATION)
            continue;
        for (const value of [node.get_name(), textOf(node)]) {
            if (value)
                print(value);
        }
    }
} else if (command === 'focus') {
    for (const node of walk(app)) {
        if (node.get_role() === Atspi.Role.PUSH_BUTTON && node.get_name() === label
            && node.get_state_set().contains(Atspi.StateType.SHOWING)) {
            const action = node.get_action_iface();
            for (let i = 0; i < action.get_n_actions(); i++) {
                if (action.get_action_name(i) === 'SetFocus') {
                    action.do_action(i);
                    imports.system.exit(0);
                }
            }
        }
    }
    printerr(`no button "${label}"`);
    imports.system.exit(1);
} else {
    printerr('usage: atspi-tool.js texts PID | focus PID LABEL');
    imports.system.exit(2);
}
