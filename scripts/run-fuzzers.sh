#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a given time on a working copy of its seeds.
#   scripts/run-fuzzers.sh <build folder> <seconds per fuzzer> [libFuzzer options...]
# New inputs go to <build>/fuzz/corpus/<name>/, findings to <build>/fuzz/findings/. Exits non-zero on a
# finding; the last line of each fuzzer's log says how many inputs it ran.
set -uo pipefail
build="$1"
seconds="$2"
shift 2
list="$build/fuzz/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzzers in $build (configure with -DTOVIK_FUZZ=ON)"; exit 1; }
mkdir -p "$build/fuzz/findings"
# The readers write their input to a scratch file (and the writers sync it): keep that in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
status=0
while read -r name seeds; do
  if [ ! -x "$build/fuzz/$name" ]; then
    echo "$name: not built"
    status=1
    continue
  fi
  work="$build/fuzz/corpus/$name"
  mkdir -p "$work"
  cp -n "$seeds"/* "$work"/ 2>/dev/null
  log="$build/fuzz/$name.log"
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1" \
    "$build/fuzz/$name" "$work" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len=65536 -artifact_prefix="$build/fuzz/findings/$name-" -print_final_stats=1 "$@" </dev/null >"$log" 2>&1
  rc=$?
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $rc -eq 0 ]; then
    echo "$name: ${runs:-?} runs, no finding"
  else
    echo "$name: FINDING after ${runs:-?} runs (see $log)"
    # What was found, where a run whose folder is gone (a CI clone) still shows it.
    grep -m14 -E 'ERROR|SUMMARY|^ +#[0-9] |Test unit written' "$log" | sed 's/^/  /'
    status=1
  fi
done <"$list"
exit $status
