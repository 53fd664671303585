"""Writes zip files with Python's zipfile from a JSON list on stdin.

Each item: {"path": file, "entries": [[name, text or {"size": n}], ...], "count": n
(adds n small entries "bulk/<i>.txt")}; {"size": n} is n bytes that do not compress. Prints "<path> <MD5 upper-case hex>" per file.
"""
import hashlib
import json
import os
import random
import sys
import zipfile

for item in json.load(sys.stdin):
    path = item["path"]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in item.get("entries", []):
            if isinstance(text, dict):
                data = random.Random(text["size"]).randbytes(text["size"])  # does not compress
            else:
                data = text.encode("utf-8")
            z.writestr(name, data)
        for i in range(item.get("count", 0)):
            z.writestr("bulk/%d.txt" % i, "entry %d" % i)
    with open(path, "rb") as f:
        print(path, hashlib.md5(f.read()).hexdigest().upper(), flush=True)
