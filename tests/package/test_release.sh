#!/usr/bin/env bash
# The release files as an auditor gets them from scripts/package: the
# checksums pass; every file of the zip and of the Debian package belongs to
# a component of its notices, whose licence texts and notices are there, and
# the DLLs say the versions that the notices name; the third-party source
# archive unpacks with dpkg-source (which checks each source package's sums)
# into the versions of the notices; each bill of materials is valid CycloneDX
# 1.5 and lists every file with its SHA-256; a signed zip's programs, their
# signatures removed, are the unsigned zip's; and a second checkout of the
# same commit, in another folder, later and with another umask and time
# zone, builds the same bytes (diffoscope shows the first difference).
#
# The run's files stay in <package build>-release-test/ for a look after a
# failure.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"

started=$SECONDS
build=${PACKAGE_BUILD_DIR:-$root/build/package}
work=$build-release-test
check_prefix="release test"
source "$root/tests/package/checks.sh"
checker() { python3 "$root/tests/package/check_release.py" "$@"; }

rm -rf "$work"
mkdir -p "$work"
"$root/scripts/package" >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
dist=$root/dist
deb=$(deb_file_name "$build")
top=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/windows/CPackConfig.cmake")
zip=$top.zip
source_archive=${top%-win64}-third-party-source.tar.xz
release_files=("$deb" "$zip" "$source_archive" "$deb.cdx.json" "$zip.cdx.json")

# ---- checksums ------------------------------------------------------------------
sums_cover_the_release() {
  diff <(printf '%s\n' "${release_files[@]}" | sort) <(awk '{ print $2 }' "$dist/SHA256SUMS" | sort) &&
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS)
}
check "SHA256SUMS lists every file that scripts/package wrote, and they pass" sums_cover_the_release

# ---- notices --------------------------------------------------------------------
unzip -q "$dist/$zip" -d "$work/zip"
dpkg-deb -x "$dist/$deb" "$work/deb"
check "every file of the zip belongs to a component of its notices, with its licence texts" \
  checker notices "$dist/$zip" "$work/zip/$top/licenses"
check "the zip's Qt, libcrypto and avrdude say the versions that the notices name" \
  checker versions "$work/zip/$top" "$work/zip/$top/licenses/THIRD-PARTY-NOTICES.txt"
check "every file of the Debian package belongs to a component of its notices, with its licence texts" \
  checker notices "$dist/$deb" "$work/deb/usr/share/doc/nemora01-firmware-updater"

# ---- the third-party source -----------------------------------------------------
unpacks_as_noticed() {
  local folder=$work/source/${source_archive%.tar.xz} dsc
  mkdir -p "$work/source/unpacked"
  tar -xJf "$dist/$source_archive" -C "$work/source"
  for dsc in "$folder"/*/*.dsc; do
    dpkg-source --no-copy -x "$dsc" "$work/source/unpacked/$(basename "$(dirname "$dsc")")" \
      >"$work/source/dpkg-source.log" 2>&1 || { cat "$work/source/dpkg-source.log"; return 1; }
  done
  checker source "$folder" "$work/zip/$top/licenses/THIRD-PARTY-NOTICES.txt"
}
check "the source archive's Debian source packages unpack, in the versions of the notices" unpacks_as_noticed

# ---- bills of materials ---------------------------------------------------------
valid_cyclonedx() {
  NEMORA_CYCLONEDX_DIR=${NEMORA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/nemora01}/npm-cyclonedx-10.5.1 \
    node "$root/tests/package/validate_bom.cjs" "$dist/$zip.cdx.json" "$dist/$deb.cdx.json"
}
check "both bills of materials are valid CycloneDX 1.5" valid_cyclonedx
for package in "$zip" "$deb"; do
  check "the bill of materials of $package lists its every file with its SHA-256" \
    checker bom "$dist/$package" "$dist/$package.cdx.json"
done

# ---- signed -----------------------------------------------------------------------
# A throwaway certificate signs the installed folder, as a release signs it.
signed_is_unsigned_plus_signatures() {
  local signer=$work/signer file status=0 pe=0
  mkdir -p "$signer"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Nemora01 test signer" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$signer/key.pem" -out "$signer/cert.pem" 2>/dev/null
  openssl rand -hex 16 >"$signer/password"
  openssl pkcs12 -export -in "$signer/cert.pem" -inkey "$signer/key.pem" -out "$signer/signer.p12" \
    -passout "file:$signer/password"
  NEMORA_SIGNING_PKCS12=$signer/signer.p12 NEMORA_SIGNING_PASSWORD_FILE=$signer/password \
    cmake --install "$build/windows" --prefix "$work/signed" >"$signer/install.log" 2>&1 ||
    { cat "$signer/install.log"; return 1; }
  while IFS= read -r -d '' file; do
    if osslsigncode verify -CAfile "$signer/cert.pem" -in "$work/signed/$file" >/dev/null 2>&1; then
      pe=$((pe + 1))
      osslsigncode remove-signature -in "$work/signed/$file" -out "$signer/unsigned" >/dev/null
      cmp -s "$signer/unsigned" "$work/zip/$top/$file" || { say "$file: not the unsigned file"; status=1; }
      rm -f "$signer/unsigned"
    elif ! cmp -s "$work/signed/$file" "$work/zip/$top/$file"; then
      say "$file differs, and is not signed"
      status=1
    fi
  done < <(cd "$work/signed" && find . -type f -printf '%P\0')
  say "$pe signed programs and libraries"
  [ "$pe" -gt 0 ] && [ $status -eq 0 ]
}
check "the signed zip's files, their signatures removed, are the unsigned zip's" \
  signed_is_unsigned_plus_signatures

# ---- built again ------------------------------------------------------------------
# The same commit in a second checkout, with its build tree at the same place
# inside it; what is not committed yet comes along, so that a tree can be
# checked before its commit. The objects come from ccache and the outside
# code from the cache, so the second build costs little.
same_bytes_again() {
  local checkout=$work/checkout commit file status=0 relative=build/package
  commit=$(git -C "$root" rev-parse HEAD)
  [ "${build#"$root"/}" = "$build" ] || relative=${build#"$root"/}
  git clone -q "$root" "$checkout"
  git -C "$checkout" checkout -q "$commit"
  git -C "$root" diff --binary HEAD | git -C "$checkout" apply --allow-empty
  git -C "$root" ls-files -z --others --exclude-standard |
    (cd "$root" && xargs -0 -r cp --parents -t "$checkout")
  say "building $commit again in $checkout"
  (cd "$checkout" && umask 0002 &&
     TZ=Asia/Tokyo SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) \
     PACKAGE_BUILD_DIR=$checkout/$relative scripts/package) >"$work/package-again.log" 2>&1 ||
    { tail -n 40 "$work/package-again.log"; return 1; }
  for file in "${release_files[@]}" SHA256SUMS; do
    if ! cmp -s "$dist/$file" "$checkout/dist/$file"; then
      say "$file differs; the first difference, by diffoscope:"
      diffoscope --text "$work/diffoscope-$file.txt" "$dist/$file" "$checkout/dist/$file" >/dev/null 2>&1 || true
      head -n 40 "$work/diffoscope-$file.txt"
      status=1
    fi
  done
  return $status
}
check "a second checkout of the same commit builds the same bytes" same_bytes_again

say "took $((SECONDS - started)) s"
[ $failures -eq 0 ] || { say "$failures check(s) failed"; exit 1; }
say "PASS"
