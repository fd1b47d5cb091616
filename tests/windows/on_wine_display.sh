#!/bin/sh
# Runs a command on the X display that the test run keeps for Wine
# (NEMORA_WINE_DISPLAY), or on DISPLAY when there is none.
if [ -n "${NEMORA_WINE_DISPLAY:-}" ]; then
  DISPLAY=$NEMORA_WINE_DISPLAY
  export DISPLAY
fi
exec "$@"
