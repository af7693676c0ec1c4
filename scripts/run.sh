#!/usr/bin/env bash
# Builds the player and runs it. With no package given, it plays the sample game that the
# build generates. Usage: scripts/run.sh [folder holding Tessaroon.DAT and Tessaroon.BIN]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)"

game_dir=${1:-}
if [ -z "$game_dir" ]; then
  if [ -f "$PWD/Tessaroon.DAT" ]; then
    game_dir=$PWD
  else
    game_dir="$root/build/samplegame"
    mkdir -p "$game_dir"
    if [ -x "$root/build/tools/tess_samplegame" ]; then
      "$root/build/tools/tess_samplegame" "$game_dir"
    fi
  fi
fi
cd "$game_dir"
exec "$root/build/src/tessaroon"
