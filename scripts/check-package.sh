#!/usr/bin/env bash
# scripts/check-package.sh BUILD_DIR APP_ID PACKAGE: packs the build's Debian package and checks
# it as a user's machine would see it: the files it installs, the desktop entry and AppStream
# metadata through their validators, and the installed program, which must find its course
# with no argument and start. Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
build=$1 id=$2 package=$3

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/*.deb)
echo "packed $(basename "$deb")"

# The file list: the program, its course, the desktop entry, the icons, metadata, man page.
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
want=(usr/bin/course "usr/share/$package/course/manifest.json" "usr/share/applications/$id.desktop"
      "usr/share/metainfo/$id.metainfo.xml" usr/share/man/man6/course.6.gz)
for size in 16 24 32 48 64 128 256; do want+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
for f in "${want[@]}"; do
  grep -qx "\./$f" <<<"$files" || { echo "the package lacks $f"; exit 1; }
done
echo "the package holds all ${#want[@]} files a desktop needs"

root=$work/root
dpkg-deb -x "$deb" "$root"

# The window shows the very icon the menu shows.
cmp "$root/usr/share/$package/course/icons/256.png" "$root/usr/share/icons/hicolor/256x256/apps/$id.png"

# Installed, the program finds its course where the package put it, and starts with no argument
# (still running after a few seconds, on SDL's offscreen display).
"$root/usr/bin/course" --help 2>&1 | grep -qF "$root/usr/share/$package/course" ||
  { echo "the installed program does not find its course:"; "$root/usr/bin/course" --help; exit 1; }
status=0
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 5 "$root/usr/bin/course" || status=$?
[ "$status" -eq 124 ] || { echo "the installed program ended with status $status instead of running"; exit 1; }
echo "the installed program starts on its own course"

missing=()
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/$id.desktop"
  echo "desktop-file-validate: the desktop entry is valid"
else
  missing+=("desktop-file-validate (package desktop-file-utils)")
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
else
  missing+=("appstreamcli (package appstream)")
fi
[ ${#missing[@]} -eq 0 ] || skip "not validated, as these are not installed: ${missing[*]}"
