#!/usr/bin/env bash
# Installs what building and testing need (missing Debian packages, as root), builds the player with its
# tests outside the source tree in two configurations (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both, headless.
#   scripts/test.sh    JOBS=n limits the parallel jobs (default: every core); TESS_WERROR=ON makes
#                      warnings errors (CI)
set -euo pipefail
source "$(dirname "$0")/common.sh"

tess_install_packages "${tess_player_packages[@]}" "${tess_test_packages[@]}"
jobs=${JOBS:-$(nproc)}
base=$(tess_build_base)

build() {
  local dir=$1
  shift
  tess_configure "$dir" -DTESS_BUILD_TESTS=ON -DTESS_WERROR="${TESS_WERROR:-OFF}" "$@"
  cmake --build "$dir" -j "$jobs"
}

build "$base/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
build "$base/asan" -DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$base/release" --output-on-failure -j "$jobs"
ASAN_OPTIONS=detect_odr_violation=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$base/asan" --output-on-failure -j "$jobs"
echo "Every test passed. The pictures the tests drew: $base/release/screenshots"
