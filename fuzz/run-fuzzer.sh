#!/usr/bin/env bash
# fuzz/run-fuzzer.sh FUZZER WORKDIR SECONDS WORKERS SEEDS: runs one libFuzzer target for
# SECONDS with WORKERS processes, growing its corpus in WORKDIR/corpus (the seeds in the
# repository are read, never written) and leaving any crashing input in WORKDIR/artifacts.
# Prints the executions run in all; exits non-zero when an input crashed.
set -euo pipefail
fuzzer=$1 work=$2 seconds=$3 workers=$4 seeds=$5
mkdir -p "$work/corpus" "$work/artifacts" "$work/logs"
rm -f "$work"/logs/*.log
limits=(-timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536 -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
status=0
if [ "$workers" -le 1 ]; then
  "$fuzzer" "${limits[@]}" -max_total_time="$seconds" "$work/corpus" "$seeds" >"$work/logs/fuzz-0.log" 2>&1 || status=$?
else
  (cd "$work/logs" && "$fuzzer" "${limits[@]}" -max_total_time="$seconds" -jobs="$workers" -workers="$workers" \
     "$work/corpus" "$seeds" >/dev/null 2>&1) || status=$?
fi
runs=$(cat "$work"/logs/*.log | sed -n 's/^stat::number_of_executed_units: *//p' | paste -sd+ | bc)
crashes=$(find "$work/artifacts" -type f | wc -l)
echo "$(basename "$fuzzer"): ${runs:-0} executions, $crashes crashing inputs in $work/artifacts"
if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
  tail -n 40 "$work"/logs/*.log >&2
  exit 1
fi
