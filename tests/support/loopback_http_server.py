#!/usr/bin/env python3
"""A loopback HTTP server for tests (standard library only).

Usage: loopback_http_server.py ROOT. Binds 127.0.0.1 on a free port, prints
the port on one line, and serves until its standard input closes (the test
process went away) or ten minutes pass.

Paths, after an optional chain of behaviour prefixes:
  /status/CODE/...   answer CODE with a short error body
  /stall/SECONDS/... wait that long before answering
  /hold/NAME/...     wait until the file ROOT/.release-NAME exists (a test
                     lets the answers go when it has seen what comes before)
  /cut/BYTES/...     announce the whole body but send only BYTES of it
  /drip/BYTES/...    send the body BYTES a second (a slow server that never
                     stalls outright)
  /redirect/...      302 to the rest of the path
  /norange/...       ignore a Range header (answer 200 with the whole file)
  /location?to=URL   302 to URL, whatever its scheme
  /...               the file under ROOT (the query is ignored), with Range
                     requests answered 206, or 416 past the end

Every request line is appended to ROOT/.requests.
"""

import http.server
import os
import re
import sys
import threading
import time
import urllib.parse

ROOT = os.path.realpath(sys.argv[1])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with open(os.path.join(ROOT, ".requests"), "a", encoding="utf-8") as log:
            log.write(self.path + "\n")

    def send_body(self, status, body, headers=(), cut=None, drip=None):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        body = body if cut is None else body[:cut]
        if drip:
            for start in range(0, len(body), drip):
                self.wfile.write(body[start:start + drip])
                self.wfile.flush()
                time.sleep(1)
        else:
            self.wfile.write(body)
        self.wfile.flush()
        if cut is not None:
            self.close_connection = True

    def do_GET(self):
        self.record()
        path, _, query = self.path.partition("?")
        cut = None
        drip = None
        honour_range = True
        if path == "/location":
            self.send_body(302, b"", [("Location", urllib.parse.parse_qs(query).get("to", [""])[0])])
            return
        while True:
            match = re.match(r"^/(status|stall|cut|drip)/(\d+)(/.*)$", path) or re.match(r"^/(hold)/(\w+)(/.*)$", path) or re.match(r"^/(redirect|norange)()(/.*)$", path)
            if not match:
                break
            kind, number, path = match.group(1), match.group(2), match.group(3)
            if kind == "status":
                self.send_body(int(number), b"error page " + number.encode())
                return
            if kind == "stall":
                time.sleep(int(number))
            if kind == "hold":
                while not os.path.exists(os.path.join(ROOT, ".release-" + number)):
                    time.sleep(0.02)
            if kind == "cut":
                cut = int(number)
            if kind == "drip":
                drip = int(number)
            if kind == "norange":
                honour_range = False
            if kind == "redirect":
                self.send_body(302, b"", [("Location", path)])
                return
        file = os.path.realpath(os.path.join(ROOT, path.lstrip("/")))
        if not file.startswith(ROOT + os.sep) or not os.path.isfile(file):
            self.send_body(404, b"not found")
            return
        with open(file, "rb") as source:
            data = source.read()
        wanted = re.match(r"^bytes=(\d+)-$", self.headers.get("Range", ""))
        if wanted and honour_range:
            start = int(wanted.group(1))
            if start >= len(data):
                self.send_body(416, b"", [("Content-Range", "bytes */%d" % len(data))])
                return
            ranged = [("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))]
            self.send_body(206, data[start:], ranged, cut, drip)
            return
        self.send_body(200, data, (), cut, drip)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that stop reading on purpose (caps, cancels)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    threading.Timer(600, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
