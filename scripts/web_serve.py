#!/usr/bin/env python3
"""Serves build-web/dist on 127.0.0.1 with the headers the page needs.

    python3 scripts/web_serve.py DIR [PORT]     (PORT 0: any free port)

Prints "serving http://127.0.0.1:PORT/" once listening. Cross-origin isolation (COOP/COEP) lets the
page use threads; a file with a .gz beside it goes out compressed to browsers that accept gzip, as
long as the .gz is at least as new as the file (a build that remade only the file leaves a stale one).
"""
import email.utils
import http.server
import os
import re
import sys

NAMED_BY_CONTENT = re.compile(r'/packs/|/art-(small|large)\.[0-9a-f]{16}\.(js|data)(\?|$)')


class Handler(http.server.SimpleHTTPRequestHandler):
    # A browser sends its request at once; a client silent this long is stalled and lets go its thread.
    timeout = 5
    # Errors on a line too broken to carry a version still go out with a status line.
    default_request_version = 'HTTP/1.0'
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.data': 'application/octet-stream',
                      '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml'}

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cross-Origin-Resource-Policy', 'same-origin')
        # Content packs and art packages carry a hash of their content in their names: a later
        # visit needs not ask. A request refused before its line was read has no path.
        immutable = NAMED_BY_CONTENT.match(getattr(self, 'path', '')) is not None
        self.send_header('Cache-Control', 'public, max-age=31536000, immutable' if immutable else 'no-cache')
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if '\0' in path:
            self.send_error(400, 'Bad path')
            return None
        gz = path + '.gz'
        if (os.path.isfile(path) and os.path.isfile(gz)
                and os.stat(gz).st_mtime_ns >= os.stat(path).st_mtime_ns
                and 'gzip' in self.headers.get('Accept-Encoding', '')):
            # A browser that has this copy asks whether it changed: a later visit downloads nothing.
            changed = int(os.stat(gz).st_mtime)
            since = self.headers.get('If-Modified-Since')
            if since:
                try:
                    if email.utils.parsedate_to_datetime(since).timestamp() >= changed:
                        self.send_response(304)
                        self.send_header('Vary', 'Accept-Encoding')
                        self.end_headers()
                        return None
                except (TypeError, ValueError, IndexError, OverflowError):
                    pass  # an unreadable date: the whole file, as for no date
            f = open(gz, 'rb')
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
            self.send_header('Last-Modified', self.date_time_string(changed))
            self.send_header('Vary', 'Accept-Encoding')
            self.end_headers()
            return f
        return super().send_head()

    def log_message(self, fmt, *args):
        if os.environ.get('LOOPROOM_SERVE_QUIET') != '1':
            super().log_message(fmt, *args)


def main():
    if len(sys.argv) < 2:
        sys.exit('usage: web_serve.py DIR [PORT]')
    root = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    if not os.path.isfile(os.path.join(root, 'index.html')):
        sys.exit(f'{root}: no index.html (bash scripts/web.sh build makes it)')
    serve(root, port, Handler)


def serve(root, port, handler_class):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port),
                                             lambda *a, **k: handler_class(*a, directory=root, **k))
    print(f'serving http://127.0.0.1:{server.server_address[1]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
