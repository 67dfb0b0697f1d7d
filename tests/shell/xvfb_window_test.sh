#!/usr/bin/env bash
# The window program on a real X server (Xvfb): start it, open and close the frequency
# analyzer with the mouse, end it with "Exit Program", and check that a second copy ends at
# once without a window. Usage: xvfb_window_test.sh KELVARA_EXE (run under xvfb-run).
set -uo pipefail

kelvara=$1
pid=
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime KELVARA_HISTORY=$work/history.sqlite3
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb

fail() { echo "FAIL: $*" >&2; exit 1; }

# The window with this exact caption, waiting for it to appear.
find_window() {
    local caption=$1 id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}

# Clicks at a point of the window's client area: the menu bar sits above it, so the client
# area is the bottom 440 rows of the window.
click_client() {
    local id=$1 x=$2 y=$3 height
    height=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^HEIGHT=//p')
    xdotool mousemove --window "$id" "$x" $((y + height - 440)) click 1
}

"$kelvara" &
pid=$!
main=$(find_window "Kelvara Lottery Analyzer") || fail "no main window"

# A second copy ends by itself with code 0 and shows nothing.
timeout 30 "$kelvara"
rc=$?
[ "$rc" -eq 0 ] || fail "second copy exited with $rc"
count=$(xdotool search --name "^Kelvara Lottery Analyzer\$" 2>/dev/null | wc -l)
[ "$count" -eq 1 ] || fail "$count main windows after the second start"

click_client "$main" 124 277   # "Frequency Analyses"
view=$(find_window "Frequency Analyzer") || fail "no Frequency Analyzer window"
click_client "$view" 579 415   # its "Exit"
for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^Frequency Analyzer\$" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name "^Frequency Analyzer\$" >/dev/null 2>&1 &&
    fail "the Frequency Analyzer stayed open"

click_client "$main" 319 295   # "Exit Program"
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs after Exit Program"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "the program exited with $rc"
echo "PASS"
