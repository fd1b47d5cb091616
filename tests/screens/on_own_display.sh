#!/usr/bin/env bash
# Runs a command on an X display of its own, so that no other program's
# window can cover the windows it captures. The display is stopped when the
# command ends.
#
#   on_own_display.sh [--size WIDTHxHEIGHT] COMMAND...
#
# The screen is 1920x1080 unless --size asks for another.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
size=1920x1080
if [ "${1:-}" = --size ]; then
  size=$2
  shift 2
fi
start_virtual_display DISPLAY "$size"
"$@"
