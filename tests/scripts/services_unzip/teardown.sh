#!/usr/bin/env bash
# Each extraction left exactly what the script expected below its folder: nothing outside dest,
# nothing missing.
set -eu
shopt -s nullglob
expectations=(out/*.expected)
[ ${#expectations[@]} -gt 0 ] || { echo "no expected listings"; exit 1; }
for expected in "${expectations[@]}"; do
  root=${expected%.expected}
  if ! diff <(cd "$root" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) <(LC_ALL=C sort "$expected"); then
    echo "unexpected listing below $root"
    exit 1
  fi
done
