#!/usr/bin/env bash
# Installs what the player needs (missing Debian packages, as root), builds the player (not the tests)
# outside the source tree, and plays a game.
#   scripts/run.sh [DIR] [--headless] [--frames N]     (JOBS=n limits the parallel build jobs;
#                                                      TESS_WERROR=ON makes warnings errors)
# DIR holds Tessaroon.DAT (Tessaroon.BIN beside it is optional), in any letter case as the player finds
# it. Without DIR: the current folder when it holds a Tessaroon.DAT, else the sample game that the build
# makes. The options go to the player.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Whether the folder holds the package under any letter case (TESSAROON.DAT, tessaroon.dat ...).
holds_package() {
  [ -n "$(find "$1" -maxdepth 1 -iname Tessaroon.DAT -type f -print -quit 2>/dev/null)" ]
}

game_dir=
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  game_dir=$1
  shift
  if ! holds_package "$game_dir"; then
    echo "There is no Tessaroon.DAT in $game_dir" >&2
    exit 1
  fi
elif holds_package "$PWD"; then
  game_dir=$PWD
fi

tess_install_packages "${tess_player_packages[@]}"
build=$(tess_build_base)/release
# Configured once, without the tests (the test command adds them to the same folder); afterwards the
# build itself notices changed build files. TESS_WERROR as the test command takes it, so that adding the
# tests recompiles nothing.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$tess_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_BUILD_TESTS=OFF \
    -DTESS_WERROR="${TESS_WERROR:-OFF}"
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tessaroon samplegame

[ -n "$game_dir" ] || game_dir=$build/samplegame
game_dir=$(cd "$game_dir" && pwd)
echo "Playing $game_dir (its save files go to the game's save folder in there; the sample game's: savedata)"
cd "$game_dir"
exec "$build/src/tessaroon" "$@"
