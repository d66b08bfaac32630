# The real game on damaged media datafiles: every case of the check's table, and the shipped
# file cut short or with flipped bytes. Each refused file ends with the message box, a line
# naming the file and the reason, and status 255 (exit(-1)): never a crash or a hang. The sound
# fixtures of the table reach the menu. Each case runs on its own copy of the run folder.
set -euo pipefail
. "${GRUBBO_E2E_LIB:?}"
: "${DATAFILE_CASE:?}" "${GRUBBO_MANIFEST:?}"

e2e_start_xvfb
shipped="$GRUBBO_RUN_DIR/media/grubbo.dat"
[ -s "$shipped" ] || e2e_fail "no shipped datafile at $shipped"
size=$(stat -c %s "$shipped")

# check_refusal NAME: the game launched on $run shows the refusal and ends with 255.
check_refusal() {
    local name=$1 status
    e2e_dismiss_message 30 || e2e_fail "$name: no message box within 30 s"
    status=$(e2e_wait_exit 20) || e2e_fail "$name: the game kept running after the message"
    [ "$status" = 255 ] || e2e_fail "$name: the game ended with status $status, not 255"
    grep -q '^FATAL ERROR: Could not load the pictures and sounds from "media/grubbo.dat": ..*\.$' \
        "$E2E_LOG" || e2e_fail "$name: standard output does not name the file and the reason"
    E2E_GAME_PID=
    echo "refused $name: $(grep -o '"media/grubbo.dat": .*' "$E2E_LOG")"
}

# expect_refused NAME: runs the game on the run copy in $run and checks the refusal.
expect_refused() {
    e2e_launch_game "$GRUBBO_BINARY" "$run"
    check_refusal "$1"
}

count=0
while read -r name verdict; do
    run=$(e2e_make_rundir "$GRUBBO_RUN_DIR") || exit 1
    "$DATAFILE_CASE" "$GRUBBO_MANIFEST" write "$name" "$run/media/grubbo.dat" ||
        e2e_fail "$name: cannot write the case"
    if [ "$verdict" = sound ]; then
        e2e_start_game "$GRUBBO_BINARY" "$run"
        e2e_close_window
        status=$(e2e_wait_exit 20) || e2e_fail "$name: the game did not end after its window closed"
        [ "$status" = 0 ] || e2e_fail "$name: a sound datafile ended the game with status $status"
        E2E_GAME_PID=
        echo "accepted $name"
    else
        expect_refused "$name"
    fi
    rm -rf "$run"
    count=$((count + 1))
done < <("$DATAFILE_CASE" "$GRUBBO_MANIFEST" list)
[ "$count" -gt 40 ] || e2e_fail "only $count cases were listed"

# The shipped file, damaged as a copy or a disk can damage it.
for cut in 0 12 112 $((size / 2)) $((size - 1)); do
    run=$(e2e_make_rundir "$GRUBBO_RUN_DIR") || exit 1
    truncate -s "$cut" "$run/media/grubbo.dat"
    expect_refused "shipped file cut to $cut bytes"
    rm -rf "$run"
done
# 1000 flipped bytes mostly land in pixels and sounds, which any value suits; the game then
# plays as usual. Those that hit a header must be refused. Of these seeds most hit one.
refused_flips=0
for seed in 1 2 3 4 5; do
    run=$(e2e_make_rundir "$GRUBBO_RUN_DIR") || exit 1
    python3 - "$run/media/grubbo.dat" "$seed" <<'PY'
import random, sys
path, seed = sys.argv[1], int(sys.argv[2])
rng = random.Random(seed)
data = bytearray(open(path, "rb").read())
for _ in range(1000):
    data[rng.randrange(len(data))] ^= rng.randrange(1, 256)
open(path, "wb").write(data)
PY
    e2e_launch_game "$GRUBBO_BINARY" "$run"
    if e2e_wait_log '^(FATAL ERROR|Start-up complete\.$)' 30; then :; else
        e2e_fail "flipped bytes (seed $seed): neither refused nor started within 30 s"
    fi
    if grep -q '^FATAL ERROR' "$E2E_LOG"; then
        check_refusal "shipped file with 1000 flipped bytes (seed $seed)"
        refused_flips=$((refused_flips + 1))
    else
        E2E_WIN=$(xdotool search --sync --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null | head -n 1)
        e2e_close_window
        status=$(e2e_wait_exit 20) || e2e_fail "flipped bytes (seed $seed): the game did not end"
        [ "$status" = 0 ] || e2e_fail "flipped bytes (seed $seed): status $status"
        E2E_GAME_PID=
        echo "played shipped file with 1000 flipped bytes (seed $seed): no header was hit"
    fi
    rm -rf "$run"
done
[ "$refused_flips" -gt 0 ] || e2e_fail "no seed's flipped bytes hit a header"

echo "e2e_damaged_datafile: passed ($count table cases, 10 damaged copies of the shipped file)"
