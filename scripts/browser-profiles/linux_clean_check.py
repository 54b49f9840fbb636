"""The clean of a home that GNOME Web, Falkon or qutebrowser browsed, checked against the real
browser, for drive_linux_browsers.py --check (scripts/linux-browsers-check).

For each browser's home of a drive_linux_browsers.py run (OUT/NAME/home), on a copy of it
(OUT/NAME/clean-home): `sweepora scan --json` must list the browser with its History and
Cookies; `sweepora clean` of its "Adult History" item must leave the adult address in no file of
its history or the stores beside it (each database searched with its -wal); `clean --dry-run
--json` of its category must name what `clean` of it then changes, and nothing else; afterwards
its history and cookies are gone, the adult address is readable in no file of the home, and the
bookmark is kept; last, the browser starts again on the cleaned home, loads a page, records it
and quits. Writes OUT/NAME/clean-check.json and returns the lines to print.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time

import listing

NEEDLE = b"xxx-video"
# What the home holds besides the browser's own files (written by every program of the desktop).
SHARED = (".cache/mesa_shader_cache", ".cache/qtshadercache", ".cache/fontconfig", ".config/dconf", ".config/pulse",
          ".config/enchant", ".pki", ".local/share/recently-used.xbel")
# The adult-history item of each, and its history database with the stores of the same
# addresses that the removal cleans, home-relative.
ADULT = {
    "epiphany": ("GNOME Web", "GNOME Web Adult History",
                 [".local/share/epiphany/ephy-history.db", ".cache/epiphany/icondatabase/WebpageIcons.db"],
                 [".local/share/epiphany/session_state.xml", ".cache/epiphany/thumbnails"]),
    "falkon": ("Falkon", "Falkon Adult History", [".config/falkon/profiles/default/browsedata.db"],
               [".config/falkon/profiles/default/session.dat"]),
    "qutebrowser": ("qutebrowser", "qutebrowser Adult History", [".local/share/qutebrowser/history.sqlite"], []),
}


def snapshot(home):
    """Every entry of the home with its kind, size and digest (links as links)."""
    out = {}
    for folder, dirs, files in os.walk(home):
        for name in dirs + files:
            path = os.path.join(folder, name)
            try:
                out[path] = listing.entry(path)
            except OSError:
                pass
    return out


def holding(home, needle=NEEDLE):
    """The files of the home (the desktop's shared ones aside) whose bytes hold the needle."""
    found = []
    for folder, _, files in os.walk(home):
        rel_folder = os.path.relpath(folder, home)
        if any(rel_folder == s or rel_folder.startswith(s + "/") for s in SHARED):
            continue
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        found.append(os.path.relpath(path, home))
            except OSError:
                pass
    return sorted(found)


def at_or_below(path, top):
    return path == top or path.startswith(top + "/")


class Sweepora:
    """sweepora on one home: none of this shell's XDG folders, and a process table of its own
    that is empty (the browser checked has quit; another user's or another run's browsers on this
    machine would otherwise stop the clean)."""

    def __init__(self, binary, home, log):
        self.binary, self.home, self.log = binary, home, log
        self.table = tempfile.mkdtemp(prefix="sweepora-proc-")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        self.env.update(HOME=home, SWEEPORA_PROCESS_TABLE=self.table)

    def run(self, *args):
        cmd = [self.binary] + list(args) + ["--layout", "linux", "--home", self.home]
        r = subprocess.run(cmd, env=self.env, capture_output=True, text=True, timeout=300)
        self.log.write("$ %s\n-> %d\n%s\n" % (" ".join(cmd), r.returncode, r.stderr))
        return r

    def json(self, *args):
        r = self.run(*args)
        return r.returncode, (json.loads(r.stdout) if r.stdout.strip() else None)

    def close(self):
        shutil.rmtree(self.table, ignore_errors=True)


def category(scan, name):
    return next((c for c in scan or [] if c.get("Name") == name), None)


def item_bytes(cat, prefix):
    return sum(i.get("bytes", 0) for i in cat.get("List", []) if i.get("NameText", "").startswith(prefix))


def plan_of(dry):
    named = set(dry.get("remove", []))
    named |= {c["path"] for c in dry.get("change", [])}
    named |= {f["path"] for f in dry.get("filter", []) if f.get("removed")}
    return named, {r["path"] for r in dry.get("refused", [])}


def check_browser(driver, browser, out, display, pages, port, binary):
    """The checks for one browser; returns (lines, failed)."""
    name = browser.name
    src = os.path.join(out, name, "home")
    home = os.path.join(out, name, "clean-home")
    if os.path.exists(home):
        shutil.rmtree(home)
    shutil.copytree(src, home, symlinks=True)
    category_name, adult_item, adult_files, session_files = ADULT[name]
    report = {"browser": name}
    lines, failed = [], False

    def verdict(ok, text):
        nonlocal failed
        lines.append("%s %s: %s" % ("ok  " if ok else "FAIL", category_name, text))
        failed = failed or not ok

    with open(os.path.join(out, name, "clean-check.log"), "w") as log:
        s = Sweepora(binary, home, log)
        try:
            # 1. Listed, with its history and its cookies.
            code, scan = s.json("scan", "--json")
            cat = category(scan, category_name)
            report["items"] = {i["NameText"]: i.get("bytes", 0) for i in (cat or {}).get("List", [])}
            verdict(code == 0 and cat is not None and item_bytes(cat, "History") > 0 and item_bytes(cat, "Cookies") > 0,
                    "listed with %d items, %s bytes (History %d, Cookies %d)"
                    % (len(report["items"]), cat.get("bytes") if cat else 0, item_bytes(cat or {}, "History"),
                       item_bytes(cat or {}, "Cookies")))
            for item, size in report["items"].items():
                lines.append("       %-28s %10d" % (item, size))

            # 2. The adult history alone: not a byte of the address in the history or beside it.
            before = holding(home)
            r = s.run("clean", "--yes", "--select-none", "--select", "Adult History/" + adult_item)
            holding_after = holding(home)
            left = [p for p in holding_after if any(at_or_below(p, f) or p.startswith(f + "-") for f in adult_files)]
            sessions = [f for f in session_files if os.path.exists(os.path.join(home, f))]
            # The other pages stay: only the adult ones went.
            kept_rows = driver.history_rows(browser, home, "%")
            report["adult"] = {"exit": r.returncode, "holding_before": before, "holding_after": holding_after,
                               "left_in_history": left, "sessions_left": sessions, "history_rows_kept": kept_rows}
            verdict(r.returncode == 0 and not left and not sessions and kept_rows > 0,
                    "adult history removed (exit %d): the address in %d of the history's files, %d session files left,"
                    " %d other history rows kept; %d files held it before, %d after (site data and caches)"
                    % (r.returncode, len(left), len(sessions), kept_rows, len(before), len(holding_after)))

            # 3. The category: what the dry run names is what the clean changes.
            selection = ["--select-none", "--select", category_name]
            code, dry = s.json("clean", "--dry-run", "--json", *selection)
            named, refused = plan_of(dry or {})
            listed = snapshot(home)
            r = s.run("clean", "--yes", "--json", *selection)
            after = snapshot(home)
            changed = {p for p, e in listed.items() if after.get(p) != e} | {p for p in after if p not in listed}
            stray = sorted(p for p in changed if not any(at_or_below(p, n) for n in named))
            unchanged = sorted(n for n in named if not any(at_or_below(p, n) for p in changed))
            report["clean"] = {"exit": r.returncode, "named": len(named), "refused": sorted(refused),
                               "changed_not_named": stray, "named_not_changed": unchanged}
            verdict(code == 0 and r.returncode == 0 and not stray and not unchanged and not refused,
                    "clean (exit %d) changed %d entries, all below the %d paths its dry run named; %d named paths"
                    " unchanged, %d changed unnamed, %d refused" % (r.returncode, len(changed), len(named),
                                                                     len(unchanged), len(stray), len(refused)))
            lines += ["       " + p for p in (stray + unchanged)[:10]]

            # 4. History and cookies gone, the address nowhere, the bookmark kept.
            left = holding(home)
            history_left = driver.history_rows(browser, home, "%") if os.path.exists(
                os.path.join(home, browser.history)) else 0
            cookies_left = os.path.exists(os.path.join(home, browser.cookies))
            bookmarked = "http://127.0.0.1:%d/bookmarked.html" % port
            kept = driver.bookmark_kept(browser, home, bookmarked)
            report["after"] = {"holding": left, "history_rows": history_left, "cookies_file": cookies_left,
                               "bookmark_kept": kept}
            verdict(not left and history_left == 0 and not cookies_left and kept,
                    "afterwards %d history rows, cookies file %s, the address in %d files, bookmark kept: %s"
                    % (history_left, "left" if cookies_left else "gone", len(left), kept))
            lines += ["       " + p for p in left[:10]]
        finally:
            s.close()

    # 5. The browser starts again on the cleaned home.
    session = driver.Session(out, name, display, "clean-home")
    again = {}
    try:
        browser.start(session)
        again["started"] = session.proc.poll() is None
        mark = pages.count()
        browser.open(session, "http://127.0.0.1:%d/news.html?again=1" % port)
        again["page"] = pages.wait("127.0.0.1", "/news.html?again=1", 30, mark)
        time.sleep(1)
        browser.quit(session)
        again["quit_cleanly"] = session.wait_exit(30)
    except Exception as e:  # noqa: BLE001 - a browser that does not start is a finding
        again["error"] = repr(e)
        if session.proc and session.proc.poll() is None:
            session.proc.kill()
            session.proc.wait(15)
    finally:
        session.stop()
    again["visit_recorded"] = driver.history_rows(browser, home, "%/news.html?again=1%") > 0
    again["bookmark_kept"] = driver.bookmark_kept(browser, home, "http://127.0.0.1:%d/bookmarked.html" % port)
    report["restart"] = again
    verdict(again.get("started") and again.get("page") is not None and again["visit_recorded"] and
            again["bookmark_kept"] and again.get("quit_cleanly"),
            "started again on the cleaned home: %s" % json.dumps(again, sort_keys=True))
    with open(os.path.join(out, name, "clean-check.json"), "w") as f:
        json.dump(report, f, indent=1)
    return lines, failed
