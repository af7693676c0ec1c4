#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (the repository's .clang-format).
# Installs clang-format first when it is missing (as root, like the run and test commands).
set -euo pipefail
source "$(dirname "$0")/common.sh"
tess_install_packages "${tess_format_packages[@]}"
cd "$tess_root"
mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.c')
# One clang-format for every file (starting it costs more than checking a file); only when that fails,
# one per file, to name the ones that need formatting.
if clang-format --dry-run -Werror "${files[@]}" >/dev/null 2>&1; then
  exit 0
fi
bad=0
for file in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "needs clang-format: $file"
    bad=1
  fi
done
exit $bad
