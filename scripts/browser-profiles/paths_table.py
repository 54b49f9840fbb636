#!/usr/bin/env python3
"""Writes docs/browser-paths.md: every path each browser item covers, from the scan of a sample
volume, and whether the current Chromium and Firefox ESR of this machine wrote it (from a
make-profiles run).

    scripts/browser-profiles/paths_table.py BIN PROFILES [LINUX_PROFILES] > docs/browser-paths.md

BIN is the sweepora executable, PROFILES a make-profiles output folder, LINUX_PROFILES a
make-linux-profiles output folder: with it, the Linux desktops' own browsers follow, from the
scan of a Linux home in which each has its folders."""
import json
import os
import subprocess
import sys
import tempfile

from browserpaths import CHROME_DATA, FIREFOX_DATA

CHROME = CHROME_DATA + "/"
# The Firefox profile of the sample volume.
FIREFOX = FIREFOX_DATA + "/Profiles/q8x2m1vd.default-release/"


def shown(browser, path, home):
    rel = os.path.relpath(path, home)
    if browser == "Chrome":
        for profile in ("Default/", "Profile 1/"):
            if rel.startswith(CHROME + profile):
                return "profile", rel[len(CHROME + profile):]
        if rel.startswith(CHROME):
            return "data", rel[len(CHROME):]
    if browser == "Firefox" and rel.startswith(FIREFOX):
        return "profile", rel[len(FIREFOX):]
    return "home", "~/" + rel


def written(real, browser, where, rel):
    """Whether the make-profiles run wrote the path: "yes" or ""."""
    if browser not in real or where == "home":
        return ""
    base = real[browser] if where == "data" or browser == "Firefox" else os.path.join(real[browser], "Default")
    return "yes" if os.path.lexists(os.path.join(base, rel)) else ""


# The Linux desktops' own browsers: the folders each keeps (home-relative, the XDG defaults), and
# the name of its make-linux-profiles run.
LINUX_BROWSERS = [
    ("GNOME Web", "epiphany", {"<data>/": ".local/share/epiphany/", "<cache>/": ".cache/epiphany/"}),
    ("Falkon", "falkon", {"<profile>/": ".config/falkon/profiles/default/", "<cache>/": ".cache/falkon/default/"}),
    ("qutebrowser", "qutebrowser", {"<data>/": ".local/share/qutebrowser/", "<cache>/": ".cache/qutebrowser/"}),
]


def linux_rows(bin_path, linux_profiles):
    """The section of the Linux desktops' browsers: each item's paths in a home where each has its
    data folder, and whether that browser wrote the path in the make-linux-profiles run."""
    lines = []
    with tempfile.TemporaryDirectory() as tmp:
        home = os.path.join(tmp, "home")
        for _, _, folders in LINUX_BROWSERS:
            for rel in folders.values():
                os.makedirs(os.path.join(home, rel), exist_ok=True)
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=home, PATH="/nonexistent")
        scan = json.loads(subprocess.run([bin_path, "scan", "--json", "--layout", "linux", "--home", home], check=True,
                                         capture_output=True, text=True, env=env).stdout)
        lines += ["## The Linux desktops' own browsers\n",
                  "GNOME Web, Falkon and qutebrowser, in a Linux home only. Paths are relative to GNOME Web's and",
                  "qutebrowser's data folder (`<data>/`: `~/.local/share/epiphany`, `~/.local/share/qutebrowser`),",
                  "Falkon's profile folder (`<profile>/`: `~/.config/falkon/profiles/<profile>`, every profile),",
                  "each one's cache folder (`<cache>/`: `~/.cache/epiphany`, `~/.cache/falkon/<profile>`,",
                  "`~/.cache/qutebrowser`) or the home; a Flatpak keeps the same below `~/.var/app/<id>/`.",
                  "\"Written today\" says whether the Debian package (epiphany-browser 43.1, falkon 22.12.1,",
                  "qutebrowser 2.5.3) wrote the path in a `make-linux-profiles` run.\n"]
        for name, run, folders in LINUX_BROWSERS:
            category = next((c for c in scan if c.get("Name") == name), None)
            if not category:
                continue
            lines += ["### %s\n" % name, "| item | path | written today |", "| --- | --- | :---: |"]
            for item in category.get("List", []):
                paths = item.get("AllList") or item.get("RewrittenFiles") or []
                for p in paths:
                    rel = os.path.relpath(p, home)
                    label = "~/" + rel
                    for short, folder in sorted(folders.items(), key=lambda f: -len(f[1])):
                        if (rel + "/").startswith(folder):
                            label = short + rel[len(folder):]
                            break
                    wrote = linux_profiles and os.path.lexists(os.path.join(linux_profiles, run, "home", rel))
                    note = " (rows removed)" if item.get("RewrittenFiles") else ""
                    lines.append("| %s%s | `%s` | %s |" % (item["NameText"], note, label, "yes" if wrote else ""))
            lines.append("")
    return lines


def main(argv=None):
    args = sys.argv[1:] if argv is None else argv
    if len(args) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    bin_path, profiles = args[:2]
    real = {
        "Chrome": os.path.join(profiles, "chromium"),
        "Firefox": os.path.join(profiles, "firefox", "test.default-release"),
    }
    with tempfile.TemporaryDirectory() as tmp:
        volume = os.path.join(tmp, "v")
        subprocess.run([bin_path, "demo-volume", volume, "--user", "demo"], check=True, capture_output=True)
        scan = json.loads(subprocess.run([bin_path, "scan", "--root", volume, "--user", "demo", "--json"], check=True,
                                         capture_output=True, text=True).stdout)
        home = os.path.join(volume, "Users", "demo")
        print("# What each browser item covers\n")
        print("Generated by `scripts/browser-profiles/paths_table.py` from the scan of the sample volume and a")
        print("`make-profiles` run. Paths are relative to the Chrome profile folder (`<profile>/`, one item per")
        print("profile), to Chrome's data folder (`<data>/`, `~/Library/Application Support/Google/Chrome`),")
        print("to the Firefox profile folder (`<profile>/`), or to the home folder (`~/`). In each item the")
        print("paths of older versions come first, today's after them. \"Written today\" says whether the")
        print("Chromium 156 or Firefox ESR 153 of the project machine wrote the path in a short session;")
        print("the others are written by other versions, by the macOS builds only (caches, Safari), or only")
        print("when a feature is used. A database path brings its `-wal`, `-shm` and `-journal`.\n")
        for category in scan:
            name = category.get("Name")
            if name not in ("Safari", "Chrome", "Firefox"):
                continue
            print(f"## {name}\n")
            print("| item | path | written today |")
            print("| --- | --- | :---: |")
            for item in category.get("List", []):
                item_name = item["NameText"]
                if name == "Chrome" and item_name.endswith("(Work)"):
                    continue
                item_name = item_name.replace("(Person 1)", "(<profile>)")
                paths = item.get("AllList") or item.get("RewrittenFiles") or []
                seen = set()
                for p in paths:
                    where, rel = shown(name, p, home)
                    if name == "Chrome" and where == "profile" and p.startswith(os.path.join(home, CHROME, "Profile 1")):
                        continue
                    label = {"profile": "<profile>/", "data": "<data>/", "home": ""}[where] + rel
                    if label in seen:
                        continue
                    seen.add(label)
                    note = " (rows removed, bookmarked pages kept)" if item.get("RewrittenFiles") else ""
                    print(f"| {item_name}{note} | `{label}` | {written(real, name, where, rel)} |")
            print()
    if len(args) == 3:
        print("\n".join(linux_rows(bin_path, args[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
