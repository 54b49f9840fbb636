// Which site store a path of an item is, read from its last components.

#include "core/keep/stores/SiteStores.h"

#include "support/KeepStoreSupport.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

TEST(SiteStoreKindTest, ThePathsOfTheItemsNameTheirStores)
{
    using K = SiteStoreKind;
    const std::vector<std::pair<std::string, std::optional<K>>> cases = {
        {"/h/Library/Application Support/Google/Chrome/Default/Cookies", K::ChromeCookies},
        {"/h/.config/chromium/Default/Network/Cookies", K::ChromeCookies},
        {"/h/.config/chromium/Default/Cookies-journal", std::nullopt},
        {"/h/.config/chromium/Default/Safe Browsing Cookies", std::nullopt},
        {"/h/Library/Cookies", std::nullopt},  // the macOS folder of the cookie files
        {"/h/Library/Cookies/Cookies.binarycookies", K::SafariBinaryCookies},
        {"/h/Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies", K::SafariBinaryCookies},
        {"/h/p/x.default/cookies.sqlite", K::FirefoxCookies},
        {"/h/p/x.default/cookies.sqlite-wal", std::nullopt},
        {"/h/p/x.default/webappsstore.sqlite", K::FirefoxWebappsStore},
        {"/h/p/x.default/chromeappsstore.sqlite", std::nullopt},
        {"/h/p/x.default/storage/default", K::OriginFolders},
        {"/h/p/x.default/storage/default/", K::OriginFolders},
        {"/h/p/x.default/default", std::nullopt},
        {"/h/p/x.default/storage/temporary", std::nullopt},
        {"/h/c/Default/Local Storage", K::ChromeLocalStorage},
        {"/h/c/Default/IndexedDB", K::OriginFolders},
        {"/h/c/Default/File System", K::OriginFolders},
        {"/h/c/Default/Session Storage", std::nullopt},
        {"/h/Library/Safari/LocalStorage", K::OriginFolders},
        {"/h/Library/Containers/com.apple.Safari/Data/Library/WebKit/WebsiteData", K::OriginFolders},
        {"/h/Library/Safari/History.db", std::nullopt},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(siteStoreKindOf(path), kind) << path;
}

// A store that is not there, or below a folder that is not there, has nothing to keep: the
// caller removes its path as without a keep list (and finds nothing).
TEST(SiteStoreKindTest, AStoreThatIsNotThereHasNothingToKeep)
{
    const test::TempVolume v;
    const std::string profile = v.mkdir("Library/Profile");
    for (const char* store : {"Cookies", "cookies.sqlite", "webappsstore.sqlite", "Cookies.binarycookies", "Local Storage",
                              "IndexedDB", "storage/default", "LocalStorage"}) {
        for (const std::string& path : {profile + "/" + store, profile + "/gone/" + store}) {
            const auto kind = siteStoreKindOf(path);
            ASSERT_TRUE(kind) << path;
            const SiteStoreResult result = filterSiteStore(*kind, path, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
            EXPECT_EQ(test::outcomeName(result.outcome), std::string("NothingKept")) << path << ": " << result.reason;
        }
    }
}

} // namespace
} // namespace sweepora
