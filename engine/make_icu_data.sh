#!/usr/bin/env bash
# Writes the ICU common data file of the delivered folder to the path given
# as $1: Debian's ICU data, taken from the data symbol of the system's
# libicudata, cut by ICU's icupkg to the items listed in $2 (one item name a
# line, such as "coll/root.res"; "#" starts a comment). Neither the engine nor
# Qt reads an item from this file today, so the list is empty and the file is
# a package with no items: its header alone.
set -euo pipefail
trap 'echo "make_icu_data: failed at line $LINENO" >&2' ERR
out=$1 keep=$2
command -v icupkg >/dev/null || { echo "make_icu_data: icupkg not found (Debian: icu-devtools)" >&2; exit 1; }
# The awk programs read their whole input: stopping early would kill the
# producer with SIGPIPE, which pipefail turns into a failure.
lib=$(ldconfig -p | awk '/libicudata\.so\.[0-9]+ .*x86-64/ && !found {print $NF; found = 1}')
[ -n "$lib" ] || { echo "make_icu_data: libicudata not found" >&2; exit 1; }
lib=$(readlink -f "$lib")
read -r addr size name < <(nm -D --defined-only -S "$lib" | awk '$4 ~ /^icudt[0-9]+_dat$/ && !found {print $1, $2, $4; found = 1}')
[ -n "${name:-}" ] || { echo "make_icu_data: no ICU data symbol in $lib" >&2; exit 1; }
# The symbol's address equals its file offset in the read-only data section.
read -r sec_addr sec_off < <(readelf -SW "$lib" | sed 's/^ *\[ *[0-9]*\]//' | awk '$1 == ".rodata" && !found {print $3, $4; found = 1}')
offset=$(( 0x$addr - 0x$sec_addr + 0x$sec_off ))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# icupkg wants the file named as its items' prefix: icudt72l for the
# little-endian data of ICU 72.
package=${name%_dat}l
dd if="$lib" of="$work/$package.dat" bs=1M iflag=skip_bytes,count_bytes skip=$offset count=$((0x$size)) status=none
icupkg -l "$work/$package.dat" | LC_ALL=C sort >"$work/all"
sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$keep" | LC_ALL=C sort -u >"$work/keep"
missing=$(LC_ALL=C comm -13 "$work/all" "$work/keep")
[ -z "$missing" ] || { echo "make_icu_data: not in ICU's data: $missing" >&2; exit 1; }
# icupkg reads a list from a file only when its name ends in .lst or .txt.
LC_ALL=C comm -23 "$work/all" "$work/keep" >"$work/remove.lst"
mkdir -p "$work/out"
icupkg -r "$work/remove.lst" "$work/$package.dat" "$work/out/$package.dat"
mkdir -p "$(dirname "$out")"
mv "$work/out/$package.dat" "$out"
