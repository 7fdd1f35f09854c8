#!/usr/bin/env bash
# Fails, naming the files, when a tracked C or C++ file is not formatted the way .clang-format
# says.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
else  # an unpacked copy without git
  mapfile -t files < <(find src tests fuzz bench -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort)
fi

# One run over every file; it names each place that differs from what it would write.
report=$(clang-format --dry-run "${files[@]}" 2>&1) || { echo "$report" >&2; exit 1; }
mapfile -t unformatted < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: not formatted per .clang-format (fix with clang-format -i FILE...):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files formatted"
