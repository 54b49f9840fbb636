"""coverage.py on a small make-profiles output: the volume it lays out as a Mac keeps the
browsers' files, what it counts as found, and how it names what the scan missed."""

import json
import os
import tempfile
import unittest

import scriptsdir

scriptsdir.add_to_path()
import coverage
import fresh_profiles


def write(root, rel, data=b"x"):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def made_profiles(top):
    """What make-profiles leaves, cut down: two Chrome profiles (one missing from Local State) and
    one Firefox profile, each with caches, and what the browsers wrote beside them."""
    write(top, "chromium/Local State", json.dumps({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}}).encode())
    for profile in ("Default", "Profile 2"):
        write(top, f"chromium/{profile}/Preferences", b"{}")
        write(top, f"chromium/{profile}/History", b"SQLite")
        write(top, f"chromium/{profile}/Cache/Cache_Data/0123456789abcdef_0", b"cached")
        write(top, f"chromium/{profile}/GPUCache/data_0", b"gpu")
    write(top, "chromium/Default/Code Cache/js/index", b"code")
    write(top, "chromium/Default/Bookmarks", b"{}")
    write(top, "home-chromium/.config/chromium/Crash Reports/settings.dat", b"crash")
    write(top, "firefox/test.default-release/places.sqlite", b"SQLite")
    write(top, "firefox/test.default-release/cache2/entries/0123456789ABCDEF0123456789ABCDEF01234567", b"cached")
    write(top, "firefox/test.default-release/safebrowsing/google4/goog-phish-proto.vlpset", b"list")
    write(top, "firefox/test.default-release/storage/permanent/chrome/idb/x.sqlite", b"own")
    write(top, "firefox/test.default-release/storage/default/http+++127.0.0.1/ls/data.sqlite", b"site")
    write(top, "home-firefox/.config/mozilla/firefox/Profile Groups/0a1b2c3d.sqlite", b"group")


class BuildVolume(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        made_profiles(os.path.join(self.tmp.name, "profiles"))
        self.home, (self.chrome, self.firefox) = coverage.build_volume(
            os.path.join(self.tmp.name, "profiles"), os.path.join(self.tmp.name, "volume"), "tester")

    def exists(self, rel):
        return os.path.lexists(os.path.join(self.home, rel))

    def test_files_go_where_a_mac_keeps_them(self):
        chrome = "Library/Application Support/Google/Chrome/"
        caches = "Library/Caches/Google/Chrome/"
        firefox = "Library/Application Support/Firefox/"
        firefox_caches = "Library/Caches/Firefox/Profiles/test.default-release/"
        cases = [
            # the path below the home, whether it is there
            (chrome + "Default/History", True),
            (chrome + "Default/Cache", False),                       # a cache Chrome keeps in ~/Library/Caches
            (caches + "Default/Cache/Cache_Data/0123456789abcdef_0", True),
            (caches + "Default/Code Cache/js/index", True),
            (caches + "Profile 2/Cache/Cache_Data/0123456789abcdef_0", True),  # a profile with Preferences counts
            (chrome + "Default/GPUCache/data_0", True),              # a cache that stays in the profile
            (chrome + "Crashpad/settings.dat", True),
            (firefox + "Profiles/test.default-release/places.sqlite", True),
            (firefox + "Profiles/test.default-release/cache2", False),
            (firefox_caches + "cache2/entries/0123456789ABCDEF0123456789ABCDEF01234567", True),
            (firefox_caches + "safebrowsing/google4/goog-phish-proto.vlpset", True),
            (firefox + "Profile Groups/0a1b2c3d.sqlite", True),
            ("../../Applications/Google Chrome.app", True),
            ("../../Applications/Firefox.app", True),
        ]
        for rel, there in cases:
            with self.subTest(rel=rel):
                self.assertEqual(self.exists(rel), there)
        self.assertEqual(self.chrome.profiles, ["Default", "Profile 2"])
        with open(os.path.join(self.home, firefox, "profiles.ini")) as f:
            self.assertEqual(f.read(), "[General]\nStartWithLastProfile=1\nVersion=2\n\n[Profile0]\nName=test\n"
                                       "IsRelative=1\nPath=Profiles/test.default-release\nDefault=1\n")

    def test_each_file_is_privacy_data_or_says_why_not(self):
        files = {os.path.relpath(p, self.home): (rule[2] if rule else None)
                 for b in (self.chrome, self.firefox) for p, (_, rule) in b.files().items()}
        self.assertEqual(files["Library/Application Support/Google/Chrome/Local State"], "Local State")
        self.assertEqual(files["Library/Application Support/Google/Chrome/Default/Bookmarks"], "Bookmarks")
        self.assertIsNone(files["Library/Application Support/Google/Chrome/Default/History"])
        self.assertIsNone(files["Library/Caches/Google/Chrome/Default/Cache/Cache_Data/0123456789abcdef_0"])
        self.assertEqual(files["Library/Application Support/Firefox/profiles.ini"], "profiles.ini")
        self.assertEqual(files["Library/Application Support/Firefox/Profiles/test.default-release/storage/permanent/"
                               "chrome/idb/x.sqlite"], "storage/permanent/chrome/")

    def test_a_missed_file_is_named_by_the_entry_a_row_would_name(self):
        files = self.firefox.files()
        profile = os.path.join(self.firefox.data, "Profiles", "test.default-release")
        # storage/ also holds the browser's own storage: the entry is one level deeper.
        self.assertEqual(self.firefox.entry(os.path.join(profile, "storage/default/http+++127.0.0.1/ls/data.sqlite"), files),
                         os.path.join(profile, "storage/default") + "/")
        self.assertEqual(self.firefox.entry(os.path.join(profile, "places.sqlite"), files),
                         os.path.join(profile, "places.sqlite"))
        chrome_files = self.chrome.files()
        self.assertEqual(self.chrome.entry(os.path.join(self.chrome.data, "Default/GPUCache/data_0"), chrome_files),
                         os.path.join(self.chrome.data, "Default/GPUCache") + "/")


class CoveredPaths(unittest.TestCase):
    def test_own_rows_adult_history_row_and_other_categories(self):
        firefox = coverage.Browser("Firefox", "Firefox", "Firefox", [], "/d", "/c", "Profiles")
        scan = [
            {"Name": "Firefox", "List": [
                {"NameText": "Cookies", "AllList": ["/d/p/cookies.sqlite"]},
                {"NameText": "History", "Path": "/d/p/places.sqlite", "RewrittenFiles": ["/d/p/places.sqlite-wal"]}]},
            {"Name": "Adult History", "List": [
                {"NameText": "Firefox Adult History", "Path": "/d/p/places.sqlite"},
                {"NameText": "Google Chrome Adult History", "Path": "/g/History"}]},
            {"Name": "System", "List": [{"NameText": "User Caches", "AllList": ["/c"]}]},
            {"Type": "Scan"},
        ]
        own, other = coverage.covered_paths(scan, firefox)
        self.assertEqual(sorted(set(own)), ["/d/p/cookies.sqlite", "/d/p/places.sqlite", "/d/p/places.sqlite-wal"])
        self.assertEqual(other, {"/c": "System/User Caches"})


class FreshProfiles(unittest.TestCase):
    def test_a_seed_picks_the_same_again_and_seeds_pick_apart(self):
        self.assertEqual(fresh_profiles.picks(2927500534), fresh_profiles.picks(2927500534))
        picks = {fresh_profiles.picks(seed) for seed in range(200)}
        self.assertGreater(len({port for port, _ in picks}), 100)
        self.assertEqual(len({folder for _, folder in picks}), 200)
        for port, folder in picks:
            self.assertTrue(48200 <= port < 48900)
            self.assertRegex(folder, r"^[a-z0-9]{8}\.default-release$")


if __name__ == "__main__":
    unittest.main()
