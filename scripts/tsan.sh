#!/usr/bin/env bash
# ThreadSanitizer run of the tests that involve threads: the package loader thread (data, project, the
# runtime's loads), the music decoder and feeder threads and the audio device (audio, platform), the sound
# effects' decode worker and the thread it is started from, and Main's start-up and shutdown. Too slow for every CI run; run it before changing any of those threads.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_SANITIZE_THREAD=ON
cmake --build build-tsan -j "$jobs" --target test_data test_audio test_platform test_project test_startup test_runtime
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R '^(KtPack|PackedFile|KtBgm|Audio|DecodeWorker|KtProject|MainTest|SaveScoreSeam|SystemLoop|SampleGame|GoldenWorldHash)'
