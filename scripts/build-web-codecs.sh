#!/usr/bin/env bash
# scripts/build-web-codecs.sh [PREFIX]: builds the libraries behind the bundle's decoders (zlib,
# libpng, libogg, libvorbis, FreeType, HarfBuzz) for the browser with em++, from Debian's
# source packages (Debian's patches applied) of this machine's release, into PREFIX (default
# build/web-codecs). The browser build finds them there through pkg-config
# (src/decoders/CMakeLists.txt). Safe to run again: it stops when PREFIX is complete.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-build/web-codecs}")
[ -f "$prefix/.complete" ] && exit 0
work=$prefix/src
mkdir -p "$work/apt/lists/partial" "$work/apt/parts"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# Source entries for apt in a private list: the machine's own Debian entries, as deb-src (the
# release and its point updates; the security archive serves no sources to every mirror).
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && awk -v RS= -v ORS='\n\n' '!/-security/' "$f" | sed 's/^Types: deb$/Types: deb-src/' \
    >"$work/apt/parts/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n '/-security/d; s/^deb /deb-src /p' /etc/apt/sources.list >"$work/apt/parts/main.list"
fi
apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/parts" -o Dir::State::Lists="$work/apt/lists")
apt-get "${apt[@]}" update -qq
(cd "$work" && apt-get "${apt[@]}" source -qq zlib libpng1.6 libogg libvorbis freetype harfbuzz)

jobs=${COURSE_BUILD_JOBS:-4}
cmake_build() {  # a CMake project in $1, with options
  local dir=$1
  shift
  emcmake cmake -S "$dir" -B "$dir/embuild" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$dir/embuild" -j "$jobs" >/dev/null
  cmake --install "$dir/embuild" >/dev/null
}
autotools_build() {  # an autotools project in $1, with options
  local dir=$1
  shift
  (cd "$dir" && emconfigure ./configure --host=wasm32 --disable-shared --prefix="$prefix" "$@" >/dev/null &&
     emmake make -j "$jobs" >/dev/null && make install >/dev/null)
}
src() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -1; }

(cd "$(src zlib)" && emconfigure ./configure --static --prefix="$prefix" >/dev/null && emmake make -j "$jobs" libz.a >/dev/null &&
   make install >/dev/null)
cmake_build "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
autotools_build "$(src libogg)"
# libvorbis's own tests and examples need a runner of wasm: only its libraries are built.
(cd "$(src libvorbis)" && emconfigure ./configure --host=wasm32 --disable-shared --disable-oggtest \
   --prefix="$prefix" --with-ogg="$prefix" >/dev/null &&
   emmake make -j "$jobs" -C lib >/dev/null && make -C lib install >/dev/null &&
   make -C include install >/dev/null && make install-pkgconfigDATA >/dev/null)
# FreeType uses the zlib built above, rather than a copy of its own that would clash with it.
cmake_build "$(src freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_build "$(src harfbuzz)" -DHB_HAVE_FREETYPE=OFF -DHB_BUILD_SUBSET=OFF
touch "$prefix/.complete"
