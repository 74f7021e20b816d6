#!/usr/bin/env bash
# scripts/build.sh DIR [CMAKE OPTIONS...]: configures (once) and builds the tree into DIR.
# COURSE_BUILD_JOBS, when set, limits how many compilers run at once (on a shared machine).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
ninja -C "$dir" ${COURSE_BUILD_JOBS:+-j "$COURSE_BUILD_JOBS"}
