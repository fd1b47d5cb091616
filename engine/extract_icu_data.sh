#!/usr/bin/env bash
# Writes ICU's common data file, taken from the data symbol of the system's
# libicudata, to the path given as $1.
set -euo pipefail
trap 'echo "extract_icu_data: failed at line $LINENO" >&2' ERR
out=$1
# The awk programs read their whole input: stopping early would kill the
# producer with SIGPIPE, which pipefail turns into a failure.
lib=$(ldconfig -p | awk '/libicudata\.so\.[0-9]+ .*x86-64/ && !found {print $NF; found = 1}')
[ -n "$lib" ] || { echo "extract_icu_data: libicudata not found" >&2; exit 1; }
lib=$(readlink -f "$lib")
read -r addr size name < <(nm -D --defined-only -S "$lib" | awk '$4 ~ /^icudt[0-9]+_dat$/ && !found {print $1, $2, $4; found = 1}')
[ -n "${name:-}" ] || { echo "extract_icu_data: no ICU data symbol in $lib" >&2; exit 1; }
# The symbol's address equals its file offset in the read-only data section.
read -r sec_addr sec_off < <(readelf -SW "$lib" | sed 's/^ *\[ *[0-9]*\]//' | awk '$1 == ".rodata" && !found {print $3, $4; found = 1}')
offset=$(( 0x$addr - 0x$sec_addr + 0x$sec_off ))
mkdir -p "$(dirname "$out")"
dd if="$lib" of="$out.tmp" bs=1M iflag=skip_bytes,count_bytes skip=$offset count=$((0x$size)) status=none
mv "$out.tmp" "$out"
