#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS] [WORKERS] [TARGET...]: builds the fuzzers with clang (build/fuzz)
# and runs each target for SECONDS (default 60) with WORKERS processes (default: half the
# cores), one target after another. Targets: manifest words atlas font ogg wav sim (default: all).
# Corpora grow in build/fuzz/work/TARGET/corpus; a crashing input lands in .../artifacts and
# belongs, once mended, in fuzz/corpus/TARGET with a test case beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(manifest words atlas font ogg wav sim)

scripts/install-deps.sh
[ -f build/course/manifest.json ] || scripts/build.sh build   # the course the sim target drives
CC=clang CXX=clang++ scripts/build.sh build/fuzz -DCOURSE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCOURSE_FUZZ_BUNDLE="$PWD/build/course"

failed=0
for t in "${targets[@]}"; do
  fuzz/run-fuzzer.sh "$PWD/build/fuzz/bin/${t}_fuzz" "$PWD/build/fuzz/work/$t" "$seconds" "$workers" "$PWD/fuzz/corpus/$t" || failed=1
done
exit $failed
