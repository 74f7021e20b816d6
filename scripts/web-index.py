#!/usr/bin/env python3
"""Writes what the browser version needs beside the files of a built site (build/web/site):

  scripts/web-index.py SITE

- BUNDLE/index.json for each bundle folder (a folder with a manifest.json): the design size,
  the layouts the bundle holds for screens of other sizes (each manifest's stage and first files),
  the files the manifest names in the order the course meets them, the files the first screens
  draw from (`first`: the pictures the root clip shows on its own frames and those its children
  show on their first frame; the rest of the bundle follows while the course runs), those of
  them the loader reads with the manifest (`load`: the pictures may follow), the size of
  every file the page may fetch, and the site's version. The page reads all it needs from here
  and hands the manifest to the module unread;
- sw.js, the service worker, from web/sw.js: it keeps the site for offline use under that
  version, so that a new build replaces the kept course whole;
- course.webmanifest, which makes the page installable: the course's name and icons, full
  screen, landscape.

The version is a hash of every file of the site, so it changes exactly when the site does.
"""
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# What this script writes, and the compressed copies beside the files: not part of the version.
GENERATED = {'sw.js', 'course.webmanifest'}


def site_files(site):
    for folder, dirs, files in os.walk(site):
        dirs.sort()
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, '/')
            if name.endswith('.gz') or name.startswith('.') or rel in GENERATED or name == 'index.json':
                continue
            yield rel


def version_of(site):
    digest = hashlib.sha256()
    with open(os.path.join(HERE, '..', 'web', 'sw.js'), 'rb') as f:
        digest.update(f.read())
    for rel in site_files(site):
        digest.update(rel.encode() + b'\0')
        with open(os.path.join(site, rel), 'rb') as f:
            while block := f.read(1 << 20):
                digest.update(block)
    return digest.hexdigest()[:16]


def first_atlases(manifest):
    """Atlas indexes of the pictures the first screens draw: every placement of the root symbol,
    and the frame-1 placements of the symbols placed there, through their own frame 1."""
    symbols = manifest.get('symbols', {})
    bitmaps = manifest.get('bitmaps', {})
    found, seen = set(), set()

    def drawings(placements, first_frame_only):
        for p in placements:
            if first_frame_only and p.get('from', 1) != 1:
                continue
            if 'bitmap' in p and p['bitmap'].get('id') in bitmaps:
                found.add(bitmaps[p['bitmap']['id']].get('atlas', 0))
            if 'symbol' in p:
                visit(p['symbol'])

    def visit(name):
        if name in seen or name not in symbols:
            return
        seen.add(name)
        s = symbols[name]
        for look in ('up', 'over', 'down', 'hit', 'track', 'thumb'):
            drawings(s.get(look, []), False)
        drawings(s.get('placements', []), name != manifest.get('root'))

    visit(manifest.get('root'))
    return found


def level_files(atlas):
    stem, dot, ext = atlas['file'].rpartition('.')
    return [atlas['file']] + ['%s.%d.%s' % (stem, level, ext) for level in range(1, atlas.get('levels', 1))]


def bundle_files(manifest):
    """Every file the manifest names, in the order the course meets them: the icon and the
    fonts, the pictures, then the sounds by name (lesson by lesson, line by line)."""
    files = [manifest['icon']] if manifest.get('icon') else []
    files += [f['file'] for f in manifest.get('fonts', {}).values()]
    files += [manifest['words']] if manifest.get('words') else []
    for atlas in manifest.get('atlases', []):
        files += level_files(atlas)
    files += sorted(s['file'] for s in manifest.get('sounds', {}).values())
    return list(dict.fromkeys(files))


def load_files(manifest):
    """The files the loader reads with the manifest: the icon and the fonts. The course loads
    once they are in; the first pictures may still be coming, and the sounds' word timings
    (only the read-along needs them) follow the first frame."""
    files = [manifest['icon']] if manifest.get('icon') else []
    files += [f['file'] for f in manifest.get('fonts', {}).values()]
    return files


def first_files(manifest):
    files = load_files(manifest)
    atlases = manifest.get('atlases', [])
    for i in sorted(first_atlases(manifest)):
        if i < len(atlases):
            files += level_files(atlases[i])
    return files


def layout_manifests(folder):
    """manifest.json, then the layouts coursec writes beside it for other screens
    (manifest-NAME.json): the same symbols and files, another stage."""
    others = sorted(n for n in os.listdir(folder) if n.startswith('manifest-') and n.endswith('.json'))
    return ['manifest.json'] + others


def write_bundle_index(site, bundle, version):
    layouts = []
    for name in layout_manifests(os.path.join(site, bundle)):
        with open(os.path.join(site, bundle, name), encoding='utf-8') as f:
            laid = json.load(f)
        if name == 'manifest.json':
            manifest = laid
        layouts.append({'name': name[len('manifest-'):-len('.json')] if name != 'manifest.json' else 'desktop',
                        'manifest': name, 'width': laid.get('width'), 'height': laid.get('height'),
                        'first': first_files(laid)})
    sizes = {}
    for rel in site_files(site):
        if rel.startswith(bundle + '/') or '/' not in rel:
            sizes[rel] = os.path.getsize(os.path.join(site, rel))
    # The page picks one layout by the viewport (web/page.js, chooseLayout); the desktop's
    # stays at the top level for a page that knows no other.
    index = {'version': version, 'width': manifest.get('width'), 'height': manifest.get('height'),
             'files': bundle_files(manifest), 'first': first_files(manifest), 'load': load_files(manifest),
             'layouts': layouts, 'sizes': sizes}
    with open(os.path.join(site, bundle, 'index.json'), 'w', encoding='utf-8') as f:
        json.dump(index, f, separators=(',', ':'))
    return manifest, index


def write_service_worker(site, version, keep):
    with open(os.path.join(HERE, '..', 'web', 'sw.js'), encoding='utf-8') as f:
        text = f.read()
    text = text.replace("'@VERSION@'", json.dumps(version)).replace("['@FIRST@']", json.dumps(keep))
    with open(os.path.join(site, 'sw.js'), 'w', encoding='utf-8') as f:
        f.write(text)


def write_app_manifest(site, manifest):
    icons = []
    folder = os.path.join(site, 'course', 'icons')
    for name in sorted(os.listdir(folder) if os.path.isdir(folder) else [], key=lambda n: int(n.split('.')[0])):
        size = name.split('.')[0]
        if int(size) >= 48:
            icons.append({'src': 'course/icons/' + name, 'sizes': '%sx%s' % (size, size), 'type': 'image/png'})
    app = {
        'name': manifest.get('title') or 'English course',
        'short_name': manifest.get('title') or 'English course',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'landscape',
        'background_color': '#1d2b3a',
        'theme_color': '#1d2b3a',
        'icons': icons,
    }
    with open(os.path.join(site, 'course.webmanifest'), 'w', encoding='utf-8') as f:
        json.dump(app, f, indent=1)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: web-index.py SITE')
    site = sys.argv[1]
    version = version_of(site)
    course = None
    keep = ['./', 'index.html', 'page.js', 'style.css', 'sound-output.js', 'sound-worklet.js', 'course.js', 'course.wasm', 'course.webmanifest']
    for bundle in sorted(os.listdir(site)):
        if not os.path.isfile(os.path.join(site, bundle, 'manifest.json')):
            continue
        manifest, index = write_bundle_index(site, bundle, version)
        if bundle == 'course':
            course = manifest
            keep += ['course/index.json']
            for layout in index['layouts']:
                keep += ['course/' + f for f in [layout['manifest']] + layout['first'] if 'course/' + f not in keep]
    if course is None:
        sys.exit('web-index: %s holds no course/manifest.json' % site)
    write_service_worker(site, version, keep)
    write_app_manifest(site, course)
    print('site version %s; the first screens need %d files' % (version, len(keep)))


if __name__ == '__main__':
    main()
