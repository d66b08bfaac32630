#!/bin/bash
# The installed game: `cmake --install` into a scratch DESTDIR, its data folder read-only, HOME
# and XDG_DATA_HOME in an empty scratch folder, the installed binary started from another
# folder with --datadir into the staging tree. Copy B waits on its menu while copy A plays a
# short story to a raised high score and takes a screenshot; then A exits, B exits last, and
# the raised score must survive B. Both files are in $XDG_DATA_HOME/grubbo, nothing was written
# in the data folder, and a third start shows the raised score.
# Needs GRUBBO_BUILD_DIR, STORY_LEVELS, GRUBBO_E2E_LIB and E2E_CLOSE_WINDOW (set by CMake); with
# GRUBBO_SCREENSHOT_OUT set, the play screenshot is kept there as PNG (the metainfo's picture).
set -u
. "${GRUBBO_E2E_LIB:?}"

stage=$E2E_TMP/stage
data=$stage/usr/share/games/grubbo
game=$stage/usr/games/grubbo
export HOME=$E2E_TMP/home
export XDG_DATA_HOME=$HOME/data
player=$XDG_DATA_HOME/grubbo
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$HOME" "$elsewhere"

DESTDIR=$stage cmake --install "${GRUBBO_BUILD_DIR:?}" --prefix /usr >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log" >&2; e2e_fail "cmake --install failed"; }
patchset=$data/patches/patches.dat # from a SoundFont; else the freepats index
[ -e "$patchset" ] || patchset=$data/patches/default.cfg
for f in "$game" "$data/media/grubbo.dat" "$data/fonts/vinet.ttf" "$data/level03.map" \
    "$patchset" "$stage/usr/share/applications/grubbo.desktop" \
    "$stage/usr/share/man/man6/grubbo.6" "$stage/usr/share/icons/hicolor/256x256/apps/grubbo.png" \
    "$stage/usr/share/icons/hicolor/scalable/apps/grubbo.svg"; do
    [ -s "$f" ] || e2e_fail "cmake --install staged no ${f#"$stage"}"
done
# Short levels, so the story ends in well under a minute; a copy keeps the shipped levels for
# the last start. Then the data is made read-only.
shipped=$E2E_TMP/shipped
cp -a "$data" "$shipped"
"${STORY_LEVELS:?}" "$data" || e2e_fail "cannot write the story levels"
chmod -R a-w "$data" "$shipped"
listing() { (cd "$data" && find . -printf '%p %s %T@ %m\n' | sort) && (cd "$shipped" && find . -printf '%p %s %T@ %m\n' | sort); }
listing >"$E2E_TMP/data.before"

raised() { [ -f "$player/grubbo.hi" ] && read -r size best < <(e2e_hiscore "$player/grubbo.hi") && [ "$best" -gt 0 ]; }

trap 'e2e_stop_games A B' EXIT

# The game's F12 screenshot, which must land in the player's folder, copied to OUT.
shot() { # OUT
    e2e_screenshot "$1"
    grep -qxF "Screenshot saved to $player/grubbo.bmp" "$E2E_LOG" ||
        e2e_fail "F12 did not save into $player: $(grep '^Screenshot\|^Could not' "$E2E_LOG" | tail -n 1)"
}

# Pixels of the high-score line that differ between two menu screenshots.
score_line_differs() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
off = struct.unpack_from("<I", a, 10)[0]
w, h, _, bits = struct.unpack_from("<iiHH", a, 18)
stride = (w * (bits // 8) + 3) & ~3
n = 0
for y in range(440, 475):                      # "High Score: N" at y = 3 * 600 / 4
    row = abs(h) - 1 - y if h > 0 else y
    n += sum(a[off + row * stride + i] != b[off + row * stride + i] for i in range(stride))
print(n)
PY
}

e2e_start_xvfb # held keys do not auto-repeat into the dialogue there

e2e_step "copy B waits on its menu"
# Copy B: started first, left on its menu with the score it read (none yet).
e2e_start_game "$game" "$elsewhere" --datadir "$data"
grep -qxF "High score 0 ($player/grubbo.hi)" "$E2E_LOG" || e2e_fail "copy B did not start from an empty score in $player"
e2e_keep_game B

# Copy A: the window that is not B's.
e2e_step "copy A starts beside it"
e2e_start_beside B "$game" "$elsewhere" --datadir "$data"
e2e_keep_game A
shot "$E2E_TMP/menu_before.bmp"

# The story: New Game, the opening's eight lines, the horse pastures, five lines, then play.
e2e_step "the opening and the area choice"
e2e_key Return space space space space space space space space
e2e_key Down Return
e2e_wait_log "level01\.map" || e2e_fail "the horse pastures were not loaded"
e2e_key space space space space space
e2e_step "run through the three areas"
e2e_run_right 3
e2e_wait_log "level03\.map" || e2e_fail "the final level was not loaded"
e2e_step "the confrontation, the final level and the ending"
e2e_key space space space
e2e_run_right 1
e2e_key space space space space space space space space space space space space space
e2e_wait_for "$E2E_TIMEOUT" raised || e2e_fail "the finished story saved no raised score in $player"
read -r size best < <(e2e_hiscore "$player/grubbo.hi")
[ "$size" = 4 ] || e2e_fail "grubbo.hi after the story holds $size bytes"

# A exits first; B, which still holds 0, exits last: the better score stays.
e2e_step "copy A exits, then copy B"
e2e_key Escape Return
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "copy A did not end after Exit"
[ "$status" = 0 ] || e2e_fail "copy A ended with status $status"
e2e_use_game B
e2e_close_window
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "copy B did not end when its window was closed"
[ "$status" = 0 ] || e2e_fail "copy B ended with status $status"
read -r size kept < <(e2e_hiscore "$player/grubbo.hi")
[ "$size $kept" = "4 $best" ] || e2e_fail "after the copy that held 0 exited last: $size bytes, score $kept (expected $best)"

# Where the files are, and where nothing was written.
e2e_step "the player's folder and the data folders"
[ -s "$player/grubbo.bmp" ] || e2e_fail "no screenshot in $player"
# Beside the score, the records and the screenshot, the runs played: the last one, and each
# level's best.
[ -s "$player/last.replay" ] || e2e_fail "no last.replay in $player"
[ "$(ls -A "$player" | grep -v '\.replay$' | sort | tr '\n' ' ')" = "grubbo.bmp grubbo.hi grubbo.records " ] ||
    e2e_fail "the player's folder holds: $(ls -A "$player")"
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "the working folder got: $(ls -A "$elsewhere")"
listing >"$E2E_TMP/data.after"
diff "$E2E_TMP/data.before" "$E2E_TMP/data.after" >&2 || e2e_fail "the data folder changed"

e2e_step "a third start, on the shipped levels"
# A third start, on the shipped levels, reads and shows the raised score; a little play in
# the horse pastures gives the picture for the metainfo.
e2e_start_game "$game" "$elsewhere" --datadir "$shipped"
e2e_keep_game A
grep -qxF "High score $best ($player/grubbo.hi)" "$E2E_LOG" || e2e_fail "the next start did not read the score $best"
shot "$E2E_TMP/menu_after.bmp"
[ "$(score_line_differs "$E2E_TMP/menu_before.bmp" "$E2E_TMP/menu_after.bmp")" -gt 50 ] ||
    e2e_fail "the menu's high-score line looks as it did before the story"
e2e_key Return space space space space space space space space
e2e_key Down Return
e2e_wait_log "level01\.map" || e2e_fail "the horse pastures were not loaded"
e2e_key space space space space space
e2e_keydown Right
sleep 1.2 # only the picture's composition: the pig a few steps into the level
e2e_keyup Right
shot "$E2E_TMP/play.bmp"
if [ -n "${GRUBBO_SCREENSHOT_OUT:-}" ]; then
    mkdir -p "$(dirname "$GRUBBO_SCREENSHOT_OUT")"
    _e2e_image topng "$E2E_TMP/play.bmp" "$GRUBBO_SCREENSHOT_OUT" || e2e_fail "cannot keep the screenshot"
fi
e2e_key Escape Escape Return
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "the third start did not end after Exit"
[ "$status" = 0 ] || e2e_fail "the third start ended with status $status"
listing >"$E2E_TMP/data.after"
diff "$E2E_TMP/data.before" "$E2E_TMP/data.after" >&2 || e2e_fail "a data folder changed"
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "the working folder got: $(ls -A "$elsewhere")"
echo "installed game: high score $best kept in $player, data folders untouched"
