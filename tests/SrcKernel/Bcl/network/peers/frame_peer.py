"""Game-server stand-in for the client socket tests (loopback only).

Frame: 0xFF 0xCC, u32 little-endian body length, scrambled body.
Client -> server bodies use the per-packet key: table[counter % 1024] ^ xor, 4 bytes LE,
the counter starting at packetCounterStart and advancing once per packet.
Server -> client bodies use the fixed receive key.
Byte i: out = in ^ key[i % len(key)] ^ sum ^ (i % 256) ^ mask, where sum is the running
sum (mod 256) of the plain bytes before i.

Each client body is a command: b"echo:<data>" answers <data>; an empty body answers an
empty frame; other commands are listed in handle().
usage: frame_peer.py CONFIG.json
"""
import json
import socket
import struct
import sys
import time

cfg = json.load(open(sys.argv[1]))
TABLE = cfg["sendKeyTable"]
XOR = cfg["sendKeyXor"]
MASK = cfg["scrambleMask"]
RECV_KEY = bytes.fromhex(cfg["recvKeyHex"])
counter = cfg["packetCounterStart"]


def plain_from_client(data, key):
    out = bytearray()
    total = 0
    for i, c in enumerate(data):
        p = c ^ MASK ^ (i % 256) ^ total ^ key[i % len(key)]
        out.append(p)
        total = (total + p) % 256
    return bytes(out)


def scrambled_for_client(data):
    out = bytearray()
    total = 0
    for i, p in enumerate(data):
        out.append(p ^ RECV_KEY[i % len(RECV_KEY)] ^ total ^ (i % 256) ^ MASK)
        total = (total + p) % 256
    return bytes(out)


def frame(body):
    return struct.pack("<BBI", 0xFF, 0xCC, len(body)) + scrambled_for_client(body)


def recv_exact(conn, n):
    buf = b""
    while len(buf) < n:
        part = conn.recv(n - len(buf))
        if not part:
            return None
        buf += part
    return buf


def handle(conn, body):
    """Answers one command; False ends the link."""
    cmd, _, arg = body.partition(b":")
    if body == b"":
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
    global counter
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
        counter = cfg["packetCounterStart"]
        try:
            while True:
                head = recv_exact(conn, 6)
                if head is None:
                    break
                _, _, n = struct.unpack("<BBI", head)
                raw = recv_exact(conn, n) if n else b""
                if raw is None:
                    break
                word = TABLE[counter % 1024] ^ XOR
                counter += 1
                body = plain_from_client(raw, struct.pack("<I", word))
                if not handle(conn, body):
                    break
        except OSError:
            pass
        conn.close()


main()
