#!/bin/bash
# The real game, started as a player would, with ALSA writing its sound to a file: it must name
# the software synthesiser as its MIDI driver and the first song must be heard; with a patch set
# that cannot play, it says so and keeps the sound effects.
. "${GRUBBO_E2E_LIB:?}"

capture="$E2E_TMP/capture.raw"
cat >"$E2E_TMP/asound.conf" <<CONF
pcm.!default { type file; slave.pcm "null"; file "$capture"; format "raw" }
pcm.null { type null }
CONF
export ALSA_CONFIG_PATH="$E2E_TMP/asound.conf"
# A player whose own Allegro settings turn MIDI off and point at patches that are not there.
mkdir -p "$E2E_TMP/home"
printf '[sound]\nmidi_card = 0\npatches = /nonexistent/patches.dat\n' >"$E2E_TMP/home/.allegrorc"
export HOME="$E2E_TMP/home"

e2e_start_xvfb
run=$(e2e_make_rundir "${GRUBBO_RUN_DIR:?}")
e2e_start_game "${GRUBBO_BINARY:?}" "$run"

e2e_wait_log '^MIDI driver:' 10 || e2e_fail "the game printed no MIDI driver"
grep -Eq '^Digital sound driver: ' "$E2E_LOG" || e2e_fail "the game printed no digital sound driver"
grep -Eq '^MIDI driver: DIGMID$' "$E2E_LOG" || e2e_fail "the MIDI driver is not DIGMID"

# The capture does not run in step with the clock, so only loudness is judged, never timing:
# the test waits for the first loud samples, however long a loaded machine takes to play them.
loud() {
    python3 - "$capture" <<'PY'
import sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    sys.exit(1)
loudest = max((abs(int.from_bytes(data[i:i + 2], "little") - 0x8000) for i in range(0, len(data) - 1, 2)), default=0)
if loudest > 1000:
    print("loudest captured sample: %d of 32767" % loudest)
sys.exit(0 if loudest > 1000 else 1)
PY
}
e2e_step "hear the first song"
e2e_wait_for "$E2E_TIMEOUT" loud || e2e_fail "the sound capture stayed silent for ${E2E_TIMEOUT}s"
e2e_stop
echo "PASS: DIGMID plays the first song"

# The data folder's name goes into Allegro's settings text, line by line: a name with a line
# break in it must still find the patches.
e2e_step "a data folder whose name holds a line break"
odd="$E2E_TMP/data
folder"
cp -a "$run" "$odd"
mkdir -p "$E2E_TMP/elsewhere"
rm -f "$capture"
e2e_start_game "$GRUBBO_BINARY" "$E2E_TMP/elsewhere" --datadir "$odd"
e2e_wait_log '^MIDI driver:' 10 || e2e_fail "the game printed no MIDI driver"
grep -Eq '^MIDI driver: DIGMID$' "$E2E_LOG" || e2e_fail "the MIDI driver is not DIGMID: $(grep '^music is off' "$E2E_LOG")"
e2e_wait_for "$E2E_TIMEOUT" loud || e2e_fail "the sound capture stayed silent for ${E2E_TIMEOUT}s"
e2e_stop
rm -rf "$odd"
echo "PASS: a data folder with a line break in its name plays the first song"

# Patch sets that cannot play: one line says the music is off, and the sound effects still
# work: with no music, whatever is heard in play (the jump, a pick-up) is a sound effect.
loudest() {
    python3 - "$1" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
a = array.array("H", data[:len(data) // 2 * 2])  # unsigned 16-bit, 0x8000 is silence
print(max(max(a) - 0x8000, 0x8000 - min(a)) if a else 0)
PY
}
while IFS='|' read -r what make expect; do
    run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
    rm -rf "$run/patches"
    mkdir -p "$run/patches"
    (cd "$run/patches" && eval "$make")
    rm -f "$capture"
    e2e_start_game "$GRUBBO_BINARY" "$run"
    e2e_wait_log '^MIDI driver:' 10 || e2e_fail "$what: the game printed no MIDI driver"
    grep -Eq "^music is off: .*$expect" "$E2E_LOG" || e2e_fail "$what: no line 'music is off: ...$expect'"
    [ "$(grep -c '^music is off' "$E2E_LOG")" = 1 ] || e2e_fail "$what: more than one 'music is off' line"
    grep -Eq '^MIDI driver: none$' "$E2E_LOG" || e2e_fail "$what: a MIDI driver was started"
    grep -Eq '^Digital sound driver: none$' "$E2E_LOG" && e2e_fail "$what: the sound effects are off too"
    e2e_key Return space space space space space space space space Return
    e2e_wait_log '^Opening level file level00\.map$' 10 || e2e_fail "$what: the hen house was not loaded"
    e2e_key space space space space space
    e2e_keydown space # held until something is heard: the capture runs at its own pace
    for i in $(seq 1 100); do
        [ "$(loudest "$capture")" -gt 1000 ] && break
        sleep 0.1
    done
    e2e_keyup space
    e2e_stop
    heard=$(loudest "$capture")
    [ "$heard" -gt 1000 ] || e2e_fail "$what: the jump was not heard ($heard)"
    echo "PASS: $what: music off, the jump heard ($heard)"
done <<'CASES'
a directory in place of the index|mkdir default.cfg|default.cfg is a directory
an index naming missing patches|printf '1 /nonexistent/piano.pat\n' >default.cfg|/nonexistent/piano.pat is missing
an empty index|: >default.cfg|names no patches
a garbage index|printf '\x01\x02garbage\xff\n' >default.cfg|line 1 is not
an index naming a file that is no patch|printf '1 %s\n' "$PWD/../media/piggies.mid" >default.cfg|is not a patch file
a damaged patch datafile|printf 'slh.ALL.\x00\x00\x00\x05prop' >patches.dat|patches.dat (is cut short|holds no patches)
CASES
