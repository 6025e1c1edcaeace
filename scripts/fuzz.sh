#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer
# on) and runs each for SECONDS (default 60), starting from the committed seed corpus.
#   scripts/fuzz.sh [SECONDS]
# New inputs the fuzzer finds go to build-fuzz/corpus/<target> (the committed seeds stay small);
# a crash leaves its input as build-fuzz/crash-<target>-* and makes the script exit 1. The last
# lines name each target's executions and crashes.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
jobs=${GATESLING_JOBS:-$(nproc)}
targets=(save asset input_script)

"$root/scripts/install-deps.sh" || exit 1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Coverage feedback needs the code under test instrumented too (fuzzer-no-link), not just the targets.
CC=clang CXX=clang++ cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGATESLING_ASSERTS=ON \
  -DGATESLING_FUZZ=ON -DGATESLING_SANITIZE=address,undefined -DGATESLING_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link "${launcher[@]}" >/dev/null || exit 1
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}" || exit 1

status=0
summary=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/fuzz-$t.log"
  echo "== fuzz_$t for ${seconds}s"
  ( cd "$build" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$build/bin/fuzz_$t" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/crash-$t-" -print_final_stats=1 \
      "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" ) >"$log" 2>&1
  rc=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  crashes=$(ls "$build"/crash-"$t"-* 2>/dev/null | wc -l)
  summary+=("fuzz_$t: ${execs:-0} executions, $crashes crash input(s), exit $rc")
  if [[ $rc -ne 0 || $crashes -ne 0 ]]; then
    status=1
    tail -30 "$log"
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
