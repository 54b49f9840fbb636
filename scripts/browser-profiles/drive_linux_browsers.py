#!/usr/bin/env python3
"""Drives the Linux desktops' own browsers as Debian ships them -- GNOME Web (epiphany-browser),
Falkon and qutebrowser -- in fresh homes, and records what each wrote, for make-linux-profiles.

usage: drive_linux_browsers.py OUT [--port N] [--display :N] [--only NAME]... [--check SWEEPORA]
       drive_linux_browsers.py fixtures OUT FIXTURES_DIR

Each browser runs on the X server DISPLAY (Xvfb, with openbox so that keys reach the window
that was raised), with HOME, the XDG folders and XDG_RUNTIME_DIR inside OUT/NAME/ and a D-Bus
session bus of its own, and visits the pages of linux_pages.py on http://127.0.0.1:PORT and
http://localhost:PORT the way a person would: addresses typed into its address bar (GNOME Web,
Falkon: with xdotool; qutebrowser: `:open` through its IPC), a text typed into the adult page's
form and sent, one page bookmarked (GNOME Web and Falkon: Ctrl+D; qutebrowser: `:bookmark-add`
and `:quickmark-add`), then it is quit as a person quits it (Ctrl+Q; `:quit`). While it runs its
processes are read from /proc. Then its home is listed, searched for "xxx-video" and its
SQLite files' schemas dumped; last, the adult rows are removed from a copy of the home's
history (with the rows that point at them), the database vacuumed, and the browser started
again on that copy to see that it runs, records a new visit and keeps its bookmark.

Writes OUT/NAME/{home/, restart-home/, listing.json, files.md, processes.json, schemas/,
report.json, browser.log} and OUT/report.md. `fixtures` copies the history and cookie schemas
of an OUT to FIXTURES_DIR with a header line naming the version that wrote them. With --check,
the program SWEEPORA then cleans a copy of each home and the browser starts again on it
(linux_clean_check.py: OUT/NAME/clean-home, clean-check.json; the verdicts on standard output
and in OUT/clean-check.md).
"""

import argparse
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

import files_table
import linux_clean_check
import linux_pages
import linux_records

NEEDLE = b"xxx-video"


def log(text):
    print("drive-linux: %s" % text, file=sys.stderr, flush=True)


def package_version(name):
    r = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", name], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else "?"


class Session:
    """One browser's run: its home, environment, session bus, log and processes."""

    def __init__(self, out, name, display, home_name="home"):
        self.name = name
        self.dir = os.path.join(out, name)
        self.home = os.path.join(self.dir, home_name)
        # XDG_RUNTIME_DIR is short and in /tmp: a Unix socket's path (qutebrowser's IPC, the
        # bus) is limited to 107 bytes, which a folder below the work tree can pass.
        self.run_dir = tempfile.mkdtemp(prefix="sweepora-%s-" % name)
        os.makedirs(self.home, exist_ok=True)
        h = self.home
        self.env = dict(os.environ, HOME=h, XDG_CONFIG_HOME=h + "/.config", XDG_CACHE_HOME=h + "/.cache",
                        XDG_DATA_HOME=h + "/.local/share", XDG_STATE_HOME=h + "/.local/state",
                        XDG_RUNTIME_DIR=self.run_dir, DISPLAY=display, NO_AT_BRIDGE="1")
        for var in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "XDG_SESSION_TYPE"):
            self.env.pop(var, None)
        self.log = open(os.path.join(self.dir, "browser.log"), "a")
        self.bus = None
        self.proc = None

    def start_bus(self):
        address = "unix:path=%s/bus" % self.run_dir
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                                    env=self.env, stdout=self.log, stderr=self.log, start_new_session=True)
        deadline = time.monotonic() + 10
        while not os.path.exists(self.run_dir + "/bus") and time.monotonic() < deadline:
            time.sleep(0.05)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def spawn(self, cmd):
        self.log.write("$ %s\n" % " ".join(cmd))
        self.log.flush()
        self.proc = subprocess.Popen(cmd, env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log, start_new_session=True)
        return self.proc

    def run(self, cmd, timeout=30):
        self.log.write("$ %s\n" % " ".join(cmd))
        self.log.flush()
        return subprocess.run(cmd, env=self.env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                              timeout=timeout).returncode

    def xdotool(self, *args, timeout=15):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True, timeout=timeout)
        return r.stdout.strip()

    def main_window(self, timeout=20):
        """The browser's largest named window, once it has one."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            best = None
            for w in self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", ".").split():
                geometry = self.xdotool("getwindowgeometry", w)
                size = [int(x) for x in geometry.rsplit("Geometry: ", 1)[-1].split("x")] if "Geometry: " in geometry else [0, 0]
                area = size[0] * size[1]
                if area > 100 * 100 and (best is None or area > best[0]):
                    best = (area, w)
            if best:
                return best[1]
            time.sleep(0.3)
        raise TimeoutError("%s shows no window" % self.name)

    def keys(self, *keys, activate=True):
        """Keys to the browser's window, raised first; without activate, to whatever has the
        focus (a popup of the browser that grabbed it)."""
        if activate:
            w = self.main_window()
            try:
                self.xdotool("windowactivate", "--sync", w, timeout=5)
            except subprocess.TimeoutExpired:
                self.xdotool("windowfocus", w)
            time.sleep(0.3)
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.2)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", "--clearmodifiers", text)

    def processes(self):
        table = linux_records.all_processes()
        roots = [self.proc.pid] + ([self.bus.pid] if self.bus else [])
        return linux_records.process_rows(linux_records.descendants(roots, table))

    def wait_exit(self, timeout=30):
        try:
            self.proc.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            log("%s did not quit within %d s: SIGTERM" % (self.name, timeout))
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
            return False

    def leftovers(self):
        """The processes of this session still there after the browser quit (helpers that linger,
        services the bus started), named, then stopped."""
        time.sleep(1)
        roots = [self.proc.pid] + ([self.bus.pid] if self.bus else [])
        table = linux_records.all_processes()
        left = [p for p in linux_records.descendants(roots, table) if not self.bus or p["pid"] != self.bus.pid]
        # Helpers whose parent went are children of init now: find them by their environment.
        for p in table.values():
            if p["pid"] in (x["pid"] for x in left) or (self.bus and p["pid"] == self.bus.pid):
                continue
            try:
                with open("/proc/%d/environ" % p["pid"], "rb") as f:
                    if ("XDG_RUNTIME_DIR=%s\0" % self.run_dir).encode() in f.read():
                        left.append(p)
            except OSError:
                pass
        return left

    def stop(self):
        left = self.leftovers()
        for p in left:
            try:
                os.kill(p["pid"], signal.SIGTERM)
            except OSError:
                pass
        if self.bus:
            self.bus.terminate()
            self.bus.wait(10)
            self.bus = None
        self.log.close()
        shutil.rmtree(self.run_dir, ignore_errors=True)
        return [{"pid": p["pid"], "comm": p["comm"], "argv0": p["argv"][0] if p["argv"] else ""} for p in left]


# --- The visits, the same for each browser ------------------------------------------------

def visit_list(port):
    a, b = "http://127.0.0.1:%d" % port, "http://localhost:%d" % port
    return [
        ("127.0.0.1", a + "/index.html", "/index.html"),
        ("127.0.0.1", a + "/xxx-video.html", "/xxx-video.html"),
        ("127.0.0.1", a + "/news.html", "/news.html"),
        ("localhost", b + "/index.html", "/index.html"),
        ("localhost", b + "/xxx-video.html", "/xxx-video.html"),
        ("127.0.0.1", a + "/bookmarked.html", "/bookmarked.html"),
    ]


FORM_TEXT = "hot xxx-video clips"
FORM_PAGE = "/xxx-video.html?comment=hot+xxx-video+clips"


def visit_all(browser, session, pages, port, report):
    """The visits of visit_list through browser.open, the form sent on the first adult page."""
    done = report.setdefault("visits", [])
    for host, url, page in visit_list(port):
        mark = pages.count()
        browser.open(session, url)
        result = pages.wait(host, page, 30, mark)
        done.append({"url": url, "result": result})
        log("%s: %s -> %s" % (session.name, url, result))
        if page == "/xxx-video.html" and host == "127.0.0.1":
            mark = pages.count()
            how = browser.send_form(session, FORM_TEXT)
            result = pages.wait(host, FORM_PAGE, 20, mark)
            if result is None:  # the keys did not reach the form: the address it would have sent, typed
                how = "typed as an address (the form could not be sent)"
                browser.open(session, "http://127.0.0.1:%d%s" % (port, FORM_PAGE))
                result = pages.wait(host, FORM_PAGE, 20, mark)
            done.append({"url": "http://127.0.0.1:%d%s" % (port, FORM_PAGE), "result": result, "how": how})
            log("%s: form %s -> %s" % (session.name, how, result))


class Epiphany:
    name = "epiphany"
    package = "epiphany-browser"
    engine_package = "libwebkit2gtk-4.1-0"
    bookmark_file = ".local/share/epiphany/bookmarks.gvdb"
    history = ".local/share/epiphany/ephy-history.db"
    cookies = ".local/share/epiphany/cookies.sqlite"

    def start(self, session):
        session.start_bus()
        session.spawn(["epiphany"])
        session.main_window(30)
        time.sleep(2)

    def open(self, session, url):
        session.keys("ctrl+l")
        session.type_text(url)
        session.keys("Delete", "Return")

    def send_form(self, session, text):
        time.sleep(0.5)
        session.type_text(text)
        session.keys("Return")
        return "typed into the autofocused field, Return"

    def bookmark(self, session, url):
        session.keys("ctrl+d")
        time.sleep(1.5)
        session.keys("Escape", activate=False)
        return "Ctrl+D in the browser (the star of the address bar)"

    def quit(self, session):
        session.keys("ctrl+q")


class Falkon(Epiphany):
    name = "falkon"
    package = "falkon"
    engine_package = "libqt5webengine5"
    bookmark_file = ".config/falkon/profiles/default/bookmarks.json"
    history = ".config/falkon/profiles/default/browsedata.db"
    cookies = ".config/falkon/profiles/default/Cookies"

    def start(self, session):
        session.start_bus()
        if os.geteuid() == 0:  # QtWebEngine's sandbox refuses root
            session.env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--no-sandbox"
        session.spawn(["falkon"])
        session.main_window(30)
        time.sleep(2)

    def bookmark(self, session, url):
        # Ctrl+D opens the "Add New Bookmark" dialog, which Return accepts (Escape cancels it).
        session.keys("ctrl+d")
        time.sleep(1.5)
        session.keys("Return", activate=False)
        return "Ctrl+D in the browser, Return in its Add New Bookmark dialog"

    def write_bookmark(self, home, url, title):
        """The bookmark in bookmarks.json's toolbar folder, as Falkon writes one, for a run in
        which the dialog did not take the keys."""
        path = os.path.join(home, self.bookmark_file)
        with open(path) as f:
            tree = json.load(f)
        tree["roots"]["bookmark_bar"]["children"].append(
            {"description": "", "keyword": "", "name": title, "type": "url", "url": url, "visit_count": 0})
        with open(path, "w") as f:
            json.dump(tree, f, indent=1)
        return "written into bookmarks.json by hand (the dialog did not take the keys)"


class Qutebrowser:
    name = "qutebrowser"
    package = "qutebrowser"
    engine_package = "python3-pyqt5.qtwebengine"
    bookmark_file = ".config/qutebrowser/bookmarks/urls"
    history = ".local/share/qutebrowser/history.sqlite"
    cookies = ".local/share/qutebrowser/webengine/Cookies"

    def base_cmd(self):
        cmd = ["qutebrowser"]
        if os.geteuid() == 0:  # QtWebEngine's sandbox refuses root
            cmd += ["--qt-flag", "no-sandbox"]
        return cmd

    def start(self, session):
        # The first start opens qutebrowser.org's quick start page unless its state file says it
        # was shown; that page is not ours, so the state file says so.
        state = os.path.join(session.home, ".local/share/qutebrowser/state")
        if not os.path.exists(state):
            os.makedirs(os.path.dirname(state), exist_ok=True)
            with open(state, "w") as f:
                f.write("[general]\nquickstart-done = 1\n")
        session.spawn(self.base_cmd() + ["--set", "url.start_pages", "about:blank",
                                         "--set", "url.default_page", "about:blank", "about:blank"])
        session.main_window(30)
        time.sleep(1)

    def command(self, session, text):
        session.run(self.base_cmd() + [text])

    def open(self, session, url):
        self.command(session, ":open " + url)

    def send_form(self, session, text):
        self.command(session, ":click-element id q")
        time.sleep(0.5)
        self.command(session, ":insert-text " + text)
        time.sleep(0.3)
        self.command(session, ":fake-key <Return>")
        return ":click-element id q, :insert-text, :fake-key <Return>"

    def bookmark(self, session, url):
        self.command(session, ":bookmark-add")
        self.command(session, ":quickmark-add %s fixture" % url)
        return ":bookmark-add and :quickmark-add through the IPC"

    def quit(self, session):
        self.command(session, ":quit")


BROWSERS = [Epiphany(), Falkon(), Qutebrowser()]


# One function per browser: its run in OUT/NAME/ (see drive below).
def epiphany(out, display, pages, port):
    return drive(Epiphany(), out, display, pages, port)


def falkon(out, display, pages, port):
    return drive(Falkon(), out, display, pages, port)


def qutebrowser(out, display, pages, port):
    return drive(Qutebrowser(), out, display, pages, port)


RUNS = {"epiphany": epiphany, "falkon": falkon, "qutebrowser": qutebrowser}


# --- What each browser wrote, and what is what ------------------------------------------

KINDS = {
    "epiphany": [
        (".local/share/epiphany/ephy-history.db", "history"),
        (".local/share/epiphany/cookies.sqlite", "cookies"),
        (".local/share/epiphany/bookmarks.gvdb", "bookmarks"),
        (".local/share/epiphany/session_state.xml*", "session (and its backup, session_state.xml~)"),
        (".local/share/epiphany/localstorage", "local storage"),
        (".local/share/epiphany/databases", "site data (IndexedDB)"),
        (".local/share/epiphany/serviceworkers", "site data (service workers)"),
        (".local/share/epiphany/storage", "site data (origins' storage)"),
        (".local/share/epiphany/mediakeys", "site data (media keys)"),
        (".local/share/epiphany/itp", "site data (tracking prevention observations)"),
        (".local/share/epiphany/hsts-storage.sqlite", "site data (HSTS)"),
        (".local/share/epiphany/.migrated", "preferences (profile version)"),
        (".local/share/epiphany", "browser data"),
        (".cache/epiphany/WebKitCache", "cache (HTTP)"),
        (".cache/epiphany/CacheStorage", "site data (Cache Storage)"),
        (".cache/epiphany/icondatabase", "icons"),
        (".cache/epiphany/thumbnails", "thumbnails"),
        (".cache/epiphany/hsts-storage.sqlite", "site data (HSTS)"),
        (".cache/epiphany", "cache"),
        (".config/enchant", "preferences (spelling dictionary, shared)"),
    ],
    "falkon": [
        (".config/falkon/profiles/profiles.ini", "preferences (profile list)"),
        (".config/falkon/profiles/default/browsedata.db", "history, icons, form data (autofill)"),
        (".config/falkon/profiles/default/Cookies*", "cookies"),
        (".config/falkon/profiles/default/bookmarks.json", "bookmarks"),
        (".config/falkon/profiles/default/session.dat*", "session (and its backups, session.dat.old*)"),
        (".config/falkon/profiles/default/sessions", "session"),
        (".config/falkon/profiles/default/Session Storage", "session (sessionStorage)"),
        (".config/falkon/profiles/default/Visited Links", "history (visited links)"),
        (".config/falkon/profiles/default/Local Storage", "local storage"),
        (".config/falkon/profiles/default/IndexedDB", "site data (IndexedDB)"),
        (".config/falkon/profiles/default/Service Worker", "site data (service workers)"),
        (".config/falkon/profiles/default/databases", "site data (Web SQL)"),
        (".config/falkon/profiles/default/QuotaManager*", "site data (quota)"),
        (".config/falkon/profiles/default/blob_storage", "site data (blobs)"),
        (".config/falkon/profiles/default/Platform Notifications", "site data (notifications)"),
        (".config/falkon/profiles/default/Network Persistent State", "site data (network state)"),
        (".config/falkon/profiles/default/GPUCache", "cache (GPU)"),
        (".config/falkon/profiles/default/thumbnails", "thumbnails"),
        (".config/falkon/profiles/default/settings.ini", "preferences"),
        (".config/falkon/profiles/default/user_prefs.json", "preferences (QtWebEngine)"),
        (".config/falkon/profiles/default/version", "preferences (profile version)"),
        (".config/falkon/profiles/default/adblock", "preferences (ad block lists)"),
        (".config/falkon/profiles/default/extensions", "extensions"),
        (".config/falkon", "browser data"),
        (".cache/falkon", "cache (HTTP)"),
        (".local/share/falkon", "browser data"),
    ],
    "qutebrowser": [
        (".local/share/qutebrowser/history.sqlite", "history"),
        (".local/share/qutebrowser/webengine/Cookies*", "cookies"),
        (".local/share/qutebrowser/webengine/Visited Links", "history (visited links)"),
        (".local/share/qutebrowser/webengine/Session Storage", "session (sessionStorage)"),
        (".local/share/qutebrowser/webengine/Local Storage", "local storage"),
        (".local/share/qutebrowser/webengine/IndexedDB", "site data (IndexedDB)"),
        (".local/share/qutebrowser/webengine/Service Worker", "site data (service workers)"),
        (".local/share/qutebrowser/webengine/databases", "site data (Web SQL)"),
        (".local/share/qutebrowser/webengine/QuotaManager*", "site data (quota)"),
        (".local/share/qutebrowser/webengine/blob_storage", "site data (blobs)"),
        (".local/share/qutebrowser/webengine/Platform Notifications", "site data (notifications)"),
        (".local/share/qutebrowser/webengine/Network Persistent State", "site data (network state)"),
        (".local/share/qutebrowser/webengine/GPUCache", "cache (GPU)"),
        (".local/share/qutebrowser/webengine/user_prefs.json", "preferences (QtWebEngine)"),
        (".local/share/qutebrowser/webengine", "site data"),
        (".local/share/qutebrowser/sessions", "session"),
        (".local/share/qutebrowser/state", "preferences (state: versions, window geometry)"),
        (".local/share/qutebrowser/greasemonkey", "extensions (user scripts)"),
        (".local/share/qutebrowser/cmd-history", "history (command line: the :open addresses)"),
        (".local/share/qutebrowser", "browser data"),
        (".config/qutebrowser/bookmarks", "bookmarks"),
        (".config/qutebrowser/quickmarks", "bookmarks (quickmarks)"),
        (".config/qutebrowser/autoconfig.yml", "preferences"),
        (".config/qutebrowser", "preferences"),
        (".cache/qutebrowser/webengine", "cache (HTTP)"),
        (".cache/qutebrowser", "cache"),
    ],
}
SHARED_KINDS = [
    (".cache/mesa_shader_cache", "cache (Mesa's shaders, any OpenGL program)"),
    (".cache/qtshadercache-*", "cache (Qt's shaders, any Qt Quick program)"),
    (".cache/qtshadercache", "cache (Qt's shaders, any Qt Quick program)"),
    (".local/share/recently-used.xbel", "recent documents (GTK, shared)"),
    (".cache/fontconfig", "cache (fontconfig, shared)"),
    (".cache/dconf", "preferences (dconf, shared)"),
    (".config/dconf", "preferences (dconf, shared)"),
    (".config/pulse", "preferences (PulseAudio, shared)"),
    (".local/share/flatpak", "Flatpak (shared)"),
    (".pki", "certificates (NSS, shared)"),
]


def record(browser, session, out_dir, workdir):
    """listing.json, files.md, schemas/ of the home."""
    home = session.home
    rows = linux_records.listing(home, NEEDLE, KINDS[browser.name] + SHARED_KINDS)
    with open(os.path.join(out_dir, "listing.json"), "w") as f:
        json.dump(rows, f, indent=1)
    with open(os.path.join(out_dir, "files.md"), "w") as f:
        f.write(files_table.table(home, NEEDLE) + "\n")
    schemas = os.path.join(out_dir, "schemas")
    os.makedirs(schemas, exist_ok=True)
    dbs = {}
    for row in rows:
        if row.get("sqlite"):
            path = os.path.join(home, row["path"])
            try:
                sql, counts, pragmas = linux_records.schema(path, workdir)
                holding = linux_records.rows_holding(path, workdir, NEEDLE)
            except sqlite3.Error as e:
                dbs[row["path"]] = {"error": str(e)}
                continue
            name = row["path"].lstrip(".").replace("/", "__").replace(" ", "_") + ".sql"
            with open(os.path.join(schemas, name), "w") as f:
                f.write(sql)
            dbs[row["path"]] = {"schema": name, "rows": counts, "pragmas": pragmas,
                                "holding": {t: list(v) for t, v in holding.items()}}
    return rows, dbs


# --- A history with the adult rows removed, and the browser started on it again --------------

def remove_adult_rows(browser, home, word="xxx"):
    """Deletes the rows whose address holds word, and the rows that point at them, from the
    history database; then VACUUM. Returns {table: rows removed}."""
    path = os.path.join(home, browser.history)
    db = sqlite3.connect(path)
    like = "%" + word + "%"
    removed = {}

    def run(table, sql, *args):
        removed[table] = removed.get(table, 0) + db.execute(sql, args).rowcount

    try:
        db.execute("pragma secure_delete = on")
        with db:
            if browser.name == "epiphany":
                hosts = [h for (h,) in db.execute("select distinct host from urls where url like ?", (like,))]
                run("visits", "delete from visits where url in (select id from urls where url like ?)", like)
                run("urls", "delete from urls where url like ?", like)
                # A host that lost every address it had still says the site was visited; a host
                # that had none (Epiphany's own "about:blank" one) stays.
                for h in hosts:
                    run("hosts", "delete from hosts where id = ? and id not in (select host from urls)", h)
            elif browser.name == "falkon":
                run("history", "delete from history where url like ?", like)
                run("icons", "delete from icons where url like ?", like)
            else:
                run("History", "delete from History where url like ?", like)
                run("CompletionHistory", "delete from CompletionHistory where url like ?", like)
        db.execute("vacuum")
        db.execute("pragma wal_checkpoint(truncate)")
    finally:
        db.close()
    return removed


def bookmark_kept(browser, home, url):
    path = os.path.join(home, browser.bookmark_file)
    try:
        with open(path, "rb") as f:
            return url.encode() in f.read()
    except OSError:
        return False


def history_rows(browser, home, like):
    path = os.path.join(home, browser.history)
    table, column = {"epiphany": ("urls", "url"), "falkon": ("history", "url"),
                     "qutebrowser": ("History", "url")}[browser.name]
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return db.execute("select count(*) from %s where %s like ?" % (table, column), (like,)).fetchone()[0]
    finally:
        db.close()


def restart_check(browser, out, display, pages, port):
    """Copies the home, removes its adult rows, starts the browser on it, visits one page, quits."""
    src = os.path.join(out, browser.name, "home")
    dst = os.path.join(out, browser.name, "restart-home")
    if os.path.exists(dst):
        shutil.rmtree(dst)
    shutil.copytree(src, dst, symlinks=True)
    bookmarked = "http://127.0.0.1:%d/bookmarked.html" % port
    result = {"removed": remove_adult_rows(browser, dst), "adult_rows_after_removal": history_rows(browser, dst, "%xxx%"),
              "bookmark_before": bookmark_kept(browser, dst, bookmarked)}
    session = Session(out, browser.name, display, "restart-home")
    try:
        browser.start(session)
        result["started"] = session.proc.poll() is None
        mark = pages.count()
        url = "http://127.0.0.1:%d/news.html?again=1" % port
        browser.open(session, url)
        result["page_after_restart"] = pages.wait("127.0.0.1", "/news.html?again=1", 30, mark)
        time.sleep(1)
        browser.quit(session)
        result["quit_cleanly"] = session.wait_exit(30)
        result["exit_status"] = session.proc.returncode
    except Exception as e:  # noqa: BLE001 - a failed restart is a finding, not the end of the run
        result["error"] = repr(e)
        if session.proc and session.proc.poll() is None:
            os.killpg(session.proc.pid, signal.SIGTERM)
            session.proc.wait(15)
    finally:
        result["left_running"] = session.stop()
    result["bookmark_after"] = bookmark_kept(browser, dst, bookmarked)
    result["new_visit_recorded"] = history_rows(browser, dst, "%/news.html?again=1%") > 0
    result["adult_rows_after_restart"] = history_rows(browser, dst, "%xxx%")
    return result


# --- The run ------------------------------------------------------------------------------

def drive(browser, out, display, pages, port):
    report = {"browser": browser.name, "package": browser.package, "version": package_version(browser.package),
              "engine": "%s %s" % (browser.engine_package, package_version(browser.engine_package))}
    bdir = os.path.join(out, browser.name)
    if os.path.exists(bdir):
        shutil.rmtree(bdir)
    session = Session(out, browser.name, display)
    log("%s %s" % (browser.name, report["version"]))
    try:
        browser.start(session)
        visit_all(browser, session, pages, port, report)
        browser.open(session, "http://127.0.0.1:%d/bookmarked.html" % port)
        time.sleep(2)
        report["bookmark_how"] = browser.bookmark(session, "http://127.0.0.1:%d/bookmarked.html" % port)
        time.sleep(1)
        report["processes"] = session.processes()
        with open(os.path.join(bdir, "processes.json"), "w") as f:
            json.dump(report["processes"], f, indent=1)
        browser.quit(session)
        report["quit_cleanly"] = session.wait_exit(30)
        report["exit_status"] = session.proc.returncode
    finally:
        report["left_running"] = session.stop()
    bookmarked = "http://127.0.0.1:%d/bookmarked.html" % port
    report["bookmark_written_by_browser"] = bookmark_kept(browser, session.home, bookmarked)
    if not report["bookmark_written_by_browser"] and hasattr(browser, "write_bookmark"):
        report["bookmark_how"] = browser.write_bookmark(session.home, bookmarked, "Bookmarked page")
    workdir = os.path.join(bdir, "work")
    os.makedirs(workdir, exist_ok=True)
    rows, dbs = record(browser, session, bdir, workdir)
    shutil.rmtree(workdir)
    report["files"] = sum(1 for r in rows if r["type"] == "file")
    report["bytes"] = sum(r["size"] for r in rows if r["type"] == "file")
    report["holding"] = [r["path"] for r in rows if r.get("holds")]
    report["databases"] = dbs
    report["restart"] = restart_check(browser, out, display, pages, port)
    with open(os.path.join(bdir, "report.json"), "w") as f:
        json.dump(report, f, indent=1)
    return report


def grouped_files(browser, out):
    """Markdown rows: each entry of KINDS (and each file of none) that the home holds, with its
    files, bytes, the files holding the address and what it is."""
    with open(os.path.join(out, browser, "listing.json")) as f:
        rows = [r for r in json.load(f) if r["type"] in ("file", "link")]
    groups = {}
    for r in rows:
        key = next((p for p, _ in KINDS[browser] + SHARED_KINDS if linux_records.what_is(r["path"], [(p, "x")])), r["path"])
        g = groups.setdefault(key, [0, 0, 0, linux_records.what_is(r["path"], KINDS[browser] + SHARED_KINDS)])
        g[0] += 1
        g[1] += r["size"]
        g[2] += bool(r.get("holds"))
    lines = ["| path below HOME | files | bytes | holding `xxx-video` | what |", "| --- | ---: | ---: | ---: | --- |"]
    for key in sorted(groups):
        n, size, hits, what = groups[key]
        lines.append("| `%s` | %d | %d | %s | %s |" % (key, n, size, hits or "", what))
    return lines


def write_report(out, reports):
    lines = ["# What the Linux desktops' browsers wrote", ""]
    for r in reports:
        lines += ["## %s %s (%s)" % (r["browser"], r["version"], r["engine"]), ""]
        lines += grouped_files(r["browser"], out) + [""]
        lines.append("- quit cleanly: %s (exit %s); bookmark written by the browser: %s (%s)"
                     % (r.get("quit_cleanly"), r.get("exit_status"), r.get("bookmark_written_by_browser"), r.get("bookmark_how")))
        lines.append("- %d files, %d bytes; holding `xxx-video`: %s" % (r["files"], r["bytes"], ", ".join("`%s`" % p for p in r["holding"]) or "none"))
        for v in r.get("visits", []):
            lines.append("  - %s: %s%s" % (v["url"], v["result"], " (%s)" % v["how"] if v.get("how") else ""))
        lines.append("- processes (first word, comm, exe, parent):")
        for p in r.get("processes", []):
            lines.append("  - `%s` comm `%s` exe `%s` parent `%s`%s" % (p["first_word"], p["comm"], p["exe"], p["parent_comm"],
                                                                        " (command line rewritten into one word)" if p["joined"] else ""))
        lines.append("- restart on the history without its adult rows: %s" % json.dumps(r["restart"], sort_keys=True))
        lines.append("")
    with open(os.path.join(out, "report.md"), "w") as f:
        f.write("\n".join(lines))


def write_fixtures(out, fixtures):
    """The history, icon and cookie schemas of a run's homes, with the version that wrote them."""
    names = {
        "epiphany": [(Epiphany.history, "epiphany-ephy-history"), (Epiphany.cookies, "epiphany-cookies"),
                     (".cache/epiphany/icondatabase/WebpageIcons.db", "epiphany-WebpageIcons")],
        "falkon": [(Falkon.history, "falkon-browsedata"), (Falkon.cookies, "falkon-Cookies")],
        "qutebrowser": [(Qutebrowser.history, "qutebrowser-history"), (Qutebrowser.cookies, "qutebrowser-Cookies")],
    }
    written = []
    for browser, files in names.items():
        with open(os.path.join(out, browser, "report.json")) as f:
            report = json.load(f)
        work = tempfile.mkdtemp(prefix="sweepora-fixtures-")
        try:
            for rel, name in files:
                sql, _, pragmas = linux_records.schema(os.path.join(out, browser, "home", rel), work)
                header = "-- %s as %s %s (%s) writes it; schema only; user_version %s, journal_mode %s.\n" % (
                    os.path.basename(rel), report["package"], report["version"], report["engine"],
                    pragmas["user_version"], pragmas["journal_mode"])
                with open(os.path.join(fixtures, name + ".sql"), "w") as f:
                    f.write(header + sql)
                written.append(name + ".sql")
        finally:
            shutil.rmtree(work)
    # Which of Falkon's profiles it starts with: the layout needs it to find the profile in use.
    with open(os.path.join(out, "falkon", "report.json")) as f:
        report = json.load(f)
    with open(os.path.join(out, "falkon", "home", ".config/falkon/profiles/profiles.ini")) as f:
        ini = f.read()
    with open(os.path.join(fixtures, "falkon-profiles.ini"), "w") as f:
        f.write("; profiles/profiles.ini as falkon %s writes it at its first start in an empty home\n" % report["version"] + ini)
    written.append("falkon-profiles.ini")
    return written


def main(argv=None):
    args = sys.argv[1:] if argv is None else argv
    if args[:1] == ["fixtures"]:
        if len(args) != 3:
            print(__doc__, file=sys.stderr)
            return 2
        for name in write_fixtures(args[1], args[2]):
            print("wrote %s" % os.path.join(args[2], name))
        return 0
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("out")
    ap.add_argument("--port", type=int, default=48197)
    ap.add_argument("--display", default=":97")
    ap.add_argument("--only", action="append", choices=[b.name for b in BROWSERS])
    ap.add_argument("--check", metavar="SWEEPORA")
    a = ap.parse_args(args)
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    server_log = open(os.path.join(out, "server.log"), "w")
    pages, stop_server = linux_pages.serve(a.port, server_log)
    reports, failed, verdicts = [], 0, []
    try:
        for browser in BROWSERS:
            if a.only and browser.name not in a.only:
                continue
            try:
                reports.append(RUNS[browser.name](out, a.display, pages, a.port))
            except Exception as e:  # noqa: BLE001 - one browser's failure leaves the others to run
                log("%s failed: %r" % (browser.name, e))
                failed = 1
                continue
            if a.check:
                lines, bad = linux_clean_check.check_browser(sys.modules[__name__], browser, out, a.display, pages,
                                                             a.port, os.path.abspath(a.check))
                print("\n".join(lines), flush=True)
                verdicts += lines
                failed = failed or int(bad)
    finally:
        stop_server()
        server_log.close()
    write_report(out, reports)
    log("wrote %s" % os.path.join(out, "report.md"))
    if a.check:
        with open(os.path.join(out, "clean-check.md"), "w") as f:
            f.write("# sweepora on the homes of the Linux desktops' browsers\n\n```\n%s\n```\n" % "\n".join(verdicts))
    return failed


if __name__ == "__main__":
    sys.exit(main())
