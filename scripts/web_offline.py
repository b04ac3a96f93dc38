#!/usr/bin/env python3
"""The offline copy of the browser build: writes the build's file list with content hashes into
DIST/sw.js (the service worker) and DIST/build.json (what the page counts as its download).

    python3 scripts/web_offline.py DIST

A changed file changes the worker's text, so browsers install the new build beside the old one
and switch at the next visit. Run after the compressed copies are made: the sizes on the wire are
those of the .gz copies where there are any.
"""
import hashlib
import json
import os
import re
import sys

# Fetched at install: what a visit needs before the game can start, whatever the screen.
CORE = ['index.html', 'page.js', 'looproom.js', 'looproom.wasm', 'looproom.worker.js', 'looproom.data',
        'mixer-worklet.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png',
        'icon-maskable.png', 'packs.json', 'build.json', 'privacy.html']
# What a first visit downloads before the room screen, by the art package the page picks.
MODULE = ['looproom.js', 'looproom.wasm', 'looproom.worker.js', 'looproom.data']
MARK = re.compile(r'/\*BUILD\*/.*?/\*BUILD\*/', re.S)


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def wire_bytes(path):
    gz = path + '.gz'
    return os.path.getsize(gz) if os.path.isfile(gz) else os.path.getsize(path)


def main():
    dist = sys.argv[1]
    names = sorted(n for n in os.listdir(dist)
                   if os.path.isfile(os.path.join(dist, n)) and not n.endswith('.gz') and n != 'sw.js')
    names += sorted('packs/' + n for n in os.listdir(os.path.join(dist, 'packs')))
    present = set(names)
    load = {art: [n for n in MODULE + [art, art[:-3] + '.data'] if n in present]
            for art in ('art-small.js', 'art-large.js') if art in present}
    bytes_ = {n: wire_bytes(os.path.join(dist, n)) for n in sorted({n for files in load.values() for n in files})}
    with open(os.path.join(dist, 'build.json'), 'w') as out:
        json.dump({'bytes': bytes_, 'load': load}, out, separators=(',', ':'), sort_keys=True)
    files = {n: digest(os.path.join(dist, n))[:16] for n in names + (['build.json'] if 'build.json' not in present else [])}
    version = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    missing = [n for n in CORE if n not in files]
    if missing:
        sys.exit('web_offline.py: the build lacks ' + ', '.join(missing))
    build = {'version': version, 'core': CORE, 'files': files}
    sw = os.path.join(dist, 'sw.js')
    text = open(sw).read()
    if not MARK.search(text):
        sys.exit('web_offline.py: sw.js has no /*BUILD*/ list to fill in')
    with open(sw, 'w') as out:
        out.write(MARK.sub(lambda m: '/*BUILD*/' + json.dumps(build, separators=(',', ':'), sort_keys=True) + '/*BUILD*/', text, count=1))
    print(version)


if __name__ == '__main__':
    main()
