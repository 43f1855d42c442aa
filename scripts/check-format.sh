#!/usr/bin/env bash
# Our C and C++ sources against .clang-format (Debian's clang-format).
#   scripts/check-format.sh        lists every file that differs; fails if any
#   scripts/check-format.sh --fix  rewrites them in place
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o -path './packages' -prune -o \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

differing=()
for file in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    differing+=("$file")
  fi
done
if [ ${#differing[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (scripts/check-format.sh --fix rewrites them):"
  printf '  %s\n' "${differing[@]}"
  exit 1
fi
echo "${#files[@]} files formatted as .clang-format says"
