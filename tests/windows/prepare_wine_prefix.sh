#!/bin/sh
# Makes the Wine prefix that the Windows host tests run in, and starts one
# Wine server that stays up for the whole test run, so that each program
# starts in a fraction of a second instead of booting Wine again.
# Usage: prepare_wine_prefix.sh PREFIX
# WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and LC_ALL come from the test.
set -eu

if ! command -v wine >/dev/null 2>&1; then
  echo "Wine is not installed; scripts/setup installs it" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "DISPLAY is not set; start an X server (Xvfb) for Wine" >&2
  exit 1
fi

prefix=$1
mkdir -p "$prefix"
wineserver -k 2>/dev/null || true

# The server and the services that the first program starts would otherwise
# hold this script's output open, and CTest would wait for them.
setsid wineserver -p </dev/null >/dev/null 2>&1 &

wineboot -i </dev/null >"$prefix/wineboot.log" 2>&1

# "Managed"="N": without it every window close stalls for two seconds.
# ShowCrashDialog: a crashing program prints its backtrace and ends, instead
# of waiting for someone to close a dialog.
reg="$prefix/test-settings.reg"
printf '%s\r\n' 'REGEDIT4' '' \
  '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
  '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' >"$reg"
wine regedit /S "$reg" </dev/null >>"$prefix/wineboot.log" 2>&1

# A scale left behind by an interrupted run would move every window.
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
# So would what an interrupted run planted: USB devices (a fresh prefix has
# none), the device's port, Controlled Folder Access, and a Documents folder
# made to refuse new files.
wine reg delete 'HKLM\SYSTEM\CurrentControlSet\Enum\USB' /f </dev/null >/dev/null 2>&1 || true
wine reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Serial4' /f </dev/null >/dev/null 2>&1 || true
wine reg delete 'HKLM\SOFTWARE\Microsoft\Windows Defender' /f /reg:64 </dev/null >/dev/null 2>&1 || true
for documents in "$prefix"/drive_c/users/*/Documents; do
  [ -d "$documents" ] && chattr -i "$documents" 2>/dev/null || true
done
echo "Wine prefix ready: $prefix"
