#include "core/keep/stores/StoreTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace sweepora::keep {
namespace {

// A path the row's names describe: its parent folder (or a neutral one), then its name.
std::string pathNamedBy(const StoreDeclaration& store)
{
    const std::string parent = store.parent.empty() ? "Profile" : std::string(store.parent);
    const std::string name = store.nameIsEnding ? "Some" + std::string(store.name) : std::string(store.name);
    return "/home/u/" + parent + "/" + name;
}

// Every row is complete and is the store its own names give: no earlier row takes its paths,
// and every kind has a row.
TEST(StoreTable, EachRowIsTheStoreItsNamesGive)
{
    std::set<SiteStoreKind> kinds;
    for (const auto& store : storeDeclarations()) {
        const std::string path = pathNamedBy(store);
        SCOPED_TRACE(path);
        EXPECT_NE(store.handler, nullptr);
        // A store only a forgotten site filters is none to a keep list.
        EXPECT_EQ(storeOf(path), store.onlyWhenForgotten ? nullptr : &store);
        EXPECT_EQ(storeOf(store.kind, path), &store);
        if (store.cookieSites)
            EXPECT_EQ(std::string(store.unit), "cookie");
        if (store.notParent.size())
            EXPECT_EQ(storeOf("/home/u/" + std::string(store.notParent) + "/" + std::string(store.name)), nullptr);
        kinds.insert(store.kind);
    }
    for (const SiteStoreKind kind : {SiteStoreKind::ChromeCookies, SiteStoreKind::FirefoxCookies,
                                     SiteStoreKind::FirefoxWebappsStore, SiteStoreKind::SafariBinaryCookies,
                                     SiteStoreKind::ChromeLocalStorage, SiteStoreKind::OriginFolders})
        EXPECT_TRUE(kinds.count(kind)) << "a kind without a store";
}

// A kind of one store is that store whatever its file is called; a folder of origins is known
// only by the names of one.
TEST(StoreTable, AKindAskedForByAnotherNameIsItsOnlyStore)
{
    const StoreDeclaration* cookies = storeOf(SiteStoreKind::ChromeCookies, "/p/Renamed Cookies");
    ASSERT_NE(cookies, nullptr);
    EXPECT_STREQ(cookies->table.table, "cookies");
    EXPECT_EQ(storeOf(SiteStoreKind::OriginFolders, "/p/Not A Store"), nullptr);
    EXPECT_EQ(storeOf(SiteStoreKind::OriginFolders, "/p/storage/default")->origins.naming, Naming::Firefox);
    EXPECT_EQ(storeOf("/p/other/default"), nullptr) << "\"default\" is a store only below \"storage\"";
}

} // namespace
} // namespace sweepora::keep
