#pragma once
// Cookie databases in the layouts today's browsers write (their schemas under
// tests/fixtures/profiles), one cookie per host, and what they hold afterwards.

#include "support/HistoryFixtures.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sweepora::test {

inline std::string profileFixture(const std::string& name)
{
    std::ifstream in(std::string(SWEEPORA_PROFILE_FIXTURES) + "/" + name + ".sql");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Chrome's "Cookies" with one cookie per host, each value `valueBytes` long (big values give
// each row pages of its own, so that sizes show what a filter removes).
inline void writeChromeCookies(const std::string& path, const std::vector<std::string>& hosts,
                               std::size_t valueBytes = 1)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const Db db(path);
    db.exec(profileFixture("chrome-Cookies"));
    int n = 0;
    for (const auto& host : hosts)
        db.exec("INSERT INTO cookies VALUES (13300000000000000, '" + host + "', '', 'n" + std::to_string(n++) + "', '" +
                std::string(valueBytes, 'v') +
                "', x'', '/', 13400000000000000, 0, 0, 13300000000000000, 1, 1, 1, 0, 1, 80, 0, 0, 0);");
}

// Firefox's "cookies.sqlite" with one cookie per host.
inline void writeFirefoxCookies(const std::string& path, const std::vector<std::string>& hosts)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const Db db(path);
    db.exec(profileFixture("firefox-cookies"));
    int n = 0;
    for (const auto& host : hosts)
        db.exec("INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, creationTime, isSecure, "
                "isHttpOnly) VALUES ('n" + std::to_string(n++) + "', 'v', '" + host +
                "', '/', 1800000000, 1700000000000000, 1700000000000000, 0, 0);");
}

// The hosts of a cookie database, sorted: Chrome's host_key, or Firefox's host.
inline std::vector<std::string> cookieHosts(const std::string& path)
{
    std::vector<std::string> out;
    const Db db(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* s = nullptr;
    const char* chrome = "SELECT host_key FROM cookies ORDER BY 1";
    const char* firefox = "SELECT host FROM moz_cookies ORDER BY 1";
    if (sqlite3_prepare_v2(db.get(), chrome, -1, &s, nullptr) != SQLITE_OK)
        sqlite3_prepare_v2(db.get(), firefox, -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

} // namespace sweepora::test
