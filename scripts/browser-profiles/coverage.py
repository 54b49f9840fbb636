#!/usr/bin/env python3
"""What share of a real browser profile the scan finds and a default clean removes.

Run by scripts/browser-coverage, which makes (or is given) the profiles of make-profiles:

    coverage.py --profiles OUT --sweepora BIN --work DIR [--login NAME] [--all-missed]

It copies the Chromium and Firefox profiles into a macOS volume at DIR/volume (the data folders
where a Mac keeps them, their caches under ~/Library/Caches), runs `sweepora scan --json`
on it, counts the privacy bytes that lie at or below a path of the browser's own items
(and of its "Adult History" row), runs a default `sweepora clean --yes`, and counts the
privacy bytes left. Standard library only. Where a Mac keeps the files, and which of them are
no privacy data, is in browserpaths.py; what the program covers comes from its scan.

Exit status: 0 when each browser has found >= 99 % and left <= 1 % and its bookmarks and
extension files survived the clean; 1 when one of those fails; 2 when it could not
measure (a scan or clean that failed, missing profiles).
"""

import argparse
import hashlib
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from browserpaths import (CHROME_CACHES, CHROME_DATA, CHROME_MOVED_CACHES, CHROME_NOT_PRIVACY,
                          FIREFOX_CACHES, FIREFOX_DATA, FIREFOX_MOVED_CACHES, FIREFOX_NOT_PRIVACY,
                          chrome_profiles, classify, item_paths, items, under)

FOUND_AT_LEAST = 99.0
LEFT_AT_MOST = 1.0


def walk_files(root):
    """Every file below root (links as links), relative path -> lstat size."""
    out = {}
    if not os.path.isdir(root):
        return out
    for folder, dirs, files in os.walk(root):
        entries = list(files) + [d for d in dirs if os.path.islink(os.path.join(folder, d))]
        for name in entries:
            path = os.path.join(folder, name)
            try:
                out[os.path.relpath(path, root)] = os.lstat(path).st_size
            except OSError:
                pass
    return out


def sha256(path):
    h = hashlib.sha256()
    if os.path.islink(path):
        h.update(os.readlink(path).encode())
        return h.hexdigest()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


class Browser:
    """One browser in the volume: where its files are, and which of them are privacy data."""

    def __init__(self, name, category, adult_word, rules, data, caches, profiles_at):
        self.name = name
        self.category = category      # the scan's category name
        self.adult_word = adult_word  # what the name of its "Adult History" row holds
        self.rules = rules
        self.data = data              # the data folder
        self.caches = caches          # its folder in ~/Library/Caches
        self.profiles_at = profiles_at  # below data and caches: "" (Chrome) or "Profiles" (Firefox)
        self.profiles = []            # profile folder names

    def files(self):
        """Every file of the browser: absolute path -> (size, rule or None)."""
        out = {}
        for base in (self.data, self.caches):
            for rel, size in walk_files(base).items():
                where, inner = "data", rel
                for profile in self.profiles:
                    prefix = os.path.join(self.profiles_at, profile) + "/"
                    if rel.startswith(prefix):
                        where, inner = "profile", rel[len(prefix):]
                        break
                out[os.path.join(base, rel)] = (size, classify(self.rules, where, inner))
        return out

    def entry(self, path, files):
        """The entry of a profile folder (or of the data folder) that holds the path: what a row
        of the scan would name, with a "/" when it is a folder. A folder that also holds files
        that are not privacy data (Firefox's storage/; lock files aside) is named one level deeper."""
        for base in (self.data, self.caches):
            if path.startswith(base + "/"):
                rel = os.path.relpath(path, base).split("/")
                depth = 1
                if self.profiles_at and rel[0] == self.profiles_at and len(rel) > 2:
                    depth = 3
                elif rel[0] in self.profiles and len(rel) > 1:
                    depth = 2
                while depth < len(rel):
                    folder = os.path.join(base, *rel[:depth]) + "/"
                    if not any(p.startswith(folder) and rule is not None and rule[1] != "name"
                               for p, (_, rule) in files.items()):
                        return folder
                    depth += 1
                return path
        return path

    def shown(self, path, home):
        """A path as the report prints it: below the home folder."""
        return "~/" + os.path.relpath(path, home) + ("/" if path.endswith("/") else "")


def copy_tree(src, dst):
    shutil.copytree(src, dst, symlinks=True)


def move_into(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.move(src, dst)


def build_volume(profiles, volume, login):
    """The volume a Mac would hold for these profiles; returns (home, chrome, firefox)."""
    home = os.path.join(volume, "Users", login)
    for app in ("Google Chrome.app", "Firefox.app"):
        os.makedirs(os.path.join(volume, "Applications", app))

    chrome = Browser("Chrome", "Chrome", "Chrome", CHROME_NOT_PRIVACY,
                     os.path.join(home, CHROME_DATA), os.path.join(home, CHROME_CACHES), "")
    copy_tree(os.path.join(profiles, "chromium"), chrome.data)
    # Chrome's crash-report database: under the data folder on a Mac, ~/.config on Linux.
    crash = os.path.join(profiles, "home-chromium/.config/chromium/Crash Reports")
    if os.path.isdir(crash):
        copy_tree(crash, os.path.join(chrome.data, "Crashpad"))
    names = list(chrome_profiles(chrome.data))
    for entry in sorted(os.listdir(chrome.data)):
        if entry not in names and os.path.isfile(os.path.join(chrome.data, entry, "Preferences")):
            names.append(entry)
    chrome.profiles = names
    for profile in names:
        for cache in CHROME_MOVED_CACHES:
            src = os.path.join(chrome.data, profile, cache)
            if os.path.lexists(src):
                move_into(src, os.path.join(chrome.caches, profile, cache))

    firefox = Browser("Firefox", "Firefox", "Firefox", FIREFOX_NOT_PRIVACY,
                      os.path.join(home, FIREFOX_DATA), os.path.join(home, FIREFOX_CACHES), "Profiles")
    made = os.path.join(profiles, "firefox")
    names = sorted(e for e in os.listdir(made) if os.path.isdir(os.path.join(made, e)))
    firefox.profiles = names
    ini = ["[General]", "StartWithLastProfile=1", "Version=2", ""]
    for i, profile in enumerate(names):
        copy_tree(os.path.join(made, profile), os.path.join(firefox.data, "Profiles", profile))
        for cache in FIREFOX_MOVED_CACHES:
            src = os.path.join(firefox.data, "Profiles", profile, cache)
            if os.path.lexists(src):
                move_into(src, os.path.join(firefox.caches, "Profiles", profile, cache))
        name = profile.split(".", 1)[0]
        ini += [f"[Profile{i}]", f"Name={name}", "IsRelative=1", f"Path=Profiles/{profile}"]
        ini += (["Default=1"] if i == 0 else []) + [""]
    with open(os.path.join(firefox.data, "profiles.ini"), "w", encoding="utf-8") as f:
        f.write("\n".join(ini))
    # What Firefox keeps beside profiles.ini (in ~/.config/mozilla/firefox on Linux).
    for below, into in (("home-firefox/.config/mozilla/firefox/Profile Groups", "Profile Groups"),
                        ("home-firefox/.config/mozilla/firefox-esr/Crash Reports", "Crash Reports")):
        src = os.path.join(profiles, below)
        if os.path.isdir(src):
            copy_tree(src, os.path.join(firefox.data, into))
    return home, [chrome, firefox]


def run(cmd, env):
    return subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def covered_paths(categories, browser):
    """(paths of the browser's own rows, {path: category} of every other file row)."""
    own, other = [], {}
    for category in categories:
        name = category.get("Name", "")
        for item in category.get("List", []) or []:
            if name == browser.category:
                # A row that removes rows names the database and the files it rewrites.
                own += item_paths(item)
            elif name == "Adult History" and browser.adult_word in item.get("NameText", ""):
                if "Path" in item:
                    own.append(item["Path"])
            else:
                for p in item.get("AllList", []) or []:
                    other.setdefault(p, f"{name}/{item.get('NameText', '')}")
    return own, other


def query_copy(path, queries):
    """The rows of each query on a copy of an SQLite file and its write-ahead log, so that the
    measured files are never opened; None when the file is not there or not a database."""
    if not os.path.isfile(path) or os.path.islink(path):
        return None
    with open(path, "rb") as f:
        if f.read(16) != b"SQLite format 3\0":
            return None
    with tempfile.TemporaryDirectory() as tmp:
        for suffix in ("", "-wal"):
            if os.path.isfile(path + suffix):
                shutil.copy2(path + suffix, os.path.join(tmp, "db" + suffix))
        try:
            db = sqlite3.connect(os.path.join(tmp, "db"))
            out = [db.execute(q).fetchall() for q in queries]
            db.close()
        except sqlite3.Error:
            return None
    return out


def bookmarked_urls(places):
    """The addresses Firefox keeps as bookmarks in places.sqlite (None: no database there)."""
    rows = query_copy(places, ["SELECT p.url FROM moz_bookmarks b JOIN moz_places p ON p.id = b.fk "
                               "WHERE b.type = 1"])
    return None if rows is None else {r[0] for r in rows[0]}


def database_pages(path):
    """(page size, pages in use, pages an empty database of the same tables and indexes takes,
    bytes of rows and index keys outside the schema and the statistics) of an SQLite file."""
    rows = query_copy(path, ["PRAGMA page_size", "PRAGMA page_count", "PRAGMA freelist_count",
                             "SELECT name, count(*), sum(payload) FROM dbstat GROUP BY name"])
    if rows is None:
        return None
    page_size, pages, free = rows[0][0][0], rows[1][0][0], rows[2][0][0]
    trees = rows[3]
    # One page for each b-tree, plus the pages dbstat does not list (pointer maps).
    floor = len(trees) + (pages - free - sum(n for _, n, _ in trees))
    payload = sum(p or 0 for name, _, p in trees
                  if name not in ("sqlite_schema", "sqlite_master") and not name.startswith("sqlite_stat"))
    return page_size, pages - free, floor, payload


def fmt(n):
    return f"{n:,}"


def pct(part, whole):
    return 100.0 * part / whole if whole else 0.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--profiles", required=True, help="the folder make-profiles wrote")
    ap.add_argument("--sweepora", required=True, help="the sweepora binary to measure")
    ap.add_argument("--work", required=True,
                    help="a new folder for the volume, the program's settings, the scan and the clean's output")
    ap.add_argument("--login", default="sweeporacov", help="the login name in the volume")
    ap.add_argument("--all-missed", action="store_true", help="list every missed file, not the 15 largest")
    ap.add_argument("--top", type=int, default=15, help="how many of the largest files to list")
    args = ap.parse_args()

    for need in ("chromium", "firefox"):
        if not os.path.isdir(os.path.join(args.profiles, need)):
            print(f"coverage: {args.profiles} holds no {need}/ folder: not made by make-profiles?",
                  file=sys.stderr)
            return 2
    work = os.path.realpath(args.work)
    if os.path.lexists(work) and os.listdir(work):
        print(f"coverage: {work} is not empty; give a new folder", file=sys.stderr)
        return 2
    volume = os.path.join(work, "volume")
    home, browsers = build_volume(args.profiles, volume, args.login)

    # The program's own settings (a keep list, say) are the user's: a fresh folder for this run.
    settings = os.path.join(work, "settings")
    os.makedirs(settings)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(settings, "config"),
               XDG_STATE_HOME=os.path.join(settings, "state"), XDG_DATA_HOME=os.path.join(settings, "data"),
               XDG_CACHE_HOME=os.path.join(settings, "cache"))
    volume_args = ["--root", volume, "--user", args.login]

    scan = run([args.sweepora, "scan", *volume_args, "--json"], env)
    if scan.returncode != 0:
        print(f"coverage: sweepora scan exited with {scan.returncode}:\n{scan.stderr}", file=sys.stderr)
        return 2
    try:
        categories = json.loads(scan.stdout)
    except ValueError as e:
        print(f"coverage: the scan's JSON does not parse: {e}", file=sys.stderr)
        return 2
    with open(os.path.join(work, "scan.json"), "w", encoding="utf-8") as f:
        f.write(scan.stdout)

    before = {}
    for b in browsers:
        files = b.files()
        own, other = covered_paths(categories, b)
        rows = [p for item in items(categories, b.category) for p in item_paths(item)]
        privacy = {p: s for p, (s, rule) in files.items() if rule is None}
        kept = {p: (sha256(p), rule) for p, (s, rule) in files.items()
                if rule is not None and rule[0] in ("bookmarks", "extensions")}
        found = {p: s for p, s in privacy.items() if under(p, own)}
        missed = {p: s for p, s in privacy.items() if p not in found}
        digests = {p: sha256(p) for p in privacy}
        databases = {p: d for p in privacy if (d := database_pages(p)) is not None}
        places = [os.path.join(b.data, "Profiles", p, "places.sqlite") for p in b.profiles] \
            if b.name == "Firefox" else []
        before[b.name] = dict(rows=rows, files=files, digests=digests, databases=databases, privacy=privacy, kept=kept, found=found, missed=missed,
                              other=other, places={p: bookmarked_urls(p) for p in places},
                              no_rows=not any(c.get("Name") == b.category for c in categories))

    # The default clean. A browser running anywhere on this machine (another engineer's run)
    # stops it before it touches anything: wait and ask again.
    for _ in range(30):
        clean = run([args.sweepora, "clean", *volume_args, "--yes"], env)
        if clean.returncode != 3:
            break
        running = ", ".join(clean.stderr.split())
        print(f"coverage: the clean waits for running browsers ({running})", file=sys.stderr)
        time.sleep(10)
    with open(os.path.join(work, "clean.txt"), "w", encoding="utf-8") as f:
        f.write(f"exit {clean.returncode}\n{clean.stdout}{clean.stderr}")
    if clean.returncode not in (0, 4):
        print(f"coverage: sweepora clean exited with {clean.returncode}:\n{clean.stderr}", file=sys.stderr)
        return 2
    if clean.returncode == 4:
        print(f"coverage: the clean could not clean everything:\n{clean.stderr}", file=sys.stderr)

    ok = True
    table = []
    for b in browsers:
        m = before[b.name]
        after = b.files()
        left = {p: s for p, (s, rule) in after.items() if rule is None}
        total, found = sum(m["privacy"].values()), sum(m["found"].values())
        left_bytes = sum(left.values())
        problems = []
        for p, (digest, rule) in sorted(m["kept"].items()):
            if not os.path.lexists(p):
                problems.append(f"removed: {b.shown(p, home)} ({rule[3]})")
            elif sha256(p) != digest:
                problems.append(f"changed: {b.shown(p, home)} ({rule[3]})")
        for places, urls in m["places"].items():
            now = bookmarked_urls(places)
            if urls and now is None:
                problems.append(f"removed: {b.shown(places, home)} with its {len(urls)} bookmarks")
            elif urls and now is not None and not urls <= now:
                problems.append(f"bookmarks lost from {b.shown(places, home)}: " + ", ".join(sorted(urls - now)))
        # A database the clean rewrote counts by the pages that hold rows: the empty pages of its
        # tables and indexes hold nothing of the user's.
        empty_pages = 0
        for p in left:
            if p in m["databases"] and sha256(p) != m["digests"].get(p):
                now = database_pages(p)
                if now is not None:
                    empty_pages += min(left[p], now[2] * now[0])
        found_pct, left_pct = pct(found, total), pct(left_bytes - empty_pages, total)
        passed = found_pct >= FOUND_AT_LEAST and left_pct <= LEFT_AT_MOST and not problems and total > 0
        ok = ok and passed
        table.append((b.name, total, found, found_pct, left_bytes - empty_pages, left_pct, len(m["kept"]), problems,
                      passed))

        print(f"== {b.name}: {len(m['privacy'])} privacy files, {fmt(total)} bytes "
              f"(not counted: {len(m['files']) - len(m['privacy'])} files, "
              f"{fmt(sum(s for s, r in m['files'].values() if r is not None))} bytes)")
        excluded = {}
        for p, (s, rule) in m["files"].items():
            if rule is not None:
                n, total_size = excluded.get(rule, (0, 0))
                excluded[rule] = (n + 1, total_size + s)
        for rule in b.rules:
            if rule in excluded:
                n, size = excluded[rule]
                print(f"   not counted: {rule[2]} ({rule[0]}: {rule[3]}): {n} file{'s' if n != 1 else ''}, {fmt(size)} bytes")
        if m["no_rows"]:
            print(f"   the scan has no \"{b.category}\" category")
        by_adult = sum(s for p, s in m["found"].items() if not under(p, m["rows"]))
        print(f"   found by the scan: {fmt(found)} bytes, {found_pct:.1f} % "
              f"({fmt(by_adult)} of them only through the Adult History row)")
        entries = {}
        for p, s in m["missed"].items():
            e = b.entry(p, m["files"])
            n, size = entries.get(e, (0, 0))
            entries[e] = (n + 1, size + s)
        print(f"   not found, by entry of the folders ({len(entries)} entries):")
        for e, (n, size) in sorted(entries.items(), key=lambda kv: (-kv[1][1], kv[0])):
            print(f"   {size:>12,}  {b.shown(e, home)}" + (f"  ({n} files)" if n > 1 else ""))
        listed = sorted(m["missed"].items(), key=lambda kv: (-kv[1], kv[0]))
        count = len(listed) if args.all_missed else min(args.top, len(listed))
        print(f"   not found: {len(listed)} files, {fmt(total - found)} bytes"
              + (f"; the {count} largest:" if count < len(listed) else ":" if listed else ""))
        for p, s in listed[:count]:
            elsewhere = under(p, m["other"])
            note = f"   (also in {m['other'][elsewhere]})" if elsewhere else ""
            print(f"   {s:>12,}  {b.shown(p, home)}{note}")
        print(f"   left after a default clean: {fmt(left_bytes)} bytes, {pct(left_bytes, total):.1f} % "
              f"({len(left)} file{'s' if len(left) != 1 else ''})")
        for p, s in sorted(left.items(), key=lambda kv: (-kv[1], kv[0]))[:args.top]:
            print(f"   {s:>12,}  {b.shown(p, home)}")
        # A database the clean rewrote keeps at least one page per table and index, whatever
        # rows it lost; with Firefox's 32 KiB pages that floor is most of what is left.
        floors = 0
        for p in sorted(left):
            if p not in m["databases"] or sha256(p) == m["digests"].get(p):
                continue
            now = database_pages(p)
            if now is None:
                continue
            page_size, _, floor, payload = now
            was = m["databases"][p][3]
            floors += min(left[p], floor * page_size)
            print(f"   rewritten: {b.shown(p, home)}: {fmt(m['privacy'][p])} -> {fmt(left[p])} bytes, "
                  f"of which an empty database of its tables takes {fmt(floor * page_size)} "
                  f"({floor} pages of {fmt(page_size)}); its rows hold {fmt(payload)} of the {fmt(was)} "
                  f"bytes they held ({pct(payload, was):.1f} %)")
        if floors:
            print(f"   left without the rewritten databases' empty pages: {fmt(left_bytes - floors)} bytes, "
                  f"{pct(left_bytes - floors, total):.1f} %")
        print(f"   bookmarks and extension files kept: {len(m['kept']) - len(problems)} of {len(m['kept'])}"
              + (", Firefox bookmarks in places.sqlite checked" if m["places"] else ""))
        gone = sorted(b.shown(p, home) for p, (s, rule) in m["files"].items()
                      if rule is not None and rule[0] in ("install", "harness") and rule[1] != "name"
                      and not p.startswith(b.caches + "/") and not os.path.lexists(p))
        if gone:
            more = f" and {len(gone) - 8} more" if len(gone) > 8 else ""
            print(f"   not privacy data, removed by the clean all the same: {', '.join(gone[:8])}{more}")
        for line in problems:
            print(f"   FAIL {line}")
        print()

    print("| browser | privacy bytes | found | left after clean (rewritten databases without their empty pages) | kept files | result |")
    print("| --- | ---: | ---: | ---: | :---: | :---: |")
    for name, total, found, fp, left_bytes, lp, kept, problems, passed in table:
        print(f"| {name} | {fmt(total)} | {fmt(found)} ({fp:.1f} %) | {fmt(left_bytes)} ({lp:.1f} %) | "
              f"{'ok' if not problems else 'FAIL'} | {'pass' if passed else 'fail'} |")
    print(f"\n(found >= {FOUND_AT_LEAST:g} % and left <= {LEFT_AT_MOST:g} % to pass; "
          f"sweepora: {args.sweepora}; profiles: {args.profiles})")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
