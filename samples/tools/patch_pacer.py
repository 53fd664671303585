#!/usr/bin/python3
"""Serves the boot's patch packages behind nginx, paced by the host's frames rather than
by time: the first half of a package at once, the rest once the host has saved the frame
that shows the download under way (the release file exists), or after a bound. So the
loading screen shows the download's progress on some frame however fast the machine is.

usage: patch_pacer.py <patch server root> <release file> [bound in seconds, default 30]
Listens on a free port of 127.0.0.1 and prints it on the first line.
"""
import http.server
import os
import sys
import time


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    root, release = os.path.abspath(sys.argv[1]), sys.argv[2]
    bound = float(sys.argv[3]) if len(sys.argv) == 4 else 30.0

    class Handler(http.server.BaseHTTPRequestHandler):
        def package(self):
            path = os.path.normpath(os.path.join(root, self.path.split("?")[0].lstrip("/")))
            return path if path.startswith(root + os.sep) and os.path.isfile(path) else None

        def head(self, path):
            if not path:
                self.send_error(404)
                return False
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(os.path.getsize(path)))
            self.end_headers()
            return True

        def do_HEAD(self):
            self.head(self.package())

        def do_GET(self):
            path = self.package()
            if not self.head(path):
                return
            with open(path, "rb") as f:
                data = f.read()
            half = len(data) // 2
            self.wfile.write(data[:half])
            self.wfile.flush()
            until = time.monotonic() + bound
            while not os.path.exists(release) and time.monotonic() < until:
                time.sleep(0.02)
            self.wfile.write(data[half:])

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
