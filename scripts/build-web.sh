#!/usr/bin/env bash
# scripts/build-web.sh: builds the browser version into build/web/site (the page, the module
# and the compiled course), ready for scripts/serve-web.py. Needs the native build's compiled
# course, which it builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Debian's em++ runs its JavaScript tools with the machine's node, which must find Debian's
# own node modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

ninja_jobs=${COURSE_BUILD_JOBS:-$(nproc)}
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja >/dev/null
ninja -C build -j "$ninja_jobs" course_bundle demo_bundle
# The decoders' libraries (libpng, libvorbis, FreeType, HarfBuzz and what they need), built once
# with em++ from Debian's source packages into build/web-codecs.
scripts/build-web-codecs.sh build/web-codecs
if [ ! -f build/web/build.ninja ]; then
  emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C build/web -j "$ninja_jobs" course_web

site=build/web/site
mkdir -p "$site"
cp web/index.html web/page.js web/style.css web/sound-output.js web/sound-worklet.js build/web/bin/course.js build/web/bin/course.wasm "$site/"
# The compiled course and the engine demo, as the page fetches them.
rm -rf "$site/course" "$site/demo"
cp -a build/course "$site/course"
cp -a build/demo "$site/demo"
# Each bundle's index of sizes and first files, the service worker and the app manifest.
python3 scripts/web-index.py "$site"
# Served compressed: a .gz beside every file that shrinks (sounds and images already are).
find "$site" -type f \( -name '*.js' -o -name '*.wasm' -o -name '*.json' -o -name '*.html' \
  -o -name '*.css' -o -name '*.ttf' -o -name '*.wav' -o -name '*.svg' -o -name '*.webmanifest' \) -print0 |
  while IFS= read -r -d '' f; do
    gzip -9 -k -f -n "$f"
  done
echo "built the browser version in $site"
