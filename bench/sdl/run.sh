#!/usr/bin/env bash
# Measures the desktop application against plain SDL baselines, in one run, on one display.
#   bench/sdl/run.sh BUILD_DIR [SECONDS]
# Run it under a display (for example: xvfb-run -a bench/sdl/run.sh build 60).
set -euo pipefail
bin="$1/bin"
seconds="${2:-60}"

first_frame() {  # median of five start-ups, in ms
    for i in 1 2 3 4 5; do
        "$@" "$(date +%s%N)" | awk '/first-frame-ms/ {print $2}'
    done | sort -n | sed -n 3p
}

cpu_and_peak() {  # user+system seconds and peak resident KiB of one run
    /usr/bin/time -f '%U %S %M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.2f %d\n", $1 + $2, $3}'
}

base_start=$(first_frame "$bin/sdl_baseline" first-frame)
app_start=$(first_frame "$bin/sdl_course_bench" first-frame)
echo "start-up to first presented frame: baseline ${base_start} ms, application ${app_start} ms, ratio $(echo "scale=2; $app_start / $base_start" | bc)"

read -r base_cpu base_mem < <(cpu_and_peak "$bin/sdl_baseline" loop "$seconds")
read -r still_cpu still_mem < <(cpu_and_peak "$bin/sdl_course_bench" still "$seconds")
read -r narr_cpu narr_mem < <(cpu_and_peak "$bin/sdl_course_bench" narration "$seconds")
per_min() { echo "scale=2; $1 * 60 / $seconds" | bc; }
echo "CPU seconds per minute: empty loop at 24 fps $(per_min "$base_cpu"), still screen $(per_min "$still_cpu") (ratio $(echo "scale=2; $still_cpu / $base_cpu" | bc)), narration $(per_min "$narr_cpu") (ratio $(echo "scale=2; $narr_cpu / $base_cpu" | bc))"
echo "peak memory KiB: empty loop ${base_mem}, still screen ${still_mem} (ratio $(echo "scale=2; $still_mem / $base_mem" | bc)), narration ${narr_mem} (ratio $(echo "scale=2; $narr_mem / $base_mem" | bc))"
