#!/usr/bin/env bash
# Plays the opening of the course headless and writes a screenshot (where the build has a
# renderer) and the narration it heard.
set -uo pipefail
cd "$(dirname "$0")/.."
out=build/demo
mkdir -p "$out"
script=$(mktemp)
trap 'rm -f "$script"' EXIT
cat > "$script" <<SCRIPT
tick 210
click l1/lesson1
tick 240
state /txtcon
sound
audio $out/narration.wav
screenshot $out/screen.png
SCRIPT
build/bin/course-sim "$script"
echo "Wrote $out/narration.wav (and $out/screen.png where a renderer is built)."
