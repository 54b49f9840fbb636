// Which site store a path of an item is, read from its last components.

#include "core/keep/SiteStores.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

// None of these paths is created, so the kind has to come from the text alone.
TEST(SiteStoreKindTest, ThePathsOfTheItemsNameTheirStores)
{
    using K = SiteStoreKind;
    // Most names have to match in full: a journal or write-ahead log beside a database is no
    // store, nor is a file that merely ends in "Cookies" or "appsstore.sqlite". Cookie files of
    // Safari go by their ending instead, whatever stands before it. Where a name is too common,
    // the folder above decides: "default" counts below "storage" only, and "Cookies" directly in
    // Library is a folder, not Chrome's database. A closing slash changes nothing.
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
    // Both sides are optionals, so a path that is no store has to give nullopt and not some
    // default kind.
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(siteStoreKindOf(path), kind) << path;
}

} // namespace
} // namespace sweepora
