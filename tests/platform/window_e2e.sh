# The game's window, its screenshot, closing it, and start-ups that cannot find their files.
set -euo pipefail
. "${GRUBBO_E2E_LIB:?}"

sky_like() { # R G B -> true when within 2 of the sky blue (8, 191, 233)
    [ "${1#-}" ] && [ $(( ($1 - 8) * ($1 - 8) <= 4 && ($2 - 191) * ($2 - 191) <= 4 && ($3 - 233) * ($3 - 233) <= 4 )) = 1 ]
}

e2e_start_xvfb

# A window of 800 x 600 titled as the game, cleared to the sky blue, with the fps text.
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR") || exit 1
e2e_start_game "$GRUBBO_BINARY" "$run"
size=$(e2e_window_size)
[ "$size" = "800 600" ] || e2e_fail "window is $size, not 800 600"
e2e_screenshot "$E2E_TMP/shot.bmp"
size=$(e2e_image_size "$E2E_TMP/shot.bmp")
[ "$size" = "800 600" ] || e2e_fail "screenshot is $size, not 800 600"
read -r r g b < <(e2e_pixel "$E2E_TMP/shot.bmp" 5 300)
sky_like "$r" "$g" "$b" || e2e_fail "pixel (5, 300) is $r $g $b, not the sky blue"
text=0
for x in 730 740 750 760 770 780; do
    for y in 11 13 15; do
        read -r r g b < <(e2e_pixel "$E2E_TMP/shot.bmp" $x $y)
        sky_like "$r" "$g" "$b" || text=$((text + 1))
    done
done
[ "$text" -gt 0 ] || e2e_fail "no fps text at the top right"
e2e_screenshot "$E2E_TMP/shot.png"
[ "$(e2e_image_size "$E2E_TMP/shot.png")" = "800 600" ] || e2e_fail "PNG copy has the wrong size"

# The close button ends the game as "Exit" does: status 0.
e2e_close_window
status=$(e2e_wait_exit 15) || e2e_fail "the game did not end after its window was closed"
[ "$status" = 0 ] || e2e_fail "closing the window ended the game with status $status"

# Files the game cannot run without: a message box, a line naming the file, non-zero status.
for missing in media/grubbo.dat fonts/vinet.ttf fonts/HoboStd.ttf; do
    run=$(e2e_make_rundir "$GRUBBO_RUN_DIR") || exit 1
    rm -f "$run/$missing"
    e2e_launch_game "$GRUBBO_BINARY" "$run"
    e2e_dismiss_message 20 || e2e_fail "no message box for a missing $missing"
    status=$(e2e_wait_exit 15) || e2e_fail "the game kept running without $missing"
    [ "$status" != 0 ] || e2e_fail "the game ended with status 0 without $missing"
    grep -qF "\"$missing\"" "$E2E_LOG" || e2e_fail "standard output does not name $missing"
done

echo "platform_window_e2e: passed"
