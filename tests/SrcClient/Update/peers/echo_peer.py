"""An echo host of the speed test: answers POST /test_echo after a delay.

Arguments: time limit in seconds, delay in ms, then "fail" (every request answers 500)
"failfirst" (only the first request answers 500), or "stall=<s>" (the first request is
held that long, then the connection is dropped).
"""
import http.server
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support", "peers"))
import http_peer  # noqa: E402

delay = float(sys.argv[2]) / 1000.0 if len(sys.argv) > 2 else 0.0
mode = sys.argv[3] if len(sys.argv) > 3 else ""
seen = [0]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0") or 0)
        if n:
            self.rfile.read(n)
        if mode.startswith("stall="):
            time.sleep(float(mode[6:]))
            self.close_connection = True
            return
        time.sleep(delay)
        seen[0] += 1
        code = 500 if mode == "fail" or (mode == "failfirst" and seen[0] == 1) else 200
        body = b"echo"
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


http_peer.serve(Handler)
