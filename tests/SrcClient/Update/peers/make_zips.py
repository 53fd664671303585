"""Writes zip files with Python's zipfile from a JSON list on stdin.

Each item: {"path": file, "entries": [[name, text], ...], "count": n (adds n small
entries "bulk/<i>.txt")}. Prints "<path> <MD5 upper-case hex>" per file.
"""
import hashlib
import json
import os
import sys
import zipfile

for item in json.load(sys.stdin):
    path = item["path"]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in item.get("entries", []):
            if isinstance(text, dict):
                data = bytes((i * 7 + 3) % 256 for i in range(text["size"]))
            else:
                data = text.encode("utf-8")
            z.writestr(name, data)
        for i in range(item.get("count", 0)):
            z.writestr("bulk/%d.txt" % i, "entry %d" % i)
    with open(path, "rb") as f:
        print(path, hashlib.md5(f.read()).hexdigest().upper(), flush=True)
