# TERM, INT and HUP end the game as its close button does, on the menu and during play: the
# frame finishes, the high score file is kept whole, status 0. A second signal kills at once.
# SIGNAL_RUNS (default 20) sets how many games each signal ends in each place; SIGNALS (default
# "TERM INT HUP") which signals are sent. The two-signal case runs along with TERM.
set -euo pipefail
. "${GRUBBO_E2E_LIB:?}"

runs=${SIGNAL_RUNS:-20}
signals=${SIGNALS:-TERM INT HUP}
limit=30 # s: a failure bound only; the test waits for the game's exit, not for a time
best=1840
e2e_start_xvfb

now() { date +%s.%N; }

# Starts a game on a fresh copy of the run folder holding a known high score.
start() {
    run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
    e2e_write_hiscore "$run/grubbo.hi" "$best"
    e2e_start_game "$GRUBBO_BINARY" "$run"
}

times=$E2E_TMP/times
: >"$times"
for place in menu play; do
    for sig in $signals; do
        for i in $(seq 1 "$runs"); do
            start
            [ "$place" = menu ] || e2e_into_hen_house
            sent=$(now)
            kill -s "$sig" "$E2E_GAME_PID"
            status=$(e2e_wait_exit "$limit") || e2e_fail "SIG$sig on the $place, run $i: still running after ${limit}s"
            took=$(awk -v a="$sent" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
            [ "$status" = 0 ] || e2e_fail "SIG$sig on the $place, run $i: exit status $status"
            read -r size score < <(e2e_hiscore "$run/grubbo.hi")
            [ "$size $score" = "4 $best" ] || e2e_fail "SIG$sig on the $place, run $i: grubbo.hi holds $size bytes, score $score"
            echo "$sig $place $took" >>"$times"
            e2e_stop
        done
    done
done

# Two signals at once (both pending while the game is stopped): the first asks for the end,
# the second ends the process there and then, with the signal's own status.
two_signals() {
    start
    kill -s STOP "$E2E_GAME_PID"
    kill -s TERM "$E2E_GAME_PID"
    kill -s INT "$E2E_GAME_PID"
    kill -s CONT "$E2E_GAME_PID"
    status=$(e2e_wait_exit "$limit") || e2e_fail "a second signal did not end the game"
    case "$status" in
    130 | 143) ;;
    *) e2e_fail "after two signals the game ended with status $status, not by the signal" ;;
    esac
    e2e_stop
}
case " $signals " in
*" TERM "*) two_signals ;;
esac

sort -n -k3 "$times" | awk -v runs="$runs" '
    { t[NR] = $3 } $3 > 1 { slow++ }
    END { printf "signals_e2e: %d games ended with status 0; seconds from signal to exit: median %.2f, slowest %.2f; over a second: %d\n", NR, t[int((NR + 1) / 2)], t[NR], slow }'
echo "signals_e2e: passed"
