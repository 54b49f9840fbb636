#!/usr/bin/env python3
"""Prints every entry below a folder as JSON, links not followed: {path: {kind, bytes, sha256}}.

usage: listing.py FOLDER
"""
import hashlib
import json
import os
import stat
import sys


def entry(path):
    st = os.lstat(path)
    if stat.S_ISDIR(st.st_mode):
        return {"kind": "dir", "bytes": 0, "sha256": ""}
    if stat.S_ISLNK(st.st_mode):
        return {"kind": "link -> " + os.readlink(path), "bytes": 0, "sha256": ""}
    digest = hashlib.sha256()
    try:
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
    except OSError:
        pass
    return {"kind": "file", "bytes": st.st_size, "sha256": digest.hexdigest()}


def main():
    top = sys.argv[1]
    out = {}
    for folder, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(folder, name)
            try:
                out[path] = entry(path)
            except OSError:
                continue
    json.dump(out, sys.stdout, indent=0, sort_keys=True)


if __name__ == "__main__":
    main()
