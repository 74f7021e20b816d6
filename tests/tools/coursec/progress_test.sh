#!/usr/bin/env bash
# coursec shows its progress (texts synthesised of the total, pictures drawn, atlases packed)
# on a terminal, and writes no progress lines when its output goes to a file.
set -euo pipefail
coursec=$1 sources=$2 cache=$3
command -v script >/dev/null || { echo "SKIPPED: 'script' (package bsdutils) is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

script -qec "$(printf '%q ' "$coursec" --sources "$sources" --out "$out/on-terminal" --cache "$cache")" /dev/null >"$out/terminal.txt"
for want in 'narration: texts synthesised ' 'art: pictures drawn ' 'art: atlases packed 1 of '; do
  grep -qF "$want" "$out/terminal.txt" || { echo "on a terminal, no '$want' line:"; cat "$out/terminal.txt"; exit 1; }
done

"$coursec" --sources "$sources" --out "$out/to-file" --cache "$cache" >"$out/file.txt" 2>&1
if grep -q '[0-9] of [0-9]\|'$'\r' "$out/file.txt"; then
  echo "progress lines in a file:"
  cat "$out/file.txt"
  exit 1
fi
grep -q 'coursec: art: ' "$out/file.txt" || { echo "the summary lines are missing:"; cat "$out/file.txt"; exit 1; }
echo "progress on a terminal only"
