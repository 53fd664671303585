"""Game-server stand-in for the client socket tests (loopback only).

Speaks the client frame of the sample server (samples/Server/client_frame.py).

Each client body is a command: b"echo:<data>" answers <data>; an empty body answers an
empty frame; other commands are listed in handle().
usage: frame_peer.py CONFIG.json
"""
import json
import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../../samples/Server"))
from client_frame import ClientFrame  # noqa: E402

codec = ClientFrame(json.load(open(sys.argv[1])))
frame = codec.frame
counted = 0  # "count:" bodies of the link under way, printed when it ends


def handle(conn, body):
    """Answers one command; False ends the link."""
    global counted
    cmd, _, arg = body.partition(b":")
    if cmd == b"count":            # counted silently; the total is printed when the link ends
        counted += 1
    elif body == b"":
        conn.sendall(frame(b""))
    elif cmd == b"echo":
        conn.sendall(frame(arg))
    elif cmd == b"split":          # one frame, one byte per write
        for b in frame(arg):
            conn.sendall(bytes([b]))
            time.sleep(0.002)
    elif cmd == b"multi":          # N frames in one write: multi:N:data
        n, _, data = arg.partition(b":")
        conn.sendall(b"".join(frame(data + b"#" + str(i).encode()) for i in range(int(n))))
    elif cmd == b"mute":           # reads nothing more for a while: mute:ms
        time.sleep(int(arg) / 1000.0)
        return False
    elif cmd == b"halfheader":
        conn.sendall(b"\xff\xcc\x05")
        return False
    elif cmd == b"halfbody":
        conn.sendall(struct.pack("<BBI", 0xFF, 0xCC, 10) + b"abcd")
        return False
    elif cmd == b"huge":           # declares 0xFFFFFFFF bytes, then waits for the close
        conn.sendall(struct.pack("<BBI", 0xFF, 0xCC, 0xFFFFFFFF))
        conn.settimeout(5)
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass
        print("closed-by-client", flush=True)
        return False
    elif cmd == b"later":          # answers after a pause: later:ms:data
        ms, _, data = arg.partition(b":")
        time.sleep(int(ms) / 1000.0)
        try:
            conn.sendall(frame(data))
        except OSError:
            pass
    elif cmd == b"bye":
        return False
    else:
        conn.sendall(frame(b"unknown:" + body))
    return True


def main():
    global counted
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(4)
    srv.settimeout(15)
    print(srv.getsockname()[1], flush=True)
    deadline = time.time() + 30
    while time.time() < deadline:
        try:
            conn, _ = srv.accept()
        except OSError:
            return
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.settimeout(15)
        codec.reset()
        try:
            while True:
                body = codec.read_body(conn)
                if body is None or not handle(conn, body):
                    break
        except OSError:
            pass
        conn.close()
        if counted:
            print("counted %d" % counted, flush=True)
            counted = 0


main()
