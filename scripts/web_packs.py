#!/usr/bin/env python3
"""Content packs of the browser build: each level's sound and art in a file of its own, fetched
when the level is wanted (src/platform/content/ContentPacksBrowser.js), so a first visit downloads
only what the loading bar, the rooms and the level list need.

    python3 scripts/web_packs.py RESOURCES GENERATED DIST SIZE=BAKED_ART_DIR...

Writes DIST/packs/levelN-SIZE.HASH.data and DIST/packs.json, and prints the baked images that went
into packs (one file name a line), for the art packages to leave out. The page's main package
leaves out the same files by LEVEL_PATTERNS (cmake/Web.cmake).
"""
import fnmatch
import glob
import hashlib
import json
import os
import sys

# A level's own files, by path under resources/ or generated/. Level 1's spotlight stays in the
# main package: the stage slot's template names it.
LEVEL_PATTERNS = ['Audio/Level{n}/*', 'Art/Cards/Portraits/L{n}_*', 'Art/Level/L{n}_Stage*', 'Art/Level/L{n}_Tray*']
LEVEL_PATTERNS_BUT_FIRST = ['Art/Level/L{n}_Spot*']


def content_hash(data):
    """The baked art's key: FNV-1a 64 of the SVG's bytes."""
    h = 0xcbf29ce484222325
    for c in data:
        h = ((h ^ c) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def level_files(roots, n):
    out = []
    for mount, root in roots:
        for pattern in LEVEL_PATTERNS + (LEVEL_PATTERNS_BUT_FIRST if n > 1 else []):
            for f in sorted(glob.glob(os.path.join(root, pattern.format(n=n)))):
                if os.path.isfile(f) and not f.endswith('.part'):
                    out.append((mount + '/' + os.path.relpath(f, root), f))
    return out


def main():
    resources, generated, dist = sys.argv[1:4]
    arts = [a.split('=', 1) for a in sys.argv[4:]]
    roots = [('/resources', resources), ('/generated', generated)]
    levels = sorted(int(d[len('Level'):]) for d in os.listdir(os.path.join(generated, 'Audio'))
                    if fnmatch.fnmatch(d, 'Level[0-9]*'))
    os.makedirs(os.path.join(dist, 'packs'), exist_ok=True)
    for old in glob.glob(os.path.join(dist, 'packs', '*')):
        os.remove(old)
    manifest, baked = {}, set()
    for n in levels:
        files = level_files(roots, n)
        if not files:
            continue
        hashes = [content_hash(open(f, 'rb').read()) for m, f in files if f.endswith('.svg')]
        for size, art in arts:
            entries = list(files)
            for h in hashes:
                for png in sorted(glob.glob(os.path.join(art, '%016x@*.png' % h))):
                    entries.append(('/generated/BakedArt/' + os.path.basename(png), png))
                    baked.add(os.path.basename(png))
            blob, table = bytearray(), []
            for mount, f in entries:
                data = open(f, 'rb').read()
                table.append([mount, len(blob), len(blob) + len(data)])
                blob += data
            name = 'packs/level%d-%s.%s.data' % (n, size, hashlib.sha256(blob).hexdigest()[:16])
            with open(os.path.join(dist, name), 'wb') as out:
                out.write(blob)
            manifest.setdefault('level%d' % n, {})[size] = {'url': name, 'bytes': len(blob), 'files': table}
    with open(os.path.join(dist, 'packs.json'), 'w') as out:
        json.dump(manifest, out, separators=(',', ':'))
    for b in sorted(baked):
        print(b)


if __name__ == '__main__':
    main()
