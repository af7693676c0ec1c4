#!/usr/bin/env bash
# Installs clang and libFuzzer (missing Debian packages, as root), builds the fuzz targets (fuzz/targets,
# one per reader of outside bytes) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer outside
# the source tree, and fuzzes each of them.
#   scripts/fuzz.sh [SECONDS] [TARGET ...]    SECONDS per target (600); every target when none is named
# JOBS targets run at once (3). FUZZ_RUNS=n runs n inputs per target from a fixed seed instead of a time,
# so that a run can be repeated exactly. Each target starts from its checked-in corpus fuzz/corpus/<target>;
# inputs that reach new code go to <build>/corpus/<target>, a failing input to <build>/artifacts/<target>/,
# the output to <build>/logs/<target>.log. A failing input belongs in fuzz/corpus/<target> once the fault
# is fixed, so that the corpus replay tests keep it fixed. Exits non-zero when a target failed.
set -euo pipefail
source "$(dirname "$0")/common.sh"

tess_install_packages "${tess_player_packages[@]}" "${tess_test_packages[@]}" clang libclang-rt-dev
seconds=${1:-600}
shift || true
jobs=${JOBS:-3}
out=$(tess_build_base)/fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$tess_root"/fuzz/targets/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

CC=clang CXX=clang++ tess_configure "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_FUZZ=ON
cmake --build "$out" -j "${BUILD_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

if [ -n "${FUZZ_RUNS:-}" ]; then
  limit=(-runs="$FUZZ_RUNS" -seed=1)
else
  limit=(-max_total_time="$seconds")
fi

run_one() {
  local t=$1
  shift
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t" "$out/logs"
  if "$out/fuzz/fuzz_$t" "$@" -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=1024 -close_fd_mask=1 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" "$out/corpus/$t" "$tess_root/fuzz/corpus/$t" \
      >"$out/logs/$t.log" 2>&1; then
    echo "$t: ok, $(grep -o 'number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$') inputs"
  else
    echo "$t: FAILED, see $out/logs/$t.log and $out/artifacts/$t/"
    return 1
  fi
}
export -f run_one
export out tess_root
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "${limit[@]}"
