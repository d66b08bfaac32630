#!/usr/bin/env bash
# Installs alex4 from Debian, a peer game that draws in software: grubbo_bench measures its
# menu's CPU beside Grubbo's where it is installed. Only its package is used, never its code.
set -euo pipefail
if [ -x /usr/games/alex4 ]; then
    echo "alex4 is installed"
    exit 0
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get install -y alex4
