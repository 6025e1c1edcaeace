#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says; fails with the list of
# files clang-format would change. Fix one with `clang-format -i FILE`.
#   scripts/check-format.sh [FILE...]
# GATESLING_JOBS=N limits the parallel clang-format runs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
jobs=${GATESLING_JOBS:-$(nproc)}

if [[ $# -gt 0 ]]; then
  files=("$@")
  for f in "${files[@]}"; do
    [[ -f "$f" ]] || { echo "check-format: no such file: $f" >&2; exit 2; }
  done
else
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp' '*.inl')
fi
[[ ${#files[@]} -eq 0 ]] && exit 0
# One line per file that differs from its formatted text.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" sh -c '
  for f; do clang-format --style=file "$f" | cmp -s - "$f" || printf "%s\n" "$f"; done' check-format | sort)
if [[ ${#differ[@]} -gt 0 ]]; then
  echo "check-format: ${#differ[@]} of ${#files[@]} files are not formatted (clang-format -i FILE fixes one):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
