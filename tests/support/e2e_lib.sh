# End-to-end test helpers: run the real game under a private Xvfb, drive it with real key
# events and look at what it shows through its own F12 screenshot.
#
# Register a bash script with grubbo_e2e_test(name script.sh) in tests/<folder>/CMakeLists.txt;
# it runs with GRUBBO_BINARY, GRUBBO_VERSION, GRUBBO_RUN_DIR and GRUBBO_E2E_LIB set, and sources
# this file:
#   . "${GRUBBO_E2E_LIB:?}"
#   e2e_start_xvfb
#   run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
#   e2e_start_game "$GRUBBO_BINARY" "$run"
#   e2e_key Down Return
#   e2e_screenshot "$E2E_TMP/shot.bmp"
#   read -r r g b < <(e2e_pixel "$E2E_TMP/shot.bmp" 5 300)
#
# Nothing here waits for wall-clock time to pass: a loaded machine stretches frames, and a
# frame longer than 0.25 s moves the game on by only 0.001 s. Every wait is for the game's
# state instead (a line on its standard output, a file, a window), bounded generously so that
# a broken game still fails: E2E_TIMEOUT seconds (default 120) without the awaited change.
# Each key is taken by the game in a frame of its own (e2e_key returns once the game has drawn
# a frame that took it), so keys never pile up in one frame however slow frames are, and no
# delay between keys is needed (E2E_KEY_DELAY, which older scripts set, is no longer read).
#
# A failure names the step that failed (e2e_step, or the screenshot, wait or key). xdotool's
# own messages go to NAME.xdotool.log and, on a failure, the game's output to NAME.game.log
# and the display to NAME.failure.png, all in E2E_LOG_DIR (default: the directory the test
# runs in, for CTest the test's build directory), NAME being the script's.
#
# Everything the library starts (Xvfb, the game, the scratch directory) is cleaned up when the
# script exits. A script that needs its own EXIT trap should call e2e_cleanup from it.
# Key names are xdotool's (X keysyms): Up, Down, Left, Right, Return, Escape, space, F12.
#
# The helpers (each described where it is defined below):
#   the run        e2e_start_xvfb [WxH], e2e_stop_xvfb, e2e_make_rundir DIR,
#                  e2e_start_game BINARY RUNDIR [ARG...], e2e_launch_game BINARY RUNDIR [ARG...],
#                  e2e_find_window, e2e_close_window, e2e_dismiss_message [SECONDS],
#                  e2e_wait_exit [SECONDS], e2e_stop, e2e_cleanup,
#                  e2e_write_hiscore FILE SCORE [SIZE]
#   keys           e2e_key KEY..., e2e_send KEY..., e2e_keydown KEY..., e2e_keyup KEY...,
#                  e2e_sync [--may-end] [WHAT],
#                  e2e_run_right COUNT, e2e_into_hen_house
#   waiting        e2e_wait_for SECONDS CHECK..., e2e_wait_log PATTERN [SECONDS],
#                  e2e_wait_level_loads COUNT, e2e_level_loads
#   looking        e2e_screenshot OUT, e2e_pixel IMAGE X Y, e2e_image_size IMAGE, e2e_window_size,
#                  e2e_hiscore FILE, e2e_count_pixels IMAGE KIND X0 Y0 X1 Y1,
#                  e2e_changed_pixels IMAGE IMAGE X0 Y0 X1 Y1
#   two copies     e2e_keep_game NAME, e2e_use_game NAME, e2e_stop_games NAME...,
#                  e2e_start_beside OTHER BINARY RUNDIR [ARG...]
#   failing        e2e_step WHAT..., e2e_fail MESSAGE...
# Set for the script: E2E_TMP (its scratch folder), E2E_LOG (the game's output), E2E_WIN (its
# window), E2E_SHOT (the last screenshot), E2E_WINDOW_TITLE, E2E_TIMEOUT.

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/grubbo-e2e.XXXXXX")
E2E_XVFB_PID=
E2E_GAME_PID=
E2E_WRAPPER_PID=
E2E_GAME_DIR=
E2E_WIN=
E2E_RUNDIR=
E2E_LOG=
E2E_SHOT=                                # the game's last screenshot file, after e2e_sync
E2E_STEP=                                # what the script is doing, named by e2e_fail
E2E_TIMEOUT=${E2E_TIMEOUT:-120}          # s without progress before a wait gives up
E2E_WINDOW_TITLE="Grubbo the Hog v${GRUBBO_VERSION:?set by CMake to the project version}"
E2E_NAME=$(basename "${0%.sh}")
E2E_LOG_DIR=${E2E_LOG_DIR:-$PWD}
E2E_XDOTOOL_LOG=$E2E_LOG_DIR/$E2E_NAME.xdotool.log
: >"$E2E_XDOTOOL_LOG" 2>/dev/null || E2E_XDOTOOL_LOG=$E2E_TMP/xdotool.log
rm -f "$E2E_LOG_DIR/$E2E_NAME.game.log" "$E2E_LOG_DIR/$E2E_NAME.failure.png" 2>/dev/null

e2e_cleanup() {
    if [ -n "$E2E_GAME_PID" ]; then
        e2e_stop
    fi
    e2e_stop_xvfb
    if [ -n "$E2E_TMP" ] && [ -d "$E2E_TMP" ]; then
        rm -rf "$E2E_TMP"
    fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Names the step the script is at; a failure message starts with it.
e2e_step() {
    E2E_STEP="$*"
    echo "-- $E2E_STEP" >>"$E2E_XDOTOOL_LOG"
}

# Prints the step and the message, then the end of the game's output (kept whole in
# NAME.game.log) on standard error, and exits 1.
e2e_fail() {
    echo "FAIL${E2E_STEP:+ at '$E2E_STEP'}: $*" >&2
    if [ -n "$E2E_LOG" ] && [ -f "$E2E_LOG" ]; then
        local kept=$E2E_LOG_DIR/$E2E_NAME.game.log
        cp "$E2E_LOG" "$kept" 2>/dev/null || kept=$E2E_LOG
        echo "--- last lines of the game's output (all of it in $kept):" >&2
        tail -n 30 "$E2E_LOG" >&2
    fi
    echo "--- xdotool's messages: $E2E_XDOTOOL_LOG" >&2
    # What the display showed then, when ImageMagick is there to take it.
    if [ -n "$E2E_XVFB_PID" ] && command -v import >/dev/null &&
        import -window root "$E2E_LOG_DIR/$E2E_NAME.failure.png" 2>>"$E2E_XDOTOOL_LOG"; then
        echo "--- the display at the failure: $E2E_LOG_DIR/$E2E_NAME.failure.png" >&2
    fi
    exit 1
}

# xdotool, its complaints ("XGetInputFocus returned ...") kept out of the report.
_e2e_xdotool() {
    xdotool "$@" 2>>"$E2E_XDOTOOL_LOG"
}

# Sends an xdotool key action (key, keydown, keyup) with its keys to the game's window. Where
# that window has gone, the window shown now is looked for once and sent the same: a display
# change, or a window the game replaced while it started, leaves E2E_WIN naming one that is
# no more.
_e2e_to_window() { # ACTION KEY...
    local action=$1 k
    shift
    if [ "$action" = key ]; then
        # Pressed and released apart: a press can make the game open another window (a display
        # change) before the release arrives, and then the press has counted; the release goes
        # to the window shown by then, if any, so no key is left held.
        for k in "$@"; do
            _e2e_to_window keydown "$k" || return 1
            _e2e_xdotool keyup --window "$E2E_WIN" "$k" ||
                { e2e_find_window && _e2e_xdotool keyup --window "$E2E_WIN" "$k"; } || true
        done
        return 0
    fi
    _e2e_xdotool "$action" --window "$E2E_WIN" "$@" && return 0
    local old=$E2E_WIN
    e2e_find_window && [ "$E2E_WIN" != "$old" ] || return 1
    echo "window $old is gone; sending to $E2E_WIN" >>"$E2E_XDOTOOL_LOG"
    _e2e_xdotool "$action" --window "$E2E_WIN" "$@"
}

# Seconds since the epoch.
_e2e_now() {
    date +%s
}

# Size of the game's output so far, the measure of its progress.
_e2e_progress() {
    stat -c %s "$E2E_LOG" 2>/dev/null || echo 0
}

# Runs the test command CHECK (a function or command name and its arguments) until it succeeds
# and returns 0, or returns 1 once SECONDS (default E2E_TIMEOUT) have passed in which the game
# printed nothing new. A wait for a state the game reaches only after long quiet play should
# pass a SECONDS that covers that play at any frame rate.
e2e_wait_for() {
    local seconds=$1 last now size nap=0.01
    shift
    last=$(_e2e_now)
    size=$(_e2e_progress)
    while ! "$@"; do
        now=$(_e2e_now)
        if [ "$(_e2e_progress)" != "$size" ]; then
            size=$(_e2e_progress)
            last=$now
        elif [ $((now - last)) -ge "$seconds" ]; then
            return 1
        fi
        # Short naps first, as most waits end within a frame or two; longer ones later.
        sleep "$nap"
        case $nap in
        0.01) nap=0.02 ;;
        0.02) nap=0.05 ;;
        *) nap=0.1 ;;
        esac
    done
    return 0
}

# Starts a private Xvfb (of WIDTHxHEIGHT, default 1280x1024, 24-bit) on a free display and
# exports DISPLAY for it. Keys do not auto-repeat there: a held key is one press, as the tests
# expect.
e2e_start_xvfb() {
    local fdfile="$E2E_TMP/xvfb.display" end size=${1:-1280x1024}
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$fdfile" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    end=$(($(_e2e_now) + E2E_TIMEOUT))
    while [ "$(_e2e_now)" -le "$end" ]; do
        if grep -qx '[0-9]\+' "$fdfile" 2>/dev/null; then
            export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
            if command -v xset >/dev/null; then
                xset r off 2>>"$E2E_XDOTOOL_LOG" || true
            fi
            return 0
        fi
        if ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
            cat "$E2E_TMP/xvfb.log" >&2
            E2E_XVFB_PID=
            e2e_fail "Xvfb did not start"
        fi
        sleep 0.05
    done
    e2e_fail "Xvfb did not report its display within ${E2E_TIMEOUT}s"
}

# Ends the private Xvfb (the game must have ended first), so another can start.
e2e_stop_xvfb() {
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
        E2E_XVFB_PID=
    fi
}

# Copies a run directory into the scratch area and prints the copy's path.
e2e_make_rundir() {
    local src="$1" dst
    [ -d "$src" ] || e2e_fail "no run directory at '$src'"
    dst=$(mktemp -d "$E2E_TMP/run.XXXXXX")
    cp -a "$src/." "$dst/" || e2e_fail "cannot copy '$src'"
    rm -f "$dst/grubbo.bmp"
    printf '%s\n' "$dst"
}

# Starts the game (BINARY RUNDIR [ARG...]) with RUNDIR as its working directory and the ARGs on
# its command line, its output going to the file named by E2E_LOG, without waiting for anything
# (for start-ups that are meant to fail). A small wrapper records the game's exit status in a
# file, so e2e_wait_exit works inside $(...) too.
e2e_launch_game() {
    local binary rundir
    binary=$(realpath "$1") || e2e_fail "no game binary '$1'"
    rundir=$(realpath "$2") || e2e_fail "no run directory '$2'"
    [ -n "${DISPLAY:-}" ] || e2e_fail "no DISPLAY: call e2e_start_xvfb first"
    E2E_RUNDIR=$rundir
    E2E_GAME_DIR=$(mktemp -d "$E2E_TMP/game.XXXXXX")
    E2E_LOG=$E2E_GAME_DIR/output.log
    (
        cd "$rundir" || exit 127
        # A count of drawing threads set, as a player may set it: the game then starts no
        # background measurement of the rasteriser in every fresh run folder.
        export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
        "$binary" "${@:3}" &
        echo $! >"$E2E_GAME_DIR/pid.tmp"
        mv "$E2E_GAME_DIR/pid.tmp" "$E2E_GAME_DIR/pid"
        status=0
        wait $! || status=$?
        echo "$status" >"$E2E_GAME_DIR/status.tmp"
        mv "$E2E_GAME_DIR/status.tmp" "$E2E_GAME_DIR/status"
    ) >"$E2E_LOG" 2>&1 &
    E2E_WRAPPER_PID=$!
    e2e_wait_for "$E2E_TIMEOUT" test -s "$E2E_GAME_DIR/pid" || e2e_fail "could not start '$binary'"
    E2E_GAME_PID=$(cat "$E2E_GAME_DIR/pid")
}

# True once the game has ended.
_e2e_ended() {
    [ -f "$E2E_GAME_DIR/status" ]
}

_e2e_find_window() {
    E2E_WIN=$(_e2e_xdotool search --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" | head -n 1)
    [ -n "$E2E_WIN" ] || _e2e_ended
}

# Looks for the game's window again, into E2E_WIN: a change of display (window or full screen,
# screen shape) makes a new one. Returns 1 when none is shown.
e2e_find_window() {
    E2E_WIN=$(_e2e_xdotool search --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" | head -n 1)
    [ -n "$E2E_WIN" ]
}

_e2e_started() {
    grep -q '^Start-up complete\.$' "$E2E_LOG" 2>/dev/null || _e2e_ended
}

# Starts the game as e2e_launch_game does (BINARY RUNDIR [ARG...]) and waits for its window to
# be shown, whose id goes to E2E_WIN, and for start-up to end (keyboard, joystick and sound installed: the line
# "Start-up complete."); keys sent from then on reach the game. Gives up after
# E2E_START_TIMEOUT seconds (default E2E_TIMEOUT) without progress.
e2e_start_game() {
    local timeout=${E2E_START_TIMEOUT:-$E2E_TIMEOUT} step=$E2E_STEP
    e2e_step "start the game"
    e2e_launch_game "$@"
    e2e_wait_for "$timeout" _e2e_find_window ||
        e2e_fail "no window titled '$E2E_WINDOW_TITLE' after ${timeout}s without progress"
    ! _e2e_ended || e2e_fail "the game ended before opening its window"
    e2e_wait_for "$timeout" _e2e_started ||
        e2e_fail "no 'Start-up complete.' after ${timeout}s without progress"
    ! _e2e_ended || e2e_fail "the game ended right after starting"
    if [ -n "${E2E_SETTLE:-}" ] && [ "${E2E_SETTLE}" != 0 ]; then
        sleep "$E2E_SETTLE"
    fi
    E2E_STEP=$step
}

_e2e_message_box() {
    box=$(_e2e_xdotool search --onlyvisible --class xmessage | head -n 1)
    [ -n "$box" ]
}
_e2e_message_gone() {
    _e2e_xdotool key --window "$box" Return || true
    sleep 0.2
    ! _e2e_xdotool search --onlyvisible --class xmessage >/dev/null || _e2e_ended
}

# Waits up to SECONDS (default 10) without progress for a message box of the game
# (allegro_message shows one through xmessage) and dismisses it with Return, pressed until the
# box is gone; returns 1 when none appeared.
e2e_dismiss_message() {
    local seconds="${1:-10}" box=
    e2e_wait_for "$seconds" _e2e_message_box || return 1
    e2e_wait_for "$E2E_TIMEOUT" _e2e_message_gone || e2e_fail "the message box did not close on Return"
    return 0
}

# Asks the game's window to close, as a window manager's close button does.
e2e_close_window() {
    [ -x "${E2E_CLOSE_WINDOW:-}" ] || e2e_fail "E2E_CLOSE_WINDOW does not name the close tool"
    "$E2E_CLOSE_WINDOW" "$E2E_WIN" || e2e_fail "could not ask the window to close"
}

_e2e_log_has() {
    grep -Eq -- "$1" "$E2E_LOG" 2>/dev/null
}

# Waits for a line of the game's output matching the extended regex PATTERN; returns 1 after
# SECONDS (default 10) in which the game printed nothing new.
e2e_wait_log() {
    e2e_wait_for "${2:-10}" _e2e_log_has "$1"
}

# Prints the size in bytes of the high-score file FILE and the score it holds.
e2e_hiscore() {
    python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); print(len(d), int.from_bytes(d[:4],"little",signed=True))' "$1"
}

# How many levels the game has started loading so far.
e2e_level_loads() {
    grep -c "Loading level" "$E2E_LOG"
}
_e2e_loaded() {
    [ "$(e2e_level_loads)" -ge "$1" ] || _e2e_ended
}

# Waits until the game has loaded COUNT levels in all, allowing E2E_TIMEOUT seconds between
# two lines of its output; fails when it does not get there or ends on the way.
e2e_wait_level_loads() {
    e2e_wait_for "$E2E_TIMEOUT" _e2e_loaded "$1" ||
        e2e_fail "level load $1 did not happen: ${E2E_TIMEOUT}s without progress (saw $(e2e_level_loads))"
    ! _e2e_ended || e2e_fail "the game ended during play"
}

# Holds the right arrow until the game has loaded COUNT more levels, the pig running through
# them, then lets go; fails like e2e_wait_level_loads.
e2e_run_right() {
    local before
    before=$(e2e_level_loads)
    e2e_keydown Right
    e2e_wait_level_loads $((before + $1))
    e2e_keyup Right
}

# The number of F12 presses the game has reported, saved or not, and the file the last saved
# one went to.
_e2e_shots() {
    grep -Ec '^(Screenshot saved to |Could not save the screenshot to )' "$E2E_LOG" 2>/dev/null || true
}
_e2e_shot_path() {
    local path
    path=$(sed -n 's/^Screenshot saved to //p' "$E2E_LOG" | tail -n 1) || true
    case "$path" in
    /*) printf '%s\n' "$path" ;;
    *) printf '%s\n' "$E2E_RUNDIR/$path" ;;
    esac
}
_e2e_more_shots() {
    [ "$(_e2e_shots)" -gt "$1" ] || _e2e_ended
}

# Waits until the game has drawn a frame that took every key sent so far: holds F12 until the
# game reports the press (it saves a frame whose keys included the press, so every key sent
# before it too), and releases F12. E2E_SHOT names a copy of that picture, complete because the
# game replaces the file whole. WHAT names the step in a failure. With --may-end, the game
# ending instead is no failure (the key sent last may be the one that ends it); the status is
# then 1.
e2e_sync() {
    local may_end=0 what before
    if [ "${1-}" = --may-end ]; then
        may_end=1
        shift
    fi
    what=${1:-wait for a frame}
    before=$(_e2e_shots)
    _e2e_to_window keydown F12 || _e2e_sync_lost "$what" "xdotool could not press F12" || return 1
    e2e_wait_for "$E2E_TIMEOUT" _e2e_more_shots "$before" ||
        e2e_fail "$what: the game reported no screenshot within ${E2E_TIMEOUT}s of F12"
    ! _e2e_ended || _e2e_sync_lost "$what" "the game ended" || return 1
    # The report of this press, the first after those before it: a press held past the key
    # repeat's delay makes more, and on a full disk only the first of them has room.
    local report
    report=$(grep -E '^(Screenshot saved to |Could not save the screenshot to )' "$E2E_LOG" |
        sed -n "$((before + 1))p") || true
    case "$report" in
    Could*) e2e_fail "$what: $report" ;;
    esac
    E2E_SHOT=$(_e2e_shot_path)
    # F12 is still held, so the game may rename a newer picture over this one mid-copy (which
    # cp refuses); what is open stays the whole older picture.
    cat "$E2E_SHOT" >"$E2E_TMP/sync.bmp" || e2e_fail "$what: cannot copy $E2E_SHOT"
    E2E_SHOT=$E2E_TMP/sync.bmp
    _e2e_to_window keyup F12 || _e2e_sync_lost "$what" "xdotool could not release F12" || return 1
}
_e2e_sync_lost() { # WHAT PROBLEM: fails, or returns 1 when the game ends and may
    # Its window may go a moment before the process does.
    if [ "$may_end" = 1 ] && e2e_wait_for 10 _e2e_ended; then
        return 1
    fi
    e2e_fail "$1: $2"
}

# Presses and releases each key in turn, sent to the game's window; each is taken by the game
# before the next is sent. The last key may end the game (Exit): the caller checks with
# e2e_wait_exit.
e2e_key() {
    local k n=0 end=
    for k in "$@"; do
        n=$((n + 1))
        [ "$n" -lt "$#" ] || end=--may-end
        _e2e_to_window key "$k" || e2e_fail "key $k ($n of '$*'): xdotool could not send it"
        e2e_sync $end "key $k ($n of '$*')" || return 0
    done
}

# Sends keys to the game's window and returns at once, without waiting for a frame that took
# them: for a key after which the game opens another window, whose frames the old one never
# shows. A window gone since it was found is looked for again, as for e2e_key.
e2e_send() {
    _e2e_to_window key "$@" || e2e_fail "keys '$*': xdotool could not send them"
}

# Holds and releases keys (held keys are what the pig's running and jumping read); each
# returns once the game has drawn a frame that saw the change.
e2e_keydown() {
    _e2e_to_window keydown "$@" || e2e_fail "keydown $*: xdotool could not press it"
    e2e_sync "keydown $*"
}
e2e_keyup() {
    _e2e_to_window keyup "$@" || e2e_fail "keyup $*: xdotool could not release it"
    e2e_sync "keyup $*"
}

# Prints the width and height of the game's window.
e2e_window_size() {
    _e2e_xdotool getwindowgeometry --shell "$E2E_WIN" | awk -F= '$1=="WIDTH"{w=$2} $1=="HEIGHT"{h=$2} END{print w, h}'
}

# Takes the game's F12 screenshot of a frame drawn after everything sent so far and copies it
# to OUT (named in failures by its file name). OUT ending in .png is converted to PNG; anything
# else gets the BMP as it is.
e2e_screenshot() {
    local out="$1" what
    what="screenshot $(basename "${out%.*}")"
    e2e_sync "$what"
    case "$out" in
    *.png | *.PNG) _e2e_image topng "$E2E_SHOT" "$out" || e2e_fail "$what: cannot convert it to PNG" ;;
    *) cp "$E2E_SHOT" "$out" || e2e_fail "$what: cannot copy it to $out" ;;
    esac
}

# Prints "R G B" of pixel (X, Y), y from the top, of a BMP (24 or 32 bit) or of a PNG this
# library wrote.
e2e_pixel() {
    _e2e_image pixel "$1" "$2" "$3"
}

# Prints "WIDTH HEIGHT" of such an image.
e2e_image_size() {
    _e2e_image size "$1"
}

# Counts the pixels of KIND in the region X0 <= x < X1, Y0 <= y < Y1 (y from the top, cut to
# the picture) of a BMP or PNG: dark (text, outlines, the arrow: R+G+B under 200), black (the
# text's ink: under 120), yellow (the built-in font's lines) or sky (the clear colour).
e2e_count_pixels() { # IMAGE KIND X0 Y0 X1 Y1
    _e2e_image count "$@"
}

# Counts the pixels that differ between two images of one size in such a region.
e2e_changed_pixels() { # IMAGE IMAGE X0 Y0 X1 Y1
    _e2e_image changed "$@"
}

# Writes a high-score file FILE holding SCORE in SIZE bytes (default 4; 6 makes a file the
# game rewrites).
e2e_write_hiscore() { # FILE SCORE [SIZE]
    python3 -c 'import sys; open(sys.argv[1],"wb").write(int(sys.argv[2]).to_bytes(int(sys.argv[3]),"little"))' \
        "$1" "$2" "${3:-4}"
}

# From the menu into play on the hen house: through the opening to the area choice, the hen
# house chosen, the keys past what comes before play, and Right held down, so the pig runs.
e2e_into_hen_house() {
    e2e_key Return space space space space space space space space
    e2e_key Return
    e2e_wait_log '^Opening level file level00\.map$' 10 || e2e_fail "the hen house was not loaded"
    e2e_key space space space space space
    e2e_keydown Right
}

# Two copies of the game at once: the library follows one game at a time (its process, window
# and output); e2e_keep_game keeps that under NAME, e2e_use_game follows a kept game again (one
# never kept: none), e2e_stop_games stops the kept games and cleans up, for an EXIT trap.
e2e_keep_game() { # NAME
    local -n _e2e_kept="_e2e_game_$1"
    _e2e_kept=("$E2E_GAME_PID" "$E2E_WRAPPER_PID" "$E2E_GAME_DIR" "$E2E_WIN" "$E2E_LOG" "$E2E_RUNDIR")
}
e2e_use_game() { # NAME
    local -n _e2e_kept="_e2e_game_$1"
    E2E_GAME_PID=${_e2e_kept[0]:-} E2E_WRAPPER_PID=${_e2e_kept[1]:-} E2E_GAME_DIR=${_e2e_kept[2]:-}
    E2E_WIN=${_e2e_kept[3]:-} E2E_LOG=${_e2e_kept[4]:-} E2E_RUNDIR=${_e2e_kept[5]:-}
}
e2e_stop_games() { # NAME...
    local name
    for name in "$@"; do
        e2e_use_game "$name"
        e2e_stop
    done
    e2e_cleanup
}

# Starts another copy of the game (as e2e_launch_game) beside the kept game OTHER, waits for its
# start-up and its own window, and follows it.
e2e_start_beside() { # OTHER BINARY RUNDIR [ARGS...]
    local -n _e2e_other="_e2e_game_$1"
    local other_win=${_e2e_other[3]:-}
    shift
    e2e_launch_game "$@"
    e2e_wait_for "$E2E_TIMEOUT" _e2e_started || e2e_fail "the second copy did not finish its start-up"
    e2e_wait_for "$E2E_TIMEOUT" _e2e_window_beside "$other_win" || e2e_fail "no window for the second copy"
}
_e2e_started() { grep -q '^Start-up complete\.$' "$E2E_LOG"; }
_e2e_window_beside() { # OTHER_WINDOW
    E2E_WIN=$(_e2e_xdotool search --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" | grep -vx "$1" | head -n 1)
    [ -n "$E2E_WIN" ]
}

# Waits for the game to end and prints its exit status (0 to 255; -1 from the game shows as
# 255); returns 1, printing nothing, when it still runs after SECONDS (default 10) in which it
# printed nothing new.
e2e_wait_exit() {
    e2e_wait_for "${1:-10}" _e2e_ended || return 1
    cat "$E2E_GAME_DIR/status"
}

# Ends the game if it still runs: TERM, then KILL if it has not ended 10 seconds later.
e2e_stop() {
    [ -n "$E2E_GAME_PID" ] || return 0
    if ! _e2e_ended; then
        kill "$E2E_GAME_PID" 2>/dev/null || true
        e2e_wait_for 10 _e2e_ended || kill -9 "$E2E_GAME_PID" 2>/dev/null || true
    fi
    { wait "$E2E_WRAPPER_PID"; } 2>/dev/null || true
    E2E_GAME_PID=
    E2E_WRAPPER_PID=
}

# Image reading and PNG writing with nothing but python3's standard library.
_e2e_image() {
    python3 - "$@" <<'EOF'
import struct, sys, zlib

def read_bmp(data):
    if data[:2] != b"BM":
        raise ValueError("not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits not in (24, 32):
        raise ValueError("unsupported BMP depth %d" % bits)
    top_down = h < 0
    h = abs(h)
    bpp = bits // 8
    stride = (w * bpp + 3) & ~3
    def pixel(x, y):
        row = y if top_down else h - 1 - y
        p = offset + row * stride + x * bpp
        b, g, r = data[p], data[p + 1], data[p + 2]
        return r, g, b
    return w, h, pixel

def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or ctype not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB/RGBA PNG files are supported")
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[p]; line = bytearray(raw[p + 1:p + 1 + stride]); p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(line); prev = line
    def pixel(x, y):
        q = x * bpp
        return rows[y][q], rows[y][q + 1], rows[y][q + 2]
    return w, h, pixel

def read_image(path):
    with open(path, "rb") as f:
        data = f.read()
    return read_png(data) if data[:4] == b"\x89PNG" else read_bmp(data)

def write_png(path, w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixel(x, y))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))

KINDS = {
    "dark": lambda r, g, b: r + g + b < 200,  # text, outlines, the arrow
    "black": lambda r, g, b: r + g + b < 120,  # the text's ink alone
    "yellow": lambda r, g, b: r > 180 and g > 180 and b < 90,  # the built-in font's lines
    "sky": lambda r, g, b: b > 150 and r < 100,  # the clear colour
}

try:
    op = sys.argv[1]
    w, h, pixel = read_image(sys.argv[2])
    if op == "pixel":
        x, y = int(sys.argv[3]), int(sys.argv[4])
        if not (0 <= x < w and 0 <= y < h):
            raise ValueError("pixel (%d, %d) outside the %d x %d image" % (x, y, w, h))
        print(*pixel(x, y))
    elif op == "size":
        print(w, h)
    elif op == "topng":
        write_png(sys.argv[3], w, h, pixel)
    elif op in ("count", "changed"):
        x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8])
        if op == "count":
            test = KINDS.get(sys.argv[3])
            if test is None:
                raise ValueError("no kind of pixel called %s" % sys.argv[3])
        else:
            w2, h2, other = read_image(sys.argv[3])
            if (w2, h2) != (w, h):
                raise ValueError("the images differ in size")
            test = None
        n = 0
        for y in range(max(y0, 0), min(y1, h)):
            for x in range(max(x0, 0), min(x1, w)):
                n += test(*pixel(x, y)) if test else pixel(x, y) != other(x, y)
        print(n)
except (OSError, ValueError, IndexError, struct.error, zlib.error) as e:
    print("e2e image: %s" % e, file=sys.stderr)
    sys.exit(1)
EOF
}
