#!/usr/bin/env bash
# Measures the desktop application on the compiled course against plain SDL baselines, in one
# run, on one display, each course figure beside a baseline run right before or after it:
#   - start-up to the first presented frame: the empty window, then the course, alternated;
#   - CPU of a still main screen and of a narration, against the window drawn once and then
#     idle with the course's sound device open and fed silence tick by tick (the floor: the
#     course redraws only what changed), and beside the same window redrawn at 24 fps;
#   - peak memory of the same runs, and of one textured quad drawn in the window (under a
#     software GL driver, compiling shaders and drawing at all cost memory of their own).
# Each pair runs in turn, the order of baseline and course swapped every other pair; the
# summary gives each ratio's min, median and max over the pairs.
#   bench/sdl/run.sh BUILD_DIR [SECONDS] [PAIRS]        (defaults: 60 s windows, 5 pairs)
# Run it under a display (for example: xvfb-run -a bench/sdl/run.sh build 60). Without a sound
# card, SDL's disk driver stands in for one (its output goes nowhere), so the sound clock still
# paces the ticks as on a real device.
set -euo pipefail
bin="$1/bin"
seconds="${2:-60}"
pairs="${3:-5}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-disk}" SDL_DISKAUDIOFILE="${SDL_DISKAUDIOFILE:-/dev/null}"

first_frame() { "$@" first-frame "$(date +%s%N)" 2>/dev/null | awk '$1 == "first-frame-ms" {print $2}'; }
window() {  # CPU seconds of the measured window and peak resident KiB of one run
    "$@" "$seconds" 2>/dev/null | awk '/^cpu-seconds/ {c = $2} /^peak-kib/ {m = $2} END {print c, m}'
}
ratio() { echo "scale=3; $1 / $2" | bc; }
per_min() { echo "scale=2; $1 * 60 / $seconds" | bc; }

ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
note() { echo "$1 $2" >>"$ratios"; }  # one ratio (or figure) of one pair, by name

# Runs `a` then `b`, or `b` then `a` on odd pairs, so neither always comes first.
in_turn() {
    local pair=$1 a=$2 b=$3
    if ((pair % 2)); then eval "$b"; eval "$a"; else eval "$a"; eval "$b"; fi
}

for pair in $(seq "$pairs"); do
    in_turn "$pair" 'base_start=$(first_frame "$bin/sdl_baseline")' 'app_start=$(first_frame "$bin/sdl_course_bench")'
    in_turn "$pair" 'read -r idle_cpu idle_mem < <(window "$bin/sdl_baseline" idle)' \
                    'read -r still_cpu still_mem < <(window "$bin/sdl_course_bench" still)'
    in_turn "$pair" 'read -r loop_cpu loop_mem < <(window "$bin/sdl_baseline" loop)' \
                    'read -r narr_cpu narr_mem < <(window "$bin/sdl_course_bench" narration)'
    read -r _ quad_mem < <(window "$bin/sdl_baseline" quad)
    echo "pair $pair: first frame: empty window ${base_start} ms, course ${app_start} ms ($(ratio "$app_start" "$base_start") x)"
    echo "pair $pair: CPU s a minute: idle window with sound $(per_min "$idle_cpu"), still main screen $(per_min "$still_cpu")" \
         "($(ratio "$still_cpu" "$idle_cpu") x); window redrawn at 24 fps $(per_min "$loop_cpu"), narration $(per_min "$narr_cpu")" \
         "($(ratio "$narr_cpu" "$idle_cpu") x the idle window, $(ratio "$narr_cpu" "$loop_cpu") x the redrawn one)"
    echo "pair $pair: peak KiB: idle window $idle_mem, still $still_mem ($(ratio "$still_mem" "$idle_mem") x), narration" \
         "$narr_mem ($(ratio "$narr_mem" "$idle_mem") x); one textured quad $quad_mem ($(ratio "$quad_mem" "$idle_mem") x)"
    note start "$(ratio "$app_start" "$base_start")"
    note still-idle "$(ratio "$still_cpu" "$idle_cpu")"
    note still-loop "$(ratio "$still_cpu" "$loop_cpu")"
    note narration-idle "$(ratio "$narr_cpu" "$idle_cpu")"
    note narration-loop "$(ratio "$narr_cpu" "$loop_cpu")"
    note still-memory "$(ratio "$still_mem" "$idle_mem")"
    note narration-memory "$(ratio "$narr_mem" "$idle_mem")"
    note quad-memory "$(ratio "$quad_mem" "$idle_mem")"
done

summary() {  # min, median and max of one ratio over the pairs
    awk -v name="$1" '$1 == name {print $2}' "$ratios" | sort -n |
        awk -v what="$2" '{v[NR] = $1} END {printf "%s: min %.2f, median %.2f, max %.2f (%d pairs)\n", what, v[1], v[int((NR + 1) / 2)], v[NR], NR}'
}
summary start "start-up, course / empty window"
summary still-idle "CPU, still main screen / idle window with sound"
summary narration-idle "CPU, narration / idle window with sound"
summary narration-loop "CPU, narration / window redrawn at 24 fps"
summary still-loop "CPU, still main screen / window redrawn at 24 fps (the old figure)"
summary still-memory "peak memory, still main screen / idle window"
summary narration-memory "peak memory, narration / idle window"
summary quad-memory "peak memory, one textured quad / idle window"
