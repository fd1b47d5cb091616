#!/bin/sh
# Runs a command on an X display of its own, so that no other program's
# window can cover the windows it captures.
set -eu
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r number <"$fifo"
rm -f "$fifo"
DISPLAY=":$number" "$@"
