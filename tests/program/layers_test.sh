#!/usr/bin/env bash
# The game's folders are layers, from the platform at the bottom to the program at the top, and
# a folder includes only itself and the folders below it. Fails on any include that goes up,
# naming the file and the line, unless the pair is listed in ALLOWED.
#   layers_test.sh SOURCE_DIR
set -u
src=${1:?usage: layers_test.sh SOURCE_DIR}

layers=(platform render world characters screens program)
# Includes that may go up, as "from-folder to-folder" (none today: keep it that way).
ALLOWED=()

rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

allowed() {
    local pair
    for pair in "${ALLOWED[@]}"; do
        [ "$pair" = "$1 $2" ] && return 0
    done
    return 1
}

bad=0
checked=0
for from in "${layers[@]}"; do
    [ -d "$src/$from" ] || { echo "missing layer folder $from/"; bad=1; continue; }
    from_rank=$(rank "$from")
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        target=$(sed -E 's/^[^"]*"([^/"]+)\/.*/\1/' <<<"${rest#*:}")
        checked=$((checked + 1))
        to_rank=$(rank "$target")
        [ "$to_rank" -lt 0 ] && continue # a header of no layer (system, Allegro)
        if [ "$to_rank" -gt "$from_rank" ] && ! allowed "$from" "$target"; then
            echo "${file#"$src"/}:$line: $from/ includes $target/, a higher layer"
            bad=1
        fi
    done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$src/$from"/*.h "$src/$from"/*.cpp 2>/dev/null)
done

[ "$checked" -gt 0 ] || { echo "no includes found under $src: wrong folder?"; exit 1; }
if [ "$bad" -ne 0 ]; then
    echo "Layers, bottom to top: ${layers[*]}. Move the code down, or pass what it needs in."
    exit 1
fi
echo "$checked includes checked: every one points down or stays in its layer."
