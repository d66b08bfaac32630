#!/bin/bash
# The command line and the search for the data, as a table of cases through the real binary:
# each row gives the arguments, the working folder, the exit status and what standard output
# and standard error must hold. A start that fails writes nothing anywhere, and no tool linked
# with the game writes a high score.
# Needs GRUBBO_BINARY, GRUBBO_RUN_DIR, GRUBBO_VERSION, GRUBBO_BUILTIN_DATADIR, LEVELTOOL and
# GRUBBO_MANIFEST and GRUBBO_E2E_LIB (set by CMake).
set -u
. "${GRUBBO_E2E_LIB:?}"

binary=$(realpath "${GRUBBO_BINARY:?}")
exe_dir=$(dirname "$binary")
export HOME=$E2E_TMP/home
export XDG_DATA_HOME=$HOME/data
mkdir -p "$HOME"
empty=$E2E_TMP/empty
mkdir -p "$empty"
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
broken=$(e2e_make_rundir "$GRUBBO_RUN_DIR") # a run folder whose datafile went missing
rm "$broken/media/grubbo.dat"

e2e_start_xvfb

# Runs BINARY ARGS... in FOLDER with no window expected; status, stdout and stderr to files.
run_quick() { # FOLDER ARGS...
    local folder=$1
    shift
    (cd "$folder" && timeout "$E2E_TIMEOUT" "$binary" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" </dev/null)
    echo $? >"$E2E_TMP/status"
}

# name | working folder | arguments | status | stdout holds | stderr holds ("-": nothing at all)
cases=(
    "help|$empty|--help|0|Usage: grubbo [OPTION]...|-"
    "short help|$empty|-h|0|--datadir DIR|-"
    "version|$empty|--version|0|Grubbo the Hog $GRUBBO_VERSION|-"
    "short version|$empty|-v|0|Grubbo the Hog $GRUBBO_VERSION|-"
    "help beats a display option|$empty|--fullscreen --help|0|--fullscreen|-"
    "unknown option|$run|--bogus|2|-|grubbo: unknown option '--bogus'"
    "unknown option's usage|$run|--bogus|2|-|Usage: grubbo [OPTION]..."
    "a stray argument|$run|level00.map|2|-|unknown option 'level00.map'"
    "datadir without its folder|$run|--datadir|2|-|option --datadir needs a folder"
    "scale without its number|$run|--scale|2|-|option --scale needs a number or auto"
    "a scale out of range|$run|--scale 9|2|-|--scale 9: the scale must be a number from 0.25 to 8, or auto"
    "help names the scale|$empty|--help|0|--scale N|-"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name folder args status out err <<<"$row"
    e2e_step "$name"
    # shellcheck disable=SC2086
    run_quick "$folder" $args
    got=$(cat "$E2E_TMP/status")
    [ "$got" = "$status" ] || e2e_fail "$name: exit status $got, expected $status"
    if [ "$out" = - ]; then
        [ ! -s "$E2E_TMP/out" ] || e2e_fail "$name: unexpected standard output: $(head -3 "$E2E_TMP/out")"
    else
        grep -qF -- "$out" "$E2E_TMP/out" || e2e_fail "$name: standard output lacks '$out': $(head -3 "$E2E_TMP/out")"
    fi
    if [ "$err" = - ]; then
        [ ! -s "$E2E_TMP/err" ] || e2e_fail "$name: unexpected standard error: $(head -3 "$E2E_TMP/err")"
    else
        grep -qF -- "$err" "$E2E_TMP/err" || e2e_fail "$name: standard error lacks '$err': $(head -3 "$E2E_TMP/err")"
    fi
done

# No data anywhere: a message box and a line naming every place looked in and the way to start
# from a checkout, status 255, and nothing written.
places_all="the working folder ($empty), $GRUBBO_BUILTIN_DATADIR or $exe_dir."
places_broken="the working folder ($broken), $GRUBBO_BUILTIN_DATADIR or $exe_dir."
nodata=(
    "no data in the working folder|$empty||$places_all"
    "a run folder without its datafile|$broken||$places_broken"
    "a datadir without data|$empty|--datadir $empty/nowhere|in $empty/nowhere. "
    "a datadir without data, given as one word|$empty|--datadir=$broken|in $broken. "
    "a datadir longer than the system takes|$empty|--datadir=/$(printf 'x%.0s' {1..5000})|characters) (File name too long). "
)
[ -e "$GRUBBO_BUILTIN_DATADIR/media/grubbo.dat" ] &&
    e2e_fail "an installed copy in $GRUBBO_BUILTIN_DATADIR hides the missing data; uninstall it to run this test"
for row in "${nodata[@]}"; do
    IFS='|' read -r name folder args places <<<"$row"
    e2e_step "$name"
    # shellcheck disable=SC2086
    e2e_launch_game "$binary" "$folder" $args
    e2e_dismiss_message "$E2E_TIMEOUT" || e2e_fail "$name: no message box"
    status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "$name: the game kept running"
    [ "$status" = 255 ] || e2e_fail "$name: exit status $status"
    grep -qF "FATAL ERROR: Could not find the game's data (\"media/grubbo.dat\")" "$E2E_LOG" ||
        e2e_fail "$name: no line naming media/grubbo.dat"
    grep -qF -- "$places" "$E2E_LOG" || e2e_fail "$name: the line does not name '$places': $(cat "$E2E_LOG")"
    grep -qF "start the game with ./play or from build/run" "$E2E_LOG" ||
        e2e_fail "$name: no hint how to start from a checkout"
    E2E_GAME_PID=
done
[ -z "$(ls -A "$empty")" ] || e2e_fail "a failed start wrote into the working folder: $(ls -A "$empty")"
[ ! -e "$broken/grubbo.hi" ] || e2e_fail "a failed start wrote grubbo.hi"
[ -z "$(ls -A "$HOME")" ] || e2e_fail "a failed start wrote into the home folder: $(ls -A "$HOME")"

e2e_step "no display"
# Without a display: the start fails before the menu and writes no high score either.
(cd "$run" && DISPLAY= timeout "$E2E_TIMEOUT" "$binary" >"$E2E_TMP/out" 2>&1)
status=$?
[ "$status" = 255 ] || e2e_fail "without a display: exit status $status"
[ ! -e "$run/grubbo.hi" ] || e2e_fail "a start without a display wrote grubbo.hi"

e2e_step "leveltool dump"
# A tool linked with the game's core writes no high score where it runs.
(cd "$empty" && "${LEVELTOOL:?}" dump --manifest "${GRUBBO_MANIFEST:?}" "$run/level00.map" >/dev/null 2>&1) ||
    e2e_fail "leveltool dump failed"
[ -z "$(ls -A "$empty")" ] || e2e_fail "leveltool dump wrote: $(ls -A "$empty")"

# --fullscreen and --window choose the display opened first; the title keeps its text. (Xvfb
# has no full-screen modes, so a full-screen start falls back to the window and says so.)
for row in "--window|-" "-w|-" "--fullscreen|Full screen could not be opened: playing in a window." \
    "-f|Full screen could not be opened: playing in a window."; do
    IFS='|' read -r args said <<<"$row"
    e2e_step "start with $args"
    e2e_start_game "$binary" "$run" $args
    got=$(e2e_window_size)
    [ "$got" = "800 600" ] || e2e_fail "$args: the display is $got"
    if [ "$said" = - ]; then
        grep -q "Full screen" "$E2E_LOG" && e2e_fail "$args: full screen was tried"
    else
        grep -qxF "$said" "$E2E_LOG" || e2e_fail "$args: full screen was not tried"
    fi
    xdotool getwindowname "$E2E_WIN" | grep -qxF "Grubbo the Hog v$GRUBBO_VERSION" ||
        e2e_fail "$args: window title $(xdotool getwindowname "$E2E_WIN")"
    e2e_key Escape Return
    status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "$args: the game did not end after Exit"
    [ "$status" = 0 ] || e2e_fail "$args: exit status $status"
    E2E_GAME_PID=
done
echo "command line: all cases passed"
