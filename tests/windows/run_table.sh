#!/bin/sh
# Runs a cross-built test table under Wine. Qt's test reports find no way
# out to this process's standard output under Wine, so the table writes its
# report to a file, which is printed once it has run; the table's exit code
# is this script's.
report=$(mktemp)
wine "$1" -o "Z:$report,txt"
status=$?
cat "$report"
rm -f "$report"
exit $status
