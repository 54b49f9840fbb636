// What the scan shows with a keep list, on cookie databases in today's browsers' layouts: an
// item that keeps sites is sized by what the clean removes and counts them; the sites with
// cookies are counted per browser; an empty list changes no size.

#include "core/keep/KeepListScan.h"
#include "core/model/SizeAccounting.h"
#include "core/files/PosixFileManager.h"
#include "support/KeepStoreSupport.h"
#include "support/CookieFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sweepora {
namespace {

class KeepListScanTest : public ::testing::Test {
protected:
    KeepListScanTest() { volume.useHome(files); }

    std::string chromeCookies(const std::string& profile, const std::vector<std::string>& hosts)
    {
        const std::string path = volume.home("Library/Application Support/Google/Chrome/" + profile + "/Cookies");
        // Values big enough that each row fills pages of its own.
        test::writeChromeCookies(path, hosts, 3000);
        return path;
    }
    ScanCategoryPtr category(const std::string& name, std::vector<std::string> paths)
    {
        ItemList items{makeItem(std::move(paths), "Cookies")};
        return finishCategory(env, name, std::move(items), ImageRef::resource("x"));
    }

    test::TempVolume volume;
    PosixFileManager files;
    ScanEnv env{volume.volume(), files};
};

TEST_F(KeepListScanTest, AnItemThatKeepsSitesIsSizedByWhatGoes)
{
    const std::string db = chromeCookies("Default", {".example.com", "mail.example.com", "localhost", "other.example",
                                                     "third.example", "fourth.example"});
    const std::string plain = volume.writeSized("Library/Application Support/Google/Chrome/Default/Extension Cookies", 8192);
    const ScanCategoryPtr unchanged = category("Chrome", {db, plain});
    const ScanCategoryPtr kept = category("Chrome", {db, plain});
    const std::int64_t whole = *kept->items[0]->bytes;

    applyKeepList(*unchanged, KeepList(), env);
    EXPECT_EQ(unchanged->items[0]->bytes, whole);
    EXPECT_FALSE(unchanged->items[0]->keptSites);

    applyKeepList(*kept, KeepList({"example.com"}), env);
    const ScanItem& item = *kept->items[0];
    ASSERT_TRUE(item.keptSites);
    EXPECT_EQ(*item.keptSites, 2u) << "example.com and mail.example.com";
    const SiteStoreResult preview = previewSiteStore(SiteStoreKind::ChromeCookies, db, KeepList({"example.com"}).keepsHost());
    ASSERT_EQ(test::outcomeName(preview.outcome), std::string("Filtered"));
    EXPECT_EQ(*item.bytes, static_cast<std::int64_t>(preview.bytesRemoved) + test::TempVolume::allocated(plain));
    EXPECT_LT(*item.bytes, whole);
    EXPECT_EQ(item.sizeText, sizeTextFor(*item.bytes).text);
    EXPECT_EQ(kept->bytes, item.bytes) << "the category's total follows";

    // A list that keeps none of the item's sites leaves its size as it was.
    const ScanCategoryPtr none = category("Chrome", {db, plain});
    applyKeepList(*none, KeepList({"elsewhere.example"}), env);
    EXPECT_EQ(none->items[0]->bytes, whole);
    EXPECT_FALSE(none->items[0]->keptSites);
}

TEST_F(KeepListScanTest, SitesWithCookiesAreCountedPerBrowser)
{
    const std::string a = chromeCookies("Default", {".example.com", "example.com", "localhost"});
    const std::string b = chromeCookies("Profile 1", {"EXAMPLE.com"});
    // Outside the home: never read.
    const std::string outside = volume.root() + "/elsewhere/Cookies";
    std::filesystem::create_directories(volume.root() + "/elsewhere");
    std::filesystem::copy_file(a, outside);
    const CategoryList scan = {category("Chrome", {a, b, outside}), category("Safari", {})};
    const auto sites = cookieSitesOfScan(scan, volume.home());
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].site, "example.com");
    EXPECT_EQ(sites[0].browsers, (std::vector<std::pair<std::string, std::uint64_t>>{{"Chrome", 3}}));
    EXPECT_EQ(sites[0].total(), 3u);
    EXPECT_EQ(sites[1].site, "localhost");
}

} // namespace
} // namespace sweepora
