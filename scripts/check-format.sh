#!/usr/bin/env bash
# Fails when a C++ file under one of the folders in scripts/formatted-folders.txt
# is not laid out as .clang-format says. With --fix, formats those files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
mapfile -t folders < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' scripts/formatted-folders.txt | grep -v '^$')
mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
[ "${#files[@]}" -eq 0 ] && exit 0
if [ "${1:-}" = "--fix" ]; then
  "$clang_format" -i "${files[@]}"
else
  "$clang_format" --dry-run --Werror "${files[@]}"
fi
