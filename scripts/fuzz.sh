#!/usr/bin/env bash
# Coverage-guided fuzzing of the readers of outside bytes (fuzz/targets, one target per reader) with
# clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [seconds per target (600)] [target ...]      all targets when none is named
#
# JOBS targets run at once (3). Each starts from its checked-in corpus fuzz/corpus/<target>; inputs that
# reach new code go to build-fuzz/corpus/<target>, a failing input to build-fuzz/artifacts/<target>/ and
# the log to build-fuzz/logs/<target>.log. A failing input belongs in fuzz/corpus/<target> once the
# fault is fixed, so the corpus replay tests keep it fixed. Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
jobs=${JOBS:-3}
out=build-fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/targets/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_FUZZ=ON >/dev/null
cmake --build "$out" -j "${BUILD_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

run_one() {
  local t=$1 seconds=$2 out=$3
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t" "$out/logs"
  if "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=1024 \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" \
      "$out/corpus/$t" "fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1; then
    echo "$t: ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$') executions"
  else
    echo "$t: FAILED, see $out/logs/$t.log and $out/artifacts/$t/"
    return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$out"
