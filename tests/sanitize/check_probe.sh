#!/usr/bin/env bash
# Runs the probe with one fault in a fresh folder and checks that the
# process was aborted and that the report landed in probe-logs/ there, the
# probe's built-in log folder, not on its stderr.
set -u
probe=$1 dir=$2 fault=$3 want=$4

rm -rf "$dir"
mkdir -p "$dir/probe-logs"
cd "$dir" || exit 1
"$probe" "$fault" 2>stderr
status=$?
shopt -s nullglob
reports=(probe-logs/report.*)
if [ "$status" -ne 134 ]; then
  echo "probe $fault ended with status $status, not the abort's 134"
  exit 1
fi
if [ ${#reports[@]} -ne 1 ] || ! grep -q "$want" "${reports[0]}"; then
  echo "no report with \"$want\" in $dir/probe-logs"
  exit 1
fi
if [ -s stderr ]; then
  echo "the probe wrote to stderr:"; cat stderr
  exit 1
fi
"$probe" none || { echo "the probe without a fault failed"; exit 1; }
echo "probe $fault: aborted, reported in $dir/${reports[0]}"
