#!/bin/bash
# Replays through the real binary: a level played is recorded and kept (the last run, the
# level's best); "grubbo --replay" plays it again to the same end (time, position, score, food
# eaten); damaged, cut, foreign and unreadable replays are refused with one line and status 2;
# a second run shows the ghost of the best one, and with the setting off ([play] ghost = no in
# the settings file) it does not.
# With REPLAY_SHOTS set to a folder, the ghost's screenshots are kept there as PNG files.
set -u
if [ ! -f "$GRUBBO_RUN_DIR/media/grubbo.dat" ]; then
    echo "replay test skipped: this build has no content (GRUBBO_CONTENT=OFF)"
    exit 77
fi
. "${GRUBBO_E2E_LIB:?}"

e2e_step "prepare the run directory"
e2e_start_xvfb
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
# A flat field of 750 columns (3000 px) with food along it, for all three areas: a run with the
# right arrow held takes a few seconds, and nothing lies near the start. The ground is at the
# height the pig starts at, so the view is still from the first frame on.
python3 - "$run" <<'PY'
import struct, sys
cols = 750
food = [(400 + 200 * i, -32, i % 4) for i in range(12)]
out = struct.pack("<8i", cols, len(food), 0, 0, 0, 0, 0, 0)
out += b"".join(struct.pack("<2i", 0, 0) for _ in range(cols))
out += b"".join(struct.pack("<3i", *f) for f in food)
out += struct.pack("<i", 0)
for n in range(3):
    open(f"{sys.argv[1]}/level{n:02d}.map", "wb").write(out)
PY
rm -f "$run"/*.replay

start_playing() { # until the play screen records its first frame
    local n
    for n in $(seq 1 40); do
        e2e_key Return
        if grep -q '^Recording the run of level0[0-2]\.map$' "$E2E_LOG"; then
            return 0
        fi
    done
    e2e_fail "play did not start after 40 presses of Return"
}

e2e_step "a recorded run"
e2e_start_game "$GRUBBO_BINARY" "$run"
start_playing
e2e_keydown Right
e2e_wait_log '^Run recorded: ' "$E2E_TIMEOUT" || e2e_fail "the run was not recorded"
e2e_keyup Right
recorded=$(sed -n 's/^Run recorded: level0[0-2]\.map //p' "$E2E_LOG" | head -n 1)
level=$(sed -n 's/^Run recorded: \(level0[0-2]\)\.map .*/\1/p' "$E2E_LOG" | head -n 1)
echo "recorded: $level $recorded"
case "$recorded" in
"level complete at "*) ;;
*) e2e_fail "the run did not end at the level's end: $recorded" ;;
esac
[ -s "$run/last.replay" ] || e2e_fail "no last.replay"
[ -s "$run/best-$level.replay" ] || e2e_fail "no best-$level.replay"
cmp -s "$run/last.replay" "$run/best-$level.replay" || e2e_fail "the first finish is not the best"
cp "$run/last.replay" "$E2E_TMP/run.replay"
e2e_stop

e2e_step "the run played again"
e2e_start_game "$GRUBBO_BINARY" "$run" --replay "$E2E_TMP/run.replay"
e2e_wait_log '^Replay ended: ' "$E2E_TIMEOUT" || e2e_fail "the replay did not end"
replayed=$(sed -n 's/^Replay ended: //p' "$E2E_LOG")
echo "replayed: $replayed"
[ "$replayed" = "$recorded, as recorded" ] || e2e_fail "the replay ended as '$replayed', the run as '$recorded'"
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "the game did not end after the replay"
[ "$status" = 0 ] || e2e_fail "the replay ended with status $status"
cmp -s "$run/last.replay" "$E2E_TMP/run.replay" || e2e_fail "playing a replay changed the last replay"

e2e_step "Escape ends a replay"
e2e_start_game "$GRUBBO_BINARY" "$run" --replay "$E2E_TMP/run.replay"
e2e_wait_log '^Replay started: ' || e2e_fail "the replay did not start"
e2e_key Escape
e2e_wait_log '^Replay stopped\.$' || e2e_fail "Escape did not stop the replay"
status=$(e2e_wait_exit "$E2E_TIMEOUT") || e2e_fail "the game did not end after Escape"
[ "$status" = 0 ] || e2e_fail "the stopped replay ended with status $status"

e2e_step "damaged replays"
good=$E2E_TMP/run.replay
bad=$E2E_TMP/bad
mkdir -p "$bad"
python3 - "$good" "$bad" "$GRUBBO_RUN_DIR/demos/level00.replay" <<'PY'
import os, struct, sys
good, bad, demo = sys.argv[1], sys.argv[2], sys.argv[3]
b = open(good, "rb").read()
def fnv(data):
    h = 2166136261
    for c in data:
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return h
def mend(d):
    return d[:-4] + struct.pack("<I", fnv(d[:-4]))
def field(d, i, v, fmt="<i"):
    return d[:4 * i] + struct.pack(fmt, v) + d[4 * i + 4:]
cases = {
    "empty": b"",
    "text": b"not a replay at all\n",
    "header-cut": b[:40],
    "frames-cut": b[:len(b) // 2],
    "last-byte-missing": b[:-1],
    "byte-more": b + b"\0",
    "bit-flipped": b[:100] + bytes([b[100] ^ 4]) + b[101:],
    "frame-count-huge": field(b, 18, 2**30),
    "later-format": mend(field(b, 1, 9)),
    "step-nan": mend(field(b, 19, float("nan"), "<f")),
    "other-play": mend(field(b, 2, struct.unpack_from("<i", b, 8)[0] ^ 1)),
}
for name, data in cases.items():
    open(os.path.join(bad, name + ".replay"), "wb").write(data)
# A demo of the shipped hen house, where this folder's level00.map is another level.
open(os.path.join(bad, "other-level.replay"), "wb").write(open(demo, "rb").read())
PY
mkdir "$bad/a-folder.replay"
mkfifo "$bad/a-fifo.replay"
cases="empty text header-cut frames-cut last-byte-missing byte-more bit-flipped frame-count-huge
       later-format step-nan other-play other-level a-folder a-fifo missing"
printf '| replay | status | lines | message |\n|---|---|---|---|\n' >"$E2E_TMP/table.md"
for c in $cases; do
    file=$bad/$c.replay
    status=0
    (cd "$run" && timeout 60 "$GRUBBO_BINARY" --replay "$file") >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt" || status=$?
    lines=$(wc -l <"$E2E_TMP/err.txt")
    printf '| %s | %s | %s | %s |\n' "$c" "$status" "$lines" "$(head -n 1 "$E2E_TMP/err.txt" | sed "s|$bad/||")" >>"$E2E_TMP/table.md"
    [ "$status" = 2 ] || e2e_fail "$c: status $status, not 2 ($(cat "$E2E_TMP/err.txt"))"
    [ "$lines" = 1 ] || e2e_fail "$c: $lines lines on standard error, not one"
    [ ! -s "$E2E_TMP/out.txt" ] || e2e_fail "$c: the game said more: $(cat "$E2E_TMP/out.txt")"
done
cat "$E2E_TMP/table.md"

# The pig waits at the left edge (the left arrow held) while its best run goes on: the ghost
# runs off to the right, where nothing else moves before the chaser drops in at 3 s. Screens
# are compared with the first one of the run, right of the pig and below the HUD, until the
# arrow pointing at the chaser (held above the level, then falling) turns.

second_run() { # NAME: plays a second run holding Left, taking pictures until the ghost shows;
    # seen is 1 when it did
    local name=$1 shots=0 d
    seen=0
    start_playing
    e2e_keydown Left
    e2e_screenshot "$E2E_TMP/$name-start.bmp"
    while ! grep -q '^Game over' "$E2E_LOG" && [ "$shots" -lt 400 ]; do
        e2e_screenshot "$E2E_TMP/$name.bmp"
        shots=$((shots + 1))
        d=$(e2e_changed_pixels "$E2E_TMP/$name-start.bmp" "$E2E_TMP/$name.bmp" 140 140 800 540)
        if [ "$d" -gt 300 ]; then
            seen=1
            break
        fi
        [ "$(e2e_changed_pixels "$E2E_TMP/$name-start.bmp" "$E2E_TMP/$name.bmp" 340 90 460 150)" -eq 0 ] ||
            break
    done
    e2e_keyup Left
}

e2e_step "the ghost of the best run"
# The ghost leaves the screen a couple of seconds of play after the level starts, and a loaded
# machine may spend those on the keys that start it: a run that saw the chaser come first is
# tried again, up to three runs in all.
for attempt in 1 2 3; do
    e2e_start_game "$GRUBBO_BINARY" "$run"
    second_run ghost
    e2e_stop
    [ "$seen" = 0 ] || break
    echo "replays: run $attempt saw the chaser come before the ghost showed"
done
[ "$seen" = 1 ] || e2e_fail "no ghost seen before the chaser came, in three runs"

cmp -s "$run/best-$level.replay" "$E2E_TMP/run.replay" || e2e_fail "a run that did not finish replaced the best"
cmp -s "$run/last.replay" "$E2E_TMP/run.replay" && e2e_fail "the second run is not the last replay"

e2e_step "no ghost with the setting off"
printf '[play]\nghost = no\n' >"$run/grubbo.cfg"
e2e_start_game "$GRUBBO_BINARY" "$run"
second_run noghost
[ "$seen" = 0 ] || e2e_fail "a ghost was seen with the setting off"
e2e_stop
if [ -n "${REPLAY_SHOTS:-}" ]; then
    mkdir -p "$REPLAY_SHOTS"
    convert "$E2E_TMP/ghost.bmp" "$REPLAY_SHOTS/ghost.png"
    convert "$E2E_TMP/noghost.bmp" "$REPLAY_SHOTS/no-ghost.png"
    cp "$E2E_TMP/table.md" "$REPLAY_SHOTS/damaged-replays.md"
fi
echo "replays: recorded, replayed alike, damaged ones refused, the ghost seen and turned off"
