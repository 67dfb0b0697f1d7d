#!/usr/bin/env bash
# The window program on a real X server (Xvfb) under a real window manager (openbox): start
# it, see every caption on the screen and a view kept above the main window, open and close
# the frequency analyzer with the mouse, pick a number in the conjunction and the patterns views and see
# on the screen what render draws for it, enter the next new draw by clicking its numbers and save it,
# see a draw added from a shell at once, end it
# with "Exit Program", and check that a second copy ends at once without a window and that the
# saved draw is in the stored history, also for the program started again.
# Usage: xvfb_window_test.sh KELVARA_EXE (run under xvfb-run).
set -uo pipefail

kelvara=$1
pid=
wm=
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime KELVARA_HISTORY=$work/history.sqlite3
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in xdotool xprop import compare openbox; do
    command -v "$tool" >/dev/null || fail "$tool is not installed: scripts/setup-deps"
done

# The window manager, up when it has announced itself on the root window.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"

# Waits until the window's frame stands at (0,0) of the screen with a caption above the
# client area: the frame extents (left, right, top, bottom) put the client area at (left,top).
wait_frame_at_origin() {
    local id=$1 extents left top X Y
    for _ in $(seq 300); do
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null |
            sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ' ')
        if [ -n "$extents" ]; then
            left=${extents%%,*}
            top=$(echo "$extents" | cut -d, -f3)
            eval "$(xdotool getwindowgeometry --shell "$id")"
            [ "$top" -gt 0 ] && [ "$X" -eq "$left" ] && [ "$Y" -eq "$top" ] && return 0
        fi
        sleep 0.1
    done
    echo "frame extents '$extents', client area at ${X:-?},${Y:-?}" >&2
    return 1
}

# The windows of the window manager's stacking list, bottom first, as decimal ids.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/^.*# //p' | tr ',' '\n' |
        while read -r hex; do [ -n "$hex" ] && printf '%d\n' "$hex"; done
}

# Waits until window $2 stands above window $1.
wait_above() {
    local below=$1 above=$2 order
    for _ in $(seq 300); do
        order=$(stacking | grep -n -x -e "$below" -e "$above" | cut -d: -f2 | tr '\n' ' ')
        [ "$order" = "$below $above " ] && return 0
        sleep 0.1
    done
    return 1
}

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

# The window manager is asked for no sizing frame (Motif hints: flags, functions, decorations;
# function 2 and decoration 4 are resizing): the main window moves, minimizes and closes with
# a border, caption, system menu and minimize box; a view moves and closes with its caption.
motif_hints() {
    xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^_MOTIF_WM_HINTS([^)]*) = //p'
}
[ "$(motif_hints "$main")" = "0x3, 0x2c, 0x3a, 0x0, 0x0" ] ||
    fail "the main window asks for the frame $(motif_hints "$main")"

wait_frame_at_origin "$main" || fail "the main window's frame is not at (0,0) below its caption"

click_client "$main" 124 277   # "Frequency Analyses"
view=$(find_window "Frequency Analyzer") || fail "no Frequency Analyzer window"
wait_frame_at_origin "$view" || fail "the view's frame is not at (0,0) below its caption"
# Transient for the main window: raising the main window keeps the view above it.
transient=$(xprop -id "$view" WM_TRANSIENT_FOR | sed -n 's/^.*# //p')
[ -n "$transient" ] && [ "$((transient))" -eq "$main" ] ||
    fail "the view is transient for '$transient', not for the main window"
xdotool windowraise "$main"
wait_above "$main" "$view" || fail "raising the main window put it above the view"
[ "$(motif_hints "$view")" = "0x3, 0x24, 0xa, 0x0, 0x0" ] ||
    fail "a view asks for the frame $(motif_hints "$view")"
click_client "$view" 579 415   # its "Exit"
for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^Frequency Analyzer\$" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name "^Frequency Analyzer\$" >/dev/null 2>&1 &&
    fail "the Frequency Analyzer stayed open"

# Waits until the screen shows, in the window's plot area (client rows 0..394, above the
# buttons; AREA for another part), exactly what `kelvara render VIEW ARGS...` draws there.
wait_screen_shows() {
    local id=$1 view=$2 height area=${AREA:-638x395+0+0}
    shift 2
    "$kelvara" render "$view" "$@" --output "$work/$view.png" || fail "render $view failed"
    for _ in $(seq 300); do
        height=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^HEIGHT=//p')
        import -window "$id" -crop "638x440+0+$((height - 440))" +repage "$work/screen.png" \
            2>/dev/null &&
            [ "$(compare -metric AE -extract "$area" "$work/screen.png" "$work/$view.png" \
                null: 2>&1)" = 0 ] &&
            return 0
        sleep 0.1
    done
    compare -metric AE -extract "$area" "$work/screen.png" "$work/$view.png" null: >&2
    echo " pixels differ" >&2
    return 1
}

# Waits until no visible window has this exact caption.
wait_closed() {
    local caption=$1
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^${caption}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}


# A number chosen with the mouse: the conjunction view's bar of 12 (x = 16n + 49 .. 16n + 64
# picks n) and the patterns view's row of 5 (y = 9n + 25 .. 9n + 33).
click_client "$main" 164 347   # "Conjunction Analyses"
view=$(find_window "Conjunction Analyzer") || fail "no Conjunction Analyzer window"
click_client "$view" 239 200
wait_screen_shows "$view" conjunction --number 12 ||
    fail "the conjunction view does not show what render draws for 12"
click_client "$view" 579 415   # its "Exit"
wait_closed "Conjunction Analyzer" || fail "the Conjunction Analyzer stayed open"

click_client "$main" 513 277   # "Patterns"
view=$(find_window "Patterns") || fail "no Patterns window"
click_client "$view" 300 74
wait_screen_shows "$view" patterns --number 5 ||
    fail "the patterns view does not show what render draws for 5"
click_client "$view" 319 415   # its "Exit"
wait_closed "Patterns" || fail "the Patterns view stayed open"

# Clicks the centres of the cells of these numbers in the entry view's grid: number n stands
# in column (n - 1) div 7 and row (n - 1) mod 7, cells 41 by 39 pixels from (74,140).
click_numbers() {
    local id=$1 n
    shift
    for n in "$@"; do
        click_client "$id" $((41 * ((n - 1) / 7) + 92)) $((39 * ((n - 1) % 7) + 158))
    done
}

# Waits until `kelvara report draws` lists this draw with these numbers (csv: index,date,
# date_text,n1..n5), as a separate process reading the stored history.
wait_for_draw() {
    local index=$1 numbers=$2
    for _ in $(seq 300); do
        "$kelvara" report draws --from "$index" --to "$index" --format csv 2>/dev/null |
            grep -q "^${index},.*,${numbers}," && return 0
        sleep 0.1
    done
    return 1
}

# Enters the next new draw: "Enter New or Change Old Data", "1 Draw Ahead", "Enter/Change
# Data", five numbers, "Save New Data and Exit"; then back to the main window.
enter_next_draw() {
    local main=$1 dates entry
    shift
    click_client "$main" 453 382   # "Enter New or Change Old Data"
    dates=$(find_window "Enter New or Change Old Data - Select Date") || fail "no entry date view"
    click_client "$dates" 235 330  # "1 Draw Ahead"
    click_client "$dates" 473 340  # "Enter/Change Data"
    entry=$(find_window "Enter New Data") || fail "no Enter New Data window"
    click_numbers "$entry" "$@"
    click_client "$entry" 492 180  # "Save New Data and Exit"
    wait_closed "Enter New Data" || fail "the entry view stayed open after saving"
    click_client "$dates" 473 400  # its "Exit"
    wait_closed "Enter New or Change Old Data - Select Date" || fail "the date view stayed open"
}

# Ends the program with "Exit Program" and checks that it ends with 0.
exit_program() {
    local main=$1 rc
    click_client "$main" 319 295   # "Exit Program"
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program still runs after Exit Program"
    wait "$pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "the program exited with $rc"
}

# Draw 436 is the next new draw after the built-in history's 436 draws.
enter_next_draw "$main" 30 4 17 9 22
wait_for_draw 436 "4,9,17,22,30" || fail "draw 436 is not in report draws after saving"
exit_program "$main"
wait_for_draw 436 "4,9,17,22,30" || fail "draw 436 is gone after the program ended"

# Started again, the program holds the stored draw: its next new draw is 437.
"$kelvara" &
pid=$!
main=$(find_window "Kelvara Lottery Analyzer") || fail "no main window after the restart"
enter_next_draw "$main" 5 4 3 2 1
wait_for_draw 437 "1,2,3,4,5" || fail "draw 437 is not in report draws after the restart"
wait_for_draw 436 "4,9,17,22,30" || fail "draw 436 is gone after the restart"

# A draw added from a shell while the entry date view shows the next new draw (438): the
# window reads the history again within a second and shows the next one, 439, as render draws it
# (the calendar and the right panel above the buttons, client rows 0..299).
click_client "$main" 453 382   # "Enter New or Change Old Data"
dates=$(find_window "Enter New or Change Old Data - Select Date") || fail "no entry date view"
click_client "$dates" 235 330  # "1 Draw Ahead"
AREA=638x300+0+0 wait_screen_shows "$dates" entry-date --index 438 ||
    fail "the entry date view does not show the next new draw 438"
"$kelvara" add 6 7 8 9 10 >/dev/null || fail "kelvara add from the shell failed"
AREA=638x300+0+0 wait_screen_shows "$dates" entry-date --index 439 ||
    fail "the entry date view does not show the draw added from the shell"
click_client "$dates" 473 400  # its "Exit"
wait_closed "Enter New or Change Old Data - Select Date" || fail "the date view stayed open"
exit_program "$main"
echo "PASS"
