#!/usr/bin/env bash
# scripts/soak.sh [BUILD] [HOURS] [FIRST] [LAST] [PACING]: the long soak of the compiled course:
# course-soak for HOURS simulated hours (48) with every seed from FIRST to LAST (1 to 40),
# COURSE_BUILD_JOBS (or 4) at a time, paced by the clock or, with PACING "device", by the
# headless backend's simulated sound device. Each seed's report lands in
# BUILD/soak[-device]/seed-N.txt; the script lists the seeds whose invariants broke and exits 1
# if any did.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
hours=${2:-48}
first=${3:-1}
last=${4:-40}
pacing=${5:-clock}
case "$pacing" in
  clock) out="$build/soak" flag="" ;;
  device) out="$build/soak-device" flag="--device-paced" ;;
  *) echo "soak.sh: PACING must be clock or device, not '$pacing'" >&2; exit 2 ;;
esac
mkdir -p "$out"
started=$(date +%s)
broke=$(seq "$first" "$last" | xargs -P "${COURSE_BUILD_JOBS:-4}" -I{} sh -c \
  "'$build/bin/course-soak' --hours '$hours' --seed {} $flag > '$out/seed-{}.txt' 2>&1 || echo {}" | sort -n | tr '\n' ' ')
echo "seeds $first to $last, $hours simulated hours each, paced by the $pacing, in $(( $(date +%s) - started )) s"
if [ -n "$broke" ]; then
  echo "invariants broke with seeds: $broke(see $out/seed-N.txt)"
  exit 1
fi
echo "every seed held its invariants"
