#!/usr/bin/env bash
# The include check on a small tree that breaks each of its rules: it must fail, naming exactly the
# includes in expected.txt (an include that runs up or across the layers, an outside library's header
# included directly and through one of our headers, each in quotes or angle brackets; a library header
# under the folder the system installs it in; an executable's source including a layer the executable
# does not link though the layer of its folder does), and nothing that keeps the rules.
#   tests/include_rules/check.sh [SOURCE_DIR]
set -uo pipefail
root=${1:-$(dirname "$0")/../..}
here=$root/tests/include_rules
found=$(bash "$root/scripts/check-includes.sh" "$here")
status=$?
if [ "$status" -ne 1 ]; then
  echo "check-includes.sh gave $status on a tree that breaks its rules, not 1:"
  echo "$found"
  exit 1
fi
diff -u "$here/expected.txt" <(echo "$found")
