#!/usr/bin/env python3
"""The web build's own server (scripts/web_serve.py) with endpoints of a service backend, on the
same origin, for the browser tests (which point the game's services here through
window.looproomServices, the page's --services):

    python3 tests/web/test_server.py DIST        prints "serving http://127.0.0.1:PORT/"

  GET  /test/config     remote configuration: the body, size and status set by /test/setup
  POST /test/collect    event collector: keeps each batch, answers the status set by /test/setup
  GET  /test/received   {"config": requests seen, "batches": [the batches taken]}
  POST /test/setup      {"config": {"status": 200, "body": "{...}", "size": 0}, "collect": {"status": 200}}
                        ("size" > 0: a body of that many bytes instead)
"""
import json
import os
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import web_serve  # noqa: E402

STATE = {'config': {'status': 200, 'body': '{}', 'size': 0}, 'collect': {'status': 200},
         'configRequests': 0, 'batches': []}
LOCK = threading.Lock()


class Handler(web_serve.Handler):
    def answer(self, status, body, kind='application/json'):
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split('?')[0]
        if path == '/test/config':
            with LOCK:
                STATE['configRequests'] += 1
                c = dict(STATE['config'])
            body = b'{"pad":"' + b'x' * c['size'] + b'"}' if c['size'] else c['body'].encode()
            try:
                self.answer(c['status'], body)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the game stopped reading past its limit
        elif path == '/test/received':
            with LOCK:
                self.answer(200, json.dumps({'config': STATE['configRequests'], 'batches': STATE['batches']}).encode())
        else:
            super().do_GET()

    def do_POST(self):
        path = self.path.split('?')[0]
        body = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        if path == '/test/setup':
            with LOCK:
                STATE.update(json.loads(body))
                STATE['configRequests'] = 0
                STATE['batches'] = []
            self.answer(200, b'{}')
        elif path == '/test/collect':
            with LOCK:
                status = STATE['collect']['status']
                if 200 <= status < 300:
                    STATE['batches'].append(json.loads(body))
            self.answer(status, b'{}')
        else:
            self.answer(404, b'{}')


def main():
    web_serve.serve(sys.argv[1], 0, Handler)


if __name__ == '__main__':
    main()
