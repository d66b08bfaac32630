# Helpers of the settings tests (sourced after the end-to-end library).

# The menus are compared picture for picture: no demo may start on a title left alone for long
# on a slow machine.
export GRUBBO_ATTRACT_SECONDS=3600

# The value of one setting in the run folder's settings file.
settings_value() { # NAME
    sed -n "s/^$1 = //p" "$run/grubbo.cfg" | head -n 1
}
settings_saved() { # LINE: the settings file holds the line
    grep -qxF "$1" "$run/grubbo.cfg" 2>/dev/null
}

# True when two menu screenshots show the same menu: the same size, and the same pixels below
# the frame-rate counter.
settings_same_menu() { # A B
    python3 - "$1" "$2" <<'PY'
import struct, sys
def load(path):
    data = open(path, "rb").read()
    off = struct.unpack_from("<I", data, 10)[0]
    w, h, _, bits = struct.unpack_from("<iiHH", data, 18)
    stride = (w * (bits // 8) + 3) & ~3
    rows = [data[off + r * stride:off + (r + 1) * stride] for r in range(abs(h))]
    return w, abs(h), rows if h < 0 else rows[::-1]
wa, ha, a = load(sys.argv[1])
wb, hb, b = load(sys.argv[2])
sys.exit(0 if (wa, ha) == (wb, hb) and a[30:] == b[30:] else 1)
PY
}

# Presses KEY on an item that opens the display anew (the shape, full screen): waits for the
# new display to be set up (its frame pacing chosen, the last step), finds its window again (it
# may be a new one) and waits for a frame of it.
settings_display_key() { # KEY
    local before
    before=$(grep -c '^Frame pacing:' "$E2E_LOG")
    _e2e_to_window key "$1" || e2e_fail "key $1: xdotool could not send it"
    e2e_wait_for 60 _settings_reopened "$before" || e2e_fail "key $1: the display did not open again"
    e2e_sync "key $1"
}
_settings_reopened() { # COUNT
    [ "$(grep -c '^Frame pacing:' "$E2E_LOG")" -gt "$1" ] && _e2e_find_window && [ -n "$E2E_WIN" ]
}
