#!/bin/bash
# A whole game through the real binary: the title menu, the opening with the area choice,
# Escape and Resume from a cutscene and from play, a game over whose retry question Enter
# answers with "Yes, please", three short areas, the confrontation, the final level, the ending
# raising the high score on disk, and Exit.
# Needs GRUBBO_BINARY, GRUBBO_RUN_DIR, STORY_LEVELS and GRUBBO_E2E_LIB (set by CMake). With
# STORY_SHOTS set to a directory, the screenshots are kept there as PNG files.
# Every wait is for the game's state. The story levels (see story_levels.cpp) end in the first
# frame with the right arrow held and cannot end before, so long frames cannot change the
# story; the waits allow E2E_TIMEOUT seconds without progress in the game's output, so a
# loaded machine only makes the run slower.
set -u
if [ ! -f "$GRUBBO_RUN_DIR/media/grubbo.dat" ]; then
    echo "story test skipped: this build has no content (GRUBBO_CONTENT=OFF)"
    exit 77
fi
. "${GRUBBO_E2E_LIB:?}"

shot() { # NAME: F12 screenshot into the scratch area, kept as PNG when asked
    e2e_screenshot "$E2E_TMP/$1.bmp"
    if [ -n "${STORY_SHOTS:-}" ]; then
        mkdir -p "$STORY_SHOTS" && convert "$E2E_TMP/$1.bmp" "$STORY_SHOTS/$1.png"
    fi
}

# Counts pixels of a kind in a region of the screenshot NAME (e2e_count_pixels's kinds).
count() { # NAME KIND X0 Y0 X1 Y1
    e2e_count_pixels "$E2E_TMP/$1.bmp" "${@:2}"
}

# Pixels that differ between two screenshots below the frame-rate text.
differ() { # NAME NAME
    python3 - "$E2E_TMP/$1.bmp" "$E2E_TMP/$2.bmp" <<'PY'
import struct, sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
off = struct.unpack_from("<I", a, 10)[0]
w, h, _, bits = struct.unpack_from("<iiHH", a, 18)
stride = (w * (bits // 8) + 3) & ~3
rows = range(abs(h) - 30) if h > 0 else range(30, abs(h))  # skip the top 30 screen rows
print(sum(a[off + r * stride + i] != b[off + r * stride + i] for r in rows for i in range(0, stride)))
PY
}

expect_at_least() { # WHAT VALUE MINIMUM
    [ "$2" -ge "$3" ] || e2e_fail "$1: $2, expected at least $3"
}


raised() { read -r size best < <(e2e_hiscore "$run/grubbo.hi") && [ "$best" -gt 30 ]; }

e2e_step "prepare the run directory"
e2e_start_xvfb # held keys do not auto-repeat into the dialogue there
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
"$STORY_LEVELS" "$run" || e2e_fail "cannot write the story levels"
printf '\x1e\x00\x00\x00' >"$run/grubbo.hi" # a best score of 30
e2e_start_game "$GRUBBO_BINARY" "$run"

# The title menu: title, eight items, high score, and the two lines in the built-in font.
e2e_step "the title menu"
shot menu
read -r w h < <(e2e_image_size "$E2E_TMP/menu.bmp")
[ "$w $h" = "800 600" ] || e2e_fail "screen is $w x $h"
expect_at_least "sky" "$(count menu sky 0 40 200 80)" 7000
expect_at_least "title" "$(count menu dark 250 90 550 145)" 150
expect_at_least "items" "$(count menu dark 300 150 500 310)" 400
expect_at_least "high score" "$(count menu dark 320 445 480 470)" 40
expect_at_least "credits line" "$(count menu yellow 0 590 400 600)" 60
expect_at_least "monitor line" "$(count menu yellow 580 590 800 600)" 40

# New Game: the opening, then Escape and Resume on its fourth line.
e2e_step "the opening, Escape and Resume"
e2e_key Return space space space
shot line3
e2e_key Escape
shot menu_from_cutscene
expect_at_least "menu after Escape" "$(count menu_from_cutscene dark 300 150 500 310)" 400
e2e_key Return # the menu opens with the marker on "Resume Game"
shot line3_resumed
d=$(differ line3 line3_resumed)
[ "$d" -eq 0 ] || e2e_fail "Resume did not return to the same line ($d bytes differ)"
[ "$(differ line3 menu_from_cutscene)" -gt 1000 ] || e2e_fail "the dialogue looks like the menu"

# Lines 4 to 8, then the area choice: Down to the horse pastures, Enter, the reply line.
e2e_step "the area choice"
e2e_key space space space space space
shot area_choice
expect_at_least "choice entries" "$(count area_choice dark 60 330 400 400)" 150
e2e_key Down Return
e2e_wait_log "level01\.map" || e2e_fail "the horse pastures were not loaded"
shot reply
[ "$(differ area_choice reply)" -gt 500 ] || e2e_fail "no reply line after the area choice"

# Lines 9 to 13, then play; Escape to the menu and Resume play.
e2e_step "play, Escape and Resume"
# The last line ends with the left arrow, held from then on: on the horse pastures' ground the
# pig presses against the level's left edge, so it cannot reach the level's end by itself.
e2e_key space space space space
e2e_keydown Left
shot play
expect_at_least "HUD" "$(count play dark 20 20 160 70)" 40
e2e_key Escape
shot menu_from_play
expect_at_least "menu after Escape in play" "$(count menu_from_play dark 300 150 500 310)" 400
e2e_key Return # the marker on "Resume Game" again
shot play_resumed
expect_at_least "HUD after Resume" "$(count play_resumed dark 20 20 160 70)" 40
[ "$(count play_resumed dark 300 150 500 310)" -lt 100 ] || e2e_fail "Resume showed the menu again"

# Pressed against the left edge, the pig is caught and loses its food, then is caught with none:
# the game-over scene plays over the game.
# The area choice left the marker on its second entry, yet the retry question opens on "Yes,
# please", so the Enter a player presses to go on tries the horse pastures again.
e2e_step "a game over, and Enter to try again"
e2e_wait_log "^Game over" "$E2E_TIMEOUT" || e2e_fail "the henchpig did not catch the pig"
e2e_key space space space space space space # the left arrow is still held
shot retry_choice
expect_at_least "retry entries" "$(count retry_choice dark 95 340 260 380)" 80
# The marker "-->" stands left of the entries, right of where the pig stands at the start.
expect_at_least "marker on \"Yes, please\"" "$(count retry_choice dark 68 340 98 359)" 15
[ "$(count retry_choice dark 68 360 98 379)" -lt 8 ] || e2e_fail "the marker is on \"No, thank you\""
before=$(e2e_level_loads)
e2e_key Return
e2e_wait_level_loads $((before + 1))
grep "Opening level file" "$E2E_LOG" | tail -n 1 | grep -q "level01\.map" ||
    e2e_fail "the retry loaded another level: $(grep "Opening level file" "$E2E_LOG" | tail -n 1)"
shot play_retried
expect_at_least "HUD after the retry" "$(count play_retried dark 20 20 160 70)" 40
[ "$(count play_retried dark 360 215 440 285)" -lt 100 ] || e2e_fail "the retry left the dialogue on screen"
e2e_keyup Left

# Run through the three areas; the third one's end leads to the confrontation over level 3.
e2e_step "run through the three areas"
e2e_run_right 3
e2e_wait_log "level03\.map" || e2e_fail "the final level was not loaded"
shot confrontation
expect_at_least "portrait frame" "$(count confrontation dark 360 215 440 285)" 100

# The confrontation's three lines, the final level, then the ending's thirteen lines.
e2e_step "the confrontation and the final level"
e2e_key space space space
e2e_run_right 1
e2e_step "the ending"
shot ending
e2e_key space space space space space space space space space space space space
kill -0 "$E2E_GAME_PID" 2>/dev/null || e2e_fail "the game ended in the ending"
read -r size best < <(e2e_hiscore "$run/grubbo.hi")
[ "$best" = 30 ] || e2e_fail "high score changed before the ending was over ($best)"
e2e_key space
e2e_wait_for "$E2E_TIMEOUT" raised ||
    e2e_fail "the finished game did not raise the high score on disk ($best)"
read -r size best < <(e2e_hiscore "$run/grubbo.hi")
[ "$size" = 4 ] || e2e_fail "grubbo.hi holds $size bytes"
[ "$best" -gt 30 ] || e2e_fail "the finished game did not raise the high score on disk ($best)"
shot menu_after_story
expect_at_least "menu after the ending" "$(count menu_after_story dark 300 150 500 310)" 400

# Exit: Escape highlights it, Enter chooses it.
e2e_step "Exit"
e2e_key Escape Return
status=$(e2e_wait_exit 10) || e2e_fail "the game did not end after Exit"
[ "$status" = 0 ] || e2e_fail "exit status $status"
read -r size final < <(e2e_hiscore "$run/grubbo.hi")
[ "$size $final" = "4 $best" ] || e2e_fail "grubbo.hi after exit: $size bytes, score $final (expected $best)"
echo "story played through: high score $best"
