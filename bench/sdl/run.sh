#!/usr/bin/env bash
# Measures the desktop application on the compiled course against plain SDL baselines, in one
# run, on one display: an empty window, and for memory also that window drawing one textured
# quad (under a software GL driver, compiling shaders and drawing at all cost memory of their own).
#   bench/sdl/run.sh BUILD_DIR [SECONDS] [RUNS]
# Run it under a display (for example: xvfb-run -a bench/sdl/run.sh build 60). Without a sound
# card, SDL's disk driver stands in for one (its output goes nowhere), so the sound clock still
# paces the ticks as on a real device.
set -euo pipefail
bin="$1/bin"
seconds="${2:-60}"
runs="${3:-1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-disk}" SDL_DISKAUDIOFILE="${SDL_DISKAUDIOFILE:-/dev/null}"

starts() {  # five start-ups: the lines each prints, in ms since its start
    for i in 1 2 3 4 5; do "$@" "$(date +%s%N)"; done
}
median() {  # of the values of one name in starts' lines
    awk -v name="$1" '$1 == name {print $2}' | sort -n | sed -n 3p
}

window() {  # CPU seconds of the measured window and peak resident KiB of one run
    "$@" | awk '/^cpu-seconds/ {c = $2} /^peak-kib/ {m = $2} END {print c, m}'
}

ratio() { echo "scale=3; $1 / $2" | bc; }

for run in $(seq "$runs"); do
    base_start=$(starts "$bin/sdl_baseline" first-frame | median first-frame-ms)
    app_starts=$(starts "$bin/sdl_course_bench" first-frame)
    app_start=$(median first-frame-ms <<<"$app_starts")
    echo "run $run: start-up to first presented frame: empty window ${base_start} ms, course ${app_start} ms, ratio $(ratio "$app_start" "$base_start")"
    echo "run $run: the course's start (medians): bundle loaded at $(median loaded-ms <<<"$app_starts") ms, window and shaders made at $(median window-ms <<<"$app_starts") ms, first frame at ${app_start} ms, sound device opened at $(median opened-ms <<<"$app_starts") ms"

    read -r base_cpu base_mem < <(window "$bin/sdl_baseline" loop "$seconds")
    read -r _ quad_mem < <(window "$bin/sdl_baseline" quad "$seconds")
    read -r still_cpu still_mem < <(window "$bin/sdl_course_bench" still "$seconds")
    read -r narr_cpu narr_mem < <(window "$bin/sdl_course_bench" narration "$seconds")
    per_min() { echo "scale=2; $1 * 60 / $seconds" | bc; }
    echo "run $run: CPU seconds per minute: empty loop at 24 fps $(per_min "$base_cpu"), still main screen $(per_min "$still_cpu") (ratio $(ratio "$still_cpu" "$base_cpu")), narration $(per_min "$narr_cpu") (ratio $(ratio "$narr_cpu" "$base_cpu"))"
    echo "run $run: peak memory KiB: empty window ${base_mem}, still main screen ${still_mem} (ratio $(ratio "$still_mem" "$base_mem")), narration ${narr_mem} (ratio $(ratio "$narr_mem" "$base_mem"))"
    echo "run $run: peak memory KiB of one textured quad drawn in the same window (the driver's floor under drawing at all): ${quad_mem} (ratio $(ratio "$quad_mem" "$base_mem"))"
done
