#!/usr/bin/env bash
# Runs libFuzzer targets side by side for a set time each, starting from
# the seed corpora in tests/fuzz/corpus/<target>/. New inputs go to a
# scratch corpus in the build folder; a crashing input is kept as
# BUILD_DIR/fuzz-artifacts/<target>-crash-..., each run's log in
# BUILD_DIR/fuzz-logs/<target>.log. Fails when any target finds a fault.
set -uo pipefail

dir=$(cd "${1:?usage: run-fuzz.sh BUILD_DIR SECONDS TARGET...}" && pwd)
seconds=${2:?usage: run-fuzz.sh BUILD_DIR SECONDS TARGET...}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)

mkdir -p "$dir/fuzz-logs" "$dir/fuzz-artifacts"
pids=()
for t in "$@"; do
  mkdir -p "$dir/fuzz-corpus/$t"
  # -timeout: one input running that long counts as a hang.
  "$dir/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/fuzz-artifacts/$t-" \
    "$dir/fuzz-corpus/$t" "$root/tests/fuzz/corpus/$t" >"$dir/fuzz-logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
i=0
for t in "$@"; do
  if wait "${pids[$i]}"; then
    log="$dir/fuzz-logs/$t.log"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    added=$(sed -n 's/^stat::new_units_added: *//p' "$log")
    cov=$(sed -n 's/.*DONE *cov: \([0-9]*\).*/\1/p' "$log")
    echo "$t: ${execs:-?} runs in ${seconds} s (${rate:-?}/s), coverage ${cov:-?} edges, ${added:-?} new inputs, no fault"
  else
    echo "$t: FAULT FOUND (log: $dir/fuzz-logs/$t.log)" >&2
    tail -n 40 "$dir/fuzz-logs/$t.log" >&2
    status=1
  fi
  i=$((i + 1))
done
exit $status
