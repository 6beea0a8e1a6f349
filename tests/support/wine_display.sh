# Sourced: a virtual X screen for Wine's windows, and a Wine server started afresh on it (one
# already running keeps the display it started with: none, for the tests before), with Chinese
# fonts in the prefix. Needs WINEPREFIX.
#     start_wine_display WINE WORKDIR    sets DISPLAY, $xvfb and $server
#     stop_wine_display
start_wine_display() {
    local wine=$1 work=$2
    for tool in Xvfb xdotool xclip; do
        command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
    done
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    # Up to a minute for the server to name its display: a busy machine is slow to start it.
    local deadline=$((SECONDS + 60))
    until [[ -s $work/display ]] || ((SECONDS >= deadline)); do sleep 0.05; done
    exec 3>&-
    export DISPLAY=:$(head -n1 "$work/display") WINEDEBUG=-all
    server=$(dirname "$(command -v "$wine")")/wineserver
    [[ -x $server ]] || server=wineserver
    "$server" -k 2>/dev/null
    "$server" -w 2>/dev/null
    bash "$(dirname "${BASH_SOURCE[0]}")/wine_cjk_fonts.sh" "$wine"
}

stop_wine_display() {
    "$server" -k 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}
