# F12 on a full disk: the player's folder is a small filesystem of its own (an 8 MiB tmpfs). The
# first picture is saved (a held F12 may save more than one, each replacing the last), then a
# filler takes the rest of the room; the next press gets one line with the real reason ("No
# space left on device") within 0.2 s of the press, as the game's own output shows it, the old
# picture stays whole and nothing is left behind. The game then plays on and quits as usual.
# Skipped (77) where no filesystem can be mounted.
set -euo pipefail

# A mount needs a mount namespace of the test's own: as root, or inside a user namespace.
if [ -z "${FULL_DISK_NAMESPACE:-}" ]; then
    if [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2>/dev/null; then
        FULL_DISK_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
    elif unshare -rm true 2>/dev/null; then
        FULL_DISK_NAMESPACE=1 exec unshare -rm bash "$0" "$@"
    fi
    echo "full_disk_e2e: no mount namespace can be made here: skipped"
    exit 77
fi

. "${GRUBBO_E2E_LIB:?}"
bound=0.2 # s from the press to the line

home=$E2E_TMP/home
player=$home/data/grubbo
mkdir -p "$player" "$E2E_TMP/elsewhere"
mount -t tmpfs -o size=8m,mode=0700 grubbo-full "$player" || { echo "full_disk_e2e: no tmpfs: skipped"; exit 77; }
trap 'umount "$player" 2>/dev/null || true; e2e_cleanup' EXIT
export HOME=$home XDG_DATA_HOME=$home/data

e2e_start_xvfb
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
e2e_start_game "$GRUBBO_BINARY" "$E2E_TMP/elsewhere" --datadir "$run"

e2e_step "the first picture"
e2e_screenshot "$E2E_TMP/first.bmp"
grep -qxF "Screenshot saved to $player/grubbo.bmp" "$E2E_LOG" || e2e_fail "the picture did not go to $player"
# The rest of the room goes, so that no second picture fits beside the first; the picture there
# now is the old one that must stay whole.
dd if=/dev/zero of="$player/filler" bs=4k 2>/dev/null || true
[ "$(df --output=avail -k "$player" | tail -n 1 | tr -d ' ')" -lt 1000 ] || e2e_fail "the filler left room"
cp "$player/grubbo.bmp" "$E2E_TMP/old.bmp"

e2e_step "a press with no room left"
# Sends the press and reads the game's output until the line comes: the time between is the
# time the game took, whatever the frame rate.
took=$(python3 - "$E2E_LOG" "$E2E_WIN" <<'PY'
import os, subprocess, sys, time
log, win = sys.argv[1], sys.argv[2]
def failures():
    with open(log, errors="replace") as f:
        return sum(l.startswith("Could not save the screenshot to ") for l in f)
before = failures()
start = time.monotonic()
subprocess.run(["xdotool", "key", "--window", win, "F12"], check=True, stderr=subprocess.DEVNULL)
while failures() == before:
    if time.monotonic() - start > 60:
        print("none")
        sys.exit(0)
    time.sleep(0.002)
print("%.3f" % (time.monotonic() - start))
PY
)
[ "$took" != none ] || e2e_fail "no line about the failed screenshot within 60 s"
lines=$(grep '^Could not save the screenshot to ' "$E2E_LOG")
[ "$lines" = "Could not save the screenshot to $player/grubbo.bmp: No space left on device" ] ||
    e2e_fail "the line is not one with the real reason: $lines"
awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t <= b) }' || e2e_fail "the line came ${took}s after the press"
# A frame saved while F12 was still going up may have replaced the copy since: whole means as
# long as before and still a picture.
[ "$(stat -c %s "$player/grubbo.bmp")" = "$(stat -c %s "$E2E_TMP/old.bmp")" ] &&
    [ "$(head -c 2 "$player/grubbo.bmp")" = BM ] || e2e_fail "the old picture is not whole"
left=$(ls -A "$player" | grep -vx filler)
[ "$left" = grubbo.bmp ] || e2e_fail "left in the player's folder: $left"

e2e_step "Exit"
xdotool key --window "$E2E_WIN" Escape Return 2>>"$E2E_XDOTOOL_LOG"
status=$(e2e_wait_exit 30) || e2e_fail "the game did not end after Exit"
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "full_disk_e2e: the failed press was told in ${took}s (bound ${bound}s), the old picture whole, nothing left behind"
echo "full_disk_e2e: passed"
