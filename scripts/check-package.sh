#!/usr/bin/env bash
# scripts/check-package.sh BUILD_DIR APP_ID PACKAGE: packs the build's Debian package and checks
# it as a user's machine would see it: the files it installs, under the package's name; the
# libraries it depends on beyond those it links (the GL libraries SDL opens itself); lintian,
# with no error and no warning; the desktop entry and AppStream metadata through their
# validators; and the installed program, which must find its course with no argument and
# start. Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
build=$1 id=$2 package=$3

skip() { echo "SKIPPED: $*"; exit 77; }
for tool in cpack dpkg-deb file; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/*.deb)
echo "packed $(basename "$deb")"

# The file list: the program under the package's name, its course, the desktop entry, the
# icons, metadata, man page, copyright file and changelog.
program=usr/bin/$package
doc=usr/share/doc/$package
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
want=("$program" "usr/share/$package/course/manifest.json" "usr/share/applications/$id.desktop"
      "usr/share/metainfo/$id.metainfo.xml" "usr/share/man/man1/$package.1.gz" "$doc/copyright" "$doc/changelog.gz")
for size in 16 24 32 48 64 128 256; do want+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
for f in "${want[@]}"; do
  grep -qx "\./$f" <<<"$files" || { echo "the package lacks $f"; exit 1; }
done
if grep -q '^\./usr/bin/course$' <<<"$files"; then echo "the package installs the build's generic name usr/bin/course"; exit 1; fi
echo "the package holds all ${#want[@]} files a desktop needs"

# What SDL opens at run time is no link dpkg-shlibdeps could see: the GL libraries must be
# named, and the links need xdg-open.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libgl1 libegl1 libgles2 libsdl2-2.0-0; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || { echo "the package does not depend on $lib: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Recommends)" = xdg-utils ] || { echo "the package does not recommend xdg-utils"; exit 1; }
echo "depends: $depends"

root=$work/root
dpkg-deb -x "$deb" "$root"

# The desktop entry starts the program the package installs, and the man page is its own.
grep -qx "Exec=$package" "$root/usr/share/applications/$id.desktop" ||
  { echo "the desktop entry does not start $package"; exit 1; }
man=$(zcat "$root/usr/share/man/man1/$package.1.gz")
grep -q "^$package \\\\-" <<<"$man" ||
  { echo "the man page does not name $package"; exit 1; }

# Hardened as Debian builds programs: position-independent, relocations read-only and bound
# at start, and string and memory calls checked (lintian only informs of some of these).
elf=$(readelf -dlW "$root/$program")
for mark in 'Flags: NOW PIE' GNU_RELRO BIND_NOW; do
  grep -q "$mark" <<<"$elf" || { echo "the program is not hardened: no $mark"; exit 1; }
done
symbols=$(readelf --dyn-syms -W "$root/$program")
grep -q '__[a-z]*_chk' <<<"$symbols" || { echo "the program calls no checked (fortified) function"; exit 1; }

# The window shows the very icon the menu shows.
cmp "$root/usr/share/$package/course/icons/256.png" "$root/usr/share/icons/hicolor/256x256/apps/$id.png"

# Installed, the program finds its course where the package put it, and starts with no argument
# (still running after a few seconds, on SDL's offscreen display).
help=$("$root/$program" --help 2>&1)
grep -qF "$root/usr/share/$package/course" <<<"$help" || { echo "the installed program does not find its course:"; echo "$help"; exit 1; }
grep -q "^Usage: $package " <<<"$help" || { echo "the installed program does not call itself $package"; exit 1; }
status=0
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 5 "$root/$program" || status=$?
[ "$status" -eq 124 ] || { echo "the installed program ended with status $status instead of running"; exit 1; }
echo "the installed program starts on its own course"

missing=()
# Lintian: errors and warnings fail the package (its information tags do not).
if command -v lintian >/dev/null; then
  tags=$(lintian --fail-on none "$deb" 2>&1 | grep -E '^[EW]: ' || true)
  [ -z "$tags" ] || { echo "lintian:"; echo "$tags"; exit 1; }
  echo "lintian: no errors, no warnings"
else
  missing+=("lintian")
fi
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
