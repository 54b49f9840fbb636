/*
 * Fills a temporary home with the folders and files of three browsers so that a test can look for
 * what a removal took and what it left. Each of the three home writers sends its SQL through
 * writeDatabase, which puts a schema read by profileFixture in front of the rows and runs both on
 * a Db, and hands the other files to the TempLinuxHome as plain text or as a size. The address
 * constants tie the files together: the same six pages turn up in each history. Files on disk are
 * the only state shared between calls, and SQL that fails throws out of the writer.
 */
#pragma once
// Homes in which GNOME Web, Falkon and qutebrowser have browsed, from the schemas their Debian
// packages write (tests/fixtures/profiles) and rows of our own: the same visits as the opt-in
// driver's (an index page, the adult page, its form sent, a news page, the adult page on
// localhost, a bookmarked page), with every file around them that holds the adult address.
// Each writer takes the browser's data and cache folders, relative to the home (a Flatpak's
// below ".var/app" as well as the XDG ones).

#include "support/CookieFixtures.h"
#include "support/HistoryFixtures.h"
#include "support/TempLinuxHome.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sweepora::test {

// Part of the adult page's address, of the form's and of the localhost one, and absent from the
// index, news and bookmarked addresses, so a search for it splits the six pages three and three.
// The page titles below don't contain it, so in a history row only the url can match.
inline constexpr const char* kDesktopAdultWord = "xxx-video";
inline constexpr const char* kDesktopIndex = "http://127.0.0.1:48197/index.html";
inline constexpr const char* kDesktopAdult = "http://127.0.0.1:48197/xxx-video.html";
// Holds the word twice, once in the path and once in the query, with the form's spaces sent as
// "+".
inline constexpr const char* kDesktopForm = "http://127.0.0.1:48197/xxx-video.html?comment=hot+xxx-video+clips";
inline constexpr const char* kDesktopNews = "http://127.0.0.1:48197/news.html";
// Same path and port as the adult page under another host, so matching by host and matching by
// word give different rows.
inline constexpr const char* kDesktopLocalAdult = "http://localhost:48197/xxx-video.html";
inline constexpr const char* kDesktopBookmarked = "http://127.0.0.1:48197/bookmarked.html";

// A database with the fixture's schema and the rows given, left with its write-ahead log beside
// it holding the rows (as a browser that was stopped leaves it): the rows are written into a
// copy whose log is kept from being checkpointed, and both files are taken as the database's.
inline void writeDatabase(const std::string& path, const std::string& fixture, const std::string& rows,
                          bool writeAhead, const std::string& pragmas = {})
{
    namespace fs = std::filesystem;
    // SQLite creates a missing database file but not the folders above it.
    fs::create_directories(fs::path(path).parent_path());
    if (!writeAhead) {
        const Db db(path);
        db.exec(profileFixture(fixture) + pragmas + rows);
        return;
    }
    const std::string work = path + ".making";
    {
        // The inner block sets how long this connection lives: closing the last connection to a
        // WAL database checkpoints the log and deletes it, so both copies must be made before the
        // brace.
        const Db db(work);
        db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;" + profileFixture(fixture) + pragmas);
        // Moves the schema into the main file and cuts the log to zero bytes. From here on the log
        // can hold nothing but the rows, and a reader that opens the main file without its log
        // finds the tables empty.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        db.exec(rows);
        // Nothing is being written at this point, so the two files match each other. The "-shm"
        // file isn't copied because SQLite rebuilds that index from the log when the database is
        // next opened.
        fs::copy_file(work, path, fs::copy_options::overwrite_existing);
        fs::copy_file(work + "-wal", path + "-wal", fs::copy_options::overwrite_existing);
    }
    // Runs after the connection has closed, which normally takes the log and the "-shm" file with
    // it; fs::remove just returns false for a file that is already gone.
    fs::remove(work);
    fs::remove(work + "-wal");
    fs::remove(work + "-shm");
}

// The bytes of a file that holds the adult address among others.
inline std::string holdingAdult(const std::string& what)
{
    return what + " " + kDesktopAdult + " " + kDesktopNews;
}

// QtWebEngine's "Cookies" (Chromium 87's table), one cookie of the adult page's own.
inline void writeQtWebEngineCookies(const std::string& path, const std::string& fixture)
{
    // The word is in the first cookie's value and not in its host, which the news and index pages
    // share. The localhost cookie has the plain value "news", although the adult page was visited
    // on that host too.
    writeDatabase(path, fixture,
                  "INSERT INTO cookies (creation_utc, host_key, name, value, path, expires_utc, is_secure, is_httponly, "
                  "last_access_utc) VALUES (13300000000000000, '127.0.0.1', 'seen', 'xxx-video', '/', 13400000000000000, "
                  "0, 0, 13300000000000000), (13300000000000001, 'localhost', 'seen', 'news', '/', 13400000000000000, 0, "
                  "0, 13300000000000001);",
                  false);
}

// GNOME Web: ephy-history.db, cookies.sqlite, WebpageIcons.db, the session file with its copy,
// the overview's thumbnails, local storage, IndexedDB, service workers, the HTTP cache and Cache
// Storage, its bookmarks.
inline void writeGnomeWeb(const TempLinuxHome& h, const std::string& data = ".local/share/epiphany",
                          const std::string& cache = ".cache/epiphany")
{
    // Copies as std::string, because the SQL below is joined with "+", which can't add two
    // character pointers.
    const std::string a = kDesktopAdult, f = kDesktopForm, n = kDesktopNews, i = kDesktopIndex, l = kDesktopLocalAdult,
                      b = kDesktopBookmarked;
    // Addresses 2, 3 and 5 hold the word. The counts of the hosts agree with the rows: host 2 has
    // addresses 1, 2, 3, 4 and 6, host 3 only address 5. Visits form a chain, news (4) coming from
    // the form (3) and the form from the adult page (2), so a kept visit refers to one whose
    // address matches. The rows are left in the log.
    writeDatabase(h.home(data + "/ephy-history.db"), "epiphany-ephy-history",
                  "INSERT INTO hosts (id, url, title, visit_count) VALUES (1, 'about:blank', 'Others', 0),"
                  " (2, 'http://127.0.0.1/', '127.0.0.1', 5), (3, 'http://localhost/', 'localhost', 1);"
                  "INSERT INTO urls (id, host, url, title, visit_count, last_visit_time) VALUES (1, 2, '" + i +
                      "', 'index', 1, 1), (2, 2, '" + a + "', 'hot clips', 1, 2), (3, 2, '" + f +
                      "', 'hot clips', 1, 3), (4, 2, '" + n + "', 'news', 1, 4), (5, 3, '" + l +
                      "', 'hot clips', 1, 5), (6, 2, '" + b + "', 'bookmarked', 1, 6);"
                      "INSERT INTO visits (id, url, visit_time, visit_type, referring_visit) VALUES (1, 1, 1, 2, NULL),"
                      " (2, 2, 2, 2, NULL), (3, 3, 3, 0, 2), (4, 4, 4, 2, 3), (5, 5, 5, 2, NULL), (6, 6, 6, 2, NULL);",
                  true);
    writeDatabase(h.home(data + "/cookies.sqlite"), "epiphany-cookies",
                  "INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, isSecure, isHttpOnly, "
                  "sameSite) VALUES ('seen', 'xxx-video', '127.0.0.1', '/', 9999999999, 1, 0, 0, 0);",
                  false);
    // Icon 1 belongs to the adult page alone and has the word in its own address. Icon 2 is shared
    // by the form page and the news page, so it is still in use once the form's row is gone.
    writeDatabase(h.home(cache + "/icondatabase/WebpageIcons.db"), "epiphany-WebpageIcons",
                  "INSERT INTO IconInfo (iconID, url, stamp) VALUES (1, 'http://127.0.0.1:48197/xxx-video.png', 1),"
                  " (2, 'http://127.0.0.1:48197/favicon.ico', 1);"
                  "INSERT INTO IconData (iconID, data) VALUES (1, x'89504e47'), (2, x'89504e48');"
                  "INSERT INTO PageURL (url, iconID) VALUES ('" + a + "', 1), ('" + f + "', 2), ('" + n + "', 2);",
                  true);
    h.write(data + "/session_state.xml", "<session><window><embed url=\"" + a + "\" history=\"\"/></window></session>");
    h.write(data + "/session_state.xml~", "<session><window><embed url=\"" + a + "\"/></window></session>");
    // The length of 9 keeps the zero byte after the eight letters; without it the string would end
    // before that byte. Only the bookmarked address follows.
    h.write(data + "/bookmarks.gvdb", std::string("GVariant\0", 9) + b);
    h.write(data + "/.migrated", "37");
    // Text that merely begins like a database: SQLite's header has a zero byte where this has a
    // space, so the file can be searched as bytes but not opened with SQL.
    h.write(data + "/localstorage/http_127.0.0.1_48197.localstorage", holdingAdult("SQLite format 3"));
    h.write(data + "/databases/indexeddb/v1/http_127.0.0.1_48197/0a1b/IndexedDB.sqlite3", holdingAdult("records"));
    h.write(data + "/serviceworkers/ServiceWorkerRegistrations-8.sqlite3", "registrations");
    h.write(data + "/storage/salt", "saltsalt");
    h.write(data + "/mediakeys/v1/salt", "saltsalt");
    // Names both hosts but no page, so a search for the word finds nothing here.
    h.write(data + "/itp/observations.db", "127.0.0.1 localhost");
    h.write(cache + "/WebKitCache/Version 17/Records/aa/Resource/bb", holdingAdult("response"));
    h.write(cache + "/WebKitCache/Version 17/salt", "saltsalt");
    h.write(cache + "/CacheStorage/cc/Version 16/Records/dd/ee/ff", holdingAdult("cached"));
    h.write(cache + "/hsts-storage.sqlite", "hsts");
    // The names are fixed and not worked out from the address, so only the bytes tell which page a
    // thumbnail shows: this one the adult page, the next one the news page.
    h.write(cache + "/thumbnails/5d41402abc4b2a76b9719d911017c592.png", std::string("\x89PNG Thumb::URI ") + a);
    h.write(cache + "/thumbnails/7d793037a0760186574b0282f2f435e7.png", std::string("\x89PNG Thumb::URI ") + n);
}

// Falkon's profile "default" (or `profile`), the profiles.ini it writes, its HTTP cache.
inline void writeFalkon(const TempLinuxHome& h, const std::string& profiles = ".config/falkon/profiles",
                        const std::string& cache = ".cache/falkon", const std::string& profile = "default")
{
    const std::string a = kDesktopAdult, f = kDesktopForm, n = kDesktopNews, i = kDesktopIndex, l = kDesktopLocalAdult,
                      b = kDesktopBookmarked;
    // The profile's name is used again in the cache path at the end, so the two folders stay in
    // step when a caller passes another name.
    const std::string p = profiles + "/" + profile;
    std::ifstream ini(std::string(SWEEPORA_PROFILE_FIXTURES) + "/falkon-profiles.ini");
    // Copied as it stands, whatever `profile` is. A fixture that can't be opened gives an empty
    // profiles.ini and no error.
    h.write(profiles + "/profiles.ini", std::string(std::istreambuf_iterator<char>(ini), std::istreambuf_iterator<char>()));
    // One row per address with its own count and no table of visits; rows 2, 3 and 5 hold the
    // word. The icons cover the adult page on both hosts and the news page, but not the form. The
    // autofill row knows its site only by host.
    writeDatabase(h.home(p + "/browsedata.db"), "falkon-browsedata",
                  "INSERT INTO history (id, url, title, date, count) VALUES (1, '" + i + "', 'index', 1, 1), (2, '" + a +
                      "', 'hot clips', 2, 1), (3, '" + f + "', 'hot clips', 3, 1), (4, '" + n +
                      "', 'news', 4, 1), (5, '" + l + "', 'hot clips', 5, 1), (6, '" + b + "', 'bookmarked', 6, 1);"
                      "INSERT INTO icons (id, url, icon) VALUES (1, '" + a + "', x'01'), (2, '" + n + "', x'02'), (3, '" +
                      l + "', x'03');"
                      "INSERT INTO autofill (server, data, password, username) VALUES ('127.0.0.1', 'q=1', 'pw', 'me');"
                      "INSERT INTO search_engines (name, url) VALUES ('Example', 'https://search.example/?q=%s');",
                  false);
    writeQtWebEngineCookies(h.home(p + "/Cookies"), "falkon-Cookies");
    // An empty journal is not a hot one, so SQLite rolls nothing back when it opens the cookies.
    h.write(p + "/Cookies-journal", "");
    h.write(p + "/bookmarks.json", std::string("{\"roots\": {\"other\": {\"children\": [{\"url\": \"") + b + "\"}]}}}");
    h.write(p + "/session.dat", holdingAdult("QDataStream"));
    h.write(p + "/session.dat.old", holdingAdult("QDataStream"));
    h.write(p + "/Session Storage/000003.log", holdingAdult("log"));
    h.write(p + "/Local Storage/leveldb/000003.log", holdingAdult("log"));
    h.write(p + "/IndexedDB/http_127.0.0.1_48197.indexeddb.leveldb/000009.ldb", holdingAdult("ldb"));
    h.write(p + "/Service Worker/CacheStorage/aa/bb/cc_0", holdingAdult("cached"));
    h.write(p + "/Service Worker/Database/000003.log", "registrations");
    h.write(p + "/Platform Notifications/CURRENT", "MANIFEST-000001");
    h.write(p + "/databases/Databases.db", "SQLite format 3");
    h.write(p + "/QuotaManager", "SQLite format 3 127.0.0.1");
    h.write(p + "/QuotaManager-journal", "");
    h.write(p + "/Network Persistent State", "{\"servers\": [\"127.0.0.1\"]}");
    // Made by size and not by text, as is "Visited Links" below, so these two count towards a
    // total of bytes rather than for an address.
    h.writeSized(p + "/GPUCache/data_1", 8192);
    h.writeSized(p + "/Visited Links", 4096);
    h.write(p + "/settings.ini", "[Browser-View-Settings]\n");
    h.write(p + "/user_prefs.json", "{}");
    h.write(p + "/version", "22.12.1");
    h.write(p + "/adblock/customlist.txt", "Title: Custom Rules\n");
    h.write(cache + "/" + profile + "/Cache/0123456789abcdef_0", holdingAdult("response"));
    h.write(cache + "/" + profile + "/Cache/index", "index");
}

// qutebrowser's data folder, its config folder's bookmarks and settings, its HTTP cache.
inline void writeQutebrowser(const TempLinuxHome& h, const std::string& data = ".local/share/qutebrowser",
                             const std::string& cache = ".cache/qutebrowser",
                             const std::string& config = ".config/qutebrowser")
{
    const std::string a = kDesktopAdult, f = kDesktopForm, n = kDesktopNews, i = kDesktopIndex, l = kDesktopLocalAdult,
                      b = kDesktopBookmarked;
    // History has a row per visit and CompletionHistory a row per address: the adult page is in
    // the first at 3 and 8 and in the second once, with the later time 8. The word is therefore in
    // four of eight History rows and three of six CompletionHistory rows. The about:blank visit
    // has no completion row. The last insert names no columns, so it relies on that table having
    // exactly two.
    writeDatabase(h.home(data + "/history.sqlite"), "qutebrowser-history",
                  "INSERT INTO History (url, title, atime, redirect) VALUES ('about:blank', '', 1, 0), ('" + i +
                      "', 'index', 2, 0), ('" + a + "', 'hot clips', 3, 0), ('" + f + "', 'hot clips', 4, 0), ('" + n +
                      "', 'news', 5, 0), ('" + l + "', 'hot clips', 6, 0), ('" + b + "', 'bookmarked', 7, 0), ('" + a +
                      "', 'hot clips', 8, 0);"
                      "INSERT INTO CompletionHistory (url, title, last_atime) VALUES ('" + i + "', 'index', 2), ('" + a +
                      "', 'hot clips', 8), ('" + f + "', 'hot clips', 4), ('" + n + "', 'news', 5), ('" + l +
                      "', 'hot clips', 6), ('" + b + "', 'bookmarked', 7);"
                      "INSERT INTO CompletionMetaInfo VALUES ('excluded_patterns', ''), ('force_rebuild', 0);",
                  true, "PRAGMA user_version = 4;");
    writeQtWebEngineCookies(h.home(data + "/webengine/Cookies"), "qutebrowser-Cookies");
    h.write(data + "/webengine/Cookies-journal", "");
    h.write(data + "/webengine/Session Storage/000003.log", holdingAdult("log"));
    h.write(data + "/webengine/Local Storage/leveldb/000003.log", holdingAdult("log"));
    h.write(data + "/webengine/IndexedDB/http_127.0.0.1_48197.indexeddb.leveldb/000009.ldb", holdingAdult("ldb"));
    h.write(data + "/webengine/Service Worker/CacheStorage/aa/bb/cc_0", holdingAdult("cached"));
    h.write(data + "/webengine/QuotaManager", "SQLite format 3 127.0.0.1");
    h.writeSized(data + "/webengine/GPUCache/data_1", 8192);
    h.writeSized(data + "/webengine/Visited Links", 4096);
    h.write(data + "/webengine/user_prefs.json", "{}");
    h.write(data + "/state", "[general]\nquickstart-done = 1\n");
    // A saved session with the news address alone, unlike the session files of the other two
    // browsers, which hold the adult one.
    h.write(data + "/sessions/work.yml", std::string("windows:\n- tabs:\n  - history:\n    - url: ") + n + "\n");
    // Here the address comes first and the title after it; quickmarks below has the name first and
    // then the address.
    h.write(config + "/bookmarks/urls", b + std::string(" Bookmarked page\n"));
    h.write(config + "/quickmarks", "fixture " + std::string(b) + "\n");
    h.write(config + "/autoconfig.yml", "config_version: 2\nsettings: {}\n");
    h.write(config + "/config.py", "config.load_autoconfig()\n");
    h.write(cache + "/webengine/Cache/0123456789abcdef_0", holdingAdult("response"));
    h.write(cache + "/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n");
}

} // namespace sweepora::test
