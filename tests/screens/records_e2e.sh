#!/bin/bash
# Per-level records through the real binary, on the story's short levels (story_levels.cpp: the
# hen house ends in the first frame with the right arrow held, so a run's time is the time
# before that frame). Copy B starts first and waits on its menu with no records. Copy A finishes
# the hen house: the level-complete screen shows the new record. A plays it again slower: the
# old record stays and is shown. A exits; B, which read no records at its start, finishes the
# level slowest of all: the file keeps A's record. A third start shows the best time beside the
# area choice and on the level-complete screen; a damaged file is told in one line and the next
# record replaces it with a sound one.
# Needs GRUBBO_BINARY, GRUBBO_RUN_DIR, STORY_LEVELS and GRUBBO_E2E_LIB (set by CMake); with
# RECORDS_SHOTS set to a directory, the screenshots are kept there as PNG files.
set -u
if [ ! -f "$GRUBBO_RUN_DIR/media/grubbo.dat" ]; then
    echo "records test skipped: this build has no content (GRUBBO_CONTENT=OFF)"
    exit 77
fi
. "${GRUBBO_E2E_LIB:?}"

shot() { # NAME
    e2e_screenshot "$E2E_TMP/$1.bmp"
    if [ -n "${RECORDS_SHOTS:-}" ]; then
        mkdir -p "$RECORDS_SHOTS" && convert "$E2E_TMP/$1.bmp" "$RECORDS_SHOTS/$1.png"
    fi
}

# Dark pixels (text) in a region of a screenshot, or the pixels two screenshots differ in there.
region() { # dark NAME X0 Y0 X1 Y1 | differ NAME NAME X0 Y0 X1 Y1
    if [ "$1" = dark ]; then
        e2e_count_pixels "$E2E_TMP/$2.bmp" black "${@:3}"
    else
        e2e_changed_pixels "$E2E_TMP/$2.bmp" "$E2E_TMP/$3.bmp" "${@:4}"
    fi
}

# The hen house's best time in the file (hundredths), or "none".
file_record() {
    python3 - "$records" <<'PY'
import struct, sys
try:
    d = open(sys.argv[1], "rb").read()
except OSError:
    print("none"); sys.exit()
if d[:4] != b"GREC":
    print("none"); sys.exit()
count = struct.unpack_from("<i", d, 8)[0]
for i in range(count):
    level, t, _, score, _, _ = struct.unpack_from("<6i", d, 12 + 24 * i)
    if level == 0:
        print(t); sys.exit()
print("none")
PY
}

# The last level-complete line of the current copy: "TIME BEST NEWS" in hundredths, NEWS 1 when
# the run set the best time.
last_finish() {
    grep '^Level 0 finished in ' "$E2E_LOG" | tail -n 1 | python3 -c '
import re, sys
line = sys.stdin.read()
m = re.search(r"finished in (\d+):(\d+)\.(\d+) with -?\d+ points \(best (\d+):(\d+)\.(\d+)", line)
cs = lambda a, b, c: (int(a) * 60 + int(b)) * 100 + int(c)
print(cs(*m.group(1, 2, 3)), cs(*m.group(4, 5, 6)), int("a new best time" in line))'
}

finishes() { grep -c '^Level 0 finished in ' "$E2E_LOG"; }
finished_more() { [ "$(finishes)" -gt "$1" ]; }

# New Game (the marker moved up to it, wherever the menu left it), the opening's eight lines, the area choice on the hen house (a new game's choice
# opens there), the reply and the last lines: play begins.
to_the_hen_house() { # SHOT: the area choice's screenshot
    e2e_key Up Up Return space space space space space space space space
    shot "$1"
    e2e_key Return
    e2e_wait_log "level00\.map" || e2e_fail "the hen house was not loaded"
    e2e_key space space space space space
}

# Plays the hen house, WAIT frames standing (falling) before the right arrow, and shows the
# level-complete screen in SHOT; then Escape to the menu.
play() { # WAIT SHOT
    local before i
    before=$(finishes)
    for ((i = 0; i < $1; i++)); do e2e_sync "frame $i of waiting"; done
    e2e_keydown Right
    e2e_wait_for "$E2E_TIMEOUT" finished_more "$before" || e2e_fail "the hen house did not end"
    shot "$2"
    e2e_keyup Right
    e2e_key Escape
}

# Plays the hen house slower than the record t1: a run is slower after more frames of waiting,
# but on a loaded machine a frame may count less, so it waits longer (wait frames, doubled)
# until it is.
play_slower() { # AREA_SHOT SHOT
    local t
    while :; do
        to_the_hen_house "$1"
        play "$wait" "$2"
        read -r t _ < <(last_finish)
        [ "$t" -gt "$t1" ] && return 0
        [ "$wait" -lt 320 ] || e2e_fail "no run slower than $t1 hundredths after $wait frames"
        wait=$((wait * 2))
    done
}

# Regions of the 800 x 600 screen: this run's figures end at 384, the best ones start at 416,
# both on the rows at 350 and 374; the news at 404; the area choice's first row at 350.
RUN="200 346 385 396" BEST="415 346 760 396" NEWS="250 402 550 430" AREA_BEST="330 348 560 367"

e2e_step "prepare the run directory"
e2e_start_xvfb # held keys do not auto-repeat into the dialogue there
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
"${STORY_LEVELS:?}" "$run" || e2e_fail "cannot write the story levels"
records=$run/grubbo.records
rm -f "$records"

trap 'e2e_stop_games A B' EXIT

e2e_step "copy B waits on its menu with no records"
e2e_start_game "$GRUBBO_BINARY" "$run"
e2e_keep_game B

e2e_step "copy A starts beside it"
e2e_start_beside B "$GRUBBO_BINARY" "$run"
e2e_keep_game A

e2e_step "copy A's first run sets the record"
to_the_hen_house area_fresh
[ "$(region dark area_fresh $AREA_BEST)" -lt 5 ] || e2e_fail "the area choice shows a best time before any"
play 0 first
read -r t1 best1 news1 < <(last_finish)
[ "$news1" = 1 ] && [ "$best1" = "$t1" ] || e2e_fail "the first finish set no record: $(grep '^Level 0' "$E2E_LOG")"
[ "$(file_record)" = "$t1" ] || e2e_fail "the records file holds $(file_record), not $t1"
[ "$(region dark first $RUN)" -gt 100 ] || e2e_fail "no time and score of the run"
[ "$(region dark first $BEST)" -gt 100 ] || e2e_fail "no best time and score"
[ "$(region dark first $NEWS)" -gt 60 ] || e2e_fail "no word of the new record"

e2e_step "copy A plays it again slower: the old record stays"
wait=20
play_slower area_again second
read -r t2 best2 news2 < <(last_finish)
[ "$news2" = 0 ] && [ "$best2" = "$t1" ] || e2e_fail "the slower run changed the record: $(grep '^Level 0' "$E2E_LOG" | tail -n 1)"
[ "$(file_record)" = "$t1" ] || e2e_fail "after the slower run the file holds $(file_record)"
[ "$(region dark area_again $AREA_BEST)" -gt 30 ] || e2e_fail "the area choice shows no best time"
[ "$(region differ first second $BEST)" = 0 ] || e2e_fail "the best time and score shown changed"
[ "$(region differ first second $RUN)" -gt 20 ] || e2e_fail "this run's time is not shown beside the best"
[ "$(region dark second $NEWS)" -lt 5 ] || e2e_fail "a slower run is told as a record"

e2e_step "copy A exits, copy B finishes the level slowest"
e2e_key Escape Return
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "copy A did not end after Exit"
[ "$status" = 0 ] || e2e_fail "copy A ended with status $status"
e2e_use_game B
play_slower area_b copy_b
read -r t3 best3 news3 < <(last_finish)
[ "$news3" = 0 ] && [ "$best3" = "$t1" ] || e2e_fail "copy B lost copy A's record: $(grep '^Level 0' "$E2E_LOG" | tail -n 1)"
[ "$(file_record)" = "$t1" ] || e2e_fail "after copy B the file holds $(file_record)"
[ "$(region differ first copy_b $BEST)" = 0 ] || e2e_fail "copy B shows another best"
e2e_key Escape Return
e2e_wait_exit "$E2E_TIMEOUT" >/dev/null || e2e_fail "copy B did not end after Exit"

e2e_step "a new start shows the record"
e2e_start_game "$GRUBBO_BINARY" "$run"
e2e_keep_game A
! grep -Eq "^(The records|Could not .*records)" "$E2E_LOG" || e2e_fail "a sound records file is talked about: $(grep records "$E2E_LOG")"
to_the_hen_house area_restart
[ "$(region differ area_again area_restart $AREA_BEST)" = 0 ] || e2e_fail "the area choice's best time changed"
play "$wait" restart
read -r t4 best4 news4 < <(last_finish)
[ "$best4" = "$t1" ] || e2e_fail "after a restart the best is $best4, not $t1"
e2e_key Escape Return
e2e_wait_exit "$E2E_TIMEOUT" >/dev/null || e2e_fail "the game did not end after Exit"

e2e_step "a damaged file"
printf 'GREC\001\000\000\000\001\000\000\000garbage' >"$records"
e2e_start_game "$GRUBBO_BINARY" "$run"
e2e_keep_game A
[ "$(grep -Ec "^(The records|Could not .*records)" "$E2E_LOG")" = 1 ] || e2e_fail "not one line on the damaged file: $(grep records "$E2E_LOG")"
grep -q "^The records in .*grubbo.records are damaged" "$E2E_LOG" || e2e_fail "the damage is not told"
to_the_hen_house area_damaged
[ "$(region dark area_damaged $AREA_BEST)" -lt 5 ] || e2e_fail "a best time from a damaged file"
play 0 damaged
read -r t5 best5 news5 < <(last_finish)
[ "$news5" = 1 ] || e2e_fail "the first run after the damage set no record"
[ "$(file_record)" = "$t5" ] || e2e_fail "the damaged file was not replaced: $(file_record)"
e2e_key Escape Return
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "the game did not end after Exit"
[ "$status" = 0 ] || e2e_fail "exit status $status"
ls "$run" | grep -q 'tmp-' && e2e_fail "a temporary file was left: $(ls "$run")"
echo "records kept: best $t1 hundredths against $t2, $t3 and $t4; a damaged file replaced by $t5"
