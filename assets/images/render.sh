#!/bin/sh
# Re-renders the screen pictures and the application icon from their SVG sources.
# Pictures are rendered at twice the size they are shown at, so they stay crisp
# on 2x displays; the icon is rendered at its exact size of 48 x 48.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
icon_dir="$here/../../host/windows/resources"

render() { # source width height target
    rsvg-convert --format=png --width="$2" --height="$3" --output="$4" "$1"
}

render "$here/Nemora_logo.svg" 300 55 "$here/Nemora_logo.png" # shown 150 wide
render "$here/STEP1.svg" 1320 400 "$here/STEP1.png"           # shown 660 x 200
render "$here/STEP2-1.svg" 1280 300 "$here/STEP2-1.png"       # shown 640 x 150
render "$here/STEP2-2.svg" 1280 300 "$here/STEP2-2.png"       # shown 640 x 150
render "$here/STEP3.svg" 1200 600 "$here/STEP3.png"           # shown 600 x 300
render "$icon_dir/app_icon.svg" 48 48 "$icon_dir/app_icon.png"
