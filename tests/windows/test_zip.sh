#!/bin/sh
# The Windows zip as a user gets it: CPack makes it from the Windows build,
# signed with a throwaway certificate made here, as scripts/package signs it
# with the release's; it holds the delivered folder at its top, and every
# program and library in it carries a valid signature that a changed copy
# no longer passes. Unpacked into a folder whose path has Japanese
# characters and spaces, it starts from there under Wine (from another
# working directory), shows its window and closes on request with 0.
#
# The unpacked copy stays in UNPACKED_DIR for the whole update under Wine.
#
#   test_zip.sh WINDOWS_BUILD_DIR WINDOW_PROBE_EXE UNPACKED_DIR
set -eu
windows_build=$1
probe=$2
unpacked=$3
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

# A throwaway code-signing certificate, its key in a PKCS#12 file whose
# password lies in a file of its own.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Nemora01 test signer" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" \
  2>/dev/null || fail "no test certificate"
openssl rand -hex 16 >"$work/password"
openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" -out "$work/signer.p12" \
  -passout "file:$work/password" || fail "no PKCS#12 file"

name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$windows_build/CPackConfig.cmake")
[ -n "$name" ] || fail "no package name in $windows_build/CPackConfig.cmake"
(cd "$windows_build" &&
  NEMORA_SIGNING_PKCS12="$work/signer.p12" NEMORA_SIGNING_PASSWORD_FILE="$work/password" \
    cpack -G ZIP -B "$work/cpack" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
! grep -qF "$(cat "$work/password")" "$work/cpack.log" || fail "the password is in CPack's log"
zip=$work/cpack/$name.zip
[ -f "$zip" ] || fail "cpack wrote no $name.zip"
# Users download it to use it once: it stays at most 20 MB.
zip_size=$(stat -c %s "$zip")
[ "$zip_size" -le 20000000 ] || fail "the zip is $zip_size bytes, over 20 MB"
echo "zip test: the zip is $zip_size bytes"

# The delivered folder, with nothing beside it at the top.
unzip -Z1 "$zip" >"$work/entries"
outside=$(grep -v "^$name/" "$work/entries" || true)
[ -z "$outside" ] || fail "entries outside $name/: $outside"
for entry in nemora01_firmware_update_app.exe nemora01-flash.exe tessel_engine.dll \
  serial_port_plugin.dll \
  window_size_plugin.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
  libcrypto-3-x64.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll serialport.dll \
  translations/qtbase_ja.qm \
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

place="$unpacked/ユーザー の フォルダ/ダウンロード (1)"
rm -rf "$unpacked"
mkdir -p "$place"
unzip -q "$zip" -d "$place"

# Every PE file is signed, whatever its name (data/app.so is one), and its
# signature holds against the certificate.
signed=0
find "$place/$name" -type f >"$work/files"
while IFS= read -r file; do
  file -b "$file" | grep -q '^PE32' || continue
  osslsigncode verify -CAfile "$work/cert.pem" -in "$file" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log" >&2; fail "no valid signature on ${file#"$place/"}"; }
  signed=$((signed + 1))
done <"$work/files"
for entry in nemora01_firmware_update_app.exe nemora01-flash.exe data/app.so \
  data/tessel_assets/assets/avrdude/Windows/avrdude.exe; do
  osslsigncode verify -CAfile "$work/cert.pem" -in "$place/$name/$entry" >/dev/null 2>&1 ||
    fail "$entry is not signed"
done
# A changed byte in the code breaks the signature.
tampered=$work/tampered.exe
cp "$place/$name/nemora01_firmware_update_app.exe" "$tampered"
at=$(($(stat -c %s "$tampered") / 3))
byte=$(od -An -tu1 -j "$at" -N1 "$tampered" | tr -d ' ')
# shellcheck disable=SC2059 # the format is the changed byte, in octal
printf "\\$(printf %03o $(((byte + 1) % 256)))" |
  dd of="$tampered" bs=1 seek="$at" conv=notrunc status=none
! cmp -s "$tampered" "$place/$name/nemora01_firmware_update_app.exe" || fail "the copy is unchanged"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$tampered" >/dev/null 2>&1; then
  fail "a changed copy of the program passes verification"
fi
echo "zip test: $signed programs and libraries signed; a changed copy fails verification"
# The command-line updater runs in the console it is started from.
file -b "$place/$name/nemora01-flash.exe" | grep -q '^PE32+ executable (console)' ||
  fail "nemora01-flash.exe is no console program: $(file -b "$place/$name/nemora01-flash.exe")"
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
