#!/bin/sh
# The Windows zip as a user gets it: CPack makes it from the Windows build;
# it holds the delivered folder at its top; unpacked into a folder whose path
# has Japanese characters and spaces, it starts from there under Wine (from
# another working directory), shows its window and closes on request with 0.
#
#   test_zip.sh WINDOWS_BUILD_DIR WINDOW_PROBE_EXE
set -eu
windows_build=$1
probe=$2
work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "zip test: FAIL: $*" >&2
  exit 1
}

name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$windows_build/CPackConfig.cmake")
[ -n "$name" ] || fail "no package name in $windows_build/CPackConfig.cmake"
(cd "$windows_build" && cpack -G ZIP -B "$work/cpack" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zip=$work/cpack/$name.zip
[ -f "$zip" ] || fail "cpack wrote no $name.zip"

# The delivered folder, with nothing beside it at the top.
unzip -Z1 "$zip" >"$work/entries"
outside=$(grep -v "^$name/" "$work/entries" || true)
[ -z "$outside" ] || fail "entries outside $name/: $outside"
for entry in nemora01_firmware_update_app.exe tessel_engine.dll serial_port_plugin.dll \
  window_size_plugin.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
  libcrypto-3-x64.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll serialport.dll \
  data/app.so data/icudtl.dat \
  data/tessel_assets/assets/avrdude/Windows/avrdude.exe \
  data/tessel_assets/assets/avrdude/Windows/avrdude.pdb \
  data/tessel_assets/assets/avrdude/avrdude.enc \
  data/tessel_assets/assets/avrdude/Nemora01_V1100.enc \
  data/tessel_assets/assets/fonts/ipaexg.ttf \
  data/tessel_assets/assets/fonts/ipaexg-license.txt; do
  grep -qxF "$name/$entry" "$work/entries" || fail "no $entry in the zip"
done
echo "zip test: $(wc -l <"$work/entries") entries, the delivered folder at the top"

place="$work/ユーザー の フォルダ/ダウンロード (1)"
mkdir -p "$place"
unzip -q "$zip" -d "$place"
cd "$work"
wine "$place/$name/nemora01_firmware_update_app.exe" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

visible=0
for _ in $(seq 60); do
  if wine "$probe" state 2>/dev/null | grep -q '^visible=1'; then
    visible=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || { cat "$work/err.txt" >&2; fail "the updater ended at start"; }
  sleep 2
done
[ "$visible" = 1 ] || fail "no window from $place/$name"
echo "zip test: the window is up, started from $place/$name"

wine "$probe" post 16 || fail "the close request could not be posted"  # WM_CLOSE
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the updater ended with $status on a close request"
echo "zip test: PASS"
