#!/usr/bin/env bash
# Fails when a test, benchmark, fuzz target or tool names its own file in the shared temp folder
# (std::filesystem::temp_directory_path(), a "/tmp" literal, $TMPDIR) instead of working inside a fresh
# folder of its own (testsupport::TempDir, tests/support/temp_dir.h): two runs on one machine, CI's and a
# developer's, would read and delete each other's files. CTest runs it in every configuration.
#   scripts/check-temp-paths.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The one file that may ask for the temp folder: the helper that makes the private folders.
allowed=(
  tests/support/temp_dir.h
)

pattern='temp_directory_path|"(/var)?/tmp(/|")|getenv\("TMPDIR"\)'
status=0
hits=$(grep -rnE --include='*.cpp' --include='*.cc' --include='*.c' --include='*.h' --include='*.hpp' \
  "$pattern" tests bench fuzz tools) || status=$?
if [ "$status" -gt 1 ]; then
  echo "check-temp-paths.sh: cannot read the sources under $(pwd)" >&2
  exit 2
fi

bad=0
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  for ok in "${allowed[@]}"; do
    [ "$file" = "$ok" ] && continue 2
  done
  # A comment may talk about the temp folder.
  [[ $text =~ ^[[:space:]]*// ]] && continue
  echo "$file:$line: a name in the shared temp folder; use a testsupport::TempDir (tests/support/temp_dir.h)"
  echo "    ${text#"${text%%[![:space:]]*}"}"
  bad=1
done <<<"$hits"
exit $bad
