#include "cli/DemoVolume.h"

#include "cli/BrowserSchemas.h"
#include "core/keep/formats/BinaryCookies.h"

#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace sweepora::cli::demo {

namespace {

// Safari and Firefox keep their histories in write-ahead-log mode; Chrome does not.
constexpr const char* kWriteAheadLog = "PRAGMA journal_mode = WAL;";

struct Page {
    std::string url;
    std::string title;
    std::string host;
};

// Ordinary browsing, with a few adult pages among it that the shipped word list matches.
std::vector<Page> pages(unsigned seed, std::size_t count)
{
    static const char* const hosts[] = {
        "www.example.com", "news.example.org", "mail.example.com", "docs.example.net", "www.wikipedia.org",
        "en.wikipedia.org", "www.apple.com", "support.apple.com", "github.com", "stackoverflow.com",
        "www.bbc.co.uk", "www.nytimes.com", "www.theguardian.com", "www.amazon.com", "www.ebay.com",
        "www.youtube.com", "maps.example.com", "weather.example.com", "www.reddit.com", "developer.mozilla.org",
        "www.recipes.example", "shop.example.co.uk", "bank.example.com", "travel.example.net", "music.example.com"};
    static const char* const paths[] = {"", "index.html", "article/2026/12/market-update", "search?q=weather+tomorrow",
                                        "wiki/Lighthouse", "questions/4123/how-to-sort", "products/coffee-grinder",
                                        "watch?v=d1Q8z0", "r/cooking/comments/x1", "docs/Web/CSS/grid",
                                        "account/settings", "cart", "orders/88421", "login?next=/inbox"};
    static const char* const adult[] = {
        "https://www.pornhub.com/view_video.php?viewkey=ph63a1f0",
        "https://xhamster.com/videos/late-night-4412",
        "https://www.xvideos.com/video71234/",
        "https://chaturbate.com/tours/3/",
        "https://onlyfans.com/my/subscriptions",
        "https://nhentai.net/g/344120/",
        "https://www.google.com/search?q=nude+beach+spain",
        "https://www.xnxx.com/search/hd",
        "https://city-escorts.example/profiles/17",
        "https://www.redtube.com/871245",
        "https://camgirls.example.net/live",
        "https://SPANKBANG.com/s/trending/",
        "https://www.youporn.com/watch/1552/",
        "https://stripchat.com/girls",
        "https://rule34.xxx/index.php?page=post",
    };
    std::vector<Page> out;
    std::uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (std::size_t i = 0; out.size() < count; ++i) {
        if (i % 11 == 5) {
            const std::string url = adult[(i / 11) % std::size(adult)] + std::string(i / 11 >= std::size(adult) ? "?p=" + std::to_string(i) : "");
            const auto start = url.find("//") + 2;
            out.push_back({url, "Video", url.substr(start, url.find('/', start) - start)});
            continue;
        }
        const std::string host = hosts[next() % std::size(hosts)];
        const std::string path = paths[next() % std::size(paths)];
        std::string url = "https://" + host + "/" + path;
        url += (url.find('?') == std::string::npos ? "?ref=" : "&ref=") + std::to_string(i);
        out.push_back({url, host + " - " + (path.empty() ? std::string("Home") : path), host});
    }
    return out;
}

class Writer {
public:
    explicit Writer(const std::string& path)
    {
        makeFolder(fs::path(path).parent_path().string());
        std::error_code ec;
        fs::remove(path, ec);
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            throw std::runtime_error("cannot create " + path);
        }
    }
    ~Writer() { sqlite3_close(db_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "";
            sqlite3_free(error);
            throw std::runtime_error("cannot write a history database: " + message);
        }
    }
    // Runs one statement with the values bound in order (text or integer or real).
    struct Value {
        enum { Text, Int, Real } kind;
        std::string text;
        std::int64_t integer = 0;
        double real = 0;
    };
    std::int64_t insert(const char* sql, const std::vector<Value>& values)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db_));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            const auto& v = values[i];
            if (v.kind == Value::Text)
                sqlite3_bind_text(s, n, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
            else if (v.kind == Value::Int)
                sqlite3_bind_int64(s, n, v.integer);
            else
                sqlite3_bind_double(s, n, v.real);
        }
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("cannot insert: ") + sqlite3_errmsg(db_));
        return sqlite3_last_insert_rowid(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

Writer::Value text(std::string s) { return {Writer::Value::Text, std::move(s)}; }
Writer::Value integer(std::int64_t i) { return {Writer::Value::Int, {}, i}; }
Writer::Value real(double d) { return {Writer::Value::Real, {}, 0, d}; }

constexpr std::size_t kRows = 300;

void writeSafariHistory(const std::string& path)
{
    Writer w(path);
    w.exec(kWriteAheadLog);
    w.exec(kSafariHistorySchema);
    w.exec("BEGIN");
    double when = 786'000'000.0;  // seconds since 2001
    for (const auto& p : pages(1, kRows)) {
        const int visits = 1 + static_cast<int>(p.url.size() % 3);
        const auto id = w.insert("INSERT INTO history_items (url, domain_expansion, visit_count, daily_visit_counts, "
                                 "should_recompute_derived_visit_counts, visit_count_score) VALUES (?, ?, ?, x'01', 0, ?)",
                                 {text(p.url), text(p.host), integer(visits), integer(visits * 100)});
        for (int v = 0; v < visits; ++v)
            w.insert("INSERT INTO history_visits (history_item, visit_time, title) VALUES (?, ?, ?)",
                     {integer(id), real(when += 97.5), text(p.title)});
    }
    w.exec("COMMIT");
}

void writeChromeHistory(const std::string& path, unsigned seed)
{
    Writer w(path);
    w.exec(kChromeHistorySchema);
    w.exec("BEGIN");
    std::int64_t when = 13'380'000'000'000'000;  // microseconds since 1601
    for (const auto& p : pages(seed, kRows)) {
        const int visits = 1 + static_cast<int>(p.url.size() % 3);
        when += 61'000'000;
        const auto id = w.insert("INSERT INTO urls (url, title, visit_count, typed_count, last_visit_time, hidden) "
                                 "VALUES (?, ?, ?, ?, ?, 0)",
                                 {text(p.url), text(p.title), integer(visits), integer(visits > 2 ? 1 : 0), integer(when)});
        for (int v = 0; v < visits; ++v)
            w.insert("INSERT INTO visits (url, visit_time, from_visit, transition, segment_id, visit_duration) "
                     "VALUES (?, ?, 0, 805306368, 0, 4200000)",
                     {integer(id), integer(when - v * 3'600'000'000LL)});
    }
    w.exec("COMMIT");
}

// The stores beside a Chrome profile's history, with the same pages: their icons, the top sites,
// the omnibox's shortcuts and predictions; and the URL-keyed metrics of the whole data folder.
void writeChromeCompanions(const std::string& profile, unsigned seed)
{
    const std::vector<Page> visited = pages(seed, kRows);
    {
        Writer w(joinPath(profile, "Favicons"));
        w.exec(kChromeFaviconsSchema);
        w.exec("BEGIN");
        std::map<std::string, std::int64_t> iconOfHost;
        for (const auto& p : visited) {
            auto icon = iconOfHost.find(p.host);
            if (icon == iconOfHost.end()) {
                const auto id = w.insert("INSERT INTO favicons (url) VALUES (?)", {text("https://" + p.host + "/favicon.ico")});
                w.insert("INSERT INTO favicon_bitmaps (icon_id, image_data, width, height) VALUES (?, x'89504e47', 16, 16)",
                         {integer(id)});
                icon = iconOfHost.emplace(p.host, id).first;
            }
            w.insert("INSERT INTO icon_mapping (page_url, icon_id) VALUES (?, ?)", {text(p.url), integer(icon->second)});
        }
        w.exec("COMMIT");
    }
    {
        Writer w(joinPath(profile, "Top Sites"));
        w.exec(kChromeTopSitesSchema);
        for (std::size_t i = 0; i < 10 && i < visited.size(); ++i)
            w.insert("INSERT OR IGNORE INTO top_sites (url, url_rank, title) VALUES (?, ?, ?)",
                     {text(visited[i].url), integer(static_cast<std::int64_t>(i)), text(visited[i].title)});
    }
    {
        Writer w(joinPath(profile, "Shortcuts"));
        w.exec(kChromeShortcutsSchema);
        Writer predictor(joinPath(profile, "Network Action Predictor"));
        predictor.exec(kChromeNetworkActionPredictorSchema);
        for (std::size_t i = 0; i < 12 && i < visited.size(); ++i) {
            const std::string typed = visited[i].host.substr(0, 3);
            w.insert("INSERT INTO omni_box_shortcuts (id, text, fill_into_edit, url, contents, number_of_hits) "
                     "VALUES (?, ?, ?, ?, ?, 1)",
                     {text("s" + std::to_string(i)), text(typed), text(visited[i].url), text(visited[i].url),
                      text(visited[i].title)});
            predictor.insert("INSERT INTO network_action_predictor VALUES (?, ?, ?, 1, 0)",
                             {text("p" + std::to_string(i)), text(typed), text(visited[i].url)});
        }
    }
}

void writeChromeMetrics(const std::string& path)
{
    Writer w(path);
    w.exec(kChromeUkmSchema);
    w.exec("BEGIN");
    std::int64_t id = 0;
    for (const auto& p : pages(2, kRows)) {
        ++id;
        w.insert("INSERT INTO urls (url_id, url, last_timestamp) VALUES (?, ?, ?)",
                 {integer(id), text(p.url), integer(13'380'000'000'000'000 + id)});
        w.insert("INSERT INTO metrics (event_timestamp, ukm_source_id, url_id, event_id, event_hash, metric_hash, "
                 "metric_value) VALUES (?, ?, ?, ?, 'e', 'm', 1)",
                 {integer(id), integer(id), integer(id), integer(id)});
    }
    w.exec("COMMIT");
}

void writeFirefoxPlaces(const std::string& path)
{
    Writer w(path);
    w.exec(kWriteAheadLog);
    w.exec(kFirefoxPlacesSchema);
    w.exec("BEGIN");
    std::int64_t when = 1'765'000'000'000'000;  // microseconds since 1970
    int n = 0;
    for (const auto& p : pages(3, kRows)) {
        const int visits = 1 + static_cast<int>(p.url.size() % 3);
        when += 45'000'000;
        const std::string revHost(p.host.rbegin(), p.host.rend());
        std::string guid = "demoGuid" + std::to_string(1000 + n++);
        const auto id = w.insert("INSERT INTO moz_places (url, title, rev_host, visit_count, frecency, last_visit_date, "
                                 "guid) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                 {text(p.url), text(p.title), text(revHost + "."), integer(visits),
                                  integer(visits * 120), integer(when), text(guid)});
        for (int v = 0; v < visits; ++v)
            w.insert("INSERT INTO moz_historyvisits (from_visit, place_id, visit_date, visit_type, session) "
                     "VALUES (0, ?, ?, 1, 0)",
                     {integer(id), integer(when - v * 600'000'000LL)});
    }
    w.exec("COMMIT");
}

// The icons of the same pages, one per host, as Firefox keeps them beside its history.
void writeFirefoxFavicons(const std::string& path)
{
    Writer w(path);
    w.exec(kWriteAheadLog);
    w.exec(kFirefoxFaviconsSchema);
    w.exec("BEGIN");
    std::map<std::string, std::int64_t> iconOfHost;
    std::int64_t hash = 1;
    for (const auto& p : pages(3, kRows)) {
        auto icon = iconOfHost.find(p.host);
        if (icon == iconOfHost.end()) {
            const std::string iconUrl = "https://" + p.host + "/favicon.ico";
            icon = iconOfHost
                       .emplace(p.host, w.insert("INSERT INTO moz_icons (icon_url, fixed_icon_url_hash, width, data) "
                                                 "VALUES (?, ?, 16, x'89504e470d0a1a0a')",
                                                 {text(iconUrl), integer(hash++)}))
                       .first;
        }
        const auto page = w.insert("INSERT OR IGNORE INTO moz_pages_w_icons (page_url, page_url_hash) VALUES (?, ?)",
                                   {text(p.url), integer(hash++)});
        w.insert("INSERT OR IGNORE INTO moz_icons_to_pages (page_id, icon_id) VALUES (?, ?)",
                 {integer(page), integer(icon->second)});
    }
    w.exec("COMMIT");
}

// Safari 17 keeps the tabs and the names of its profiles in one database.
void writeSafariTabs(const std::string& path, const char* profileId)
{
    Writer w(path);
    w.exec("CREATE TABLE bookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER, type INTEGER, subtype "
           "INTEGER, title TEXT, url TEXT, external_uuid TEXT)");
    w.insert("INSERT INTO bookmarks (parent, type, subtype, title, external_uuid) VALUES (0, 1, 2, ?, ?)",
             {text("Work"), text(profileId)});
}

} // namespace

// A cookie database with a cookie or two for each of a few sites, so that the keep list has
// sites to offer.
void writeChromeCookies(const std::string& path, std::int64_t seed)
{
    // A journal left beside a database is one SQLite would try to play back.
    std::error_code ec;
    fs::remove(path + "-journal", ec);
    Writer db(path);
    db.exec(kChromeCookiesSchema);
    db.exec("INSERT INTO meta VALUES ('version', '24'), ('last_compatible_version', '24')");
    const char* hosts[] = {".example.com", "mail.example.com", ".news.example.org", "shop.example.net", ".tracker.example"};
    std::int64_t n = 0;
    for (const char* host : hosts)
        for (const char* name : {"session", "prefs"}) {
            const std::int64_t created = 13380000000000000 + seed * 1000 + n++;
            db.insert("INSERT INTO cookies VALUES (?1, ?2, '', ?3, '', randomblob(48), '/', ?1 + 31536000000000, 1, 1, "
                      "?1, 1, 1, 1, 0, 2, 443, ?1, 0, 0)",
                      {integer(created), text(host), text(name)});
        }
}

void writeFirefoxCookies(const std::string& path)
{
    Writer db(path);
    db.exec(kFirefoxCookiesSchema);
    const char* hosts[] = {".example.org", "www.example.org", ".video.example.com", "login.example.net"};
    for (const char* host : hosts)
        for (const char* name : {"sid", "consent"})
            db.insert("INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, creationTime, "
                      "isSecure, isHttpOnly) VALUES (?1, 'v', ?2, '/', 1893456000, 1734480000000000, "
                      "1734480000000000, 1, 1)",
                      {text(name), text(host)});
}

// A LevelDB folder holding these keys, as Chrome writes its Local Storage and its origin map.
void writeLevelDb(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    makeFolder(fs::path(folder).parent_path().string());
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* raw = nullptr;
    if (!leveldb::DB::Open(options, folder, &raw).ok())
        throw std::runtime_error("cannot create " + folder);
    const std::unique_ptr<leveldb::DB> db(raw);
    leveldb::WriteBatch batch;
    for (const auto& [key, value] : keys)
        batch.Put(key, value);
    if (!db->Write(leveldb::WriteOptions(), &batch).ok())
        throw std::runtime_error("cannot write " + folder);
}

void writeFirefoxWebStorage(const std::string& path)
{
    Writer db(path);
    db.exec(kFirefoxWebappsStoreSchema);
    // Firefox's origin key: the host reversed, with a dot, then the scheme and the port.
    db.exec("INSERT INTO webappsstore2 VALUES ('', 'gro.elpmaxe.www.:https:443', '', 'theme', 'dark'), "
            "('', 'elpmaxe.rekcart.:https:443', '', 'visitor', 'a81f09c2')");
}

// Safari's cookie file: a page of cookies for a few sites, with its checksum and footer.
void writeSafariCookies(const std::string& path, const std::vector<const char*>& domains)
{
    std::vector<BinaryCookie> page;
    for (const char* domain : domains)
        for (const char* name : {"session", "prefs"}) {
            BinaryCookie cookie{.domain = domain, .name = name, .path = "/", .value = "v", .flags = 1,
                                .expiry = 820000000, .creation = 756000000, .record = {}};
            cookie.record = binaryCookieRecord(cookie);
            page.push_back(std::move(cookie));
        }
    makeFolder(fs::path(path).parent_path().string());
    writeFile(path, writeBinaryCookies({.pages = {std::move(page)}, .trailer = {}}));
}

// Chrome's Local Storage (two sites) and the origin map of its File System folder.
void writeChromeSiteData(const std::string& profile)
{
    using namespace std::string_literals;
    writeLevelDb(joinPath(profile, "Local Storage/leveldb"),
                 {{"VERSION", "1"},
                  {"META:https://www.example.com", "\x08\x80\xe0\xa1\x9c\x8f\xb1\xe4\x17\x10\x0c"s},
                  {"_https://www.example.com\0\x01theme"s, "\x01" "dark"s},
                  {"META:https://tracker.example", "\x08\x80\xe0\xa1\x9c\x8f\xb1\xe4\x17\x10\x10"s},
                  {"_https://tracker.example\0\x01visitor"s, "\x01" "a81f09c2"s}});
    writeLevelDb(joinPath(profile, "File System/Origins"), {{"ORIGIN:https_www.example.com_0", "000"}});
}

void writeHistories(const Volume& volume)
{
    writeSafariHistory(volume.home("Library/Safari/History.db"));
    const char* profile = "3C0B6F1E-7A52-4E51-9D0B-5A1C2F3E4D10";
    writeSafariHistory(volume.home(std::string("Library/Safari/Profiles/") + profile + "/History.db"));
    writeSafariTabs(volume.home("Library/Containers/com.apple.Safari/Data/Library/Safari/SafariTabs.db"), profile);
    const std::string chrome = volume.home("Library/Application Support/Google/Chrome");
    writeChromeHistory(joinPath(chrome, "Default/History"), 2);
    writeChromeHistory(joinPath(chrome, "Profile 1/History"), 4);
    writeChromeCompanions(joinPath(chrome, "Default"), 2);
    writeChromeCompanions(joinPath(chrome, "Profile 1"), 4);
    writeChromeMetrics(joinPath(chrome, "segmentation_platform/ukm_db"));
    writeFirefoxPlaces(volume.home("Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release/places.sqlite"));
    writeFirefoxFavicons(
        volume.home("Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release/favicons.sqlite"));
    std::int64_t seed = 0;
    for (const char* profile : {"Default", "Profile 1"}) {
        for (const char* cookies : {"Cookies", "Network/Cookies"})
            writeChromeCookies(joinPath(joinPath(chrome, profile), cookies), ++seed);
        writeChromeSiteData(joinPath(chrome, profile));
    }
    const std::string firefox = volume.home("Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release");
    writeFirefoxCookies(joinPath(firefox, "cookies.sqlite"));
    writeFirefoxWebStorage(joinPath(firefox, "webappsstore.sqlite"));
    writeSafariCookies(volume.home("Library/Cookies/Cookies.binarycookies"),
                       {".example.com", "www.example.com", ".news.example.org", ".tracker.example"});
    writeSafariCookies(volume.home("Library/Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies"),
                       {".example.com", ".shop.example.net"});
    writeSafariCookies(volume.home("Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies"), {".safebrowsing.example"});
}

} // namespace sweepora::cli::demo
