"""HTTP fixture for the HTTP client and downloader tests (127.0.0.1, port 0).

Prints its port, then serves until stopped. Every request is logged; GET /log answers the
log (one line per request: method, path, Range, If-Range) and /log?clear=1 empties it.

/file/<name>?size=N      a body of N bytes, byte i = (i * 7 + i // 251 + version) % 256
    &ranges=1            Accept-Ranges: bytes and 206 answers to "Range: bytes=k-"
    &etag=1 &lm=1        an ETag ("v<version>-<size>") and a Last-Modified validator
    &version=V           the file's version (its content and validators)
    &cd=attachment|inline &cdname=NAME &quote=1   a Content-Disposition
    &ctype=TYPE          the Content-Type (default application/octet-stream)
    &nolength=1          no Content-Length (the connection is closed after the body)
    &chunk=B&delay=MS    the body in pieces of B bytes, MS ms apart
    &drop=K              the connection is cut after K body bytes
    &ignorerange=1       advertises ranges but always answers the whole file (200)
/status/<code>           that status with a short body
/redirect?to=URL         302 to URL
/echo                    POST: the request body back; GET: ?text=... back
/slow?ms=MS              answers "slow" after MS ms
"""
import http.server
import os
import sys
import threading
import time
import urllib.parse

LOG = []
LOCK = threading.Lock()


def content(size, version):
    return bytes((i * 7 + i // 251 + version) % 256 for i in range(size))


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../support/peers"))
from http_peer import serve  # noqa: E402


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log_request_line(self):
        with LOCK:
            LOG.append("%s %s range=%s if-range=%s" % (
                self.command, self.path, self.headers.get("Range", "-"), self.headers.get("If-Range", "-")))

    def send_body(self, code, body, ctype="text/plain", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_POST(self):
        self.log_request_line()
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n)
        if self.path.startswith("/echo"):
            self.send_body(200, body)
        elif self.path.startswith("/status/"):
            self.send_body(int(self.path.split("/")[2].split("?")[0]), b"status")
        elif self.path.startswith("/slow"):
            q = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))
            time.sleep(int(q.get("ms", "1000")) / 1000.0)
            self.send_body(200, b"slow")
        else:
            self.send_body(404, b"no")

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/log":
            with LOCK:
                text = "\n".join(LOG).encode()
                if q.get("clear"):
                    LOG.clear()
            return self.send_body(200, text)
        self.log_request_line()
        if url.path.startswith("/status/"):
            return self.send_body(int(url.path.split("/")[2]), b"status")
        if url.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", q["to"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if url.path == "/echo":
            return self.send_body(200, q.get("text", "").encode())
        if url.path == "/slow":
            time.sleep(int(q.get("ms", "1000")) / 1000.0)
            return self.send_body(200, b"slow")
        if url.path.startswith("/file/"):
            return self.serve_file(q)
        self.send_body(404, b"not found")

    def serve_file(self, q):
        size = int(q.get("size", "0"))
        version = int(q.get("version", "0"))
        data = content(size, version)
        etag = '"v%d-%d"' % (version, size) if q.get("etag") else None
        lm = "Wed, 0%d Jan 2025 10:00:00 GMT" % (1 + version % 9) if q.get("lm") else None
        ranges = q.get("ranges") == "1"
        start = 0
        rng = self.headers.get("Range")
        if_range = self.headers.get("If-Range")
        partial = False
        if ranges and not q.get("ignorerange") and rng and rng.startswith("bytes=") and rng.endswith("-"):
            wanted = int(rng[6:-1] or 0)
            if if_range is None or if_range in (etag, lm):
                partial = True
                start = wanted
        code = 206 if partial else 200
        body = data[start:]
        self.send_response(code)
        self.send_header("Content-Type", q.get("ctype", "application/octet-stream"))
        if q.get("nolength"):
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(len(body)))
        if ranges:
            self.send_header("Accept-Ranges", "bytes")
        if partial:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        if etag:
            self.send_header("ETag", etag)
        if lm:
            self.send_header("Last-Modified", lm)
        if q.get("cd"):
            name = q.get("cdname", "file.bin")
            if q.get("quote"):
                name = '"%s"' % name
            self.send_header("Content-Disposition", "%s; filename=%s" % (q["cd"], name))
        self.end_headers()
        if self.command == "HEAD":
            return
        drop = int(q["drop"]) if "drop" in q else None
        chunk = int(q.get("chunk", "65536"))
        delay = int(q.get("delay", "0")) / 1000.0
        sent = 0
        try:
            while sent < len(body):
                piece = body[sent:sent + chunk]
                if drop is not None and start + sent + len(piece) > drop:
                    piece = piece[:max(0, drop - start - sent)]
                    self.wfile.write(piece)
                    self.wfile.flush()
                    self.close_connection = True
                    self.connection.shutdown(2)
                    return
                self.wfile.write(piece)
                self.wfile.flush()
                sent += len(piece)
                if delay:
                    time.sleep(delay)
        except OSError:
            self.close_connection = True
        if q.get("nolength"):
            self.close_connection = True


serve(Handler)
