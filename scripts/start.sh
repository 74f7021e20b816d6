#!/usr/bin/env bash
# Starts the application on the compiled course. Without a display (or before the desktop
# front end is built) it plays the opening of the course headless and writes what it saw
# and heard to files it names.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
if [ -x "$bin/course" ]; then
  "$bin/course" "$@"
  status=$?
  # Status 3: no display to open a window on.
  [ $status -ne 3 ] && exit $status
fi
echo "No display is available: playing the headless demo instead."
exec scripts/headless-demo.sh
