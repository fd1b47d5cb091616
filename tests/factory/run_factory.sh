#!/bin/sh
# `scripts/run --factory 3` as a user runs it on a terminal: it builds its
# tree, starts three simulated devices and a --watch --count 3 run, plugs them
# in one after another and prints the record, which then holds the three
# devices, written.
set -eu
root=$1
build=$2
command -v script >/dev/null || { echo "needs script (util-linux) for a terminal"; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
# script gives the run a terminal of its own and copies what it draws there.
BUILD_DIR=$build script -q -e -c "'$root/scripts/run' --factory 3" /dev/null >"$out" 2>&1 ||
  status=$?
tr -d '\r' <"$out" >"$out.plain" && mv "$out.plain" "$out"
cat "$out"
[ "$status" -eq 0 ] || { echo "scripts/run --factory 3 ended with $status"; exit 1; }
grep -q '3 written, 0 attempts failed$' "$out" || { echo "no summary of three written"; exit 1; }
# The record as printed: its header, then one line for each device.
header='time,port,outcome,verified,return_code,seconds,firmware_version,firmware_sha256,reason,operator,station,tool_version,run_id'
records=$(sed -n "/^$header\$/,\$p" "$out" | tail -n +2)
[ "$(printf '%s\n' "$records" | grep -c ',succeeded,yes,0,')" -eq 3 ] ||
  { echo "the record does not hold three written and verified devices"; exit 1; }
[ "$(printf '%s\n' "$records" | wc -l)" -eq 3 ] || { echo "the record holds other lines"; exit 1; }
for unit in 1 2 3; do
  printf '%s\n' "$records" | grep -q "/unit$unit,succeeded," || { echo "unit $unit is missing"; exit 1; }
done
