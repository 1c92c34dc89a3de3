#!/usr/bin/env bash
# Builds the fuzzers when needed and runs each for a bounded time.
#
#   fuzz/run.sh [--parallel] [SECONDS] [FUZZER ...]
#
# SECONDS: time per fuzzer (default 600). FUZZER: fuzz_dxt, fuzz_dxt_old,
# fuzz_dat, fuzz_offset (default all four, one after the other; --parallel
# runs them at the same time). Each fuzzer works on fuzz/corpus-<name>/
# (filled from the seeds on every run, kept between runs, ignored by git);
# what it finds goes to fuzz/corpus-artifacts-<name>/ with the log of the
# run (fuzz.log).
# Exit code 0 when no fuzzer found anything, 1 when one did, 2 when the build
# failed.
#
# Besides crashes and sanitizer reports, an input that takes longer than
# RAV_FUZZ_TIMEOUT seconds (default 3; a data file loads in milliseconds) or
# makes the process grow beyond RAV_FUZZ_RSS_MB (default 1024) is a finding:
# that is how an entity expansion or a runaway allocation shows.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RAV_FUZZ_BUILD_DIR:-$top/build-fuzz}"

parallel=0
seconds=600
timeout="${RAV_FUZZ_TIMEOUT:-3}"
rss="${RAV_FUZZ_RSS_MB:-1024}"
names=()
for arg in "$@"; do
  case "$arg" in
    --parallel) parallel=1 ;;
    ''|*[!0-9]*) names+=("$arg") ;;
    *) seconds="$arg" ;;
  esac
done
[ ${#names[@]} -eq 0 ] && names=(fuzz_dxt fuzz_dxt_old fuzz_dat fuzz_offset)
for name in "${names[@]}"; do
  case "$name" in
    fuzz_dxt|fuzz_dxt_old|fuzz_dat|fuzz_offset) ;;
    *) echo "unknown fuzzer: $name (fuzz_dxt, fuzz_dxt_old, fuzz_dat, fuzz_offset)" >&2; exit 2 ;;
  esac
done

"$top/fuzz/build.sh" || exit 2

export QT_QPA_PLATFORM=offscreen
# halt on the first report, with a stack; leaks are looked for after each input
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

seeds() {  # the seed files of one fuzzer
  case "$1" in
    fuzz_dat)
      ls "$top"/examples/*.dat "$top"/tests/data/legacy/*.dat "$top"/tests/data/damaged/*.dat 2>/dev/null ;;
    fuzz_offset)
      ls "$top"/tests/data/offset/* "$top"/examples/*.off "$top"/examples/*.ofe "$top"/examples/*.bof \
        "$top"/examples/*.xml 2>/dev/null ;;
    *)
      ls "$top"/examples/*.dxt "$top"/tests/data/migration/*.dxt "$top"/tests/data/damaged/*.dxt 2>/dev/null ;;
  esac
}

run_one() {
  local name="$1"
  local corpus="$top/fuzz/corpus-$name"
  local artifacts="$top/fuzz/corpus-artifacts-$name"
  local dict="$top/fuzz/dxt.dict"
  [ "$name" = fuzz_dat ] && dict="$top/fuzz/dat.dict"
  [ "$name" = fuzz_offset ] && dict="$top/fuzz/offset.dict"
  mkdir -p "$corpus" "$artifacts"
  seeds "$name" | while read -r f; do cp -n "$f" "$corpus/"; done
  local log="$artifacts/fuzz.log"
  "$build/$name" -max_len=65536 -timeout="$timeout" -rss_limit_mb="$rss" -malloc_limit_mb="$rss" -max_total_time="$seconds" \
    -print_final_stats=1 -dict="$dict" -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
  local rc=$?
  # the last progress line carries the coverage figures
  local last
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1)"
  local runs
  runs="$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')"
  if [ $rc -eq 0 ]; then
    echo "$name: clean, ${seconds} s, ${runs:-?} executions; $last"
  else
    echo "$name: FOUND SOMETHING (exit $rc); see $log"
    grep -E 'ERROR: |SUMMARY: |Test unit written to' "$log" | head -n 5 | sed 's/^/  /'
  fi
  return $rc
}

status=0
if [ $parallel -eq 1 ]; then
  pids=()
  for name in "${names[@]}"; do
    run_one "$name" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
else
  for name in "${names[@]}"; do
    run_one "$name" || status=1
  done
fi
exit $status
