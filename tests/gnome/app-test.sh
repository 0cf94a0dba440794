#!/bin/bash
# Varnelo on GNOME on Wayland as a person meets it, inside run-gnome-session
# with Varnelo's extension: a selection in Mousepad (GTK 3 on Wayland), a
# double tap of Control, the panel next to the caret, a streamed result, and
# Ctrl+Return putting it in place of the selection, with the user's clipboard
# (three formats, one of them binary, owned by an XWayland client) coming back
# byte for byte; Escape closes the panel and shortcuts typed with Control open
# nothing; a message selected in a read-only text view (zenity) opens Reply
# mode; the rewrite works in Mousepad running through XWayland as well; and
# Bangla typed into the panel through IBus (Avro Phonetic) reaches the model
# in Bangla. IBus runs as on every GNOME desktop; keys that matter come with
# a person's timing.
# Keys come from the test helper's virtual keyboard; screenshots of each step
# go to the output folder.
#
#   app-test.sh VARNELO MODEL_SERVER CLIPBOARD_TOOL
set -u
varnelo=$1
server=$2
clipboard=$3
out=$VARNELO_E2E_OUTPUT
shot_prefix=gnome-
source "$(dirname "$(realpath "$0")")/session-lib.sh"
# A double tap as a person makes it: each press held 70 ms, 120 ms between.
double_tap() { type_keys '[(29,true,0),(29,false,70),(29,true,120),(29,false,70)]'; }
panel_shown() { [ -n "$(window_of "$varnelo_pid")" ]; }
panel_gone() { ! panel_shown; }

reply="Dear team, I will be there tomorrow."
coproc SERVER {
    exec "$server" --ollama-port 0 --reply "$reply" --piece-delay-ms 40 --lifetime 150 --log-bodies "$HOME/requests.log"
}
read -r line <&"${SERVER[0]}"
"$varnelo" config set ollamaURL "${line##* }" || exit 1

# The user's clipboard: one file a format, '%' standing for '/'.
mkdir -p "$HOME/clip-in" "$HOME/clip-out"
printf "The user's words" >"$HOME/clip-in/text%plain"
printf "<b>The user's</b> words" >"$HOME/clip-in/text%html"
head -c 4096 /dev/urandom >"$HOME/clip-in/application%x-varnelo-test"
coproc OWNER { QT_QPA_PLATFORM=xcb exec "$clipboard" own "$HOME/clip-in"; }
read -r -t 10 owner_ready <&"${OWNER[0]}"
check "another application owns the clipboard" [ "${owner_ready:-}" = ready ]
open_note_with_first_line_selected wayland || { echo "Mousepad did not start" >&2; exit 1; }
check "the selection is read" [ "$(selected)" = "ami kal ashbo" ]
read -r caret_x caret_top <<<"$(caret_of_selection)"
read -r _ mx my mw mh <<<"$(window_of "$mousepad_pid")"
check "the caret lies in Mousepad's first lines" \
    [ "$caret_x" -ge "$mx" -a "$caret_top" -ge "$my" -a "$caret_top" -lt $((my + 100)) ]

"$varnelo" >"$out/gnome-varnelo.log" 2>&1 &
varnelo_pid=$!
sleep 2
for _ in 1 2 3 4 5; do double_tap; wait_until 20 panel_shown && break; done
check "the panel opens on a double tap" panel_shown
read -r focused px py _ ph <<<"$(window_of "$varnelo_pid")"
check "the panel has the keyboard" [ "${focused:-}" = true ]
check "the panel lies just below the caret" [ "${py:-0}" -ge "$caret_top" -a "${py:-0}" -lt $((caret_top + 60)) \
    -a "${px:-0}" -ge $(($caret_x - 40)) -a "${px:-0}" -le $(($caret_x + 40)) ]
shot 1-panel
keys '[(28,true),(28,false)]'   # Return: generate
sleep 3
shot 2-result
# Control+Return: use, with Control let go together with Return, as people
# often do (IBus then still holds the keys the shell handed it).
type_keys '[(29,true,0),(28,true,90),(28,false,60),(29,false,0)]'
check "the panel closes" wait_until 50 panel_gone
check "the keyboard goes back to Mousepad" wait_until 50 mousepad_focused
sleep 0.5
keys '[(29,true),(30,true),(30,false),(29,false)]'   # Control+A
sleep 0.3
check "the result replaced the selection" [ "$(selected)" = "$reply\\nSecond line of the note" ]
# The clipboard comes back (0.6 s after the paste) while Varnelo still runs.
clipboard_back() {
    rm -f "$HOME/clip-out"/*
    QT_QPA_PLATFORM=xcb "$clipboard" dump "$HOME/clip-out" >/dev/null 2>&1 || return 1
    for format in "$HOME/clip-in"/*; do cmp -s "$format" "$HOME/clip-out/${format##*/}" || return 1; done
}
check "the user's clipboard comes back, every format byte for byte" wait_until 50 clipboard_back
shot 3-pasted

# Escape closes the panel; shortcuts with Control open nothing.
for _ in 1 2 3; do double_tap; wait_until 20 panel_shown && break; done
check "the panel opens again" panel_shown
keys '[(1,true),(1,false)]'
check "Escape closes the panel" wait_until 50 panel_gone
wait_until 50 mousepad_focused
keys '[(29,true),(46,true),(46,false),(29,false)]'; sleep 0.12
keys '[(29,true),(46,true),(46,false),(29,false)]'; sleep 0.12
keys '[(42,true),(29,true),(29,false),(42,false)]'; sleep 0.12
keys '[(97,true),(97,false)]'; sleep 0.12; keys '[(97,true),(97,false)]'
no_panel_opens() { ! wait_until 15 panel_shown; }
check "shortcuts and Right Control open nothing" no_panel_opens

kill "$mousepad_pid"

# Reply mode: a message someone sent, selected where it cannot be edited.
printf 'Can you send the report by Friday?' >"$HOME/message.txt"
GDK_BACKEND=wayland zenity --text-info --title=Message --filename="$HOME/message.txt" &
zenity_pid=$!
zenity_focused() { window_of "$zenity_pid" | grep -q '^true'; }
wait_until 150 zenity_focused || echo "zenity did not start" >&2
sleep 0.5
keys '[(29,true),(102,true),(102,false),(29,false)]'                       # Control+Home
keys '[(29,true),(42,true),(107,true),(107,false),(42,false),(29,false)]'  # Control+Shift+End
sleep 0.3
check "the message is read" [ "$(selected)" = "Can you send the report by Friday?" ]
for _ in 1 2 3; do double_tap; wait_until 20 panel_shown && break; done
read -r _ _ _ _ reply_h <<<"$(window_of "$varnelo_pid")"
check "the message opens the taller Reply panel" [ "${reply_h:-0}" -gt "${ph:-0}" ]
sleep 0.5
shot 4-reply
keys '[(1,true),(1,false)]'
wait_until 50 panel_gone
kill "$zenity_pid"

# The rewrite in Mousepad running through XWayland, which reports its caret
# in screen coordinates.
# (The first Mousepad was ended, not closed: it would offer to restore its
# session instead of opening the file.)
gsettings set org.xfce.mousepad.preferences.file session-restore never
open_note_with_first_line_selected x11 || echo "Mousepad on XWayland did not start" >&2
check "XWayland: the selection is read" [ "$(selected)" = "ami kal ashbo" ]
read -r caret_x caret_top <<<"$(caret_of_selection)"
read -r _ mx my mw mh <<<"$(window_of "$mousepad_pid")"
check "XWayland: the caret lies in Mousepad's first lines" \
    [ "$caret_x" -ge "$mx" -a "$caret_top" -ge "$my" -a "$caret_top" -lt $((my + 100)) ]
for _ in 1 2 3; do double_tap; wait_until 20 panel_shown && break; done
read -r focused px py _ _ <<<"$(window_of "$varnelo_pid")"
check "XWayland: the panel lies just below the caret" \
    [ "${py:-0}" -ge "$caret_top" -a "${py:-0}" -lt $((caret_top + 60)) \
    -a "${px:-0}" -ge $(($caret_x - 40)) -a "${px:-0}" -le $(($caret_x + 40)) ]
# The shell fades a new window in: the shot waits until it is drawn whole.
sleep 0.5
shot 5-xwayland-panel
keys '[(28,true),(28,false)]'   # Return: generate
sleep 3
type_keys '[(29,true,0),(28,true,90),(28,false,60),(29,false,30)]'   # Control+Return: use
check "XWayland: the panel closes" wait_until 50 panel_gone
check "XWayland: the keyboard goes back to Mousepad" wait_until 50 mousepad_focused
sleep 1
keys '[(29,true),(30,true),(30,false),(29,false)]'   # Control+A
sleep 0.3
check "XWayland: the result replaced the selection" [ "$(selected)" = "$reply\\nSecond line of the note" ]
shot 6-xwayland-pasted

# Bangla typed into the panel through IBus, with Avro Phonetic as the only
# input source, as a Bangla typist sets GNOME up: the model gets Bangla.
gsettings set org.gnome.desktop.input-sources sources "[('ibus', 'ibus-avro')]"
sleep 1
keys '[(29,true),(102,true),(102,false),(29,false)]'   # Control+Home: nothing selected
for _ in 1 2 3; do double_tap; wait_until 20 panel_shown && break; done
check "Bangla: the panel opens" panel_shown
sleep 0.5
# a m i, space, k a l, space, a s h b o, space
type_text 30 50 23 57 37 30 38 57 30 31 35 48 24 57
sleep 0.5
shot 7-bangla-typed
keys '[(28,true),(28,false)]'   # Return: generate
bangla_reached_model() { grep -q "আমি কাল আসব" "$HOME/requests.log" 2>/dev/null; }
check "Bangla: ami kal ashbo reaches the model as আমি কাল আসব" wait_until 50 bangla_reached_model
keys '[(1,true),(1,false)]'
wait_until 50 panel_gone

kill "$varnelo_pid" "$mousepad_pid" "$SERVER_PID" "$OWNER_PID" 2>/dev/null
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
