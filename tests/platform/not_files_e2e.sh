# Things that are not files where the game reads one: a FIFO with no writer, a folder, a
# device and a link to nothing, in place of the high score, a font, a level, the patch set, a
# song and the datafile. Each is refused as a damaged file of its kind is, or read as designed;
# never a hang (a FIFO used to block the game in open() for ever). One game per row, on its own
# copy of the run folder. NOT_FILE_TARGETS (default: all) picks the files.
set -euo pipefail
. "${GRUBBO_E2E_LIB:?}"

targets=${NOT_FILE_TARGETS:-score font level patches song datafile}
limit=30 # s without progress: a failure bound only
export E2E_START_TIMEOUT=$limit

e2e_start_xvfb
patchset=patches/patches.dat # from a SoundFont; else the freepats index
[ -e "$GRUBBO_RUN_DIR/$patchset" ] || patchset=patches/default.cfg

declare -A file=(
    [score]=grubbo.hi [font]=fonts/vinet.ttf [level]=level01.map [patches]=$patchset
    [song]=media/piggies.mid [datafile]=media/grubbo.dat
)
declare -A reason=(
    [fifo]="it is a FIFO \(a named pipe\), not a file" [folder]="it is a folder, not a file"
    [device]="it is a device, not a file" [dangling]="it is a link to nothing"
)

# Puts a KIND where PATH (in the run folder) was.
plant() { # KIND PATH
    rm -rf "${2:?}"
    case $1 in
    fifo) mkfifo "$2" ;;
    folder) mkdir "$2" ;;
    device) mknod "$2" c 1 5 2>/dev/null || ln -s /dev/zero "$2" ;; # a node of its own as root
    dangling) ln -s gone "$2" ;;
    esac
}

exit_from_menu() {
    e2e_key Escape Return
    local status
    status=$(e2e_wait_exit "$limit") || e2e_fail "the game did not end after Exit"
    [ "$status" = 0 ] || e2e_fail "exit status $status after Exit"
}

refused_at_start() { # PATTERN: a message box, the line, status 255
    e2e_launch_game "$GRUBBO_BINARY" "$run"
    e2e_dismiss_message "$limit" || e2e_fail "no message box"
    local status
    status=$(e2e_wait_exit "$limit") || e2e_fail "the game kept running after the message"
    [ "$status" = 255 ] || e2e_fail "exit status $status, not 255"
    e2e_wait_log "$1" 1 || e2e_fail "no line '$1': $(grep -E 'ERROR|Error' "$E2E_LOG" | head -n 3)"
    E2E_GAME_PID=
}

for target in $targets; do
    for kind in fifo folder device dangling; do
        e2e_step "$kind for the $target (${file[$target]})"
        run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
        plant "$kind" "$run/${file[$target]}"
        case $target in
        score) # read as no score; the menu shows 0 and the game plays on
            e2e_start_game "$GRUBBO_BINARY" "$run"
            grep -qx 'High score 0 (grubbo.hi)' "$E2E_LOG" || e2e_fail "the score was not read as 0"
            exit_from_menu
            outcome="read as no score"
            ;;
        font)
            refused_at_start "^FATAL ERROR: Could not load the font \"fonts/vinet\.ttf\": ${reason[$kind]}\.$"
            outcome="refused, status 255"
            ;;
        datafile) # no run folder without its datafile: the data is looked for elsewhere
            refused_at_start "^FATAL ERROR: Could not find the game's data"
            outcome="refused, status 255"
            ;;
        level) # the horse pastures chosen: refused with a message, the menu instead of play
            e2e_start_game "$GRUBBO_BINARY" "$run"
            e2e_key Return space space space space space space space space Down
            xdotool key --window "$E2E_WIN" Return 2>>"$E2E_XDOTOOL_LOG"
            e2e_dismiss_message "$limit" || e2e_fail "no message box for the refused level"
            e2e_wait_log "^Error reading level01\.map: ${reason[$kind]}$" 1 ||
                e2e_fail "no line gives the reason: $(grep '^Error reading' "$E2E_LOG")"
            exit_from_menu
            outcome="refused, the menu instead of play"
            ;;
        patches)
            e2e_start_game "$GRUBBO_BINARY" "$run"
            e2e_wait_log "^music is off: .*${file[$target]} (is missing|is a directory|is not a plain file)" 1 ||
                e2e_fail "no line says the music is off: $(grep '^music is off' "$E2E_LOG")"
            exit_from_menu
            outcome="music off, the game plays on"
            ;;
        song)
            e2e_start_game "$GRUBBO_BINARY" "$run"
            e2e_wait_log "^Error reading media/piggies\.mid: ${reason[$kind]}$" 1 ||
                e2e_fail "no line names the song: $(grep '^Error reading' "$E2E_LOG")"
            exit_from_menu
            outcome="skipped, the game plays on"
            ;;
        esac
        echo "not_files_e2e: $(printf '%-9s %-8s' "$target" "$kind") $outcome"
        rm -rf "$run"
    done
done
echo "not_files_e2e: passed"
