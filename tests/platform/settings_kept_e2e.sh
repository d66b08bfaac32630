#!/bin/bash
# Settings kept from one run to the next: both volumes, the screen shape and full screen are
# set in the menu, the game quits, and the next start shows them in its menu. The first start
# (no settings file) writes nothing and shows today's menu.
set -u
. "${GRUBBO_E2E_LIB:?}"
. "$(dirname "$0")/settings_e2e_lib.sh"

e2e_start_xvfb
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
rm -f "$run/grubbo.cfg"

e2e_step "first start, no settings file"
e2e_start_game "$GRUBBO_BINARY" "$run"
e2e_screenshot "$E2E_TMP/first.bmp"
[ ! -e "$run/grubbo.cfg" ] || e2e_fail "the first start wrote a settings file"
settings_same_menu "$E2E_TMP/first.bmp" "$E2E_TMP/first.bmp" || e2e_fail "the comparison is broken"

e2e_step "set the volumes, the shape and full screen"
e2e_key Down Down Down Down Left Left Left Left Down Left Left
e2e_key Up Up
settings_display_key Return # the wide shape
e2e_wait_for 30 settings_saved 'shape = wide' || e2e_fail "the shape was not saved: $(cat "$run/grubbo.cfg" 2>&1)"
e2e_key Up
settings_display_key Return # full screen, where the display allows it
e2e_key Up Up
music=$(settings_value music) sound=$(settings_value sound) full=$(settings_value fullscreen)
[ "$music" -lt 75 ] && [ "$sound" -lt 100 ] || e2e_fail "volumes not saved: music $music, sound $sound"
e2e_screenshot "$E2E_TMP/set.bmp"
read -r width height < <(e2e_image_size "$E2E_TMP/set.bmp")
echo "set: music $music %, sound $sound %, full screen $full, screen $width x $height"
e2e_key Escape Return
[ "$(e2e_wait_exit 30)" = 0 ] || e2e_fail "the game did not quit"
grep -q '^Could not save the settings' "$E2E_LOG" && e2e_fail "$(grep '^Could not save' "$E2E_LOG")"

e2e_step "the next start"
e2e_start_game "$GRUBBO_BINARY" "$run"
e2e_wait_log "^Settings read from grubbo\.cfg: " || e2e_fail "the settings were not read"
grep -q '^Settings file' "$E2E_LOG" && e2e_fail "problems in the game's own file: $(grep '^Settings file' "$E2E_LOG")"
e2e_screenshot "$E2E_TMP/again.bmp"
settings_same_menu "$E2E_TMP/set.bmp" "$E2E_TMP/again.bmp" ||
    e2e_fail "the menu differs from the one before quitting"
settings_same_menu "$E2E_TMP/first.bmp" "$E2E_TMP/again.bmp" &&
    e2e_fail "the menu shows the first start's settings"
read -r w2 h2 < <(e2e_image_size "$E2E_TMP/again.bmp")
[ "$w2 $h2" = "$width $height" ] || e2e_fail "screen $w2 x $h2, was $width x $height"
[ "$full" = yes ] || [ "$width $height" = "960 600" ] || e2e_fail "the wide window is $width x $height"
e2e_key Escape Return
e2e_wait_exit 30 >/dev/null || e2e_fail "the game did not quit"

# Xvfb offers no full-screen mode: a file that asks for one is seen to be honoured by the
# window the game falls back to, and --window on the command line outranks it.
e2e_step "full screen from the file"
sed -i 's/^fullscreen = .*/fullscreen = yes/' "$run/grubbo.cfg"
e2e_start_game "$GRUBBO_BINARY" "$run"
grep -q "^Settings read from grubbo\.cfg: music $music%, sound $sound%, full screen, wide shape" "$E2E_LOG" ||
    e2e_fail "not read back: $(grep '^Settings' "$E2E_LOG")"
if ! grep -qx 'Full screen could not be opened: playing in a window.' "$E2E_LOG"; then
    read -r w3 h3 < <(e2e_window_size)
    [ "$w3 $h3" != "960 600" ] || e2e_fail "a window, and no word of full screen"
fi
e2e_key Escape Return
e2e_wait_exit 30 >/dev/null || e2e_fail "the game did not quit"
e2e_step "--window outranks the file"
e2e_start_game "$GRUBBO_BINARY" "$run" --window
grep -q '^Full screen could not be opened' "$E2E_LOG" && e2e_fail "full screen was tried"
settings_saved 'fullscreen = yes' || e2e_fail "the file's choice was lost: $(cat "$run/grubbo.cfg")"
e2e_key Escape Return
e2e_wait_exit 30 >/dev/null || e2e_fail "the game did not quit"

# Started from elsewhere, as an installed game is, the settings go to $XDG_CONFIG_HOME/grubbo.
e2e_step "the settings folder of an installed game"
export XDG_CONFIG_HOME=$E2E_TMP/config XDG_DATA_HOME=$E2E_TMP/data
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$elsewhere"
before=$(cat "$run/grubbo.cfg")
e2e_start_game "$GRUBBO_BINARY" "$elsewhere" --datadir "$run"
grep -qxF "Settings folder: $XDG_CONFIG_HOME/grubbo" "$E2E_LOG" || e2e_fail "$(grep -i folder "$E2E_LOG")"
e2e_key Down Down Down Down Left
e2e_key Escape Return
e2e_wait_exit 30 >/dev/null || e2e_fail "the game did not quit"
grep -q '^music = ' "$XDG_CONFIG_HOME/grubbo/grubbo.cfg" 2>/dev/null || e2e_fail "no settings in $XDG_CONFIG_HOME/grubbo"
[ "$(cat "$run/grubbo.cfg")" = "$before" ] || e2e_fail "the data folder's settings were changed"
[ ! -e "$elsewhere/grubbo.cfg" ] || e2e_fail "settings written in the working folder"
