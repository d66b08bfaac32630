#!/bin/bash
# The title plays itself: left alone on the title (GRUBBO_ATTRACT_SECONDS of game time here,
# 30 s by default), the game plays a demo with a line saying so; a key returns to the title
# with the player's game as it was: the high score, the records and every other file of the
# player untouched, and "Resume Game" back in the level that was being played.
# With ATTRACT_SHOTS set to a folder, the demo's screenshot is kept there as a PNG file.
set -u
if [ ! -f "$GRUBBO_RUN_DIR/media/grubbo.dat" ]; then
    echo "attract test skipped: this build has no content (GRUBBO_CONTENT=OFF)"
    exit 77
fi
. "${GRUBBO_E2E_LIB:?}"

files_state() { # every file of the run folder but the screenshot, with its checksum
    (cd "$run" && find . -type f ! -name 'grubbo.bmp' ! -name 'grubbo.part*' -print0 | sort -z |
        xargs -0 md5sum)
}

e2e_step "prepare the run directory"
e2e_start_xvfb
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
rm -f "$run"/*.replay
printf '\x39\x30\x00\x00' >"$run/grubbo.hi" # a best score of 12345
export GRUBBO_ATTRACT_SECONDS=3
e2e_start_game "$GRUBBO_BINARY" "$run"

e2e_step "a game in progress, left for the title"
for n in $(seq 1 40); do
    e2e_key Return
    grep -q '^Recording the run of level0' "$E2E_LOG" && break
done
grep -q '^Recording the run of level0' "$E2E_LOG" || e2e_fail "play did not start"
e2e_keydown Right
e2e_keyup Right
e2e_key Escape
! grep -q '^Demo started' "$E2E_LOG" || e2e_fail "a demo started during play"
before=$(files_state)

e2e_step "idle on the title starts a demo"
e2e_wait_log '^Demo started: ' "$E2E_TIMEOUT" || e2e_fail "no demo after idling on the title"
e2e_screenshot "$E2E_TMP/demo1.bmp"
e2e_screenshot "$E2E_TMP/demo2.bmp"
[ "$(e2e_count_pixels "$E2E_TMP/demo1.bmp" dark 200 540 600 565)" -gt 100 ] || e2e_fail "no line saying it is a demo"
cmp -s "$E2E_TMP/demo1.bmp" "$E2E_TMP/demo2.bmp" && e2e_fail "the demo does not move"
[ "$(e2e_count_pixels "$E2E_TMP/demo1.bmp" dark 20 20 160 70)" -gt 40 ] || e2e_fail "no HUD in the demo"

e2e_step "a key returns to the title"
e2e_key space
e2e_wait_log '^Demo stopped: back to the title\.$' || e2e_fail "the key did not stop the demo"
e2e_screenshot "$E2E_TMP/title.bmp"
[ "$(e2e_count_pixels "$E2E_TMP/title.bmp" dark 300 150 500 310)" -gt 400 ] || e2e_fail "the title is not shown"
after=$(files_state)
[ "$before" = "$after" ] || e2e_fail "the demo changed the player's files: $(diff <(echo "$before") <(echo "$after"))"

e2e_step "Resume Game goes back to the level being played"
e2e_key Up Up Up Up Up Up Up Up Down Return
e2e_screenshot "$E2E_TMP/resumed.bmp"
[ "$(e2e_count_pixels "$E2E_TMP/resumed.bmp" dark 20 20 160 70)" -gt 40 ] || e2e_fail "Resume Game showed no play"
cmp -s "$E2E_TMP/title.bmp" "$E2E_TMP/resumed.bmp" && e2e_fail "Resume Game showed the title"
[ "$(grep -c '^Opening level file' "$E2E_LOG")" -ge 1 ] || e2e_fail "no level was loaded"
e2e_key Escape
e2e_key Up Up Up Up Up Up Up Up Escape Return # Escape marks Exit
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "the game did not exit"
[ "$status" = 0 ] || e2e_fail "exit status $status"
read -r size best < <(e2e_hiscore "$run/grubbo.hi")
[ "$size $best" = "4 12345" ] || e2e_fail "the high score file holds $size bytes, $best"
if [ -n "${ATTRACT_SHOTS:-}" ]; then
    mkdir -p "$ATTRACT_SHOTS"
    convert "$E2E_TMP/demo1.bmp" "$ATTRACT_SHOTS/attract-demo.png"
    convert "$E2E_TMP/title.bmp" "$ATTRACT_SHOTS/attract-back-to-title.png"
fi
echo "attract: a demo after idling, a key back to the title, the player's game untouched"
