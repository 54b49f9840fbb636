#!/usr/bin/env python3
"""The byte search of scripts/forget-site, and the bookmarks it adds.

    forget_search.py search WORD ROOT...   every file below the roots that holds WORD (session
                                           files and other mozLz4 files decompressed), one a line
    forget_search.py chromium-bookmark PROFILE URL TITLE
    forget_search.py firefox-bookmark PLACES URL TITLE
"""

import json
import os
import sqlite3
import sys

import mozlz4


def holds(path, word):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return False
    if word in data:
        return True
    if mozlz4.is_mozlz4(data):
        try:
            return word in mozlz4.decode(data)
        except Exception:  # noqa: BLE001 - a damaged file is searched as it is
            return False
    return False


def search(word, roots):
    found = []
    for root in roots:
        for folder, _dirs, files in os.walk(root):
            for name in files:
                path = os.path.join(folder, name)
                if not os.path.islink(path) and holds(path, word):
                    found.append(path)
    return sorted(found)


def chromium_bookmark(profile, url, title):
    path = os.path.join(profile, "Bookmarks")
    if os.path.exists(path):
        with open(path) as f:
            data = json.load(f)
    else:
        data = {"roots": {"bookmark_bar": {"children": [], "id": "1", "name": "Bookmarks bar", "type": "folder"},
                          "other": {"children": [], "id": "2", "name": "Other bookmarks", "type": "folder"},
                          "synced": {"children": [], "id": "3", "name": "Mobile bookmarks", "type": "folder"}},
                "version": 1}
    data.pop("checksum", None)
    bar = data["roots"]["bookmark_bar"]["children"]
    next_id = 100 + len(bar)
    bar.append({"date_added": "13300000000000000", "id": str(next_id), "name": title, "type": "url", "url": url})
    with open(path, "w") as f:
        json.dump(data, f, indent=3)


def firefox_bookmark(places, url, title):
    db = sqlite3.connect(places)
    row = db.execute("SELECT id FROM moz_places WHERE url = ?", (url,)).fetchone()
    if row is None:
        raise SystemExit("no place for " + url)
    toolbar = db.execute("SELECT id FROM moz_bookmarks WHERE guid = 'toolbar_____'").fetchone()[0]
    position = db.execute("SELECT count(*) FROM moz_bookmarks WHERE parent = ?", (toolbar,)).fetchone()[0]
    db.execute("INSERT INTO moz_bookmarks (type, fk, parent, position, title, dateAdded, lastModified, guid) "
               "VALUES (1, ?, ?, ?, ?, 1700000000000000, 1700000000000000, substr(hex(randomblob(6)), 1, 12))",
               (row[0], toolbar, position, title))
    db.execute("UPDATE moz_places SET foreign_count = foreign_count + 1 WHERE id = ?", (row[0],))
    db.commit()
    db.close()


def main(argv=None):
    args = sys.argv[1:] if argv is None else argv
    if len(args) >= 3 and args[0] == "search":
        for path in search(args[1].encode(), args[2:]):
            print(path)
        return 0
    if len(args) == 4 and args[0] == "chromium-bookmark":
        chromium_bookmark(*args[1:])
        return 0
    if len(args) == 4 and args[0] == "firefox-bookmark":
        firefox_bookmark(*args[1:])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
