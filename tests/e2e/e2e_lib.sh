# End-to-end test helpers: run the real game under a private Xvfb, drive it with real key
# events and look at what it shows through its own F12 screenshot.
#
# Register a bash script with grubbo_e2e_test(name script.sh) in tests/<area>/CMakeLists.txt;
# it runs with GRUBBO_BINARY, GRUBBO_RUN_DIR and GRUBBO_E2E_LIB set, and sources this file:
#   . "${GRUBBO_E2E_LIB:?}"
#   e2e_start_xvfb
#   run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
#   e2e_start_game "$GRUBBO_BINARY" "$run"
#   e2e_key Down Return
#   e2e_screenshot "$E2E_TMP/shot.bmp"
#   read -r r g b < <(e2e_pixel "$E2E_TMP/shot.bmp" 5 300)
#
# Everything the library starts (Xvfb, the game, the scratch directory) is cleaned up when the
# script exits. A script that needs its own EXIT trap should call e2e_cleanup from it.
# Key names are xdotool's (X keysyms): Up, Down, Left, Right, Return, Escape, space, F12.

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/grubbo-e2e.XXXXXX")
E2E_XVFB_PID=
E2E_GAME_PID=
E2E_WRAPPER_PID=
E2E_GAME_DIR=
E2E_WIN=
E2E_RUNDIR=
E2E_LOG=
E2E_KEY_DELAY=${E2E_KEY_DELAY:-0.15} # seconds after each key event, so the game sees a frame
E2E_WINDOW_TITLE="Grubbo the Hog v1.1"

e2e_cleanup() {
    if [ -n "$E2E_GAME_PID" ]; then
        e2e_stop
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
        E2E_XVFB_PID=
    fi
    if [ -n "$E2E_TMP" ] && [ -d "$E2E_TMP" ]; then
        rm -rf "$E2E_TMP"
    fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Prints the message and the end of the game's output on standard error, then exits 1.
e2e_fail() {
    echo "FAIL: $*" >&2
    if [ -n "$E2E_LOG" ] && [ -f "$E2E_LOG" ]; then
        echo "--- last lines of the game's output ($E2E_LOG):" >&2
        tail -n 30 "$E2E_LOG" >&2
    fi
    exit 1
}

# Starts a private Xvfb (1280x1024x24) on a free display and exports DISPLAY for it.
e2e_start_xvfb() {
    local fdfile="$E2E_TMP/xvfb.display" i
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$fdfile" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    for i in $(seq 1 200); do
        if grep -qx '[0-9]\+' "$fdfile" 2>/dev/null; then
            export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
            return 0
        fi
        if ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
            cat "$E2E_TMP/xvfb.log" >&2
            E2E_XVFB_PID=
            e2e_fail "Xvfb did not start"
        fi
        sleep 0.05
    done
    e2e_fail "Xvfb did not report its display"
}

# Copies a run directory into the scratch area and prints the copy's path.
e2e_make_rundir() {
    local src="$1" dst
    [ -d "$src" ] || e2e_fail "no run directory at '$src'"
    dst=$(mktemp -d "$E2E_TMP/run.XXXXXX")
    cp -a "$src/." "$dst/" || e2e_fail "cannot copy '$src'"
    printf '%s\n' "$dst"
}

# Starts the game (BINARY RUNDIR [ARG...]) with RUNDIR as its working directory and the ARGs on
# its command line, its output going to the file named by E2E_LOG, without waiting for anything
# (for start-ups that are meant to fail). A small wrapper
# records the game's exit status in a file, so e2e_wait_exit works inside $(...) too.
e2e_launch_game() {
    local binary rundir i
    binary=$(realpath "$1") || e2e_fail "no game binary '$1'"
    rundir=$(realpath "$2") || e2e_fail "no run directory '$2'"
    [ -n "${DISPLAY:-}" ] || e2e_fail "no DISPLAY: call e2e_start_xvfb first"
    E2E_RUNDIR=$rundir
    E2E_GAME_DIR=$(mktemp -d "$E2E_TMP/game.XXXXXX")
    E2E_LOG=$E2E_GAME_DIR/output.log
    (
        cd "$rundir" || exit 127
        "$binary" "${@:3}" &
        echo $! >"$E2E_GAME_DIR/pid"
        status=0
        wait $! || status=$?
        echo "$status" >"$E2E_GAME_DIR/status.tmp"
        mv "$E2E_GAME_DIR/status.tmp" "$E2E_GAME_DIR/status"
    ) >"$E2E_LOG" 2>&1 &
    E2E_WRAPPER_PID=$!
    for i in $(seq 1 100); do
        [ -s "$E2E_GAME_DIR/pid" ] && break
        sleep 0.02
    done
    E2E_GAME_PID=$(cat "$E2E_GAME_DIR/pid" 2>/dev/null)
    [ -n "$E2E_GAME_PID" ] || e2e_fail "could not start '$binary'"
}

# Starts the game as e2e_launch_game does and waits (up to E2E_START_TIMEOUT seconds,
# default 30) for its window to be shown, whose id goes to E2E_WIN, and for start-up to end
# (keyboard, joystick and sound installed: the line "Start-up complete.").
e2e_start_game() {
    local timeout=${E2E_START_TIMEOUT:-30}
    e2e_launch_game "$@"
    E2E_WIN=$(timeout "$timeout" xdotool search --sync --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null | head -n 1)
    if [ -z "$E2E_WIN" ]; then
        [ ! -f "$E2E_GAME_DIR/status" ] || e2e_fail "the game ended before opening its window"
        e2e_fail "no window titled '$E2E_WINDOW_TITLE' within ${timeout}s"
    fi
    e2e_wait_log '^Start-up complete\.$' "$timeout" || e2e_fail "start-up did not finish within ${timeout}s"
    sleep "${E2E_SETTLE:-0.3}"
    [ ! -f "$E2E_GAME_DIR/status" ] || e2e_fail "the game ended right after starting"
}

# Waits up to SECONDS (default 10) for a message box of the game (allegro_message shows one
# through xmessage) and dismisses it with Return; returns 1 when none appeared.
e2e_dismiss_message() {
    local seconds="${1:-10}" box
    box=$(timeout "$seconds" xdotool search --sync --class xmessage 2>/dev/null | head -n 1)
    [ -n "$box" ] || return 1
    sleep 0.2
    xdotool key --window "$box" Return 2>/dev/null || true
    return 0
}

# Asks the game's window to close, as a window manager's close button does.
e2e_close_window() {
    [ -x "${E2E_CLOSE_WINDOW:-}" ] || e2e_fail "E2E_CLOSE_WINDOW does not name the close tool"
    "$E2E_CLOSE_WINDOW" "$E2E_WIN" || e2e_fail "could not ask the window to close"
}

# Waits up to SECONDS for a line of the game's output matching the extended regex PATTERN.
e2e_wait_log() {
    local pattern="$1" seconds="${2:-10}" end
    end=$(($(date +%s) + seconds))
    while [ "$(date +%s)" -le "$end" ]; do
        grep -Eq -- "$pattern" "$E2E_LOG" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Presses and releases each key in turn, sent to the game's window.
e2e_key() {
    local k
    for k in "$@"; do
        xdotool key --window "$E2E_WIN" "$k" || e2e_fail "xdotool could not send '$k'"
        sleep "$E2E_KEY_DELAY"
    done
}

# Holds and releases keys (held keys are what the pig's running and jumping read).
e2e_keydown() {
    xdotool keydown --window "$E2E_WIN" "$@" || e2e_fail "xdotool could not press '$*'"
    sleep "$E2E_KEY_DELAY"
}
e2e_keyup() {
    xdotool keyup --window "$E2E_WIN" "$@" || e2e_fail "xdotool could not release '$*'"
    sleep "$E2E_KEY_DELAY"
}

# Prints the width and height of the game's window.
e2e_window_size() {
    xdotool getwindowgeometry --shell "$E2E_WIN" | awk -F= '$1=="WIDTH"{w=$2} $1=="HEIGHT"{h=$2} END{print w, h}'
}

# Holds F12 until the game has written a fresh grubbo.bmp, then copies it to OUT.
# OUT ending in .png is converted to PNG; anything else gets the BMP as it is.
e2e_screenshot() {
    local out="$1" shot="$E2E_RUNDIR/grubbo.bmp" i size last=-1
    rm -f "$shot"
    xdotool keydown --window "$E2E_WIN" F12 || e2e_fail "xdotool could not press F12"
    for i in $(seq 1 300); do
        [ -s "$shot" ] && break
        sleep 0.05
    done
    xdotool keyup --window "$E2E_WIN" F12 || true
    [ -s "$shot" ] || e2e_fail "F12 wrote no grubbo.bmp"
    # Holding F12 rewrites the file every frame: wait until the last write is done.
    for i in $(seq 1 100); do
        sleep 0.2
        size=$(stat -c %s "$shot" 2>/dev/null || echo 0)
        [ "$size" = "$last" ] && break
        last=$size
    done
    case "$out" in
    *.png | *.PNG) _e2e_image topng "$shot" "$out" || e2e_fail "cannot convert the screenshot" ;;
    *) cp "$shot" "$out" || e2e_fail "cannot copy the screenshot" ;;
    esac
}

# Prints "R G B" of pixel (X, Y), y from the top, of a BMP (24 or 32 bit) or of a PNG this
# library wrote.
e2e_pixel() {
    _e2e_image pixel "$1" "$2" "$3"
}

# Prints "WIDTH HEIGHT" of such an image.
e2e_image_size() {
    _e2e_image size "$1"
}

# Waits up to SECONDS (default 10) for the game to end and prints its exit status (0 to 255;
# -1 from the game shows as 255); returns 1, printing nothing, when it is still running then.
e2e_wait_exit() {
    local seconds="${1:-10}" end
    end=$(($(date +%s) + seconds))
    while [ ! -f "$E2E_GAME_DIR/status" ]; do
        [ "$(date +%s)" -gt "$end" ] && return 1
        sleep 0.1
    done
    cat "$E2E_GAME_DIR/status"
}

# Ends the game if it still runs (TERM, then KILL after 3 seconds).
e2e_stop() {
    local i
    [ -n "$E2E_GAME_PID" ] || return 0
    if [ ! -f "$E2E_GAME_DIR/status" ]; then
        kill "$E2E_GAME_PID" 2>/dev/null || true
        for i in $(seq 1 30); do
            [ -f "$E2E_GAME_DIR/status" ] && break
            sleep 0.1
        done
        [ -f "$E2E_GAME_DIR/status" ] || kill -9 "$E2E_GAME_PID" 2>/dev/null || true
    fi
    { wait "$E2E_WRAPPER_PID"; } 2>/dev/null || true
    E2E_GAME_PID=
    E2E_WRAPPER_PID=
}

# Image reading and PNG writing with nothing but python3's standard library.
_e2e_image() {
    python3 - "$@" <<'EOF'
import struct, sys, zlib

def read_bmp(data):
    if data[:2] != b"BM":
        raise ValueError("not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits not in (24, 32):
        raise ValueError("unsupported BMP depth %d" % bits)
    top_down = h < 0
    h = abs(h)
    bpp = bits // 8
    stride = (w * bpp + 3) & ~3
    def pixel(x, y):
        row = y if top_down else h - 1 - y
        p = offset + row * stride + x * bpp
        b, g, r = data[p], data[p + 1], data[p + 2]
        return r, g, b
    return w, h, pixel

def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or ctype not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB/RGBA PNG files are supported")
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[p]; line = bytearray(raw[p + 1:p + 1 + stride]); p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(line); prev = line
    def pixel(x, y):
        q = x * bpp
        return rows[y][q], rows[y][q + 1], rows[y][q + 2]
    return w, h, pixel

def read_image(path):
    with open(path, "rb") as f:
        data = f.read()
    return read_png(data) if data[:4] == b"\x89PNG" else read_bmp(data)

def write_png(path, w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixel(x, y))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))

try:
    op = sys.argv[1]
    w, h, pixel = read_image(sys.argv[2])
    if op == "pixel":
        x, y = int(sys.argv[3]), int(sys.argv[4])
        if not (0 <= x < w and 0 <= y < h):
            raise ValueError("pixel (%d, %d) outside the %d x %d image" % (x, y, w, h))
        print(*pixel(x, y))
    elif op == "size":
        print(w, h)
    elif op == "topng":
        write_png(sys.argv[3], w, h, pixel)
except (OSError, ValueError, IndexError, struct.error, zlib.error) as e:
    print("e2e image: %s" % e, file=sys.stderr)
    sys.exit(1)
EOF
}
