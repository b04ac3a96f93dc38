#!/usr/bin/env python3
"""scripts/web_serve.py sends a file's .gz copy only when the browser takes gzip and the copy is at
least as new as the file: a build that remade the file alone must not leave the old one served.

    python3 tests/web/web_serve_test.py
"""
import gzip
import http.client
import importlib.util
import os
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("web_serve", os.path.join(HERE, "..", "..", "scripts", "web_serve.py"))
web_serve = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(web_serve)

NOW = 1_700_000_000 * 10**9  # ns


class CompressedCopies(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        handler = lambda *a, **k: web_serve.Handler(*a, directory=self.dir.name, **k)
        os.environ["LOOPROOM_SERVE_QUIET"] = "1"
        self.server = web_serve.http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def request(self, name, headers):
        conn = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=10)
        self.addCleanup(conn.close)
        conn.request("GET", "/" + name, headers=headers)
        return conn.getresponse()

    def get(self, name, accept):
        r = self.request(name, {"Accept-Encoding": accept} if accept else {})
        body = r.read()
        self.assertEqual(r.status, 200)
        self.assertEqual(int(r.getheader("Content-Length")), len(body))
        return r.getheader("Content-Encoding"), body

    def test_which_copy_goes_out(self):
        new, old = b"var build = 2;\n", b"var build = 1;\n"
        # name, gz copy's age against the file's (ns; None: no copy), Accept-Encoding, what arrives
        cases = [
            ("same_age.js", 0, "gzip, deflate", "gzip"),     # gzip -k gives the copy the file's time
            ("newer_copy.js", 5 * 10**9, "gzip", "gzip"),
            ("stale_copy.js", -5 * 10**9, "gzip, br", None),  # the file was rebuilt after the copy
            ("one_ns_older.js", -1, "gzip", None),
            ("no_gzip_asked.js", 0, "br", None),
            ("no_header.js", 0, "", None),
            ("no_copy.js", None, "gzip", None),
        ]
        for name, copy_age, accept, encoding in cases:
            path = os.path.join(self.dir.name, name)
            with open(path, "wb") as f:
                f.write(new)
            os.utime(path, ns=(NOW, NOW))
            if copy_age is not None:
                # A stale copy holds what the file used to be; a fresh one what it is.
                with gzip.open(path + ".gz", "wb") as f:
                    f.write(new if copy_age >= 0 else old)
                os.utime(path + ".gz", ns=(NOW + copy_age, NOW + copy_age))
            with self.subTest(name):
                got_encoding, body = self.get(name, accept)
                self.assertEqual(got_encoding, encoding)
                self.assertEqual(gzip.decompress(body) if got_encoding else body, new)

    def test_a_browser_holding_the_copy_downloads_nothing(self):
        path = os.path.join(self.dir.name, "game.data")
        with open(path, "wb") as f:
            f.write(b"x" * 1000)
        with gzip.open(path + ".gz", "wb") as f:
            f.write(b"x" * 1000)
        os.utime(path, ns=(NOW, NOW))
        os.utime(path + ".gz", ns=(NOW, NOW))
        first = self.request("game.data", {"Accept-Encoding": "gzip"})
        first.read()
        stamp = first.getheader("Last-Modified")
        self.assertIsNotNone(stamp)
        # If-Modified-Since, what arrives
        cases = [(stamp, 304), ("Sat, 01 Jan 2000 00:00:00 GMT", 200), ("not a date", 200)]
        for since, status in cases:
            with self.subTest(since):
                r = self.request("game.data", {"Accept-Encoding": "gzip", "If-Modified-Since": since})
                body = r.read()
                self.assertEqual(r.status, status)
                self.assertEqual(len(body), 0 if status == 304 else int(r.getheader("Content-Length")))


if __name__ == "__main__":
    unittest.main()
