#!/usr/bin/env python3
"""scripts/web_offline.py writes the build's file list into the service worker: a changed file gives
a new worker (which is what makes browsers take the update), packs are listed by their names, the
art packages are named by their content (a new package id alone changes nothing) and the page
told those names, the page's download is counted as it goes on the wire, and a build lacking a
file the worker must fetch at install is refused rather than shipped with a worker that would
fail to install.

    python3 tests/web/web_offline_test.py
"""
import gzip
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'web_offline.py')
WORKER = os.path.join(HERE, '..', '..', 'web', 'sw.js')
PAGE = os.path.join(HERE, '..', '..', 'web', 'page.js')
PROGRAM = os.path.join(HERE, '..', '..', 'web', 'program-worker.js')
# What emscripten's file packager writes, cut to the parts the naming touches.
ART_JS = """var REMOTE_PACKAGE_BASE = 'art-small.data';
loadPackage({"files": [{"filename": "/generated/BakedArt/a@-2.png", "start": 0, "end": 9}], "package_uuid": "%s", "remote_package_size": 9});
"""
CORE = ['index.html', 'page.js', 'looproom.js', 'looproom.wasm', 'looproom.worker.js', 'looproom.data',
        'mixer-worklet.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png',
        'icon-maskable.png', 'packs.json', 'privacy.html']


class OfflineList(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.dist = self.dir.name
        os.makedirs(os.path.join(self.dist, 'packs'))
        for name in CORE + ['packs/level1-small.0123456789abcdef.data']:
            self.write(name, name.encode() * 50)
        self.write_art('d35a58a4-c3f9-4017-ae77-cc6469aeba9e', b'PNG bytes')
        for name, source in (('sw.js', WORKER), ('page.js', PAGE), ('program-worker.js', PROGRAM)):
            with open(source) as f:
                self.write(name, f.read().encode())

    def write_art(self, package_id, data):
        self.write('art-small.js', (ART_JS % package_id).encode())
        self.write('art-small.data', data)

    def art_names(self, loader='page.js'):
        with open(os.path.join(self.dist, loader)) as f:
            return json.loads(re.search(r'/\*ART\*/(.*?)/\*ART\*/', f.read(), re.S).group(1))

    def write(self, name, data):
        with open(os.path.join(self.dist, name), 'wb') as f:
            f.write(data)

    def run_script(self):
        return subprocess.run([sys.executable, SCRIPT, self.dist], capture_output=True, text=True)

    def build(self):
        with open(os.path.join(self.dist, 'sw.js')) as f:
            return json.loads(re.search(r'/\*BUILD\*/(.*?)/\*BUILD\*/', f.read(), re.S).group(1))

    def test_the_worker_lists_every_file_and_changes_with_any(self):
        self.assertEqual(self.run_script().returncode, 0)
        first = self.build()
        self.assertEqual(sorted(first['core']), sorted(CORE + ['build.json']))
        self.assertIn('packs/level1-small.0123456789abcdef.data', first['files'])
        art = self.art_names()['small']
        self.assertRegex(art, r'^art-small\.[0-9a-f]{16}\.js$')
        self.assertIn(art, first['files'])
        self.assertIn(art[:-3] + '.data', first['files'])
        self.assertEqual(self.art_names('program-worker.js'), self.art_names(), 'the export worker loads the same package')
        self.assertNotIn('sw.js', first['files'])
        # Again on the same files: the same worker, so browsers see no update.
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(self.build()['version'], first['version'])
        self.write('looproom.wasm', b'changed')
        self.assertEqual(self.run_script().returncode, 0)
        self.assertNotEqual(self.build()['version'], first['version'])

    def test_art_is_named_by_its_content(self):
        self.assertEqual(self.run_script().returncode, 0)
        first = self.art_names()['small']
        with open(os.path.join(self.dist, first)) as f:
            text = f.read()
        self.assertIn("'%s.data'" % first[:-3], text)
        self.assertNotIn("'art-small.data'", text)
        # Packed again: a new package id, the same content, the same names.
        self.write_art('0f6c9ae2-1111-4a2b-9c3d-000000000000', b'PNG bytes')
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(self.art_names()['small'], first)
        # Other content: other names, and the old package gone from the build.
        self.write_art('0f6c9ae2-1111-4a2b-9c3d-000000000000', b'other PNG bytes')
        self.assertEqual(self.run_script().returncode, 0)
        second = self.art_names()['small']
        self.assertNotEqual(second, first)
        left = sorted(n for n in os.listdir(self.dist) if n.startswith('art-'))
        self.assertEqual(left, sorted([second, second[:-3] + '.data']))
        self.assertNotIn(first, self.build()['files'])

    def test_the_download_counts_compressed_copies(self):
        self.write('looproom.wasm.gz', gzip.compress(b'looproom.wasm' * 50))
        self.assertEqual(self.run_script().returncode, 0)
        with open(os.path.join(self.dist, 'build.json')) as f:
            build = json.load(f)
        art = self.art_names()['small']
        self.assertEqual(build['load'][art],
                         ['looproom.js', 'looproom.wasm', 'looproom.worker.js', 'looproom.data', art, art[:-3] + '.data'])
        self.assertEqual(build['bytes']['looproom.wasm'], os.path.getsize(os.path.join(self.dist, 'looproom.wasm.gz')))
        self.assertEqual(build['bytes']['looproom.js'], len(b'looproom.js') * 50)

    def test_a_build_without_a_file_fetched_at_install_is_refused(self):
        os.remove(os.path.join(self.dist, 'mixer-worklet.js'))
        result = self.run_script()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('mixer-worklet.js', result.stderr)
        with open(os.path.join(self.dist, 'sw.js')) as f, open(WORKER) as g:
            self.assertEqual(f.read(), g.read())  # the worker left as it was


if __name__ == '__main__':
    unittest.main()
