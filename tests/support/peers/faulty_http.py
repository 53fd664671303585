"""HTTP peer that serves a folder and fails on the paths it is told to (127.0.0.1, port 0).

Arguments: the limit in seconds, the folder served, and optionally "--tls CERT KEY" to
serve https. Prints its port, then serves until the limit has passed.

Every file is resumable: Accept-Ranges, an ETag of its size and modification time, and
206 answers to a Range "bytes=N-". GET /fault?path=P&mode=M&count=C makes the next C
requests of P (default 1; 0 for every one) fail in mode M (a HEAD counts only in the
modes that fail it):
    silent       reads the request and never answers
    trickle      answers a HEAD as it should; a GET gets its head, then one byte a second
    stall:K      answers a HEAD as it should; a GET gets its head and K bytes, then nothing
    redirect:URL answers 302 to URL (HEAD and GET)
A POST (its body is read and dropped) is answered as a GET. GET /count?path=P answers how many requests of P came (a number), GET /ranges?path=P the
Range headers of its GETs, comma-separated ("-" for none).
"""
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from http_peer import Server  # noqa: E402

ROOT = sys.argv[2]
LOCK = threading.Lock()
FAULTS = {}  # path -> [mode, requests left (None: every one)]
COUNTS = {}
RANGES = {}  # path -> the Range headers of its GETs ("-" for none)


def take_fault(path, head):
    with LOCK:
        COUNTS[path] = COUNTS.get(path, 0) + 1
        fault = FAULTS.get(path)
        if not fault:
            return None
        mode = fault[0]
        if head and (mode == "trickle" or mode.startswith("stall:")):
            return None  # a fault of the body: the HEAD is answered and not counted
        if fault[1] is not None:
            fault[1] -= 1
            if fault[1] <= 0:
                del FAULTS[path]
        return mode


def hold():
    time.sleep(float(sys.argv[1]))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.serve(head=True)

    def do_GET(self):
        self.serve(head=False)

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.serve(head=False)

    def small(self, text):
        body = text.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def serve(self, head):
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/fault":
            count = int(q.get("count", "1"))
            with LOCK:
                FAULTS[q["path"]] = [q["mode"], count if count > 0 else None]
            self.small("ok")
            return
        if url.path == "/count":
            with LOCK:
                self.small(str(COUNTS.get(q["path"], 0)))
            return
        if url.path == "/ranges":
            with LOCK:
                self.small(",".join(RANGES.get(q["path"], [])))
            return
        if not head:
            with LOCK:
                RANGES.setdefault(url.path, []).append(self.headers.get("Range", "-"))
        mode = take_fault(url.path, head)
        if mode == "silent":
            hold()
            return
        if mode and mode.startswith("redirect:"):
            self.send_response(302)
            self.send_header("Location", mode[len("redirect:"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        file = os.path.join(ROOT, url.path.lstrip("/"))
        if not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            data = f.read()
        st = os.stat(file)
        etag = '"%x-%x"' % (st.st_size, int(st.st_mtime))
        rng = self.headers.get("Range", "")
        start = int(rng[6:-1]) if rng.startswith("bytes=") and rng.endswith("-") and rng[6:-1] else 0
        if_range = self.headers.get("If-Range")
        if if_range is not None and if_range != etag:
            start = 0
        start = min(start, len(data))
        partial = start > 0 and not head
        self.send_response(206 if partial else 200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("ETag", etag)
        self.send_header("Content-Length", str(len(data) - start if not head else len(data)))
        if partial:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        self.end_headers()
        if head:
            return
        body = data[start:]
        try:
            if mode == "trickle":
                for i in range(len(body)):
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(1)
            elif mode and mode.startswith("stall:"):
                self.wfile.write(body[:int(mode[len("stall:"):])])
                self.wfile.flush()
                hold()
            else:
                self.wfile.write(body)
        except OSError:
            pass


srv = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 5 and sys.argv[3] == "--tls":
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[4], sys.argv[5])
    srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
print(srv.server_address[1], flush=True)
threading.Timer(float(sys.argv[1]), srv.shutdown).start()
srv.serve_forever()
