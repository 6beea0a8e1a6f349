#!/usr/bin/env bash
# Drives tesmadil.exe under Wine on a virtual X server with real clicks, key presses and the
# clipboard: paste and the immediate pass, Tab from box to box, the batch started and stopped,
# a Chinese-named UTF-8 file opened and saved through the dialogs, and a start at 150% scale.
# Boxes are read back the way a user copies them out. Chinese goes in through the clipboard
# (typed keys lose it).
# Usage: real_input_test.sh WINE TESMADIL.EXE REFERENCE_CONVERTER WORKDIR
#        (WINEPREFIX names the prefix; tests/support/start_wine.sh made it)
set -uo pipefail

wine=$1 program=$2 reference=$3
work=$(realpath -m "$4")  # its files are given to the dialogs as Windows paths, from the root
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/files"
source "$here/../support/wine_display.sh"
start_wine_display "$wine" "$work"
# The screen at its usual scale (the last stage below sets another).
scale_key='HKCU\Control Panel\Desktop'
"$wine" reg delete "$scale_key" /v LogPixels /f >/dev/null 2>&1

"$wine" "$program" >"$work/program.log" 2>&1 &
app=$!
cleanup() {
    kill "$app" 2>/dev/null
    "$wine" reg delete "$scale_key" /v LogPixels /f >/dev/null 2>&1
    stop_wine_display
    wait "$app" 2>/dev/null
}
trap cleanup EXIT

source "$here/../support/checks.sh"
check_screens=$work
# Every wait is for something the program shows, bounded generously: Wine on a busy machine
# takes many seconds where it usually takes one.
check_bound=180

window=$(timeout 180 xdotool search --sync --onlyvisible --name "Tesmadil FOR" | head -n1)
[[ -n $window ]] || { echo "FAILED: the window did not appear"; cat "$work/program.log"; exit 1; }

# Places in the window, from its top-left corner (the tab sheet starts 23 pixels into the tab
# control, which starts at 68).
source_box=(270 171) result_box=(270 291) convert_button=(100 366) start_button=(50 390)
stop_button=(156 390) interval_field=(384 390) open_button=(508 114) save_button=(508 234)
scale=100  # the screen's scale in percent: places are given at 100
click() {
    xdotool mousemove --window "$window" $(($1 * scale / 100)) $(($2 * scale / 100)) click 1
}
# The clipboard read and written with a bound: a reader waits for the selection's owner to
# answer, which a busy or stuck owner may never do, and the waits around it retry.
clip_out() { timeout 10 xclip -o -selection clipboard 2>/dev/null; }
clip_in() { timeout 10 xclip -selection clipboard >/dev/null 2>&1; }
# What the focused box holds, copied out as a user would (Wine's boxes take no Ctrl+A): the
# clipboard emptied, then filled by the program.
copied() { [[ -n $(clip_out) ]]; }
focused_text() {
    printf '' | clip_in
    xdotool key ctrl+Home shift+ctrl+End ctrl+c
    eventually 20 copied
    clip_out | tr -d '\r'
}
text_of() {
    click "$1" "$2"
    focused_text
}
# Pastes a text into a box and waits until the box shows it.
paste_into() {
    local x=$1 y=$2 text=$3
    shows() {
        printf '%s' "$text" | clip_in
        click "$x" "$y"
        xdotool key ctrl+Home shift+ctrl+End ctrl+v
        [[ $(text_of "$x" "$y") == "$text" ]]
    }
    eventually 180 shows || echo "note: the box at $x,$y does not show the pasted text"
}
visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) ]]; }
# Wine's first file dialog of a run loads the shell's parts: up to minutes on a busy machine.
# A click that Wine has not taken yet is clicked again: a second one reaches no dialog, as the
# first dialog holds the window.
open_window() {  # open_window BUTTON_X BUTTON_Y TITLE: 0 once it is shown and has the focus
    local tries
    for tries in 1 2 3; do
        click "$1" "$2"
        eventually 90 visible "$3" && break
    done
    visible "$3" || return 1
    eventually 20 focused "$3" || true
}
hidden() { ! visible "$1"; }
wait_for_close() { eventually 180 hidden "$1"; }
# Opens a dialog with its button, pastes a name into its file name field and presses Enter.
answer_dialog() {  # answer_dialog BUTTON_X BUTTON_Y TITLE NAME
    open_window "$1" "$2" "$3" || { check "the $3 dialog appears" shown "not shown"; return; }
    printf '%s' "$4" | clip_in
    xdotool key ctrl+a BackSpace ctrl+v
    xdotool key Return
    wait_for_close "$3" || check "the $3 dialog closes" closed open
}
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# Start-up: the lists installed, the sample text in the source box.
check_eventually "the source box at start" "Pellumo" text_of "${source_box[@]}"

# Paste, then the immediate pass.
paste_into "${source_box[@]}" "简体中文转换为繁体中文，里面的国家。"
started=$(date +%s.%N)
click "${convert_button[@]}"
check_eventually "the immediate pass" "簡體中文轉換為繁體中文，裏麵的國家。" text_of "${result_box[@]}"
echo "note: the immediate pass took at most $(echo "$(date +%s.%N) - $started" | bc) s"

# Tab from the source box goes to the result box, then to the immediate pass's button.
paste_into "${source_box[@]}" "后来"
xdotool key Tab
check_eventually "Tab goes from the source box to the result box" "簡體中文轉換為繁體中文，裏麵的國家。" focused_text
xdotool key Tab
xdotool key space
check_eventually "and on to the button, which Space presses" "後來" text_of "${result_box[@]}"

# The batch, at one entry a millisecond: to its end, then stopped.
paste_into "${interval_field[@]}" "1"
paste_into "${source_box[@]}" "国家的发展"
click "${start_button[@]}"
check_eventually "the batch, to its end" "國家的發展" text_of "${result_box[@]}"
# Stopped once it has begun, at one entry every 600 ms: 万 (the table's first entry, applied
# at the start) is converted, 伪 and 兽 (its 61st and 101st, 36 and 60 seconds after the
# start) never are. The stop must reach the program before 伪's time: under load, reading the
# box back and the click each take seconds, which a shorter interval did not leave room for.
# The time counts from the program's own sign that it started (万 shown).
paste_into "${interval_field[@]}" "600"
paste_into "${source_box[@]}" "万伪兽"
click "${start_button[@]}"
check_eventually "the batch starts with the table's first entry" "萬伪兽" text_of "${result_box[@]}"
begun=$SECONDS
click "${stop_button[@]}"
# Past the time 兽 would have come (a busy machine only slows the batch down).
while ((SECONDS < begun + 63)); do sleep 1; done
check "the batch, stopped, writes no more" "萬伪兽" "$(text_of "${result_box[@]}")"

# A Chinese-named UTF-8 file through the dialogs: opened, converted, saved in its own encoding.
printf '后来，这里的国家发展了。\n简体中文的文件。\n' >"$work/files/中文文件.txt"
answer_dialog "${open_button[@]}" "Open" "$(windows_path "$work/files/中文文件.txt")"
check_eventually "the file opened" "后来，这里的国家发展了。
简体中文的文件。" text_of "${source_box[@]}"
click "${convert_button[@]}"
check_eventually "the file converted" "後來，這裏的國家發展了。
簡體中文的文件。" text_of "${result_box[@]}"
answer_dialog "${save_button[@]}" "Save As" "$(windows_path "$work/files/结果.txt")"
saved() { od -An -tx1 "$work/files/结果.txt" 2>/dev/null | tr -d ' \n'; }
check_eventually "the result saved as the file came, in UTF-8" \
    "$("$reference" -e utf-8 "$work/files/中文文件.txt" | od -An -tx1 | tr -d ' \n')" saved

command -v import >/dev/null && import -window root "$work/window.png"

# On a screen scaled to 150%, as many laptops are: the window starts half as large again, with
# every control where its larger self is drawn, and converts as before.
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd' ')
"$server" -k 2>/dev/null
"$server" -w 2>/dev/null
wait "$app" 2>/dev/null
"$wine" reg add "$scale_key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
"$wine" "$program" >"$work/program-150.log" 2>&1 &
app=$!
window=$(timeout 180 xdotool search --sync --onlyvisible --name "Tesmadil FOR" | head -n1)
if [[ -z $window ]]; then
    check "the window starts at 150%" shown "not shown"
else
    scale=150
    check_eventually "the source box at 150%" "Pellumo" text_of "${source_box[@]}"
    read -r width150 height150 < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd' ')
    check "the window at 150% is half as large again (within its frame)" yes \
        "$( ((width150 - width * 3 / 2 < 8 && width * 3 / 2 - width150 < 8 &&
              height150 - height * 3 / 2 < 16 && height * 3 / 2 - height150 < 16)) && echo yes ||
            echo "no: ${width}x$height, then ${width150}x$height150")"
    paste_into "${source_box[@]}" "国家的发展"
    click "${convert_button[@]}"
    check_eventually "the immediate pass at 150%" "國家的發展" text_of "${result_box[@]}"
    command -v import >/dev/null && import -window root "$work/window-150.png"
fi
echo "win32 real input: $passes passed, $failures failed"
((failures == 0))
