#!/bin/bash
# The game's window on two desktops: on 1920 x 1200 the standard shape is shown at scale 2
# (1600 x 1200) while the game and its screenshot stay at 800 x 600, pixel for pixel what the
# window of scale 1 shows; the window carries the game's class, icon and process id; on
# 1024 x 768 the tall shape's window fits the screen, its screenshot still 800 x 1280.
set -euo pipefail
if [ ! -f "$GRUBBO_RUN_DIR/media/grubbo.dat" ]; then
    echo "window test skipped: this build has no content (GRUBBO_CONTENT=OFF)"
    exit 77
fi
. "${GRUBBO_E2E_LIB:?}"

# Bytes that differ between two screenshots of one size, outside the frame-rate text (a live
# measure, in the top right corner).
differ() { # BMP BMP
    python3 - "$1" "$2" <<'PY'
import struct, sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
off = struct.unpack_from("<I", a, 10)[0]
w, h, _, bits = struct.unpack_from("<iiHH", a, 18)
bpp = bits // 8; stride = (w * bpp + 3) & ~3
n = 0
for y in range(abs(h)):
    row = y if h < 0 else abs(h) - 1 - y
    for x in range(w):
        if y < 30 and x >= w - 100:
            continue
        p = off + row * stride + x * bpp
        n += a[p:p + 3] != b[p:p + 3]
print(n)
PY
}

# The window's place and size on the root window: "X Y WIDTH HEIGHT".
placed() {
    xwininfo -id "$E2E_WIN" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}'
}

# The title menu and the opening's first line, as screenshots NAME_menu.bmp and NAME_line.bmp.
title_and_opening() { # NAME
    e2e_screenshot "$E2E_TMP/$1_menu.bmp"
    e2e_key Return
    e2e_screenshot "$E2E_TMP/$1_line.bmp"
}

quit() {
    e2e_key Escape Escape Return
    status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "the game did not end after Exit"
    [ "$status" = 0 ] || e2e_fail "exit status $status"
    E2E_GAME_PID=
}

e2e_step "a 1920 x 1200 desktop"
e2e_start_xvfb 1920x1200
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
e2e_start_game "$GRUBBO_BINARY" "$run"
[ "$(e2e_window_size)" = "1600 1200" ] || e2e_fail "the standard window is $(e2e_window_size), not 1600 x 1200"
grep -qxF "Window of 1600 x 1200 px: the 800 x 600 screen at scale 2." "$E2E_LOG" ||
    e2e_fail "no line tells the window's scale"

e2e_step "the window's class, icon and process id"
props=$(xprop -id "$E2E_WIN")
grep -qxF 'WM_CLASS(STRING) = "grubbo", "Grubbo"' <<<"$props" || e2e_fail "class: $(grep WM_CLASS <<<"$props")"
grep -qxF "_NET_WM_PID(CARDINAL) = $E2E_GAME_PID" <<<"$props" ||
    e2e_fail "process id: $(grep _NET_WM_PID <<<"$props" || echo none), the game is $E2E_GAME_PID"
grep -q '^WM_CLIENT_MACHINE(STRING) = "' <<<"$props" || e2e_fail "no machine beside the process id"
grep -q 'bitmap id # to use for icon: 0x' <<<"$props" || e2e_fail "no icon in the window manager hints"
for size in 16 32 48 64; do
    grep -qF "Icon ($size x $size):" <<<"$props" || e2e_fail "no $size x $size icon in _NET_WM_ICON"
done
# The launcher names the same class, so a dock groups the running game under its icon.
desktop=$(dirname "$0")/../../assets/desktop/grubbo.desktop
grep -qxF "StartupWMClass=Grubbo" "$desktop" || e2e_fail "the launcher names no StartupWMClass=Grubbo"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || e2e_fail "the launcher does not validate"
fi

e2e_step "the screen at scale 2"
title_and_opening scaled
for shot in scaled_menu scaled_line; do
    [ "$(e2e_image_size "$E2E_TMP/$shot.bmp")" = "800 600" ] ||
        e2e_fail "$shot: the screenshot is $(e2e_image_size "$E2E_TMP/$shot.bmp")"
done
quit

e2e_step "the screen at scale 1, on the same desktop"
e2e_start_game "$GRUBBO_BINARY" "$run" --scale 1
[ "$(e2e_window_size)" = "800 600" ] || e2e_fail "--scale 1 gives a window of $(e2e_window_size)"
title_and_opening plain
for part in menu line; do
    d=$(differ "$E2E_TMP/scaled_$part.bmp" "$E2E_TMP/plain_$part.bmp")
    [ "$d" = 0 ] || e2e_fail "the $part at scale 2 differs from scale 1 in $d pixels"
done
[ "$(e2e_count_pixels "$E2E_TMP/plain_line.bmp" dark 0 0 800 600)" -gt 1000 ] || e2e_fail "the opening shows little"
quit

e2e_step "a 1024 x 768 desktop, the tall shape"
e2e_stop_xvfb
e2e_start_xvfb 1024x768
e2e_start_game "$GRUBBO_BINARY" "$run"
[ "$(e2e_window_size)" = "800 600" ] || e2e_fail "the standard window is $(e2e_window_size)"
e2e_key Down Down Down
# Each shape item makes a new window: its Enter is not followed by the old one's screenshot.
shape_window() { # WIDTH HEIGHT
    e2e_find_window && [ "$(e2e_window_size)" = "$1 $2" ]
}
e2e_send Return
e2e_wait_for "$E2E_TIMEOUT" shape_window 960 600 || e2e_fail "no 960 x 600 window for the wide shape"
e2e_send Return
e2e_wait_for "$E2E_TIMEOUT" shape_window 480 768 || e2e_fail "the tall window is $(e2e_window_size), not 480 x 768"
read -r x y w h < <(placed)
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] ||
    e2e_fail "the tall window at $x,$y, $w x $h, leaves the 1024 x 768 screen"
e2e_screenshot "$E2E_TMP/tall.bmp"
[ "$(e2e_image_size "$E2E_TMP/tall.bmp")" = "800 1280" ] ||
    e2e_fail "the tall screenshot is $(e2e_image_size "$E2E_TMP/tall.bmp")"
# The high score (at three quarters of the height) and the credits (the last line) are drawn.
[ "$(e2e_count_pixels "$E2E_TMP/tall.bmp" dark 320 950 480 980)" -ge 40 ] || e2e_fail "no high score line"
[ "$(e2e_count_pixels "$E2E_TMP/tall.bmp" yellow 0 1270 400 1280)" -ge 60 ] || e2e_fail "no credits line"
quit
echo "window_e2e: passed"
