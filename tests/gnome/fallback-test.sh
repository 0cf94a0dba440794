#!/bin/bash
# Varnelo on GNOME on Wayland before its extension runs, inside
# run-gnome-session with the extension installed but not enabled, as a person
# meets it on the first start after installing: the permission window says
# what the extension does; Add Shortcut adds a custom shortcut running
# "varnelo toggle" once, beside the user's own; that toggle reads Mousepad's
# selection over the accessibility bus and opens the panel, and Use leaves the
# result on the clipboard and says "Copied — press Ctrl+V". Turn On Extension
# then enables the extension, keeping the other enabled extensions; the shell
# starts it and Varnelo uses it without a restart. Last, with
# disable-user-extensions on, the window says so and Allow Extensions clears
# it. Varnelo's windows are read and pressed over the accessibility bus;
# screenshots of each step go to the output folder.
#
#   fallback-test.sh VARNELO MODEL_SERVER CLIPBOARD_TOOL
set -u
varnelo=$1
server=$2
clipboard=$3
here=$(dirname "$(realpath "$0")")
out=$VARNELO_E2E_OUTPUT
uuid=shell@varnelo.app
shot_prefix=gnome-fallback-
source "$here/session-lib.sh"
texts() { gjs "$here/atspi-tool.js" texts "$varnelo_pid" 2>/dev/null; }
shows() { texts | grep -qxF -- "$1"; }
shows_line() { texts | grep -qF -- "$1"; }
# Presses a button of Varnelo's as a keyboard user does: focus, then Space,
# typed into Varnelo's X11 window (the test helper's keyboard is off while
# disable-user-extensions keeps every extension off).
press() { gjs "$here/atspi-tool.js" focus "$varnelo_pid" "$1" && sleep 0.3 && xdotool key space; }
extension_runs() { gdbus introspect --session --dest app.varnelo.Shell --object-path /app/varnelo/Shell >/dev/null 2>&1; }
media=org.gnome.settings-daemon.plugins.media-keys
entry() { gsettings get "$media.custom-keybinding:$1" "$2"; }

reply="Dear team, I will be there tomorrow."
coproc SERVER { exec "$server" --ollama-port 0 --reply "$reply" --piece-delay-ms 20 --lifetime 170; }
read -r line <&"${SERVER[0]}"
"$varnelo" config set ollamaURL "${line##* }" || exit 1
# One shortcut of the user's own, which must stay as it is.
user_path=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/
gsettings set "$media.custom-keybinding:$user_path" name 'Terminal'
gsettings set "$media.custom-keybinding:$user_path" command 'gnome-terminal'
gsettings set "$media.custom-keybinding:$user_path" binding '<Super>t'
gsettings set $media custom-keybindings "['$user_path']"
enabled_before=$(gsettings get org.gnome.shell enabled-extensions)
extension_stopped() { ! extension_runs; }
check "the extension does not run at first" extension_stopped

"$varnelo" >"$out/gnome-fallback-varnelo.log" 2>&1 &
varnelo_pid=$!
check "the permission window explains the extension" \
    wait_until 100 shows "Turn on Varnelo's GNOME Shell extension"
check "it says what the extension does" shows_line "it notices your double tap of Ctrl"
check "it says a new extension needs a new login" shows_line "log out and back in once afterwards"
offers_both() { shows "Turn On Extension" && shows "Add Shortcut"; }
check "it offers the extension and a shortcut" offers_both
diagnose_says() { "$varnelo" diagnose | grep -qF -- "$1"; }
check "diagnose names the path and why" \
    diagnose_says "path: no. Without the extension (extension installed but not enabled): no shortcut runs varnelo toggle yet"
shot 1-permission

# The shortcut: added once, beside the user's own.
press "Add Shortcut"
check "the window says the shortcut was added" wait_until 30 shows_line "Added the shortcut Ctrl+Alt+W."
listed=$(gsettings get $media custom-keybindings)
ours=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom1/
check "the shortcut is listed after the user's" [ "$listed" = "['$user_path', '$ours']" ]
check "it runs varnelo toggle" [ "$(entry $ours command)" = "'$varnelo toggle'" ]
check "on Ctrl+Alt+W" [ "$(entry $ours binding)" = "'<Control><Alt>w'" ]
check "the user's shortcut is untouched" [ "$(entry $user_path command)/$(entry $user_path binding)" = "'gnome-terminal'/'<Super>t'" ]
press "Add Shortcut"
check "a second press adds nothing" wait_until 30 shows_line "Your shortcut Ctrl+Alt+W already opens Varnelo."
check "the list is as it was" [ "$(gsettings get $media custom-keybindings)" = "$listed" ]
check "diagnose names the shortcut" diagnose_says "the shortcut Ctrl+Alt+W runs varnelo toggle"
shot 2-shortcut

# The way without the extension: the user selects a line and presses the
# shortcut, which runs the command (GNOME's settings daemon runs it; the
# headless session has none, so the test does).
open_note_with_first_line_selected wayland || { echo "Mousepad did not start" >&2; exit 1; }
check "the selection is read without the extension" [ "$(selected)" = "ami kal ashbo" ]
"$varnelo" toggle
check "the panel opens with the selection" wait_until 50 shows "ami kal ashbo"
shot 3-panel
keys '[(28,true),(28,false)]'   # Return: generate
check "the result comes" wait_until 100 shows "$reply"
type_keys '[(29,true,0),(28,true,90),(28,false,60),(29,false,0)]'   # Control+Return: use, let go together
check "Use says the result is on the clipboard" wait_until 30 shows "Copied — press Ctrl+V"
shot 4-copied
clip_text() {
    rm -rf "$HOME/clip-out" && mkdir -p "$HOME/clip-out"
    QT_QPA_PLATFORM=xcb "$clipboard" dump "$HOME/clip-out" >/dev/null 2>&1 && cat "$HOME/clip-out/text%plain"
}
check "the result is on the clipboard" [ "$(clip_text)" = "$reply" ]
sleep 1
check "and stays there" [ "$(clip_text)" = "$reply" ]
keys '[(1,true),(1,false)]'   # Escape closes the panel

# Turning the extension on: the shell knows it, so it starts at once and
# Varnelo takes the full path without a restart.
# Starting Varnelo again brings its permission window back to the front.
"$varnelo"
sleep 1
press "Turn On Extension"
enabled_with_ours() { [ "$(gsettings get org.gnome.shell enabled-extensions)" = "${enabled_before%]}, '$uuid']" ]; }
check "the extension is enabled, the others kept" wait_until 30 enabled_with_ours
check "the shell starts the extension" wait_until 50 extension_runs
window_gone() { ! shows "Turn On Extension"; }
check "the permission window goes away" wait_until 30 window_gone
check "diagnose says the extension is active" diagnose_says "path: yes. The full path: extension active."
# The double tap now works in the Varnelo that was already running.
panel_shown() { [ -n "$(window_of "$varnelo_pid")" ]; }
double_tap() { type_keys '[(29,true,0),(29,false,70),(29,true,120),(29,false,70)]'; }
wait_until 50 mousepad_focused
for _ in 1 2 3 4 5; do double_tap; wait_until 20 panel_shown && break; done
check "the double tap opens the panel without a restart" panel_shown
shot 5-extension
kill "$varnelo_pid" 2>/dev/null
wait "$varnelo_pid" 2>/dev/null

# Extensions switched off for the account: the window says so, and Allow
# Extensions switches them on again with Varnelo's.
gsettings set org.gnome.shell disable-user-extensions true
gsettings set org.gnome.shell enabled-extensions "$enabled_before"
wait_until 50 extension_stopped
"$varnelo" >>"$out/gnome-fallback-varnelo.log" 2>&1 &
varnelo_pid=$!
check "the window says extensions are off" wait_until 100 shows "Extensions are switched off"
check "it names the setting" shows_line "“disable-user-extensions” is on"
check "diagnose says why" diagnose_says "extensions disabled by disable-user-extensions"
shot 6-blocked
press "Allow Extensions"
extensions_allowed() { [ "$(gsettings get org.gnome.shell disable-user-extensions)" = false ]; }
check "the setting is cleared" wait_until 30 extensions_allowed
check "and the extension enabled" wait_until 30 enabled_with_ours
check "the extension runs again" wait_until 50 extension_runs

kill "$varnelo_pid" "$mousepad_pid" "$SERVER_PID" 2>/dev/null
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
