"""Writes zip files with Python's zipfile from a JSON list on stdin.

Each item: {"path": file, "entries": [[name, text or {"size": n} or {"zeros": n} or
{"link": target}], ...], "count": n (adds n small entries "bulk/<i>.txt"), "declare": n
(every entry's size in the central directory is rewritten to n)}; {"size": n} is n bytes
that do not compress, {"zeros": n} n zero bytes, {"link": target} a symbolic link. Prints
"<path> <MD5 upper-case hex>" per file.
"""
import hashlib
import json
import os
import random
import struct
import sys
import zipfile

for item in json.load(sys.stdin):
    path = item["path"]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in item.get("entries", []):
            if isinstance(text, dict) and "link" in text:
                info = zipfile.ZipInfo(name)
                info.create_system = 3
                info.external_attr = 0o120777 << 16
                z.writestr(info, text["link"])
                continue
            if isinstance(text, dict) and "zeros" in text:
                data = bytes(text["zeros"])
            elif isinstance(text, dict):
                data = random.Random(text["size"]).randbytes(text["size"])  # does not compress
            else:
                data = text.encode("utf-8")
            z.writestr(name, data)
        for i in range(item.get("count", 0)):
            z.writestr("bulk/%d.txt" % i, "entry %d" % i)
    if "declare" in item:
        raw = bytearray(open(path, "rb").read())
        at = raw.find(b"PK\x01\x02")
        while at >= 0:
            struct.pack_into("<I", raw, at + 24, item["declare"])
            at = raw.find(b"PK\x01\x02", at + 4)
        open(path, "wb").write(bytes(raw))
    with open(path, "rb") as f:
        print(path, hashlib.md5(f.read()).hexdigest().upper(), flush=True)
