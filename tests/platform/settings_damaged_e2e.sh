#!/bin/bash
# Settings files that are damaged, unreadable or partly wrong: the game starts with the
# defaults for what is wrong and names the file and the setting in one line. A settings folder
# that takes no file keeps the game playing and is told once. A damaged ~/.allegrorc (bytes on
# which Allegro's own reader loops for ever) is left out, in one line.
set -u
. "${GRUBBO_E2E_LIB:?}"
. "$(dirname "$0")/settings_e2e_lib.sh"

e2e_start_xvfb
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/config XDG_DATA_HOME=$E2E_TMP/home/data
mkdir -p "$HOME"
run=$(e2e_make_rundir "$GRUBBO_RUN_DIR")
rm -rf "$run/grubbo.cfg"

e2e_step "the defaults"
e2e_start_game "$GRUBBO_BINARY" "$run"
e2e_screenshot "$E2E_TMP/default.bmp"
e2e_key Escape Return
e2e_wait_exit 30 >/dev/null || e2e_fail "the game did not quit"

# NAME | the file (printf format; DIR for a folder) | the lines expected after "Settings file
# grubbo.cfg: " (extended regexes, "@" between them) | a piece of the line that says what was
# read, or DEFAULT when the menu must be the default one
cases=(
    'junk|\375\226\200\227\270\275 junk\n|not UTF-8 text at byte 0; the defaults are used|DEFAULT'
    'truncated|[volume]\nmusic = 45\n[display]\nfullsc|\[display\] fullsc: no such setting; ignored|music 45%, sound 100%, window, standard shape'
    'a directory|DIR|it is a folder, not a file; the defaults are used|DEFAULT'
    'wrong types|[volume]\nmusic = loud\nsound = 81\n[display]\nfullscreen = maybe\n|\[volume\] music = loud: not a whole number from 0 to 100; 75 is used@\[display\] fullscreen = maybe: neither yes nor no; no is used|music 75%, sound 81%, window, standard shape'
    'out of range|[volume]\nmusic = 150\n[display]\nshape = wide\nscale = 99\n|\[volume\] music = 150: not a whole number from 0 to 100; 75 is used@\[display\] scale = 99: not auto or a number from 0\.25 to 8; auto is used|music 75%, sound 100%, window, wide shape'
    'unknown keys|[volume]\nloudness = 3\n[colours]\npig = pink\n|\[volume\] loudness: no such setting; ignored@\[colours\]: no such section; ignored|DEFAULT'
    'a key bound twice|[keys]\nleft = A\nright = A\nconfirm = J\n|\[keys\] right = A: A is already left; right stays RIGHT|keys A RIGHT SPACE J ESC'
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name contents lines summary <<<"$entry"
    e2e_step "settings file: $name"
    rm -rf "$run/grubbo.cfg"
    if [ "$contents" = DIR ]; then
        mkdir "$run/grubbo.cfg"
    else
        printf "$contents" >"$run/grubbo.cfg"
    fi
    e2e_start_game "$GRUBBO_BINARY" "$run"
    IFS='@' read -r -a expected <<<"$lines"
    for line in "${expected[@]}"; do
        grep -Eq "^Settings file grubbo\.cfg: $line" "$E2E_LOG" ||
            e2e_fail "no line '$line' in: $(grep '^Settings' "$E2E_LOG")"
    done
    [ "$(grep -c '^Settings file' "$E2E_LOG")" = "${#expected[@]}" ] ||
        e2e_fail "other lines too: $(grep '^Settings file' "$E2E_LOG")"
    e2e_screenshot "$E2E_TMP/case.bmp"
    if [ "$summary" = DEFAULT ]; then
        settings_same_menu "$E2E_TMP/default.bmp" "$E2E_TMP/case.bmp" || e2e_fail "the menu is not the default one"
    else
        grep -q "^Settings read from grubbo\.cfg: .*$summary" "$E2E_LOG" ||
            e2e_fail "not '$summary': $(grep '^Settings read' "$E2E_LOG")"
    fi
    case $name in
    'wrong types')
        # The first save keeps what the player wrote beside the new file.
        cp "$run/grubbo.cfg" "$E2E_TMP/written.cfg"
        e2e_key Down Down Down Down Left
        e2e_wait_for 30 grep -qx 'Settings file grubbo\.cfg had problems: kept as grubbo\.cfg\.old' "$E2E_LOG" ||
            e2e_fail "the damaged file was not kept"
        e2e_wait_for 30 settings_saved 'fullscreen = no' || e2e_fail "not saved: $(cat "$run/grubbo.cfg")"
        cmp -s "$E2E_TMP/written.cfg" "$run/grubbo.cfg.old" || e2e_fail "grubbo.cfg.old is not the file as it was"
        settings_saved 'sound = 81' || e2e_fail "the good setting was lost: $(cat "$run/grubbo.cfg")"
        ;;
    'a directory')
        # The file cannot be written where the folder is: told once, and play goes on.
        e2e_key Down Down Down Down Left
        e2e_wait_for 30 grep -q '^Could not save the settings to grubbo\.cfg: ' "$E2E_LOG" ||
            e2e_fail "the failed save was not told"
        e2e_key Left Left Up Up Up Up Return
        settings_same_menu "$E2E_TMP/default.bmp" "$E2E_SHOT" && e2e_fail "New Game showed nothing new"
        [ "$(grep -c '^Could not save the settings' "$E2E_LOG")" = 1 ] || e2e_fail "told more than once"
        [ -d "$run/grubbo.cfg" ] || e2e_fail "the folder in the way was changed"
        e2e_stop
        continue
        ;;
    'a key bound twice')
        # Enter no longer confirms; J does.
        e2e_key Return
        settings_same_menu "$E2E_TMP/default.bmp" "$E2E_SHOT" || e2e_fail "Enter still confirms"
        e2e_key j
        settings_same_menu "$E2E_TMP/default.bmp" "$E2E_SHOT" && e2e_fail "J does not confirm"
        e2e_stop
        continue
        ;;
    esac
    e2e_key Escape Return
    e2e_wait_exit 30 >/dev/null || e2e_fail "the game did not quit"
done

e2e_step "a settings folder that cannot be made"
rm -rf "$run/grubbo.cfg"
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$elsewhere"
: >"$E2E_TMP/a-file"
XDG_CONFIG_HOME=$E2E_TMP/a-file/config e2e_start_game "$GRUBBO_BINARY" "$elsewhere" --datadir "$run"
e2e_key Down Down Down Down Right
e2e_wait_for 30 grep -q "^Could not save the settings to $E2E_TMP/a-file/config/grubbo/grubbo\.cfg: " "$E2E_LOG" ||
    e2e_fail "the failed save was not told: $(grep -i settings "$E2E_LOG")"
e2e_key Right Up Up Up Up Return
settings_same_menu "$E2E_TMP/default.bmp" "$E2E_SHOT" && e2e_fail "New Game showed nothing new"
[ "$(grep -c '^Could not save the settings' "$E2E_LOG")" = 1 ] || e2e_fail "told more than once"
e2e_stop

e2e_step "a damaged ~/.allegrorc"
printf '\375\226\200\227\270\275' >"$HOME/.allegrorc"
e2e_start_game "$GRUBBO_BINARY" "$run"
grep -qxF "Allegro's settings file $HOME/.allegrorc is not used: not UTF-8 text at byte 0." "$E2E_LOG" ||
    e2e_fail "not told: $(grep -i allegro "$E2E_LOG")"
e2e_screenshot "$E2E_TMP/allegrorc.bmp"
settings_same_menu "$E2E_TMP/default.bmp" "$E2E_TMP/allegrorc.bmp" || e2e_fail "the menu is not the default one"
e2e_key Escape Return
e2e_wait_exit 30 >/dev/null || e2e_fail "the game did not quit"
