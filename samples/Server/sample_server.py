"""Sample game server for the host's client run (loopback only).

Speaks the client frame: 0xFF 0xCC, u32 little-endian body length, scrambled body.
Client -> server bodies are scrambled with the per-packet key table[counter % 1024] ^ xor
(4 bytes little-endian, the counter starting at packetCounterStart, one step per packet);
server -> client bodies with the fixed receive key. Byte i:
    out = in ^ key[i % len(key)] ^ sum ^ (i % 256) ^ mask
where sum is the running sum (mod 256) of the plain bytes before i.

Every client packet whose head is 0x0A 0x01 is answered with one packet of the same head
whose text is "welcome, " and the client's text. Prints its port on the first line.
usage: sample_server.py PROTOCOL.json
"""
import json
import socket
import struct
import sys

cfg = json.load(open(sys.argv[1]))
TABLE = cfg["sendKeyTable"]
XOR = cfg["sendKeyXor"]
MASK = cfg["scrambleMask"]
RECV_KEY = bytes.fromhex(cfg["recvKeyHex"])


def unscramble(data, key):
    out, total = bytearray(), 0
    for i, c in enumerate(data):
        p = c ^ MASK ^ (i % 256) ^ total ^ key[i % len(key)]
        out.append(p)
        total = (total + p) % 256
    return bytes(out)


def scramble(data):
    out, total = bytearray(), 0
    for i, p in enumerate(data):
        out.append(p ^ RECV_KEY[i % len(RECV_KEY)] ^ total ^ (i % 256) ^ MASK)
        total = (total + p) % 256
    return bytes(out)


def recv_exact(conn, n):
    buf = b""
    while len(buf) < n:
        part = conn.recv(n - len(buf))
        if not part:
            return None
        buf += part
    return buf


def serve(conn):
    counter = cfg["packetCounterStart"]
    while True:
        head = recv_exact(conn, 6)
        if head is None:
            return
        magic1, magic2, n = struct.unpack("<BBI", head)
        if (magic1, magic2) != (0xFF, 0xCC):
            print("sample server: bad frame head", file=sys.stderr, flush=True)
            return
        raw = recv_exact(conn, n) if n else b""
        if raw is None:
            return
        body = unscramble(raw, struct.pack("<I", TABLE[counter % 1024] ^ XOR))
        counter += 1
        print("sample server: got %r" % body, file=sys.stderr, flush=True)
        if body[:2] == b"\x0a\x01":
            answer = b"\x0a\x01welcome, " + body[2:]
            conn.sendall(struct.pack("<BBI", 0xFF, 0xCC, len(answer)) + scramble(answer))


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
