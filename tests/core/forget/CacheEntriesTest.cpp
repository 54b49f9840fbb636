// The HTTP caches' entry formats on the caches real Chromium and Firefox wrote
// (tests/fixtures/forget), and entries derived from them: a site's entries are found whatever
// names it (its address, the top site of a "_dk_" key or of a partition key) and only they go;
// an entry whose key cannot be read (cut short, a key length past the file, a wrong magic, a
// metadata offset outside the file) is passed over with the reason, the rest of the cache
// planned as before; an entries folder that is a link refuses the cache; an index that cannot
// be removed (a link) is reported while the entries go, and the link's target stays.

#include "core/browsers/BrowserTable.h"
#include "core/forget/HttpCaches.h"
#include "core/forget/SiteForget.h"
#include "core/files/PosixFileManager.h"
#include "core/system/SystemLog.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(SWEEPORA_PROFILE_FIXTURES) + "/../forget";
// A Chromium entry of localhost and a Firefox entry of 127.0.0.1 loaded under 127.0.0.1.
const char* const kChromeEntry = "6411d5169b5a9e8e_0";
const char* const kFirefoxEntry = "entries/10E5F8203BE2EC7599FF21FE24B1996E5C0966D1";

std::string replaced(std::string bytes, const std::string& from, const std::string& to)
{
    const auto at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
}

// A simple cache entry with another key: the header's key length follows it.
std::string withChromeKey(const std::string& entry, const std::string& key)
{
    std::string out = entry.substr(0, 20) + key + entry.substr(20 + static_cast<unsigned char>(entry[12]) +
                                                                  (static_cast<unsigned char>(entry[13]) << 8));
    for (int i = 0; i < 4; ++i)
        out[12 + i] = static_cast<char>((key.size() >> (8 * i)) & 0xff);
    return out;
}

struct CacheCase {
    const char* name;
    CacheFormat format;
    // Applied to a copy of the fixture cache.
    std::function<void(test::TempVolume& v, const std::string& cache)> change;
    std::size_t entries;  // localhost's entries found
    // The file passed over (from the cache folder) and the reason's words; empty: none.
    std::string passedOver;
    std::string reason;
    std::string refused;
};

class CacheEntriesTest : public ::testing::TestWithParam<CacheCase> {
protected:
    test::TempVolume v;
};

TEST_P(CacheEntriesTest, TheSitesEntriesAreFoundAndAnUnreadableOneIsPassedOverWithTheReason)
{
    const CacheCase& c = GetParam();
    const bool chrome = c.format == CacheFormat::ChromeSimple;
    const std::string cache = v.home(chrome ? "Chrome/Cache_Data" : "Firefox/cache2");
    fs::create_directories(cache);
    fs::copy(kFixtures + (chrome ? "/chromium-cache" : "/firefox-cache2"), cache, fs::copy_options::recursive);
    if (!chrome)
        v.write(cache + "/index", std::string(64, '\0'));  // Firefox's index of the entries
    if (c.change)
        c.change(v, cache);
    ASSERT_EQ(cacheFormatOf(cache), std::optional(c.format));
    const auto before = test::readAll(cache + "/" + (chrome ? kChromeEntry : kFirefoxEntry));

    const CachePlan plan = planCache(c.format, cache, SiteMatch(KeepList({"localhost"})));
    EXPECT_EQ(plan.refused, c.refused);
    EXPECT_EQ(plan.entries, c.entries);
    if (c.passedOver.empty()) {
        EXPECT_TRUE(plan.passedOver.empty()) << plan.passedOver.front().path << ": " << plan.passedOver.front().reason;
    } else {
        ASSERT_EQ(plan.passedOver.size(), 1u);
        EXPECT_EQ(plan.passedOver[0].path, cache + "/" + c.passedOver);
        EXPECT_NE(plan.passedOver[0].reason.find(c.reason), std::string::npos) << plan.passedOver[0].reason;
    }
    // What goes: the index first when an entry goes, then the entries' files, each of localhost.
    std::size_t files = 0;
    for (const auto& path : plan.remove) {
        const std::string name = path.substr(path.rfind('/') + 1);
        if (name == "the-real-index" || name == "index")
            continue;
        ++files;
        EXPECT_NE(test::readAll(path).find("localhost"), std::string::npos) << path;
    }
    EXPECT_EQ(files, c.entries);
    if (c.entries > 0)
        EXPECT_EQ(plan.remove.front(), cache + (chrome ? "/index-dir/the-real-index" : "/index"));
    // A plan reads; it changes nothing.
    EXPECT_TRUE(test::sameBytes(test::readAll(cache + "/" + (chrome ? kChromeEntry : kFirefoxEntry)), before));
}

const CacheCase kCases[] = {
    {"ChromeKeysWithTopSites", CacheFormat::ChromeSimple, nullptr, 2, {}, {}, {}},
    {"ChromeKeyWithoutTopSite", CacheFormat::ChromeSimple,
     [](test::TempVolume& v, const std::string& cache) {
         v.write(cache + "/00112233445566ff_0",
                 withChromeKey(test::readAll(cache + "/" + kChromeEntry), "http://localhost:48161/plain.css"));
     },
     3, {}, {}, {}},
    {"ChromeTopSiteNamesTheSiteOfAnotherAddress", CacheFormat::ChromeSimple,
     [](test::TempVolume& v, const std::string& cache) {
         v.write(cache + "/00112233445566ff_0",
                 withChromeKey(test::readAll(cache + "/" + kChromeEntry),
                               "1/0/_dk_http://localhost http://localhost http://127.0.0.1:48161/frame.css"));
     },
     3, {}, {}, {}},
    {"ChromeEntryCutShort", CacheFormat::ChromeSimple,
     [](test::TempVolume& v, const std::string& cache) {
         v.write(cache + "/0123456789abcdef_0", test::readAll(cache + "/" + kChromeEntry).substr(0, 11));
     },
     2, "0123456789abcdef_0", "shorter than an entry's header", {}},
    {"ChromeKeyLengthPastTheFile", CacheFormat::ChromeSimple,
     [](test::TempVolume& v, const std::string& cache) {
         std::string entry = test::readAll(cache + "/" + kChromeEntry).substr(0, 60);
         entry[13] = 0x10;  // 4096 and more
         v.write(cache + "/0123456789abcdef_0", entry);
     },
     2, "0123456789abcdef_0", "its key runs past the file", {}},
    {"ChromeWrongMagic", CacheFormat::ChromeSimple,
     [](test::TempVolume& v, const std::string& cache) {
         std::string entry = test::readAll(cache + "/" + kChromeEntry);
         entry[0] ^= 0x5a;
         v.write(cache + "/" + kChromeEntry, entry);
     },
     1, kChromeEntry, "not a cache entry's header", {}},
    {"FirefoxPartitionKeys", CacheFormat::FirefoxCache2, nullptr, 2, {}, {}, {}},
    {"FirefoxPartitionKeyNamesTheSiteOfAnotherAddress", CacheFormat::FirefoxCache2,
     [](test::TempVolume& v, const std::string& cache) {
         // Loaded under localhost: the same length of key, another top site.
         v.write(cache + "/" + kFirefoxEntry, replaced(test::readAll(cache + "/" + kFirefoxEntry),
                                                       "%2C127.0.0.1%29", "%2Clocalhost%29"));
     },
     3, {}, {}, {}},
    {"FirefoxEntryTooShort", CacheFormat::FirefoxCache2,
     [](test::TempVolume& v, const std::string& cache) { v.write(cache + "/entries/00", "ab"); },
     2, "entries/00", "too short for its metadata", {}},
    {"FirefoxMetadataOffsetOutside", CacheFormat::FirefoxCache2,
     [](test::TempVolume& v, const std::string& cache) {
         std::string entry = test::readAll(cache + "/" + kFirefoxEntry);
         entry.replace(entry.size() - 4, 4, std::string("\x7f\xff\xff\xff", 4));
         v.write(cache + "/entries/0A", entry);
     },
     2, "entries/0A", "its metadata offset points outside it", {}},
    {"FirefoxMetadataCutShort", CacheFormat::FirefoxCache2,
     [](test::TempVolume& v, const std::string& cache) {
         // The offset names the last eight bytes: no room for the header or the key.
         std::string entry = test::readAll(cache + "/" + kFirefoxEntry);
         const auto size = static_cast<std::uint32_t>(entry.size() - 8);
         entry.replace(entry.size() - 4, 4,
                       std::string{static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                                   static_cast<char>(size >> 8), static_cast<char>(size)});
         v.write(cache + "/entries/0B", entry);
     },
     2, "entries/0B", "its metadata is cut short", {}},
    {"FirefoxEntriesFolderIsALink", CacheFormat::FirefoxCache2,
     [](test::TempVolume& v, const std::string& cache) {
         fs::rename(cache + "/entries", v.root() + "/elsewhere");
         fs::create_directory_symlink(v.root() + "/elsewhere", cache + "/entries");
     },
     0, {}, {}, "its entries folder cannot be opened (missing, or a link)"},
};

INSTANTIATE_TEST_SUITE_P(Formats, CacheEntriesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The index the browser rebuilds goes before the entries. A link in its place goes as a link
// (what it points at stays); an index in a folder that is a link is left, and said; the entries
// go all the same (the browser finds them missing and drops them from its index), and nothing
// outside the home changes.
TEST(CacheIndex, AnIndexBehindALinkIsReportedTheEntriesGoAndNothingOutsideChanges)
{
    struct Case {
        const char* name;
        bool chrome;
        const char* link;   // made a link to what stood there, moved outside the home
        const char* index;  // the index the forget reports; null: none, the link went
    };
    const Case cases[] = {
        {"Chrome's real index", true, "index-dir/the-real-index", nullptr},
        {"Chrome's index folder", true, "index-dir", "index-dir/the-real-index"},
        {"Firefox's index", false, "index", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempVolume v;
        const std::string cache = v.home(c.chrome ? "Chrome/Cache/Cache_Data" : "Firefox/cache2");
        fs::create_directories(cache);
        fs::copy(kFixtures + (c.chrome ? "/chromium-cache" : "/firefox-cache2"), cache, fs::copy_options::recursive);
        if (!c.chrome)
            v.write(cache + "/index", std::string(64, '\0'));
        const std::string outside = v.root() + "/outside";
        fs::rename(cache + "/" + c.link, outside);
        fs::is_directory(outside) ? fs::create_directory_symlink(outside, cache + "/" + c.link)
                                  : fs::create_symlink(outside, cache + "/" + c.link);
        const auto outsideBefore = fs::is_directory(outside) ? test::readAll(outside + "/the-real-index")
                                                             : test::readAll(outside);

        PosixFileManager files;
        files.useHome(v.volume().openHome());
        files.addGrant(v.volume().homeUrl());
        CapturingLog log;
        HistoryRemoval history(nullptr, files, log);
        const SiteMatch sites(KeepList({"localhost"}));
        SiteForget forget(sites, files, history, v.volume().homeUrl());
        const ForgetSources sources = {{ForgetSource::Kind::CachePath, c.chrome ? &chromeBrowser() : &firefoxBrowser(),
                                        c.chrome ? "Chrome" : "Firefox", cache}};
        const ForgetReport report = forget.forget(sources);
        if (c.index) {
            ASSERT_EQ(report.notCleaned.size(), 1u);
            EXPECT_EQ(report.notCleaned[0].path, cache + "/" + c.index);
            EXPECT_EQ(report.notCleaned[0].reason, "refused as a link");
        } else {
            EXPECT_TRUE(report.notCleaned.empty()) << report.notCleaned[0].path << ": " << report.notCleaned[0].reason;
            EXPECT_FALSE(fs::is_symlink(cache + "/" + c.link));
        }
        EXPECT_TRUE(test::sameBytes(fs::is_directory(outside) ? test::readAll(outside + "/the-real-index")
                                                              : test::readAll(outside),
                                    outsideBefore));
        std::size_t left = 0, localhost = 0;
        for (const auto& entry : fs::directory_iterator(c.chrome ? cache : cache + "/entries"))
            if (entry.is_regular_file() && !entry.is_symlink() && entry.path().filename() != "index") {
                ++left;
                localhost += test::readAll(entry.path().string()).find("http://localhost:") != std::string::npos;
            }
        EXPECT_EQ(left, 2u);
        EXPECT_EQ(localhost, 0u);
    }
}

} // namespace
} // namespace sweepora
