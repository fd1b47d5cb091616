#!/bin/sh
# nemora01-flash needs no display: neither the UI engine nor Qt's Gui or
# Widgets may be among the libraries that it loads, directly or through
# another one.
set -eu
program=$1
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
loaded=$(ldd "$program" | awk '{ print $1 }')
echo "needed:" $needed
echo "loaded:" $loaded
# Qt Core it does need: without it among them, nothing was read.
echo "$needed" | grep -qx 'libQt6Core\.so\.6' || { echo "libQt6Core.so.6 is not needed?"; exit 1; }
for library in $needed $loaded; do
  case $library in
    *tessel_engine* | *Qt6Gui* | *Qt6Widgets* | *Qt6OpenGL* | *libX11* | *libxcb*)
      echo "$program loads $library"
      exit 1
      ;;
  esac
done
