#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package builds it; Debian's
# tools check it; its contents are compared with the delivered folder; then
# it is installed with apt, the installed updater is started through
# /usr/bin and walked through an update of the simulated device, and the
# package is purged again without leaving anything behind.
#
# Installing needs root or passwordless sudo; without either, only the
# checks of the package file run. The run's files stay in
# build/package-test/ for a look after a failure.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"

started=$SECONDS
name=nemora01-firmware-updater
app_id=com.nemora.Nemora01FirmwareUpdater
command=/usr/bin/$name
flash_command=/usr/bin/nemora01-flash
build=${PACKAGE_BUILD_DIR:-$root/build/package}
work=$build-test

check_prefix="package test"
source "$root/tests/package/checks.sh"

# The package names in a Depends field, without versions or alternatives' bars.
depends_names() { tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | grep -v '^$'; }
# The package that ships the file $1 (by its own path or the one it resolves to).
owner_of() {
  local path
  for path in "$1" "$(readlink -f "$1")"; do
    dpkg-query -S "$path" 2>/dev/null | head -1 | cut -d: -f1 && return 0
  done
  return 1
}
# The path through which the dynamic loader finds the library named $1.
library_path() { ldconfig -p | awk -v lib="$1" '$1 == lib && /x86-64/ { print $NF; exit }'; }
# Succeeds if the package that ships the library named $1 is in Depends.
depends_on_owner_of_library() {
  local path owner
  path=$(library_path "$1")
  [ -n "$path" ] || { say "no $1 on this machine"; return 1; }
  owner=$(owner_of "$path") || { say "no package ships $path"; return 1; }
  grep -qx "$owner" "$work/depends" || { say "$1 is in $owner, which Depends lacks"; return 1; }
}

rm -rf "$work"
mkdir -p "$work"
"$root/scripts/package"
say "the package was built in $((SECONDS - started)) s"
deb=$root/dist/$(deb_file_name "$build")
say "checking $deb"

# ---- the package file ---------------------------------------------------------
at_most_10_mb() {
  local size
  size=$(stat -c %s "$deb")
  say "the package is $size bytes"
  [ "$size" -le 10000000 ]
}
check "the package is at most 10 MB" at_most_10_mb
run_lintian() { lintian --fail-on error --display-info "$deb" | tee "$work/lintian.txt"; }
check "lintian finds no errors" run_lintian

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
check "the desktop entry is valid" \
  desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop"
check "the AppStream metadata is valid" \
  appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$app_id.metainfo.xml"

# The delivered folder, as cmake --install writes it, is in /opt unchanged:
# the same files, and the same bytes except for the binaries, which the
# package strips (and whose modes it makes Debian's).
delivered=$work/delivered
cmake --install "$build" --prefix "$delivered" >/dev/null
listing() { (cd "$1" && find . -printf '%P %y\n' | sort); }
check "/opt/$name holds the delivered folder's files" \
  diff <(listing "$delivered") <(listing "$unpacked/opt/$name")
same_data() {
  local file status=0
  while IFS= read -r -d '' file; do
    file -b "$delivered/$file" | grep -q '^ELF' && continue
    cmp -s "$delivered/$file" "$unpacked/opt/$name/$file" || { say "$file differs"; status=1; }
  done < <(cd "$delivered" && find . -type f -printf '%P\0')
  return $status
}
check "the delivered folder's data is unchanged" same_data
stripped() { ! find "$unpacked" -type f -exec file {} + | grep 'ELF.*not stripped'; }
check "no binary in the package keeps its symbols" stripped

check "$command leads to the executable in /opt" \
  test "$(readlink "$unpacked$command")" = "/opt/$name/nemora01_firmware_update_app" -a \
       -x "$unpacked/opt/$name/nemora01_firmware_update_app"
# The command-line updater beside the wizard, with its manual page.
check "$flash_command leads to nemora01-flash in /opt" \
  test "$(readlink "$unpacked$flash_command")" = "/opt/$name/nemora01-flash" -a \
       -x "$unpacked/opt/$name/nemora01-flash"
manual_page_of() {
  local gz=$unpacked/usr/share/man/man1/$1.1.gz title
  title=$(echo "$1" | tr '[:lower:]' '[:upper:]')
  zcat "$gz" | grep -q "^\.TH $title 1 " &&
    zcat "$gz" | groff -man -ww -z 2>"$work/man-$1.txt" && [ ! -s "$work/man-$1.txt" ]
}
for page in "$name" nemora01-flash; do
  check "the manual page of $page is there and reads without warnings" manual_page_of "$page"
done
icon_size_is() { file -b "$1" | grep -q "^PNG image data, $2 x $2,"; }
for size in 48 256; do
  check "the ${size} px icon is ${size} x ${size}" \
    icon_size_is "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" "$size"
done
check "the scalable icon is the Windows icon's source" \
  cmp "$root/host/windows/resources/app_icon.svg" \
      "$unpacked/usr/share/icons/hicolor/scalable/apps/$app_id.svg"

# Depends names what the binaries need, including the bundled avrdude, which
# the updater stages and runs, and what is only found at run time.
dpkg-deb -f "$deb" Depends | depends_names >"$work/depends"
say "Depends: $(paste -sd ' ' "$work/depends")"
avrdude_bin=$unpacked/opt/$name/data/tessel_assets/assets/avrdude/Linux/avrdude
needed_by_avrdude() {
  local lib status=0
  for lib in $(objdump -p "$avrdude_bin" | awk '$1 == "NEEDED" { print $2 }'); do
    depends_on_owner_of_library "$lib" || status=1
  done
  return $status
}
check "Depends covers the libraries of the bundled avrdude" needed_by_avrdude
# The libraries that the application library opens at run time, by the
# names compiled into it (Qt's string literals are UTF-16).
opened_at_run_time() {
  local app=$unpacked/opt/$name/data/app.so libs lib status=0
  libs=$({ strings -a "$app"; strings -a -e l "$app"; } |
         grep -E '^lib(serialport|crypto)\.so\.[0-9]+$' | sort -u)
  [ "$(wc -l <<<"$libs")" -eq 2 ] || { say "app.so names: $libs"; return 1; }
  for lib in $libs; do depends_on_owner_of_library "$lib" || status=1; done
  return $status
}
check "Depends covers libserialport and libcrypto, opened at run time" opened_at_run_time
xcb_plugin_in_depends() {
  local owner
  owner=$(dpkg-query -S '*/qt6/plugins/platforms/libqxcb.so' | head -1 | cut -d: -f1)
  [ -n "$owner" ] && grep -qx "$owner" "$work/depends"
}
check "Depends covers Qt's X11 platform plug-in" xcb_plugin_in_depends
japanese_qt_texts_in_depends() {
  local owner
  owner=$(dpkg-query -S '*/qt6/translations/qtbase_ja.qm' | head -1 | cut -d: -f1)
  [ -n "$owner" ] && grep -qx "$owner" "$work/depends"
}
check "Depends covers Qt's Japanese texts, loaded at run time" japanese_qt_texts_in_depends
# No font package in Depends: the delivered folder carries the Japanese font
# of the screens, with the licence that must go along with it.
fonts=$unpacked/opt/$name/data/tessel_assets/assets/fonts
carries_japanese_font() {
  [ -s "$fonts/ipaexg-license.txt" ] || { say "no licence beside the font"; return 1; }
  fc-query --format '%{lang}\n' "$fonts/ipaexg.ttf" | tr '|' '\n' | grep -qx ja
}
check "the package carries a font with Japanese glyphs and its licence" carries_japanese_font

# ---- installed ----------------------------------------------------------------
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then
    sudo=sudo
  else
    say "skipped: needs root: installing, running and purging the package"
    [ $failures -eq 0 ] || { say "$failures check(s) failed"; exit 1; }
    exit 0
  fi
fi
export DEBIAN_FRONTEND=noninteractive
apt_get() { $sudo apt-get -q -y -o DPkg::Lock::Timeout=600 "$@"; }

# Whatever fails, the package does not stay installed.
purge() { apt_get purge "$name" >"$work/purge-$1.log" 2>&1; }
trap 'purge on-exit || true; stop_own_processes' EXIT
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed'; then
  say "removing an earlier installation of $name"
  purge earlier
fi
if ! apt_get install "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  say "FAIL: apt could not install the package"
  exit 1
fi
say "ok: apt installs the package"

[ -n "${DISPLAY:-}" ] || start_virtual_display

# Started through /usr/bin from elsewhere, the program finds its data/ and
# opens its window.
state=$work/simulated
mkdir -p "$state" "$work/launch-tmp"
start_simulated_device "$build" "$state" --no-window
(cd / && exec env "${sim_env[@]}" TMPDIR="$work/launch-tmp" "$command" >"$work/command.log" 2>&1) &
updater_pid=$!
own_pids+=("$updater_pid")
window=
window_opens() {
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$updater_pid" --name 'Nemora01' |
           head -1)
  [ -n "$window" ]
}
check "$command opens the updater's window" window_opens
# Docks and task bars match the window to the menu entry by its class.
class_matches_entry() {
  local class wanted
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
  wanted=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
  [ -n "$class" ] && [ "$class" = "$wanted" ] || { say "class \"$class\", entry \"$wanted\""; return 1; }
}
check "the window's class is the one the desktop entry names" class_matches_entry
check "the running updater uses the installed application library" \
  grep -q " /opt/$name/data/app.so$" "/proc/$updater_pid/maps"
kill "$updater_pid" 2>/dev/null || true
wait "$updater_pid" 2>/dev/null || true

# The command-line updater runs from /usr/bin, without a display, and says the
# package's version and the firmware's that it carries.
flash_runs() {
  local version wanted
  version=$(cd / && env -u DISPLAY "$flash_command" --version) || return 1
  wanted="nemora01-flash $(dpkg-deb -f "$deb" Version) (firmware 1.1.00)"
  [ "$version" = "$wanted" ] || { say "\"$version\", not \"$wanted\""; return 1; }
}
check "$flash_command runs without a display" flash_runs

# The whole update, with the installed engine, plug-ins and data.
bundle=$(dirname "$(readlink -f "$command")")
say "walking through an update with $bundle"
installed_update() { LD_LIBRARY_PATH=$bundle walk_through_simulated_update "$build" "$bundle" "$state"; }
check "the installed updater writes the sample firmware into the simulated device" installed_update

# ---- purged -------------------------------------------------------------------
check "apt purges the package" purge after-test
nothing_left() {
  local path status=0
  while read -r path; do
    [ -n "$path" ] || continue
    [ -e "$path" ] || [ -L "$path" ] || continue
    # Folders that other packages share stay.
    [ -d "$path" ] && [[ "$(basename "$path")" != *"$name"* ]] && continue
    say "left behind: $path"
    status=1
  done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||')
  if find /opt /usr/share/applications /usr/share/icons /usr/share/metainfo /usr/bin \
       \( -iname "*nemora01*" -o -name "$app_id*" \) | grep .; then
    status=1
  fi
  return $status
}
check "nothing of the package is left" nothing_left

say "took $((SECONDS - started)) s"
[ $failures -eq 0 ] || { say "$failures check(s) failed"; exit 1; }
say "PASS"
