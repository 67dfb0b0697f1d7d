#!/usr/bin/env bash
# The window program on a real X server (Xvfb) under a real window manager (openbox), one part
# of it a run, so that the parts run side by side, each on X servers of its own.
#
# Every window (the main window, the thirteen views, the About box and the sixteen help
# dialogs) as a person sees it: the window manager's frame stands where it belongs, as the X
# server says of the frame window and as the screen's pixels show (the caption row is the
# window manager's, not black and not the menu bar), with the buttons asked for (a view and a
# dialog only a close button, the main window its minimize box too, and the maximize box that
# openbox 3.6 draws on every window of the normal type, which does nothing here: the window
# manager allows no window of ours to be maximized) and the whole caption; and each moves as a
# person moves it, by its caption (pressed, dragged and let go), and back. A frame moved to
# (-1,-20), where a window placed by its client area stands, fails these checks. The analysis
# views are closed with the close box of their caption, the date views with Escape.
# PART names the windows of a run:
#   main-about  the main window (also moved to (-1,-20), which must fail), the About box and the
#               first four help dialogs of its menu
#   main-help   the other six help dialogs of the main window's menu
#   views-1     the frequency analyzer and regression views, each with its help dialog
#   views-2     the conjunction and 'OVERDUE' views, with their help
#   views-3     the patterns, skipping habit and random generator views, with their help
#   dates-1     the frequency chart's date selection view and the view it opens, with their help
#   dates-2     the draw entry's date selection view and the view it opens, with their help
#   dates-3     the trend graph's date selection view and the view it opens, with their help
# and, on the screen the program is laid out for:
#   behaviour-1 a second start (it brings the running window to the front, or says where it is
#               open: another history, another display), a view kept above the main window,
#               the frequency analyzer opened and closed with the mouse, a number picked in the
#               conjunction and the patterns views showing on the screen what render draws
#               for it
#   behaviour-2 the next new draw entered by clicking its numbers and saved, "Exit Program",
#               and the saved draw in the stored history, also for the program started again;
#               a shell's correction of the draw being corrected told in a message box (on
#               the screen with its caption, moved by it) and asked about at Save (Enter
#               answers No); a draw added from a shell seen at once
#
# Usage: xvfb_window_test.sh KELVARA_EXE WIDTHxHEIGHT PART
# It starts its own X servers, on displays they choose themselves.
set -uo pipefail

kelvara=$1
size=$2
part=$3
pid=
wm=
x_server=
other_x=
work=$(mktemp -d)
trap 'kill "$pid" "$wm" "$other_x" "$x_server" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime KELVARA_HISTORY=$work/history.sqlite3
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in xdotool xprop xwininfo import convert compare openbox Xvfb realpath; do
    command -v "$tool" >/dev/null || fail "$tool is not installed: scripts/setup-deps"
done

# An X server of this size on a free display of its own choosing: sets the variable named $1 to
# its process and prints the display.
start_x_server() {
    local __process=$1 screen=$2 file number
    file=$(mktemp "$work/display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$file" >"$file.log" 2>&1 &
    printf -v "$__process" '%s' "$!"
    for _ in $(seq 300); do
        # The number is written whole with its line end.
        if [ "$(wc -l <"$file")" -ge 1 ]; then
            number=$(head -n 1 "$file")
            echo ":$number"
            return 0
        fi
        sleep 0.1
    done
    fail "Xvfb did not start: $(cat "$file.log")"
}

export DISPLAY
start_x_server x_server "$size" >"$work/display"
DISPLAY=$(cat "$work/display")

# The window manager as installed, whatever the user's own configuration says, up when it has
# announced itself on the root window.
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"

read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')
root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-fA-F]*\).*/\1/p')

# Retries a check (a command and its arguments) until it holds, for up to 30 seconds; the
# check leaves what it saw in $why.
why=
eventually() {
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The window manager's frame of a client window: its ancestor that is a child of the root.
frame_of() {
    local id=$1 parent
    for _ in $(seq 20); do
        parent=$(xwininfo -children -id "$id" 2>/dev/null |
            sed -n 's/^  Parent window id: \(0x[0-9a-fA-F]*\).*/\1/p')
        [ -n "$parent" ] || return 1
        if [ "$((parent))" -eq "$((root))" ]; then
            echo "$id"
            return 0
        fi
        id=$parent
    done
    return 1
}

# "X Y WIDTH HEIGHT": the window's upper-left corner on the screen and its size, as the X
# server has them.
placement() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
        /^  Width:/{w=$2} /^  Height:/{h=$2} END{if (w != "") print x, y, w, h}'
}

# "X Y WIDTH HEIGHT" of the frame's caption text area (openbox's label window): the part of
# the caption between the window menu's icon and the buttons.
label_of() {
    xwininfo -tree -id "$1" 2>/dev/null | awk '{
        for (i = 1; i < NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/ && $(i + 1) ~ /^[+-][0-9]+[+-][0-9]+$/) {
            split($i, size, /[x+-]/); split(substr($(i + 1), 2), at, /[+-]/)
            if (size[2] >= 8 && size[2] <= 17 && size[1] > 30) { print at[1], at[2], size[1], size[2]; exit }
        }
    }'
}

screenshot() { import -window root "$work/screen.png" 2>/dev/null; }

# The colours of the screenshot's pixels in rectangles (x y width height, one after the other),
# one a line, row after row: "x,y #RRGGBB". One reading of the screenshot for all of them.
pixels() {
    local crops=() origins=()
    while [ $# -ge 4 ]; do
        crops+=('(' -clone 0 -crop "${3}x${4}+$1+$2" +repage ')')
        origins+=("$1,$2")
        shift 4
    done
    convert "$work/screen.png" "${crops[@]}" -delete 0 -depth 8 txt:- 2>/dev/null |
        awk -v origins="${origins[*]}" 'BEGIN { split(origins, o, " "); i = 0 }
            /^#/ { split(o[++i], at, ","); next }
            { split($1, p, /[,:]/); print p[1] + at[1] "," p[2] + at[2], $3 }'
}

# How many buttons the caption shows, from the caption's pixels (a file of `pixels` lines): a
# button's top edge is a run of 10 to 14 pixels of one colour that is not the caption's own;
# the most such runs in one row. The window menu's icon at the left end is left out.
buttons_shown() {
    local file=$1 fx=$2 fy=$3 fw=$4 top=$5
    awk -v fx="$fx" -v fy="$fy" -v fw="$fw" -v top="$top" '
        { split($1, p, ","); x = p[1] - fx; y = p[2] - fy; if (y >= 0 && y < top) c[x, y] = $2 }
        END {
            most = 0
            for (y = 1; y < top - 1; y++) {
                bg = c[2, y]; n = 0; run = 0; last = ""
                for (x = 20; x < fw - 2; x++) {
                    v = c[x, y]
                    if (v != bg && run > 0 && v == last) run++
                    else { if (run >= 10 && run <= 14) n++; run = (v != bg) ? 1 : 0 }
                    last = v
                }
                if (run >= 10 && run <= 14) n++
                if (n > most) most = n
            }
            print most
        }' "$file"
}

# The width of the caption's text as drawn: from its first to its last column with a pixel that
# is not the caption's own colour in that row (the colour left of the window menu's icon).
caption_ink_width() {
    local frame=$1 fx fy fw fh lx ly lw lh
    read -r fx fy fw fh < <(placement "$frame")
    read -r lx ly lw lh < <(label_of "$frame")
    [ -n "${lw:-}" ] || { echo 0; return; }
    screenshot
    pixels $((fx + 2)) "$ly" $((lx + lw - fx - 2)) "$lh" |
        awk -v bgx=$((fx + 2)) -v lx="$lx" -v end=$((lx + lw)) '
        { split($1, p, ","); if (p[1] == bgx) { bg[p[2]] = $2; next }
          if (p[1] >= lx && p[1] < end && $2 != bg[p[2]]) {
              if (first == "" || p[1] < first) first = p[1]; if (p[1] > last) last = p[1] } }
        END { print (first == "" ? 0 : last - first + 1) }'
}

# "X Y": the middle of the frame's close box, the rightmost of the square buttons of its caption
# (openbox's button windows, 8 to 17 pixels a side; those not shown stand at the frame's corner).
close_box_of() {
    xwininfo -tree -id "$1" 2>/dev/null | awk '{
        for (i = 1; i < NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/ && $(i + 1) ~ /^[+-][0-9]+[+-][0-9]+$/) {
            split($i, size, /[x+-]/); split(substr($(i + 1), 2), at, /[+-]/)
            if (size[1] == size[2] && size[1] >= 8 && size[1] <= 17 && (best == "" || at[1] > best)) {
                best = at[1]; x = at[1] + int(size[1] / 2); y = at[2] + int(size[2] / 2)
            }
        }
    } END { if (best != "") print x, y }'
}

# The frame's top (the caption's height), from the window manager's frame extents.
frame_top() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ' ' | cut -d, -f3
}

# The window manager stands the window's frame as KIND asks, as the X server says of the frame
# window: main and view at (0,0), 640 x 480 with caption, menu bar and client area; a dialog
# inside the 640 x 480 screen the program is laid out for. Sets `frame_at` to the frame's "X Y
# WIDTH HEIGHT" and `top` to its caption's height.
frame_placed() {
    local id=$1 kind=$2 frame fx fy fw fh
    frame=$(frame_of "$id") || { why="no frame"; return 1; }
    read -r fx fy fw fh < <(placement "$frame")
    top=$(frame_top "$id")
    frame_at="${fx:-} ${fy:-} ${fw:-} ${fh:-}"
    [ -n "${fh:-}" ] && [ -n "$top" ] && [ "$top" -gt 2 ] ||
        { why="frame '$frame_at', caption height '$top'"; return 1; }
    if [ "$kind" = dialog ]; then
        [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le 640 ] && [ $((fy + fh)) -le 480 ] ||
            { why="dialog frame at $fx,$fy, ${fw}x$fh"; return 1; }
    else
        [ "$fx $fy $fw $fh" = "0 0 640 480" ] || { why="frame at $fx,$fy, ${fw}x$fh"; return 1; }
    fi
    return 0
}

# The screen shows a frame with a caption TOP rows high in the rectangle X Y WIDTH HEIGHT: its
# caption's row is the window manager's (no pixel black or the menu bar's grey), its last row
# and column are not black, and the caption shows BUTTONS buttons. From a fresh screenshot.
caption_on_screen() {
    local buttons=$1 fx=$2 fy=$3 fw=$4 fh=$5 top=$6 bad shown
    screenshot
    pixels "$fx" "$fy" "$fw" "$top" "$fx" $((fy + fh - 1)) "$fw" 1 $((fx + fw - 1)) "$fy" 1 "$fh" \
        >"$work/frame.pixels"
    bad=$(grep -c -E "^[0-9]+,$((fy + 2)) #(000000|C0C0C0)\$" "$work/frame.pixels")
    [ "$bad" -eq 0 ] || { why="$bad pixels of the caption row at y $((fy + 2)) are black or grey"; return 1; }
    bad=$(awk -v x=$((fx + fw - 1)) -v y=$((fy + fh - 1)) '{ split($1, p, ",") }
        (p[1] == x || p[2] == y) && $2 == "#000000" { n++ } END { print n + 0 }' "$work/frame.pixels")
    [ "$bad" -eq 0 ] || { why="$bad pixels of the frame's last row and column are black"; return 1; }
    shown=$(buttons_shown "$work/frame.pixels" "$fx" "$fy" "$fw" "$top")
    [ "$shown" -eq "$buttons" ] || { why="the caption shows $shown buttons, not $buttons"; return 1; }
    return 0
}

# The window's frame where KIND puts it, as the X server says, and its caption on the screen
# there, with BUTTONS buttons: a main window or a view read at (0,0), 640 x 480, where it
# belongs, a dialog where its frame is.
frame_on_screen() {
    local id=$1 kind=$2 buttons=$3 place
    frame_placed "$id" "$kind" || return 1
    place=$frame_at
    [ "$kind" = dialog ] || place="0 0 640 480"
    # shellcheck disable=SC2086
    caption_on_screen "$buttons" $place "$top"
}

# The checks above fail for the fault they are there for: the main window's frame moved to
# (-1,-20), its client area at (0,0) (as a window placed with static gravity stands), is refused
# by the X server's frame place and by the screen's pixels at (0,0) each on its own; moved back,
# it passes again.
planted_frame_fails() {
    local id=$1 frame
    frame=$(frame_of "$id") || fail "no frame of the main window"
    # North-west gravity: the position asked for is the frame's.
    xdotool windowmove "$id" -1 -20
    at_planted_place() { [ "$(placement "$frame" | cut -d' ' -f1,2)" = "-1 -20" ]; }
    eventually at_planted_place || fail "the main window's frame did not move to -1,-20: $(placement "$frame")"
    frame_placed "$id" main && fail "the frame's place check passed a frame at $frame_at"
    refused_on_screen() { ! caption_on_screen 3 0 0 640 480 "$top"; }
    eventually refused_on_screen ||
        fail "the caption's pixel check passed a frame at -1,-20 on the screen's pixels"
    # Back by way of (10,10): xdotool sends no move to where the client area already stands.
    xdotool windowmove "$id" 10 10
    at_detour() { [ "$(placement "$frame" | cut -d' ' -f1,2)" = "10 10" ]; }
    eventually at_detour || fail "the main window's frame did not move to 10,10: $(placement "$frame")"
    xdotool windowmove "$id" 0 0
    eventually frame_on_screen "$id" main 3 ||
        fail "the main window moved back to 0,0 is not on the screen as it should be: $why"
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

# Whether the window is no longer shown.
no_window_id() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Whether no visible window has this exact caption.
no_window() { ! xdotool search --onlyvisible --name "^${1}\$" >/dev/null 2>&1; }
wait_closed() { eventually no_window "$1"; }

# Whether the window has the keyboard focus, as the window manager says.
is_active() {
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/^.*# //p')
    [ -n "$active" ] && [ "$((active))" -eq "$1" ]
}
wait_active() { eventually is_active "$1"; }

# Clicks at a point of the window's client area: the menu bar sits above it, so the client
# area is the bottom 440 rows of the window.
click_client() {
    local id=$1 x=$2 y=$3 height
    height=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^HEIGHT=//p')
    xdotool mousemove --window "$id" "$x" $((y + height - 440)) click 1
}

motif_hints() {
    xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^_MOTIF_WM_HINTS([^)]*) = //p'
}
window_type() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE | sed -n 's/^_NET_WM_WINDOW_TYPE([^)]*) = //p'
}
allowed_actions() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed -n 's/^_NET_WM_ALLOWED_ACTIONS([^)]*) = //p'
}

# What a window asks the window manager for (Motif hints: flags, functions, decorations, input
# mode; function 2 and decoration 4 are resizing), and what the window manager then allows.
# main: moves, minimizes and closes, with border, caption, system menu and minimize box.
# view: moves, with border and caption. dialog: moves and closes, with border, caption and
# system menu, application modal; a dialog and modal.
asks_for_its_frame() {
    local id=$1 kind=$2 hints actions
    hints=$(motif_hints "$id")
    actions=$(allowed_actions "$id")
    case $kind in
        main) [ "$hints" = "0x3, 0x2c, 0x3a, 0x0, 0x0" ] ;;
        view) [ "$hints" = "0x3, 0x4, 0xa, 0x0, 0x0" ] &&
            [ "$(window_type "$id")" = "_NET_WM_WINDOW_TYPE_TOOLBAR, _NET_WM_WINDOW_TYPE_NORMAL" ] ;;
        dialog) [ "$hints" = "0x7, 0x24, 0x1a, 0x1, 0x0" ] &&
            [ "$(window_type "$id")" = "_NET_WM_WINDOW_TYPE_TOOLBAR, _NET_WM_WINDOW_TYPE_DIALOG" ] &&
            xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL ;;
    esac || { why="hints '$hints', type '$(window_type "$id")'"; return 1; }
    # No window may be maximized or resized; only the main window minimized.
    if echo "$actions" | grep -q -E 'MAXIMIZE|RESIZE' ||
        { [ "$kind" != main ] && echo "$actions" | grep -q MINIMIZE; }; then
        why="the window manager allows $actions"
        return 1
    fi
    return 0
}

# Whether the frame window stands with its upper-left corner at X Y, as the X server says.
frame_at_place() { [ "$(placement "$1" | cut -d' ' -f1,2)" = "$2 $3" ]; }

# Whether the screen's row Y from X, WIDTH pixels (as far as the screen goes), is a caption's:
# no pixel black or the menu bar's grey.
caption_row_at() {
    local x=$1 y=$2 width=$3
    [ $((x + width)) -le "$screen_width" ] || width=$((screen_width - x))
    screenshot
    ! pixels "$x" "$y" "$width" 1 | grep -q -E ' #(000000|C0C0C0)$'
}

# A person moves the window by its caption: pressed in the middle of the caption's text area,
# the pointer moved by DX DY and let go. The frame follows the pointer (its place from the X
# server) and the screen shows the caption there; then it is moved back the same way, to where
# it stood.
moved_by_caption() {
    local id=$1 dx=$2 dy=$3 frame fx fy fw fh lx ly lw lh px py back
    frame=$(frame_of "$id") || { why="no frame"; return 1; }
    for back in no yes; do
        read -r fx fy fw fh < <(placement "$frame")
        read -r lx ly lw lh < <(label_of "$frame")
        [ -n "${lh:-}" ] || { why="no caption text area"; return 1; }
        px=$((lx + lw / 2)) py=$((ly + lh / 2))
        xdotool mousemove "$px" "$py" mousedown 1
        # The window manager starts the move once the pointer, pressed where it has seen the
        # press, has gone some way: steps of half the way until the frame follows, then to the
        # end of the way.
        following() {
            xdotool mousemove_relative -- $((dx / 2)) $((dy / 2))
            ! frame_at_place "$frame" "$fx" "$fy"
        }
        if ! eventually following; then
            xdotool mouseup 1
            why="the frame at $fx,$fy did not follow the pointer pressed on its caption"
            return 1
        fi
        xdotool mousemove $((px + dx)) $((py + dy))
        if ! eventually frame_at_place "$frame" $((fx + dx)) $((fy + dy)); then
            xdotool mouseup 1
            why="dragged by $dx,$dy from $fx,$fy, the frame stands at $(placement "$frame")"
            return 1
        fi
        xdotool mouseup 1
        if [ "$back" = no ]; then
            eventually caption_row_at $((fx + dx + 2)) $((fy + dy + 2)) $((fw - 4)) ||
                { why="moved to $((fx + dx)),$((fy + dy)), the screen shows no caption there"; return 1; }
        fi
        frame_at_place "$frame" $((fx + dx)) $((fy + dy)) ||
            { why="let go at $((fx + dx)),$((fy + dy)), the frame went to $(placement "$frame")"; return 1; }
        dx=$((-dx)) dy=$((-dy))
    done
    return 0
}

# A dialog or message box moved by its caption a little way from the nearer side of the screen,
# past no edge of another window (where the window manager would hold it back), and back.
dialog_moved_by_caption() {
    local id=$1 x
    read -r x _ < <(placement "$(frame_of "$id")")
    moved_by_caption "$id" "$([ "$x" -gt 60 ] && echo -24 || echo 24)" 16
}

# A main window or view: its frame and caption on the screen, its hints.
check_window() {
    local id=$1 kind=$2 caption
    caption=$(xdotool getwindowname "$id")
    asks_for_its_frame "$id" "$kind" || fail "'$caption' asks for the wrong frame: $why"
    eventually frame_on_screen "$id" "$kind" "$([ "$kind" = main ] && echo 3 || echo 1)" ||
        fail "'$caption' is not on the screen as it should be: $why"
    moved_by_caption "$id" 40 30 || fail "'$caption' cannot be moved by its caption: $why"
}

# The caption's text is drawn whole, as wide as the same caption in the wide caption of the
# window `wide` (set there for the comparison, then put back): a caption cut short, with an
# ellipsis, is narrower.
caption_whole() {
    local dialog_width=$1 wide=$2 caption=$3 own width
    own=$(xprop -id "$wide" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p')
    xprop -id "$wide" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$caption"
    same_width() {
        width=$(caption_ink_width "$(frame_of "$wide")")
        [ "$width" -eq "$dialog_width" ]
    }
    eventually same_width
    local whole=$?
    xprop -id "$wide" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$own"
    [ $whole -eq 0 ] ||
        fail "the caption '$caption' is drawn $dialog_width pixels wide, whole it is $width"
}

# The dialog that opens over the window `owner` after the keys: its frame, hints and whole
# caption; Escape ends it.
check_dialog() {
    local owner=$1 dialog caption width
    shift
    xdotool key "$@"
    for _ in $(seq 300); do
        dialog=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/^.*# //p')
        [ -n "$dialog" ] && [ "$((dialog))" -ne "$owner" ] && [ "$((dialog))" -ne 0 ] && break
        dialog=
        sleep 0.1
    done
    [ -n "$dialog" ] || fail "no dialog after the keys $* over '$(xdotool getwindowname "$owner")'"
    dialog=$((dialog))
    caption=$(xdotool getwindowname "$dialog")
    asks_for_its_frame "$dialog" dialog || fail "the dialog '$caption' asks for the wrong frame: $why"
    eventually frame_on_screen "$dialog" dialog 1 ||
        fail "the dialog '$caption' is not on the screen as it should be: $why"
    dialog_moved_by_caption "$dialog" || fail "the dialog '$caption' cannot be moved by its caption: $why"
    width=$(caption_ink_width "$(frame_of "$dialog")")
    xdotool key Escape
    wait_closed "$caption" || fail "the dialog '$caption' stayed open after Escape"
    wait_active "$owner" || fail "'$(xdotool getwindowname "$owner")' is not active after its dialog"
    caption_whole "$width" "$owner" "$caption"
}

# Opens a view with a click at (x,y) of the client area of `from`; the view's id.
open_view() {
    local from=$1 x=$2 y=$3 caption=$4 view
    click_client "$from" "$x" "$y"
    view=$(find_window "$caption") || fail "no '$caption' window"
    wait_active "$view" || fail "'$caption' is not active when it opens"
    echo "$view"
}

# Starts the program; sets `main` to its main window, active.
start_program() {
    "$kelvara" &
    pid=$!
    main=$(find_window "Kelvara Lottery Analyzer") || fail "no main window"
    wait_active "$main" || fail "the main window is not active"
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

# The dialogs of the main window's "Help" menu (F1 opens it): 0 for About, 1..10 for the help
# items; with `frame`, first the main window's own frame and hints.
check_main_window() {
    local items
    start_program
    if [ "$1" = frame ]; then
        check_window "$main" main
        planted_frame_fails "$main"
        shift
    fi
    for items in "$@"; do
        if [ "$items" -eq 0 ]; then
            check_dialog "$main" F1 Left Down Return
        else
            # shellcheck disable=SC2046
            check_dialog "$main" F1 $(printf 'Down %.0s' $(seq "$items")) Return
        fi
    done
    exit_program "$main"
}

# Each view ("X Y CAPTION": its button's point in the main window) with its help dialog (F1),
# closed with the close box of its caption.
check_views() {
    local entry x y caption view
    start_program
    for entry in "$@"; do
        read -r x y caption <<<"$entry"
        view=$(open_view "$main" "$x" "$y" "$caption")
        check_window "$view" view
        check_dialog "$view" F1
        # The close box the window manager draws on it does what its "Exit" does.
        read -r x y < <(close_box_of "$(frame_of "$view")")
        [ -n "${y:-}" ] || fail "'$caption' shows no close box"
        xdotool mousemove "$x" "$y" click 1
        wait_closed "$caption" || fail "'$caption' stayed open after a click on its close box"
        wait_active "$main" || fail "the main window is not active after '$caption' closed"
    done
    exit_program "$main"
}

# Date selection views ("X Y CAPTION|OPENED": its button's point in the main window, its
# caption and that of the view its "View Chart", "Enter/Change Data" or "View Graph" opens),
# each with the view it opens, and their help dialogs.
check_date_views() {
    local entry x y captions dates view
    start_program
    for entry in "$@"; do
        read -r x y captions <<<"$entry"
        dates=$(open_view "$main" "$x" "$y" "${captions%|*}")
        check_window "$dates" view
        check_dialog "$dates" F1
        view=$(open_view "$dates" 473 340 "${captions#*|}")
        check_window "$view" view
        check_dialog "$view" F1
        xdotool key Escape
        wait_closed "${captions#*|}" || fail "'${captions#*|}' stayed open after Escape"
        wait_active "$dates" || fail "'${captions%|*}' is not active again"
        xdotool key Escape
        wait_closed "${captions%|*}" || fail "'${captions%|*}' stayed open after Escape"
    done
    wait_active "$main" || fail "the main window is not active after the views"
    exit_program "$main"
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

# The window's ICCCM state: Normal or Iconic.
wm_state() {
    xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'
}
in_state() { [ "$(wm_state "$1")" = "$2" ]; }
wait_state() { eventually in_state "$1" "$2"; }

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

# The window of our program over `owner` other than the owner itself, a message box: its id.
find_box() {
    local owner=$1 box
    for _ in $(seq 300); do
        box=$(xdotool search --onlyvisible --name "^Kelvara Lottery Analyzer\$" 2>/dev/null |
            grep -v -x "$owner" | head -n 1)
        [ -n "$box" ] && { echo "$box"; return 0; }
        sleep 0.1
    done
    return 1
}

# The view opened by the main window's button at BUTTON ("X Y"), a click at CLICK in it: the
# screen shows what render draws for the view VIEW with the number NUMBER; its "Exit" at EXIT.
number_picked_shows() {
    local button=$1 caption=$2 click=$3 view=$4 number=$5 exit=$6 id
    # shellcheck disable=SC2086
    click_client "$main" $button
    id=$(find_window "$caption") || fail "no $caption window"
    # shellcheck disable=SC2086
    click_client "$id" $click
    wait_screen_shows "$id" "$view" --number "$number" ||
        fail "the $caption view does not show what render draws for $number"
    # shellcheck disable=SC2086
    click_client "$id" $exit
    wait_closed "$caption" || fail "the $caption view stayed open"
}

# A second start of every kind, a view kept above the main window, and numbers chosen with the
# mouse showing what render draws.
behaviour_windows() {
    start_program

    # A second start on the same display and history brings the running window back from the
    # task bar to the front, says so, and ends with 0; no second window opens.
    xdotool windowminimize "$main"
    wait_state "$main" Iconic || fail "the main window did not minimize"
    timeout 30 "$kelvara" 2>"$work/second.err"
    rc=$?
    [ "$rc" -eq 0 ] || fail "the second start exited with $rc: $(cat "$work/second.err")"
    history=$(realpath -m "$KELVARA_HISTORY")
    grep -q "already open on display $DISPLAY with the history $history, and is brought to the front" \
        "$work/second.err" || fail "the second start says: $(cat "$work/second.err")"
    wait_state "$main" Normal || fail "the second start left the main window minimized"
    wait_active "$main" || fail "the second start did not bring the main window to the front"
    count=$(xdotool search --name "^Kelvara Lottery Analyzer\$" 2>/dev/null | wc -l)
    [ "$count" -eq 1 ] || fail "$count windows named as the main window after the second start"

    # With another history it also says, in a message box over the running window, which history
    # that window shows; OK ends it with 0.
    timeout 60 "$kelvara" --history "$work/other.sqlite3" 2>"$work/second.err" &
    second=$!
    box=
    for _ in $(seq 300); do
        box=$(xdotool search --onlyvisible --name "^Kelvara Lottery Analyzer\$" 2>/dev/null |
            grep -v -x "$main" | head -n 1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no message box for a second start on another history"
    asks_for_its_frame "$box" dialog || fail "the message box asks for the wrong frame: $why"
    grep -q "with the history $history, and is brought to the front.*close it to open the history $(realpath -m "$work/other.sqlite3")\." \
        "$work/second.err" || fail "the second start on another history says: $(cat "$work/second.err")"
    wait_active "$box" || fail "the message box is not active"
    xdotool key Return
    wait "$second"
    rc=$?
    [ "$rc" -eq 0 ] || fail "the second start on another history exited with $rc"

    # On another display it says there, on stderr and in a message box, on which display the
    # window is open.
    start_x_server other_x 640x480 >"$work/other.display"
    other=$(cat "$work/other.display")
    DISPLAY=$other timeout 60 "$kelvara" 2>"$work/second.err" &
    second=$!
    box=
    for _ in $(seq 300); do
        box=$(DISPLAY=$other xdotool search --onlyvisible --name "^Kelvara Lottery Analyzer\$" 2>/dev/null | head -n 1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no message box on the other display: $(cat "$work/second.err"); $(DISPLAY=$other xwininfo -root -children | head)"
    grep -q "already open on display $DISPLAY with the history $history\. .*open one on display $other\." \
        "$work/second.err" || fail "the second start on another display says: $(cat "$work/second.err")"
    DISPLAY=$other xdotool windowfocus --sync "$box" key Return
    wait "$second"
    rc=$?
    [ "$rc" -eq 0 ] || fail "the second start on another display exited with $rc"
    kill "$other_x" 2>/dev/null
    [ "$(xdotool search --onlyvisible --name "^Kelvara Lottery Analyzer\$" 2>/dev/null | wc -l)" -eq 1 ] ||
        fail "the running window's display shows another window after the second starts"

    click_client "$main" 124 277   # "Frequency Analyses"
    view=$(find_window "Frequency Analyzer") || fail "no Frequency Analyzer window"
    # Transient for the main window: raising the main window keeps the view above it.
    transient=$(xprop -id "$view" WM_TRANSIENT_FOR | sed -n 's/^.*# //p')
    [ -n "$transient" ] && [ "$((transient))" -eq "$main" ] ||
        fail "the view is transient for '$transient', not for the main window"
    xdotool windowraise "$main"
    wait_above "$main" "$view" || fail "raising the main window put it above the view"
    click_client "$view" 579 415   # its "Exit"
    wait_closed "Frequency Analyzer" || fail "the Frequency Analyzer stayed open"

    # A number chosen with the mouse: the conjunction view's bar of 12 (x = 16n + 49 .. 16n + 64
    # picks n) and the patterns view's row of 5 (y = 9n + 25 .. 9n + 33).
    number_picked_shows "164 347" "Conjunction Analyzer" "239 200" conjunction 12 "579 415"
    number_picked_shows "513 277" "Patterns" "300 74" patterns 5 "319 415"
    exit_program "$main"
}

# The next new draw entered and saved, also after the program is started again, and the
# shell's changes seen at once.
behaviour_entry() {
    start_program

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

    # Draw 437 corrected from a shell while the entry view corrects it: the window tells at once,
    # in a message box, and "Save New Data and Exit" then asks in a box of its own, a modal
    # dialog whose default answer, Enter, is No: the shell's numbers stay and the view stays open.
    click_client "$main" 453 382   # "Enter New or Change Old Data"
    dates=$(find_window "Enter New or Change Old Data - Select Date") || fail "no entry date view"
    click_client "$dates" 473 340  # "Enter/Change Data" on the newest draw, 437
    entry=$(find_window "Enter New Data") || fail "no Enter New Data window"
    click_numbers "$entry" 5 6
    "$kelvara" set 437 7 8 9 10 11 >/dev/null || fail "kelvara set from the shell failed"
    box=$(find_box "$main") || fail "no message box when the shell corrected the draw being corrected"
    asks_for_its_frame "$box" dialog || fail "the message box asks for the wrong frame: $why"
    eventually frame_on_screen "$box" dialog 1 ||
        fail "the message box is not on the screen as it should be: $why"
    dialog_moved_by_caption "$box" || fail "the message box cannot be moved by its caption: $why"
    wait_active "$box" || fail "the message box is not active"
    xdotool key Return
    eventually no_window_id "$box" || fail "the message box stayed open after Enter"
    wait_active "$entry" || fail "the entry view is not active after the message box"
    click_client "$entry" 492 180  # "Save New Data and Exit"
    box=$(find_box "$main") || fail "Save did not ask before storing over the shell's correction"
    asks_for_its_frame "$box" dialog || fail "Save's question asks for the wrong frame: $why"
    wait_active "$box" || fail "Save's question is not active"
    xdotool key Return
    eventually no_window_id "$box" || fail "Save's question stayed open after Enter"
    wait_active "$entry" || fail "the entry view is not open and active after No"
    wait_for_draw 437 "7,8,9,10,11" || fail "draw 437 lost the shell's correction after No"
    xdotool key Escape             # "Exit without Saving"
    wait_closed "Enter New Data" || fail "the entry view stayed open after Escape"
    click_client "$dates" 473 400  # its "Exit"
    wait_closed "Enter New or Change Old Data - Select Date" || fail "the date view stayed open"

    # A draw added from a shell while the entry date view shows the next new draw (438): the
    # window reads the history again within a second and shows that draw, 438, with the shell's
    # numbers, as render draws it from the stored history (the calendar and the right panel above
    # the buttons, client rows 0..299).
    click_client "$main" 453 382   # "Enter New or Change Old Data"
    dates=$(find_window "Enter New or Change Old Data - Select Date") || fail "no entry date view"
    click_client "$dates" 235 330  # "1 Draw Ahead"
    AREA=638x300+0+0 wait_screen_shows "$dates" entry-date --index 438 ||
        fail "the entry date view does not show the next new draw 438"
    "$kelvara" add 6 7 8 9 10 >/dev/null || fail "kelvara add from the shell failed"
    wait_for_draw 438 "6,7,8,9,10" || fail "draw 438 is not in report draws after the shell's add"
    AREA=638x300+0+0 wait_screen_shows "$dates" entry-date --index 438 ||
        fail "the entry date view does not show the draw 438 added from the shell"
    click_client "$dates" 473 400  # its "Exit"
    wait_closed "Enter New or Change Old Data - Select Date" || fail "the date view stayed open"
    exit_program "$main"
}

case $part in
    main-about) check_main_window frame 0 1 2 3 4 ;;
    main-help) check_main_window 5 6 7 8 9 10 ;;
    views-1) check_views "124 277 Frequency Analyzer" "144 312 Regression Analyzer" ;;
    views-2) check_views "164 347 Conjunction Analyzer" "184 382 'OVERDUE' Chart" ;;
    views-3)
        check_views "513 277 Patterns" "493 312 Skipping Habit Table" \
            "433 417 Random Numbers Generator" ;;
    dates-1) check_date_views "204 417 Frequency Chart - Select Date|Frequency Chart" ;;
    dates-2) check_date_views "453 382 Enter New or Change Old Data - Select Date|Enter New Data" ;;
    dates-3) check_date_views "473 347 Archives - Trend Graph Select Date|Trend Graph" ;;
    behaviour-1) behaviour_windows ;;
    behaviour-2) behaviour_entry ;;
    *) fail "no part '$part' (main-about, main-help, views-1..3, dates-1..3, behaviour-1, behaviour-2)" ;;
esac
echo "PASS $part (${screen_width}x$screen_height)"
