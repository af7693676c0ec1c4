#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (the repository's .clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r file; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "needs clang-format: $file"
    bad=1
  fi
done < <(git ls-files '*.h' '*.cpp' '*.c')
exit $bad
