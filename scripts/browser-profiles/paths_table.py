#!/usr/bin/env python3
"""Writes docs/browser-paths.md: every path each browser item covers, on a macOS volume and in a
Linux home, from the scans of two samples where every browser the program knows is installed,
and whether the current Chromium and Firefox ESR of this machine wrote it (from a make-profiles
run).

    scripts/browser-profiles/paths_table.py BIN PROFILES [LINUX_PROFILES] > docs/browser-paths.md

BIN is the sweepora executable, PROFILES a make-profiles output folder. The macOS sample is the
demo volume with the other browsers' bundles and first profiles added; the Linux sample a home
with each browser's first data folder. Browsers whose items cover the same paths, below their
own folders, share one table. LINUX_PROFILES, a make-linux-profiles output folder, adds the
Linux desktops' own browsers, from the scan of a Linux home in which each has its folders."""
import json
import os
import subprocess
import sys
import tempfile

ONE_PROFILE = json.dumps({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}})
FIREFOX_PROFILE = "k3x9w2qa.default-release"

# Where the samples hold each browser, home-relative: (category, macOS bundle, macOS data folder,
# the folder in ~/Library/Caches, Linux data folder, Linux cache folder, the profile below the
# data folder, its kind: "chrome", "opera", "firefox" or "thunderbird"). The demo volume holds
# Safari, Chrome and Firefox already; a browser without a place in one layout has None there.
SAMPLES = [
    ("Safari", None, "Library/Safari", None, None, None, "", None),
    ("Chrome", None, "Library/Application Support/Google/Chrome", "Library/Caches/Google/Chrome",
     ".config/google-chrome", ".cache/google-chrome", "Default", "chrome"),
    ("Chromium", None, None, None, ".config/chromium", ".cache/chromium", "Default", "chrome"),
    ("Google Chrome Beta", "Google Chrome Beta.app", "Library/Application Support/Google/Chrome Beta",
     "Library/Caches/Google/Chrome Beta", ".config/google-chrome-beta", ".cache/google-chrome-beta", "Default", "chrome"),
    ("Google Chrome Dev", "Google Chrome Dev.app", "Library/Application Support/Google/Chrome Dev",
     "Library/Caches/Google/Chrome Dev", ".config/google-chrome-unstable", ".cache/google-chrome-unstable", "Default",
     "chrome"),
    ("Google Chrome Canary", "Google Chrome Canary.app", "Library/Application Support/Google/Chrome Canary",
     "Library/Caches/Google/Chrome Canary", ".config/google-chrome-canary", ".cache/google-chrome-canary", "Default",
     "chrome"),
    ("Brave", "Brave Browser.app", "Library/Application Support/BraveSoftware/Brave-Browser",
     "Library/Caches/BraveSoftware/Brave-Browser", ".config/BraveSoftware/Brave-Browser",
     ".cache/BraveSoftware/Brave-Browser", "Default", "chrome"),
    ("Microsoft Edge", "Microsoft Edge.app", "Library/Application Support/Microsoft Edge",
     "Library/Caches/Microsoft Edge", ".config/microsoft-edge", ".cache/microsoft-edge", "Default", "chrome"),
    ("Vivaldi", "Vivaldi.app", "Library/Application Support/Vivaldi", "Library/Caches/Vivaldi", ".config/vivaldi",
     ".cache/vivaldi", "Default", "chrome"),
    ("Opera", "Opera.app", "Library/Application Support/com.operasoftware.Opera",
     "Library/Caches/com.operasoftware.Opera", ".config/opera", ".cache/opera", "", "opera"),
    ("Firefox", None, "Library/Application Support/Firefox", "Library/Caches/Firefox", ".config/mozilla/firefox",
     ".cache/mozilla/firefox", None, "firefox"),
    ("LibreWolf", "LibreWolf.app", "Library/Application Support/LibreWolf", "Library/Caches/LibreWolf", ".librewolf",
     ".cache/librewolf", None, "firefox"),
    ("Mail", None, None, None, ".thunderbird", ".cache/thunderbird", None, "thunderbird"),
]
# The demo volume's Firefox profile, below its data folder.
DEMO_FIREFOX = "Profiles/q8x2m1vd.default-release"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def profile_of(sample, layout):
    """The sample's profile folder below its data folder in a layout."""
    name, _, _, _, _, _, profile, kind = sample
    if kind not in ("firefox", "thunderbird"):
        return profile
    if layout == "mac":
        return DEMO_FIREFOX if name == "Firefox" else "Profiles/" + FIREFOX_PROFILE
    return FIREFOX_PROFILE


def plant(home, sample, layout):
    """Adds what makes the browser installed and gives it its first profile."""
    name, bundle, mac_data, _, linux_data, _, _, kind = sample
    data = mac_data if layout == "mac" else linux_data
    if data is None or (layout == "mac" and bundle is None):
        return  # the demo volume's own, or none in this layout
    if layout == "mac":
        os.makedirs(os.path.join(home, "../../Applications", bundle), exist_ok=True)
    folder = os.path.join(home, data)
    profile = profile_of(sample, layout)
    if kind in ("firefox", "thunderbird"):
        write(os.path.join(folder, "profiles.ini"),
              f"[Profile0]\nName=default-release\nIsRelative=1\nPath={profile}\nDefault=1\n")
    else:
        write(os.path.join(folder, "Local State"), ONE_PROFILE if kind == "chrome" else "{}")
    os.makedirs(os.path.join(folder, profile), exist_ok=True)


def scan(bin_path, args, env=None):
    return json.loads(subprocess.run([bin_path, "scan", *args, "--json"], check=True, capture_output=True, text=True,
                                     env=env).stdout)


def label(path, home, sample, layout):
    """A path as the tables show it: below `<profile>`, `<profile cache>` (a Linux home's), `<data>`,
    `<caches>` (macOS), or the home."""
    _, _, mac_data, mac_caches, linux_data, linux_caches, _, _ = sample
    data = mac_data if layout == "mac" else linux_data
    profile = profile_of(sample, layout)
    bases = []
    if layout == "linux" and linux_caches:
        bases.append(("<profile cache>", os.path.join(home, linux_caches, os.path.basename(profile) if profile else "")))
    if data:
        bases.append(("<profile>", os.path.join(home, data, profile)))
        bases.append(("<data>", os.path.join(home, data)))
    if layout == "mac" and mac_caches:
        bases.append(("<caches>", os.path.join(home, mac_caches)))
    for name, base in bases:
        base = base.rstrip("/")
        if path == base:
            return name
        if path.startswith(base + "/"):
            return name + "/" + path[len(base) + 1:]
    return "~/" + os.path.relpath(path, home)


def rows(categories, name, home, sample, layout):
    """The (item, path) rows of a category, in order; None when the layout has no such category.
    The demo's second Chrome profile is left out, and a profile's name is shown as <profile>."""
    for category in categories:
        if category.get("Name") != name:
            continue
        out = []
        for item in category.get("List", []) or []:
            item_name = item["NameText"]
            if item_name.endswith("(Work)"):
                continue
            item_name = item_name.replace("(Person 1)", "(<profile>)")
            note = " (rows removed, bookmarked pages kept)" if item.get("RewrittenFiles") else ""
            for p in item.get("AllList") or item.get("RewrittenFiles") or []:
                if "/Profile 1/" in p:
                    continue
                row = (item_name + note, label(p, home, sample, layout))
                if row not in out:
                    out.append(row)
        return out
    return None


def written(real, kind, path):
    """Whether the make-profiles run wrote the path: "yes" or "". Opera's files are Chromium's."""
    kind = "chrome" if kind == "opera" else kind
    if kind not in real or path.startswith("~/"):
        return ""
    where, _, rel = path.partition("/")
    top = real[kind]
    if where == "<profile>":
        base = os.path.join(top, "Default") if kind == "chrome" else top
    elif where == "<data>" and kind == "chrome":
        base = top
    elif where == "<profile cache>":
        return "yes" if os.path.lexists(os.path.join(top, "Default/Cache" if kind == "chrome" else "cache2")) else ""
    else:
        return ""
    return "yes" if rel and os.path.lexists(os.path.join(base, rel)) else ""


def shown_folder(folder):
    return f"`~/{folder}`" if folder else "—"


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
    made = os.path.join(profiles, "firefox")
    firefox = sorted(e for e in os.listdir(made) if os.path.isdir(os.path.join(made, e))) if os.path.isdir(made) else []
    real = {"chrome": os.path.join(profiles, "chromium")}
    if firefox:
        real["firefox"] = os.path.join(made, firefox[0])
    with tempfile.TemporaryDirectory() as tmp:
        volume = os.path.join(tmp, "v")
        subprocess.run([bin_path, "demo-volume", volume, "--user", "demo"], check=True, capture_output=True)
        mac_home = os.path.join(volume, "Users", "demo")
        linux_home = os.path.join(tmp, "home")
        os.makedirs(linux_home)
        for sample in SAMPLES:
            plant(mac_home, sample, "mac")
            plant(linux_home, sample, "linux")
        mac = scan(bin_path, ["--root", volume, "--user", "demo"])
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env["HOME"] = linux_home
        linux = scan(bin_path, ["--layout", "linux", "--home", linux_home], env)

        # Browsers whose rows are the same in each layout they have share a table.
        groups = []
        for sample in SAMPLES:
            mine = {"mac": rows(mac, sample[0], mac_home, sample, "mac") if sample[2] else None,
                    "linux": rows(linux, sample[0], linux_home, sample, "linux") if sample[4] else None}
            for group in groups:
                if group["kind"] == sample[7] and all(
                        mine[lay] is None or group["rows"][lay] is None or mine[lay] == group["rows"][lay]
                        for lay in mine):
                    group["members"].append(sample)
                    for lay in mine:
                        group["rows"][lay] = group["rows"][lay] or mine[lay]
                    break
            else:
                groups.append({"kind": sample[7], "members": [sample], "rows": mine})

    print("# What each browser item covers\n")
    print("Generated by `scripts/browser-profiles/paths_table.py` from the scans of two samples, a macOS")
    print("volume (the demo volume, with the other browsers' bundles and first profiles added) and a Linux")
    print("home holding each browser's first data folder, and a `make-profiles` run. Browsers whose items")
    print("cover the same paths below their own folders share a table; the first table of each section")
    print("names those folders. Paths are relative to a profile folder (`<profile>/`, one set of items per")
    print("profile, whose names end in the profile's name where there are several), to the browser's data")
    print("folder (`<data>/`), to its folder in `~/Library/Caches` (`<caches>`, macOS), to the profile's")
    print("cache folder in a Linux home (`<profile cache>`, the data folder's path below `~/.config`")
    print("taken below `~/.cache`, then the profile's folder name), or to the home folder (`~/`; in a")
    print("Linux home `~/.config`, `~/.cache` and `~/.local/share` stand for the XDG folders). The other")
    print("data folders of a Linux home (Flatpak, Snap, older versions' folders: docs/browser-facts.md")
    print("names them) hold the same paths. In each item the paths of older versions come first, today's")
    print("after them. \"Written today\" says whether the Chromium 156 or Firefox ESR 153 of the project")
    print("machine wrote the path in a short session; the others are written by other versions, by the")
    print("macOS builds only (caches, Safari), or only when a feature is used. A database path brings its")
    print("`-wal`, `-shm` and `-journal`.\n")
    for group in groups:
        names = [s[0] if s[0] != "Mail" else "Thunderbird (the \"Mail\" category)" for s in group["members"]]
        print(f"## {', '.join(names)}\n")
        if group["kind"] is not None:
            print("| browser | `<data>` on macOS | `<caches>` on macOS | `<data>` in a Linux home | cache folder in a Linux home |")
            print("| --- | --- | --- | --- | --- |")
            for s in group["members"]:
                name, _, mac_data, mac_caches, linux_data, linux_caches, _, _ = s
                print(f"| {names[group['members'].index(s)]} | {shown_folder(mac_data)} | {shown_folder(mac_caches)} | "
                      f"{shown_folder(linux_data)} | {shown_folder(linux_caches)} |")
            print()
        mac_rows, linux_found = group["rows"]["mac"] or [], group["rows"]["linux"] or []
        ordered = list(mac_rows) + [r for r in linux_found if r not in mac_rows]
        print("| item | path | macOS | Linux | written today |")
        print("| --- | --- | :---: | :---: | :---: |")
        for item_name, path in ordered:
            on_mac = "yes" if (item_name, path) in mac_rows else ""
            on_linux = "yes" if (item_name, path) in linux_found else ""
            print(f"| {item_name} | `{path}` | {on_mac} | {on_linux} | {written(real, group['kind'], path)} |")
        print()
    if len(args) == 3:
        print("\n".join(linux_rows(bin_path, args[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
