"""The client frame, server side: 0xFF 0xCC, u32 little-endian body length, scrambled body.

Client -> server bodies are scrambled with the per-packet key table[counter % 1024] ^ xor
(4 bytes little-endian, the counter starting at packetCounterStart, one step per packet);
server -> client bodies with the fixed receive key. Byte i:
    out = in ^ key[i % len(key)] ^ sum ^ (i % 256) ^ mask
where sum is the running sum (mod 256) of the plain bytes before i.
"""
import struct


class ClientFrame:
    def __init__(self, cfg):
        self.table = cfg["sendKeyTable"]
        self.xor = cfg["sendKeyXor"]
        self.mask = cfg["scrambleMask"]
        self.recv_key = bytes.fromhex(cfg["recvKeyHex"])
        self.start = cfg["packetCounterStart"]
        self.counter = self.start

    def reset(self):
        """A new link: the client counts its packets from the start again."""
        self.counter = self.start

    def unscramble_next(self, data):
        """The plain body of the client's next packet."""
        key = struct.pack("<I", self.table[self.counter % 1024] ^ self.xor)
        self.counter += 1
        out, total = bytearray(), 0
        for i, c in enumerate(data):
            p = c ^ self.mask ^ (i % 256) ^ total ^ key[i % len(key)]
            out.append(p)
            total = (total + p) % 256
        return bytes(out)

    def frame(self, body):
        """A whole frame for the client."""
        out, total = bytearray(), 0
        for i, p in enumerate(body):
            out.append(p ^ self.recv_key[i % len(self.recv_key)] ^ total ^ (i % 256) ^ self.mask)
            total = (total + p) % 256
        return struct.pack("<BBI", 0xFF, 0xCC, len(body)) + bytes(out)

    def read_body(self, conn):
        """The next plain body from conn; None when the link ends or the head is not a frame's."""
        head = recv_exact(conn, 6)
        if head is None:
            return None
        magic1, magic2, n = struct.unpack("<BBI", head)
        if (magic1, magic2) != (0xFF, 0xCC):
            return None
        raw = recv_exact(conn, n) if n else b""
        if raw is None:
            return None
        return self.unscramble_next(raw)


def recv_exact(conn, n):
    buf = b""
    while len(buf) < n:
        part = conn.recv(n - len(buf))
        if not part:
            return None
        buf += part
    return buf
