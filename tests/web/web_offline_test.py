#!/usr/bin/env python3
"""scripts/web_offline.py writes the build's file list into the service worker: a changed file gives
a new worker (which is what makes browsers take the update), packs are listed by their names, the
page's download is counted as it goes on the wire, and a build lacking a file the worker must
fetch at install is refused rather than shipped with a worker that would fail to install.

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
CORE = ['index.html', 'page.js', 'looproom.js', 'looproom.wasm', 'looproom.worker.js', 'looproom.data',
        'mixer-worklet.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png',
        'icon-maskable.png', 'packs.json', 'privacy.html']


class OfflineList(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.dist = self.dir.name
        os.makedirs(os.path.join(self.dist, 'packs'))
        for name in CORE + ['art-small.js', 'art-small.data', 'packs/level1-small.0123456789abcdef.data']:
            self.write(name, name.encode() * 50)
        with open(WORKER) as f:
            self.write('sw.js', f.read().encode())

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
        self.assertIn('art-small.data', first['files'])
        self.assertNotIn('sw.js', first['files'])
        # Again on the same files: the same worker, so browsers see no update.
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(self.build()['version'], first['version'])
        self.write('page.js', b'changed')
        self.assertEqual(self.run_script().returncode, 0)
        self.assertNotEqual(self.build()['version'], first['version'])

    def test_the_download_counts_compressed_copies(self):
        self.write('looproom.wasm.gz', gzip.compress(b'looproom.wasm' * 50))
        self.assertEqual(self.run_script().returncode, 0)
        with open(os.path.join(self.dist, 'build.json')) as f:
            build = json.load(f)
        self.assertEqual(build['load']['art-small.js'],
                         ['looproom.js', 'looproom.wasm', 'looproom.worker.js', 'looproom.data', 'art-small.js', 'art-small.data'])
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
