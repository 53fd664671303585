"""HTTP peer whose answers contradict themselves (127.0.0.1, port 0).

Prints its port, then serves until stopped. GET /log answers one line per request
(method, path, Range, If-Range); /log?clear=1 empties it. Every file is resumable
(Accept-Ranges and an ETag); byte i of a file of N bytes is i % 251.

/<mode>/<name>?size=N
    good        answers as it announces: 206 from the asked start, else 200
    wrongstart  a resume gets a 206 whose range starts 100 bytes early; from 0 it is right
    alwayswrong every 206 starts one byte late
    short       the body holds 10 bytes fewer than the header request announced
    long        the body holds 10 bytes more than the header request announced
    shortrange  a 206 whose body stops 10 bytes before its range ends
    hugeprobe   the header request announces a length past 64 bits
    hugerange   a resume gets a 206 whose Content-Length is the 64-bit maximum
"""
import http.server
import os
import sys
import threading
import urllib.parse

LOG = []
LOCK = threading.Lock()
INT64_MAX = 2**63 - 1


def content(size):
    return bytes(i % 251 for i in range(size))


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../support/peers"))
from http_peer import serve  # noqa: E402


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/log":
            with LOCK:
                text = "\n".join(LOG).encode()
                if q.get("clear"):
                    LOG.clear()
            self.send_response(200)
            self.send_header("Content-Length", str(len(text)))
            self.end_headers()
            self.wfile.write(text)
            return
        with LOCK:
            LOG.append("%s %s range=%s if-range=%s" % (
                self.command, self.path, self.headers.get("Range", "-"), self.headers.get("If-Range", "-")))
        mode = url.path.split("/")[1]
        size = int(q.get("size", "0"))
        data = content(size)
        rng = self.headers.get("Range", "bytes=0-")
        wanted = int(rng[6:-1] or 0)
        head = self.command == "HEAD"
        start, length, body = wanted, size - wanted, data[wanted:]
        code = 206
        if head:
            start, length, body, code = 0, size, b"", 200
        elif mode == "wrongstart" and wanted > 0:
            start = wanted - 100
            length, body = size - start, data[start:]
        elif mode == "alwayswrong":
            start = wanted + 1
            length, body = size - start, data[start:]
        elif mode == "short":
            start, code = 0, 200
            body = data[:size - 10]
            length = len(body)
        elif mode == "long":
            start, code = 0, 200
            body = data + b"x" * 10
            length = len(body)
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("ETag", '"h"')
        if head and mode == "hugeprobe":
            self.send_header("Content-Length", "99999999999999999999")
        elif mode == "hugerange" and not head and wanted > 0:
            self.send_header("Content-Length", str(INT64_MAX))
            self.send_header("Content-Range", "bytes %d-%d/%d" % (wanted, INT64_MAX - 1, INT64_MAX))
            body = data[wanted:wanted + 10]
            self.close_connection = True
        elif mode == "shortrange" and code == 206:
            self.send_header("Content-Length", str(len(body) - 10))
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
            body = body[:-10]
        else:
            self.send_header("Content-Length", str(length))
            if code == 206:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, start + length - 1, size))
        self.end_headers()
        if not head:
            try:
                self.wfile.write(body)
                self.wfile.flush()
            except OSError:
                pass
            if self.close_connection:
                try:
                    self.connection.shutdown(2)
                except OSError:
                    pass


serve(Handler)
