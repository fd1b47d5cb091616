# How the package tests report: each check's line says ok or FAIL after the
# test's name (check_prefix, set before this is sourced), and failures
# counts the FAILs for the test's verdict.
failures=0
say() { echo "$check_prefix: $*"; }
check() { # description command...
  local what=$1
  shift
  if "$@"; then
    say "ok: $what"
  else
    say "FAIL: $what"
    failures=$((failures + 1))
  fi
}
