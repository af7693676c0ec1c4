#!/usr/bin/env bash
# Builds the player in two configurations (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DTESS_WERROR="${TESS_WERROR:-OFF}" "$@"
  cmake --build "$dir" -j "$jobs"
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
build build-asan -DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j "$jobs"
ASAN_OPTIONS=detect_odr_violation=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
