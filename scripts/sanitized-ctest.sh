#!/usr/bin/env bash
# Runs the test suite of a sanitizer build. Fails when a test fails or when
# any program left a sanitizer report, even one whose exit went unnoticed
# (a program under a pseudo-terminal writes its stderr there, not here).
set -uo pipefail

dir=${1:?usage: sanitized-ctest.sh BUILD_DIR [JOBS]}
jobs=${2:-2}
logs="$dir/sanitizer-logs"

rm -rf "$logs"
mkdir -p "$logs"
(cd "$dir" && ctest --output-on-failure -j "$jobs")
status=$?

shopt -s nullglob
reports=("$logs"/*)
if [ ${#reports[@]} -gt 0 ]; then
  for r in "${reports[@]}"; do
    echo "=== sanitizer report $r"
    cat "$r"
  done
  echo "${#reports[@]} sanitizer report(s) in $logs" >&2
  status=1
fi
[ $status -eq 0 ] && echo "sanitizer build: all tests passed, no reports"
exit $status
