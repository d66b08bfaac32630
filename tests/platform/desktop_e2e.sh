# What the desktop does to a running game, on the menu and in play, one table row a case:
#   xkill      the X server killed (kill -9): the game ends within 2 s with a line saying so and
#              a non-zero status; the high score on disk is as it was
#   windowgone the window destroyed by another client: as the close button, status 0 and the
#              score saved (a grubbo.hi of six bytes is rewritten to four)
#   quit       SIGQUIT (Ctrl+\): the system's action, the status of a death by SIGQUIT, never a
#              hang or Allegro's crash
#   nostdout, nostderr, head   started with standard output closed, standard error closed, or
#              standard output into `head -c 200`: the game starts, plays and quits through
#              its menu with status 0
# DESKTOP_CASES (default: all) picks the rows, DESKTOP_RUNS (default 10) how many games each of
# xkill and quit ends in each place.
set -euo pipefail
. "${GRUBBO_E2E_LIB:?}"

cases=${DESKTOP_CASES:-xkill windowgone quit nostdout nostderr head}
runs=${DESKTOP_RUNS:-10}
limit=30 # s: a failure bound only, for a game that does not end
best=1840
ulimit -c 0 # SIGQUIT dumps no core here

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
# A fresh run folder holding the known score in a file of SIZE bytes (4, or 6 to be rewritten).
fresh_run() {
    run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
    e2e_write_hiscore "$run/grubbo.hi" "$best" "$1"
}
score_is() { # WHAT SIZE: grubbo.hi holds the known score in SIZE bytes
    local got
    read -r size score < <(e2e_hiscore "$run/grubbo.hi")
    got="$size $score"
    [ "$got" = "$2 $best" ] || e2e_fail "$1: grubbo.hi holds $size bytes, score $score"
}

report=$E2E_TMP/report
: >"$report"

xkill_run() { # PLACE N
    e2e_start_xvfb
    fresh_run 4
    e2e_start_game "$GRUBBO_BINARY" "$run"
    [ "$1" = menu ] || e2e_into_hen_house
    e2e_step "X server killed on the $1, run $2"
    local sent status took
    sent=$(now)
    kill -9 "$E2E_XVFB_PID"
    wait "$E2E_XVFB_PID" 2>/dev/null || true
    E2E_XVFB_PID=
    status=$(e2e_wait_exit "$limit") || e2e_fail "still running ${limit}s after the X server died"
    took=$(since "$sent")
    awk -v t="$took" 'BEGIN { exit !(t <= 2) }' || e2e_fail "the game took ${took}s to end"
    [ "$status" != 0 ] || e2e_fail "exit status 0"
    e2e_wait_log '^The connection to the X display was lost' 1 || e2e_fail "no line says why the game ended"
    score_is "the X server killed" 4
    echo "xkill $1 status=$status seconds=$took" >>"$report"
    e2e_stop
}

windowgone_run() { # PLACE
    [ -n "$E2E_XVFB_PID" ] || e2e_start_xvfb
    fresh_run 6
    e2e_start_game "$GRUBBO_BINARY" "$run"
    [ "$1" = menu ] || e2e_into_hen_house
    e2e_step "window destroyed on the $1"
    local sent status
    sent=$(now)
    xdotool windowclose "$E2E_WIN" 2>>"$E2E_XDOTOOL_LOG" || e2e_fail "xdotool could not destroy the window"
    status=$(e2e_wait_exit "$limit") || e2e_fail "still running ${limit}s after its window was destroyed"
    [ "$status" = 0 ] || e2e_fail "exit status $status"
    score_is "the window destroyed" 4
    echo "windowgone $1 status=$status seconds=$(since "$sent")" >>"$report"
    e2e_stop
}

quit_run() { # PLACE N
    fresh_run 4
    # A script's background job starts with QUIT ignored, which the game keeps; from a
    # terminal or a launcher it has the default action, as here.
    printf '#!/bin/sh\nexec env --default-signal=QUIT "%s" "$@"\n' "$GRUBBO_BINARY" >"$E2E_TMP/quit.sh"
    chmod +x "$E2E_TMP/quit.sh"
    e2e_start_game "$E2E_TMP/quit.sh" "$run"
    [ "$1" = menu ] || e2e_into_hen_house
    e2e_step "SIGQUIT on the $1, run $2"
    local sent status
    sent=$(now)
    kill -s QUIT "$E2E_GAME_PID"
    status=$(e2e_wait_exit "$limit") || e2e_fail "still running ${limit}s after SIGQUIT"
    [ "$status" = 131 ] || e2e_fail "exit status $status, not that of a death by SIGQUIT (131)"
    score_is "SIGQUIT" 4
    echo "quit $1 status=$status seconds=$(since "$sent")" >>"$report"
    e2e_stop
}

# Without the game's output to watch, a frame that took the keys sent so far is known by the
# screenshot file it replaces: F12 is held until grubbo.bmp is a new file.
shot_id() { stat -c %i "$run/grubbo.bmp" 2>/dev/null || echo none; }
_new_shot() { [ "$(shot_id)" != "$1" ] || _e2e_ended; }
quiet_sync() {
    local before
    before=$(shot_id)
    xdotool keydown --window "$E2E_WIN" F12 2>>"$E2E_XDOTOOL_LOG" || e2e_fail "$1: xdotool could not press F12"
    e2e_wait_for 60 _new_shot "$before" || e2e_fail "$1: no new screenshot"
    xdotool keyup --window "$E2E_WIN" F12 2>>"$E2E_XDOTOOL_LOG" || true
    ! _e2e_ended || e2e_fail "$1: the game ended"
}
quiet_key() {
    local k
    for k in "$@"; do
        xdotool key --window "$E2E_WIN" "$k" 2>>"$E2E_XDOTOOL_LOG" || e2e_fail "xdotool could not send $k"
        quiet_sync "key $k"
    done
}

# OUTPUT: how the game is started ("nostdout", "nostderr" or "head"), through a wrapper that
# sets its descriptors up and records its own status.
output_run() {
    local how=$1 wrapper=$E2E_TMP/wrapper.sh status
    fresh_run 4
    cat >"$wrapper" <<EOF
#!/bin/bash
case $how in
nostdout) exec "$GRUBBO_BINARY" "\$@" >&- ;;
nostderr) exec "$GRUBBO_BINARY" "\$@" 2>&- ;;
head) "$GRUBBO_BINARY" "\$@" | head -c 200 >"$E2E_TMP/head.out"; exit "\${PIPESTATUS[0]}" ;;
esac
EOF
    chmod +x "$wrapper"
    e2e_step "$how: start"
    e2e_launch_game "$wrapper" "$run"
    e2e_wait_for 60 _e2e_find_window || e2e_fail "no window"
    ! _e2e_ended || e2e_fail "the game ended before opening its window"
    # Keys count once the keyboard is in: F12 until a first picture is saved.
    e2e_wait_for 60 _first_shot || e2e_fail "no screenshot: the game takes no key"
    e2e_step "$how: play"
    quiet_key Return space space space space space space space space Return
    quiet_key space space space space space
    cp "$run/grubbo.bmp" "$E2E_TMP/play.bmp"
    [ "$(e2e_count_pixels "$E2E_TMP/play.bmp" dark 20 20 160 70)" -ge 40 ] || e2e_fail "no play screen with its HUD"
    e2e_step "$how: Exit"
    quiet_key Escape Escape
    xdotool key --window "$E2E_WIN" Return 2>>"$E2E_XDOTOOL_LOG" || true
    status=$(e2e_wait_exit "$limit") || e2e_fail "still running ${limit}s after Exit"
    [ "$status" = 0 ] || e2e_fail "exit status $status"
    if [ "$how" = head ]; then
        [ "$(stat -c %s "$E2E_TMP/head.out")" = 200 ] || e2e_fail "head did not get 200 bytes"
    fi
    echo "$how - status=$status" >>"$report"
    e2e_stop
}
_first_shot() {
    [ -f "$run/grubbo.bmp" ] && return 0
    _e2e_ended && return 0
    xdotool key --window "$E2E_WIN" F12 2>>"$E2E_XDOTOOL_LOG" || true
    return 1
}

for c in $cases; do
    case $c in
    xkill)
        for place in menu play; do
            for i in $(seq 1 "$runs"); do xkill_run "$place" "$i"; done
        done
        ;;
    windowgone)
        windowgone_run menu
        windowgone_run play
        ;;
    quit)
        [ -n "$E2E_XVFB_PID" ] || e2e_start_xvfb
        for place in menu play; do
            for i in $(seq 1 "$runs"); do quit_run "$place" "$i"; done
        done
        ;;
    nostdout | nostderr | head)
        [ -n "$E2E_XVFB_PID" ] || e2e_start_xvfb
        output_run "$c"
        ;;
    *) e2e_fail "unknown case $c" ;;
    esac
done

awk '{ n[$1 " " $2]++; split($NF, s, "="); if (s[1] == "seconds" && s[2] > worst[$1 " " $2]) worst[$1 " " $2] = s[2]; st[$1 " " $2] = st[$1 " " $2] " " $3 }
     END { for (k in n) printf "desktop_e2e: %-16s %2d games, slowest end %.2fs,%s\n", k, n[k], worst[k], st[k] }' "$report" | sort
echo "desktop_e2e: passed"
