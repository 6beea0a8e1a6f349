#!/usr/bin/env bash
# Drives the real window on a virtual X server with real mouse clicks, key presses and the
# clipboard, for what only real input shows: where Tab takes the focus, a file dialog's typed
# name and its completer, and the click that comes after the dialog.
# Usage: real_input_test.sh PROGRAM WORKDIR
set -uo pipefail

program=$1
work=$2
for tool in Xvfb xdotool xclip; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work/home" "$work/files"
source "$(dirname "$0")/../support/checks.sh"
check_screens=$work
# Every wait below is for something the program shows; on a busy machine it takes longer.
check_bound=90

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
eventually 60 test -s "$work/display" || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$program" >"$work/program.log" 2>&1 &
app=$!
cleanup() {
    kill "$app" "$xvfb" 2>/dev/null
    wait "$app" "$xvfb" 2>/dev/null
}
trap cleanup EXIT

window=$(timeout 120 xdotool search --sync --onlyvisible --name "Tesmadil FOR" | head -n1)
[[ -n $window ]] || { echo "FAILED: the window did not appear"; cat "$work/program.log"; exit 1; }
# A dialog takes the focus once it is shown (there is no window manager).
has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

# Places in the window, from its top-left corner.
source_box=(269 174) result_box=(269 294) convert_button=(107 369) open_button=(508 117)
save_button=(508 237)
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}
# The clipboard read and written with a bound: a reader waits for the selection's owner to
# answer, which a busy or stuck owner may never do, and the waits around it retry.
clip_out() { timeout 10 xclip -o -selection clipboard 2>/dev/null; }
clip_in() { timeout 10 xclip -selection clipboard >/dev/null 2>&1; }
# The text of a box, as the user would copy it out: the clipboard emptied, then filled by the
# program (an empty box leaves it empty, which takes the bound to tell).
copied() { [[ -n $(clip_out) ]]; }
text_of() {
    printf '' | clip_in
    click "$1" "$2"
    xdotool key ctrl+a ctrl+c
    eventually 10 copied
    clip_out
}
# Pastes a text into a box, and waits until the box shows it.
paste_into() {
    local x=$1 y=$2 text=$3
    shows() {
        printf '%s' "$text" | clip_in
        click "$x" "$y"
        xdotool key ctrl+a ctrl+v
        [[ $(text_of "$x" "$y") == "$text" ]]
    }
    eventually 60 shows || echo "note: the box at $x,$y does not show the pasted text"
}
dialog_shown() {
    dialog=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [[ -n $dialog ]] && has_focus "$dialog"
}
wait_for_dialog() { eventually 90 dialog_shown "$1"; }
dialog_gone() { [[ -z $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) ]]; }
gone() { eventually 90 dialog_gone "$1"; }
# Opens a dialog with its button, types a name into it and confirms with Enter.
answer_dialog() {  # answer_dialog BUTTON_X BUTTON_Y TITLE NAME
    click "$1" "$2"
    wait_for_dialog "$3" || check "the $3 dialog appears" "shown" "not shown"
    xdotool type --delay 40 "$4"
    xdotool key Return
    gone "$3" || check "the $3 dialog closes" "closed" "open"
}
file_text() { iconv -f "$1" -t UTF-8 "$2" 2>&1; }

# Tab leaves the source box instead of writing a tab into the text.
paste_into "${source_box[@]}" "简体中文"
xdotool key Tab
xdotool type "x"
check_eventually "Tab moves on to the result box" "x" text_of "${result_box[@]}"
check "Tab leaves the source box untouched" "简体中文" "$(text_of "${source_box[@]}")"

click "${convert_button[@]}"
check_eventually "the immediate pass" "簡體中文" text_of "${result_box[@]}"

# No-break spaces pasted in stay what they are through the conversion and the copy out.
nbsp=$'\xC2\xA0'
paste_into "${source_box[@]}" "国${nbsp}家${nbsp}${nbsp}a"
click "${convert_button[@]}"
check_eventually "no-break spaces are kept" "國${nbsp}家${nbsp}${nbsp}a" text_of "${result_box[@]}"

# A name typed into the open dialog, letter by letter so the completer shows its list, and
# confirmed with Enter; the very next click must reach the window.
printf '国家的简体中文' | iconv -f UTF-8 -t GBK >"$work/files/first.txt"
printf '万与丑的简体中文' | iconv -f UTF-8 -t GBK >"$work/files/second.txt"
click "${open_button[@]}"
wait_for_dialog Open || check "the open dialog appears" "shown" "not shown"
xdotool type --delay 60 "$work/files/fir"
xdotool type --delay 60 "st.txt"
xdotool key Return
gone Open || check "the open dialog closes" "closed" "open"
check_eventually "the file opened" "国家的简体中文" text_of "${source_box[@]}"
click "${convert_button[@]}"
check_eventually "the click after the dialog converts" "國家的簡體中文" text_of "${result_box[@]}"

# Opened again, the dialog is where the last file was, with its name selected: what is typed
# replaces it.
answer_dialog "${open_button[@]}" Open "second.txt"
check_eventually "a typed name replaces the remembered one" "万与丑的简体中文" text_of "${source_box[@]}"

# Saving: a name typed without an extension gets ".txt".
click "${convert_button[@]}"
check_eventually "the pass before saving" "萬與醜的簡體中文" text_of "${result_box[@]}"
answer_dialog "${save_button[@]}" "Save As" "$work/files/saved"
check_eventually "the saved file" "萬與醜的簡體中文" file_text GBK "$work/files/saved.txt"

# Enter on the focused button presses it, as Space does.
paste_into "${source_box[@]}" "国家"
click "${result_box[@]}"
xdotool key ctrl+a Delete Tab Return
check_eventually "Enter presses the focused button" "國家" text_of "${result_box[@]}"

# A file too short to tell GBK from Big5 opens as GBK and a message box says so; Enter closes it
# and the next click reaches the window.
printf '国家' | iconv -f UTF-8 -t GBK >"$work/files/short.txt"
answer_dialog "${open_button[@]}" Open "short.txt"
wait_for_dialog Tesmadil || check "a message box says the encoding is unclear" "shown" "not shown"
xdotool key Return
gone Tesmadil || check "the message box closes" "closed" "open"
check_eventually "a short GBK file opens as GBK" "国家" text_of "${source_box[@]}"

# Saving to a named pipe that nothing reads: refused at once, the window still answers.
mkfifo "$work/files/pipe.txt"
answer_dialog "${save_button[@]}" "Save As" "pipe.txt"
wait_for_dialog Tesmadil || check "the pipe's failure is shown" "shown" "not shown"
xdotool key Return
gone Tesmadil || check "the failure box closes" "closed" "open"
paste_into "${result_box[@]}" "x"
click "${convert_button[@]}"
check_eventually "the window answers after the pipe" "國家" text_of "${result_box[@]}"

# A UTF-8 file with a character outside GBK: it opens showing its text, converts, and is saved
# back as UTF-8 (the type the dialog suggests), unchanged apart from the conversion.
printf '简体😀\n' >"$work/files/emoji.txt"
answer_dialog "${open_button[@]}" Open "emoji.txt"
check_eventually "a UTF-8 file shows its text" "简体😀" text_of "${source_box[@]}"
click "${convert_button[@]}"
check_eventually "the UTF-8 file converted" "簡體😀" text_of "${result_box[@]}"
answer_dialog "${save_button[@]}" "Save As" "emoji-saved"
check_eventually "saved back as UTF-8" "簡體😀" file_text UTF-8 "$work/files/emoji-saved.txt"

echo "$passes passed, $failures failed"
((failures == 0))
