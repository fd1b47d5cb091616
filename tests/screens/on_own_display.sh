#!/usr/bin/env bash
# Runs a command on an X display of its own, so that no other program's
# window can cover the windows it captures. The display is stopped when the
# command ends.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
start_virtual_display
"$@"
