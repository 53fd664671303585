"""Sample game server for the host's client run (loopback only).

Speaks the client frame (client_frame.py).

Every client packet whose head is 0x0A 0x01 is answered with one packet of the same head
whose text is "welcome, " and the client's text. Prints its port on the first line.
usage: sample_server.py PROTOCOL.json
"""
import json
import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client_frame import ClientFrame  # noqa: E402

codec = ClientFrame(json.load(open(sys.argv[1])))


def serve(conn):
    while True:
        body = codec.read_body(conn)
        if body is None:
            return
        print("sample server: got %r" % body, file=sys.stderr, flush=True)
        if body[:2] == b"\x0a\x01":
            conn.sendall(codec.frame(b"\x0a\x01welcome, " + body[2:]))


def main():
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(60)
    print(srv.getsockname()[1], flush=True)
    try:
        conn, _ = srv.accept()
    except OSError:
        return
    conn.settimeout(60)
    try:
        serve(conn)
    except OSError:
        pass
    conn.close()


main()
