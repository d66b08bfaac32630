# A level file the game refuses, in the real game: the message box, then the menu instead of
# play; Resume Game returns to the area choice, and once the file is good again it is played.
set -euo pipefail
. "${GRUBBO_E2E_LIB:?}"

menu_shown() { # STEP: the eight menu items are on screen
    e2e_screenshot "$E2E_TMP/shot.bmp"
    [ "$(e2e_count_pixels "$E2E_TMP/shot.bmp" dark 300 150 500 310)" -ge 400 ] || e2e_fail "$1: the menu is not shown"
}
opened() { grep -c '^Opening level file level01\.map$' "$E2E_LOG" || true; }

e2e_start_xvfb
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
head -c 20 "$GRUBBO_RUN_DIR/level01.map" >"$run/level01.map" # cut short in its header
e2e_start_game "$GRUBBO_BINARY" "$run"

e2e_step "the horse pastures picked"
e2e_key Return space space space space space space space space Down
# The box holds the frame loop until it is dismissed, so this key is not waited for.
e2e_send Return
e2e_dismiss_message 30 || e2e_fail "no message box for the refused level"
e2e_wait_log '^Error reading level01\.map: ' 10 || e2e_fail "no line names the refused file"
menu_shown "after the message"
[ "$(grep -c '^Clearing any current data' "$E2E_LOG")" = 1 ] ||
    e2e_fail "a level other than New Game's was loaded"

e2e_step "Resume Game, the file still refused"
e2e_key Return # the menu opens on "Resume Game"
e2e_send Return
e2e_dismiss_message 30 || e2e_fail "no message box for the second refusal"
menu_shown "after the second message"
[ "$(opened)" = 2 ] || e2e_fail "level01.map was opened $(opened) times, not 2"

e2e_step "Resume Game, the file good again"
cp "$GRUBBO_RUN_DIR/level01.map" "$run/level01.map"
e2e_key Return Return
e2e_wait_log '^Reading [0-9]+ apples\.$' 10 || e2e_fail "the repaired level was not read"
[ "$(grep -c '^Clearing any current data' "$E2E_LOG")" = 2 ] || e2e_fail "the repaired level was not loaded"
e2e_key space space space space space
e2e_screenshot "$E2E_TMP/play.bmp"
[ "$(e2e_count_pixels "$E2E_TMP/play.bmp" dark 20 20 160 70)" -ge 40 ] || e2e_fail "no play screen with its HUD"
[ "$(e2e_count_pixels "$E2E_TMP/play.bmp" dark 300 150 500 310)" -lt 400 ] || e2e_fail "the menu is still shown"

e2e_step "Exit"
e2e_key Escape Escape Return
status=$(e2e_wait_exit 30) || e2e_fail "the game did not end after Exit"
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "level_refusal_e2e: passed"
