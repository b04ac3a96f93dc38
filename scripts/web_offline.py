#!/usr/bin/env python3
"""The offline copy of the browser build: names the art packages by their content, writes their
names into DIST/page.js and DIST/program-worker.js and the build's file list with content hashes into DIST/sw.js (the
service worker) and DIST/build.json (what the page counts as its download).

    python3 scripts/web_offline.py DIST

A changed file changes the worker's text, so browsers install the new build beside the old one
and switch at the next visit; an art package that did not change keeps its name, and the copy the
worker holds. Run before the compressed copies are made (the art is renamed) and again after
them: the sizes on the wire are those of the .gz copies where there are any.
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
ART_MARK = re.compile(r'/\*ART\*/.*?/\*ART\*/', re.S)
# An art package as emscripten's file packager writes it (art-small.js and .data), and as named here.
ART_SIZES = ('small', 'large')
HASHED_ART = re.compile(r'^art-(small|large)\.[0-9a-f]{16}\.(js|data)(\.gz)?$')


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def wire_bytes(path):
    gz = path + '.gz'
    return os.path.getsize(gz) if os.path.isfile(gz) else os.path.getsize(path)


def name_art(dist):
    """art-SIZE.js/.data -> art-SIZE.HASH.js/.data, HASH of both (the packager's random package id
    left out); returns {size: js name} of the packages there are."""
    names = {}
    for size in ART_SIZES:
        js, data = os.path.join(dist, 'art-%s.js' % size), os.path.join(dist, 'art-%s.data' % size)
        if not (os.path.isfile(js) and os.path.isfile(data)):
            continue
        text = re.sub(r'"package_uuid": *"[^"]*"', '"package_uuid": ""', open(js).read())
        h = hashlib.sha256()
        h.update(open(data, 'rb').read())
        h.update(text.encode())
        stem = 'art-%s.%s' % (size, h.hexdigest()[:16])
        text = text.replace('"package_uuid": ""', '"package_uuid": "%s"' % stem)
        text = text.replace("'art-%s.data'" % size, "'%s.data'" % stem)
        for old in os.listdir(dist):
            m = HASHED_ART.match(old)
            if m and m.group(1) == size:
                os.remove(os.path.join(dist, old))
        for plain in (js, data):
            for gz in (plain + '.gz',):
                if os.path.exists(gz):
                    os.remove(gz)
        os.rename(data, os.path.join(dist, stem + '.data'))
        with open(os.path.join(dist, stem + '.js'), 'w') as out:
            out.write(text)
        os.remove(js)
        names[size] = stem + '.js'
    for n in os.listdir(dist):
        m = HASHED_ART.match(n)
        if m and m.group(2) == 'js' and not m.group(3):
            names.setdefault(m.group(1), n)
    return names


# The scripts that load an art package: the page, and the worker that runs the game as a command.
ART_LOADERS = ['page.js', 'program-worker.js']


def write_art_names(dist, names):
    if not names:
        return
    for loader in ART_LOADERS:
        path = os.path.join(dist, loader)
        if not os.path.isfile(path):
            continue
        text = open(path).read()
        if not ART_MARK.search(text):
            sys.exit('web_offline.py: %s has no /*ART*/ names to fill in' % loader)
        filled = ART_MARK.sub(lambda m: '/*ART*/' + json.dumps(names, separators=(',', ':'), sort_keys=True) + '/*ART*/', text, count=1)
        if filled != text:
            with open(path, 'w') as out:
                out.write(filled)


def is_art(name):
    return HASHED_ART.match(name) is not None or name in ['art-%s.js' % s for s in ART_SIZES]


def main():
    dist = sys.argv[1]
    write_art_names(dist, name_art(dist))
    names = sorted(n for n in os.listdir(dist)
                   if os.path.isfile(os.path.join(dist, n)) and not n.endswith('.gz') and n != 'sw.js')
    names += sorted('packs/' + n for n in os.listdir(os.path.join(dist, 'packs')))
    present = set(names)
    load = {art: [n for n in MODULE + [art, art[:-3] + '.data'] if n in present]
            for art in names if is_art(art) and art.endswith('.js')}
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
