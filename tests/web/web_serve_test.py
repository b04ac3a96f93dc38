#!/usr/bin/env python3
"""scripts/web_serve.py sends a file's .gz copy only when the browser takes gzip and the copy is at
least as new as the file: a build that remade the file alone must not leave the old one served.

    python3 tests/web/web_serve_test.py
"""
import gzip
import http.client
import importlib.util
import os
import socket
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


class HostileClients(unittest.TestCase):
    """Requests no browser sends: each gets its status and the server keeps serving."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        with open(os.path.join(self.dir.name, "index.html"), "wb") as f:
            f.write(b"<p>hi</p>")
        os.environ["LOOPROOM_SERVE_QUIET"] = "1"
        self.server = web_serve.http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), lambda *a, **k: web_serve.Handler(*a, directory=self.dir.name, **k))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def raw(self, data, wait=5):
        s = socket.create_connection(("127.0.0.1", self.server.server_address[1]), timeout=wait)
        self.addCleanup(s.close)
        s.sendall(data)
        reply = b""
        try:
            while chunk := s.recv(65536):
                reply += chunk
        except ConnectionResetError:
            pass  # the server answered and closed before reading all of an oversized request
        return reply

    def status(self, data):
        head = self.raw(data).split(b"\r\n", 1)[0]
        return int(head.split()[1]) if head.startswith(b"HTTP/") else None

    def test_each_answered_with_its_status(self):
        # request bytes, status
        cases = [
            (b"GARBAGE\r\n\r\n", 400),
            (b"GET / HTTP/9.9\r\n\r\n", 505),
            (b"GET / HTTPS/1.1\r\n\r\n", 400),
            (b"GET /" + b"a" * 70_000 + b" HTTP/1.1\r\n\r\n", 414),
            (b"GET /a%00b HTTP/1.1\r\n\r\n", 400),
            (b"GET /a\x00b HTTP/1.1\r\n\r\n", 400),
            (b"GET /index.html HTTP/1.1\r\n\r\n", 200),
        ]
        for data, status in cases:
            with self.subTest(data[:40]):
                self.assertEqual(self.status(data), status)
        self.assertEqual(self.status(b"GET /index.html HTTP/1.0\r\n\r\n"), 200)

    def test_an_idle_half_sent_request_is_dropped(self):
        # Half a request line, then nothing: the server hangs up instead of holding the socket.
        self.assertEqual(self.raw(b"GET /index", wait=web_serve.Handler.timeout + 10), b"")
        self.assertEqual(self.status(b"GET /index.html HTTP/1.0\r\n\r\n"), 200)


if __name__ == "__main__":
    unittest.main()
