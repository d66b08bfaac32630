# Links planted by others, the real game run by an unprivileged player (nobody, through setpriv,
# when the test runs as root): the victim, a file of the player's, keeps every byte.
#   screenshot  a folder others may write (mode 777, not sticky): the old predictable temporary
#               name grubbo.part<PID>.bmp, and grubbo.bmp itself, made links to the victim; F12
#               saves a new picture and the links point at an untouched victim
#   score       a read-only player's folder whose grubbo.hi is a link to the victim
#   run folder  a read-only folder holding the data, whose grubbo.hi is a link to the victim:
#               no run folder, so the player's own folder gets the score
set -euo pipefail
. "${GRUBBO_E2E_LIB:?}"

if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "links_e2e: no setpriv to become a player: skipped"; exit 77; }
    as_player="setpriv --reuid=65534 --regid=65534 --clear-groups --"
    owner=65534:65534
else
    as_player=
    owner=$(id -u):$(id -g)
fi
chmod 755 "$E2E_TMP"
e2e_start_xvfb

# The game copied where the player may run it, started through a wrapper that becomes the
# player (exec all the way, so E2E_GAME_PID is the game's).
game=$E2E_TMP/grubbo
cp "$GRUBBO_BINARY" "$game"
home=$E2E_TMP/home
mkdir -p "$home/data"
chown -R "$owner" "$home"
cat >"$E2E_TMP/player.sh" <<EOF
#!/bin/sh
exec $as_player env HOME="$home" XDG_DATA_HOME="$home/data" "$game" "\$@"
EOF
chmod 755 "$E2E_TMP/player.sh"

victim=$home/notes.txt
fresh_victim() {
    python3 -c 'import sys; open(sys.argv[1], "w").write(("My notes. " * 190)[:1892])' "$victim"
    chown "$owner" "$victim"
    chmod 644 "$victim"
    cp "$victim" "$E2E_TMP/victim.orig"
}
victim_whole() { cmp -s "$victim" "$E2E_TMP/victim.orig" || e2e_fail "$1: the victim lost its bytes ($(stat -c %s "$victim") left)"; }
quit() { # keys sent without waiting for a screenshot: a read-only folder takes none
    xdotool key --window "$E2E_WIN" Escape Return 2>>"$E2E_XDOTOOL_LOG"
    local status
    status=$(e2e_wait_exit 30) || e2e_fail "$1: the game did not end after Exit"
    [ "$status" = 0 ] || e2e_fail "$1: exit status $status"
    E2E_GAME_PID=
}

e2e_step "screenshot"
fresh_victim
shared=$E2E_TMP/shared
mkdir "$shared"
cp -a "$GRUBBO_RUN_DIR/." "$shared/"
chmod 777 "$shared" # anyone may make files here, and nothing protects links (not sticky)
ln -s "$victim" "$shared/grubbo.bmp"
e2e_start_game "$E2E_TMP/player.sh" "$shared"
[ "$(stat -c %u /proc/"$E2E_GAME_PID")" = "${owner%%:*}" ] || e2e_fail "the game does not run as the player"
ln -s "$victim" "$shared/grubbo.part$E2E_GAME_PID.bmp" # planted once the process id is known
e2e_screenshot "$E2E_TMP/shot.bmp"
victim_whole "screenshot"
[ -f "$shared/grubbo.bmp" ] && [ ! -L "$shared/grubbo.bmp" ] || e2e_fail "grubbo.bmp is not a file of its own"
[ "$(stat -c %s "$shared/grubbo.bmp")" = 1440054 ] || e2e_fail "grubbo.bmp is not the whole picture"
quit "screenshot"
victim_whole "screenshot, after the game"
echo "links_e2e: screenshot: the victim kept its $(stat -c %s "$victim") bytes"

e2e_step "score in a read-only player's folder"
fresh_victim
mkdir -p "$home/data/grubbo"
ln -sfn "$victim" "$home/data/grubbo/grubbo.hi"
chown -h "$owner" "$home/data/grubbo" "$home/data/grubbo/grubbo.hi"
chmod 555 "$home/data/grubbo"
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
chmod -R a+rX "$run"
mkdir -p "$E2E_TMP/elsewhere"
e2e_start_game "$E2E_TMP/player.sh" "$E2E_TMP/elsewhere" --datadir "$run"
quit "score"
victim_whole "score"
[ -L "$home/data/grubbo/grubbo.hi" ] || e2e_fail "the link was replaced in a read-only folder"
chmod 755 "$home/data/grubbo"
rm -f "$home/data/grubbo/grubbo.hi"
echo "links_e2e: score: the victim kept its $(stat -c %s "$victim") bytes"

e2e_step "score in a read-only folder holding the data"
fresh_victim
readonly=$E2E_TMP/readonly
mkdir "$readonly"
cp -a "$GRUBBO_RUN_DIR/." "$readonly/"
ln -s "$victim" "$readonly/grubbo.hi"
chmod -R a+rX "$readonly"
chmod 755 "$readonly" # the player cannot write here
e2e_start_game "$E2E_TMP/player.sh" "$readonly"
grep -q "^Data folder: $readonly (not a run folder: the player cannot write there)$" "$E2E_LOG" ||
    e2e_fail "the read-only folder was taken for a run folder: $(grep -m1 '^Data folder' "$E2E_LOG" || echo no data folder line)"
quit "run folder"
victim_whole "run folder"
read -r size score < <(e2e_hiscore "$home/data/grubbo/grubbo.hi") || e2e_fail "no score in the player's folder"
[ "$size" = 4 ] || e2e_fail "the player's grubbo.hi holds $size bytes"
echo "links_e2e: read-only run folder: the player's folder kept the score, the victim its $(stat -c %s "$victim") bytes"
echo "links_e2e: passed"
