#!/bin/bash
# The real game, started as a player would, with ALSA writing its sound to a file: it must name
# the software synthesiser as its MIDI driver and the first song must be heard.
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

# The capture does not run in step with the clock, so only loudness is judged, never timing.
sleep 4
e2e_stop
[ -s "$capture" ] || e2e_fail "nothing was written to the sound capture"
python3 - "$capture" <<'PY' || e2e_fail "the captured sound is silent"
import sys
data = open(sys.argv[1], "rb").read()
loudest = max((abs(int.from_bytes(data[i:i + 2], "little") - 0x8000) for i in range(0, len(data) - 1, 2)), default=0)
print("loudest captured sample: %d of 32767" % loudest)
sys.exit(0 if loudest > 1000 else 1)
PY
echo "PASS: DIGMID plays the first song"
