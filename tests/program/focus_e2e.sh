#!/bin/bash
# Play pauses when the window loses the focus: with the focus moved to another program's window
# the play clock stops and the menu shows with its marker on "Resume Game"; Enter goes back to
# the same play, its clock going on from where it stopped.
set -euo pipefail
if [ ! -f "$GRUBBO_RUN_DIR/media/grubbo.dat" ]; then
    echo "focus test skipped: this build has no content (GRUBBO_CONTENT=OFF)"
    exit 77
fi
. "${GRUBBO_E2E_LIB:?}"

THIEF_PID=
stop_thief() {
    if [ -n "$THIEF_PID" ]; then
        kill "$THIEF_PID" 2>/dev/null || true
        wait "$THIEF_PID" 2>/dev/null || true
    fi
    e2e_cleanup
}
trap stop_thief EXIT

# The play time the game printed when it paused for the Nth time, in hundredths of a second.
PAUSED='^Paused: the window lost the focus \(play time ([0-9]+):([0-9]{2})\.([0-9]{2})\)\.$'
paused_at() { # N
    grep -E "$PAUSED" "$E2E_LOG" | sed -n "${1}p" | sed -E "s/$PAUSED/\\1 \\2 \\3/" |
        { read -r m s c && echo $((10#$m * 6000 + 10#$s * 100 + 10#$c)); }
}
pauses() { grep -cE "$PAUSED" "$E2E_LOG" || true; }
menu_on_resume() { # BMP STEP: the menu, its marker "-->" left of "Resume Game", not "New Game"
    [ "$(e2e_count_pixels "$1" dark 300 150 500 310)" -ge 400 ] || e2e_fail "$2: the menu is not shown"
    [ "$(e2e_count_pixels "$1" dark 160 166 220 186)" -ge 15 ] || e2e_fail "$2: no marker at \"Resume Game\""
    [ "$(e2e_count_pixels "$1" dark 160 146 220 164)" -lt 5 ] || e2e_fail "$2: the marker is at \"New Game\""
}

e2e_start_xvfb
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
e2e_start_game "$GRUBBO_BINARY" "$run"

e2e_step "another program's window"
xmessage -title "focus thief" "another program" >/dev/null 2>&1 &
THIEF_PID=$!
thief_shown() { thief=$(xdotool search --onlyvisible --name '^focus thief$' 2>/dev/null | head -n 1) && [ -n "$thief" ]; }
e2e_wait_for "$E2E_TIMEOUT" thief_shown || e2e_fail "the other window did not show"
# The game holds the focus from the title on (a change of focus there changes nothing).
xdotool windowfocus --sync "$E2E_WIN" || e2e_fail "could not give the game the focus"

e2e_step "into play"
e2e_key Return space space space space space space space space # the opening, to the area choice
e2e_key Return                                                 # the hen house
e2e_wait_log '^Opening level file level00\.map$' || e2e_fail "the hen house was not loaded"
loads=$(e2e_level_loads)
e2e_key space space space space space # the last lines, then play

e2e_step "the focus moved away during play"
xdotool windowfocus --sync "$thief" || e2e_fail "could not move the focus"
e2e_wait_log "$PAUSED" || e2e_fail "play did not pause"
first=$(paused_at 1)
e2e_screenshot "$E2E_TMP/paused.bmp"
menu_on_resume "$E2E_TMP/paused.bmp" "after the focus left"
# Time passes with the game in the menu: a clock still running would show it at the next pause.
sleep 4
e2e_screenshot "$E2E_TMP/still_paused.bmp"
menu_on_resume "$E2E_TMP/still_paused.bmp" "a while later"
[ "$(pauses)" = 1 ] || e2e_fail "the menu paused again"

e2e_step "back to the game, Enter"
xdotool windowfocus --sync "$E2E_WIN" || e2e_fail "could not give the focus back"
e2e_key Return
xdotool windowfocus --sync "$thief" || e2e_fail "could not move the focus again"
pauses_now() { [ "$(pauses)" -ge 2 ]; }
e2e_wait_for "$E2E_TIMEOUT" pauses_now || e2e_fail "play did not pause the second time"
second=$(paused_at 2)
[ "$(e2e_level_loads)" = "$loads" ] || e2e_fail "Resume loaded the level again"
# Between the two pauses the game played only the few frames of the Enter and the focus change
# (each counting at most a quarter of a second), not the seconds spent in the menu.
[ "$second" -ge "$first" ] || e2e_fail "the play clock went back from $first to $second hundredths"
[ $((second - first)) -lt 200 ] ||
    e2e_fail "the play clock ran on in the menu: $first, then $second hundredths of a second"
e2e_screenshot "$E2E_TMP/paused_again.bmp"
menu_on_resume "$E2E_TMP/paused_again.bmp" "after the second pause"

e2e_step "Exit"
xdotool windowfocus --sync "$E2E_WIN" || true
e2e_key Escape Return
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "the game did not end after Exit"
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "focus_e2e: paused at $first and $second hundredths of play"
