# What the GNOME end-to-end scripts share, sourced by them inside
# run-gnome-session: counting checks, the test helper extension's keys and
# window list, waiting, screenshots, and what Varnelo reads.
# The sourcing script sets `varnelo` (the program) and `shot_prefix`.
failures=0
passed=0
check() { # NAME CONDITION...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failures=$((failures + 1)); echo "FAIL $name" >&2; fi
}
helper() { gdbus call --session --dest app.varnelo.TestShell --object-path /app/varnelo/TestShell --method "app.varnelo.TestShell.$1" "${@:2}"; }
keys() { helper Keys "$1" >/dev/null; }
# Keys with a person's timing: "[(code,pressed,ms after the key before),...]".
type_keys() { helper Type "$1" >/dev/null; }
# Keys for text, a press and release each, typed the way a person types.
type_text() { # KEY_CODES...
    local list="" code
    for code in "$@"; do list+="(${code},true,60),(${code},false,40),"; done
    type_keys "[${list%,}]"
}
# The window of process $1: "focused x y width height", or nothing.
window_of() {
    helper Windows | tr -d "()[]'," | sed 's/uint32 //g; s/ - Mousepad/-Mousepad/g' \
        | grep -oE "[^ ]+ [^ ]+ $1 (true|false) [0-9] -?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+" | head -n1 | cut -d' ' -f4,6-
}
wait_until() { # TENTHS COMMAND...: true once COMMAND succeeds
    local n=$1; shift
    for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
    return 1
}
shot() {
    gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
        --method org.gnome.Shell.Screenshot.Screenshot false false "$VARNELO_E2E_OUTPUT/$shot_prefix$1.png" >/dev/null
}
selected() { "$varnelo" diagnose --json | sed -n 's/.*"selectedText": "\(.*\)",\{0,1\}$/\1/p'; }
# Where Varnelo reads the caret, as "x top": its rectangle counts from the
# bottom of the 1280x800 screen, `top` from the top.
caret_of_selection() {
    local caret x y h
    caret=$("$varnelo" diagnose --json | tr -d ' \n' | grep -o '"caretRect":{[^}]*}')
    x=$(echo "$caret" | grep -o '"x":[0-9.]*' | cut -d: -f2)
    y=$(echo "$caret" | grep -o '"y":[0-9.]*' | cut -d: -f2)
    h=$(echo "$caret" | grep -o '"height":[0-9.]*' | cut -d: -f2)
    echo "${x%.*} $(( 800 - ${y%.*} - ${h%.*} ))"
}
mousepad_focused() { window_of "$mousepad_pid" | grep -q '^true'; }
# Mousepad (GDK backend $1: wayland or x11) with a note whose first line,
# "ami kal ashbo", is selected; sets mousepad_pid. False when it did not come.
open_note_with_first_line_selected() {
    printf 'ami kal ashbo\nSecond line of the note\n' >"$HOME/note-$1.txt"
    GDK_BACKEND=$1 mousepad --disable-server "$HOME/note-$1.txt" &
    mousepad_pid=$!
    wait_until 150 mousepad_focused || return 1
    sleep 0.5
    keys '[(29,true),(102,true),(102,false),(29,false)]'   # Control+Home
    keys '[(42,true),(107,true),(107,false),(42,false)]'   # Shift+End
    sleep 0.3
}
