"""Start-up shared by the HTTP peers of the tests.

serve(Handler) listens on 127.0.0.1 at a free port, prints the port, and serves until the
limit in seconds given as the first argument (default 120) has passed.
"""
import http.server
import socketserver
import sys
import threading


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(handler):
    srv = Server(("127.0.0.1", 0), handler)
    print(srv.server_address[1], flush=True)
    limit = float(sys.argv[1]) if len(sys.argv) > 1 else 120.0
    threading.Timer(limit, srv.shutdown).start()
    srv.serve_forever()
