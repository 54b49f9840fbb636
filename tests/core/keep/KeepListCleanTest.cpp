// The clean with a keep list, on a temporary volume with cookie databases in the layouts today's
// browsers write: a store that keeps a site is filtered, one that keeps none goes whole, one
// that cannot be filtered safely stays (with its journal) and is reported, and an empty list
// cleans as before.

#include "core/clean/PreviewCleanSink.h"
#include "core/clean/FileCleanSink.h"
#include "core/clean/KeepListCleanSink.h"
#include "core/model/SizeAccounting.h"
#include "core/files/PosixFileManager.h"
#include "support/KeepStoreSupport.h"
#include "support/SameBytes.h"
#include "support/CookieFixtures.h"
#include "support/LockedFolder.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sweepora {
namespace {

using test::exists;

class KeepListCleanTest : public ::testing::Test {
protected:
    KeepListCleanTest() { volume.grantHome(files); }

    const std::string profile = "Library/Application Support/Google/Chrome/Default/";
    test::TempVolume volume;
    PosixFileManager files;
    CapturingLog log;
    HistoryRemoval removal{nullptr, files, log};
    FileCleanSink fileSink{files, removal};

    // A Chrome cookie database with one cookie per host.
    std::string cookies(const std::string& relative, const std::vector<std::string>& hosts)
    {
        const std::string path = volume.home(profile + relative);
        test::writeChromeCookies(path, hosts);
        return path;
    }
    static std::vector<std::string> hostsIn(const std::string& path) { return test::cookieHosts(path); }
    // The Cookies item as the scan builds it: the database, its journal, a file of no site.
    ItemList cookiesItem(const std::vector<std::string>& paths)
    {
        return {makeItem(paths, "Cookies (Default)")};
    }
};

const std::vector<std::string> kHosts = {".example.com", "mail.example.com", "badexample.com", "127.0.0.1",
                                         "localhost"};

TEST_F(KeepListCleanTest, AKeptSitesCookiesStayAndEverythingElseGoes)
{
    const std::string db = cookies("Cookies", kHosts);
    const std::string network = cookies("Network/Cookies", {"localhost", "other.example"});
    const std::string journal = volume.write(profile + "Cookies-journal", "");
    const std::string noSite = volume.write(profile + "Extension Cookies", "x");
    KeepListCleanSink sink(fileSink, files, KeepList({"example.com", "127.0.0.1"}), CleanMode::Apply);
    cleanItems(cookiesItem({db, journal, network, noSite}), sink);

    EXPECT_EQ(hostsIn(db), (std::vector<std::string>{".example.com", "127.0.0.1", "mail.example.com"}));
    EXPECT_FALSE(exists(network)) << "a store that keeps no site goes whole";
    EXPECT_FALSE(exists(noSite)) << "a file of no site goes whole";
    EXPECT_FALSE(exists(journal));
    EXPECT_EQ(sink.takeNotCleaned(), std::vector<NotCleaned>{});
    ASSERT_EQ(sink.stores().size(), 1u);
    EXPECT_EQ(sink.stores()[0].path, db);
    EXPECT_EQ(test::outcomeName(sink.stores()[0].result.outcome), std::string("Filtered"));
    std::size_t kept = 0;
    for (const auto& entry : sink.stores()[0].result.entries)
        kept += entry.kept ? 1 : 0;
    EXPECT_EQ(kept, 3u);
}

TEST_F(KeepListCleanTest, AnEmptyKeepListCleansAsBefore)
{
    const std::string db = cookies("Cookies", kHosts);
    const std::string journal = volume.write(profile + "Cookies-journal", "j");
    KeepListCleanSink sink(fileSink, files, KeepList(), CleanMode::Apply);
    cleanItems(cookiesItem({db, journal}), sink);
    EXPECT_FALSE(exists(db));
    EXPECT_FALSE(exists(journal));
    EXPECT_TRUE(sink.stores().empty());
}

TEST_F(KeepListCleanTest, AStoreThatCannotBeFilteredStaysWithItsJournalAndIsReported)
{
    const std::string corrupt = volume.write(profile + "Cookies", std::string(4096, 'x'));
    // A journal that SQLite itself reads as finished (its first byte zero), so that only the
    // clean could take it away.
    const std::string journal = volume.write(profile + "Cookies-journal", std::string(512, '\0'));
    const std::string other = volume.write(profile + "Extension Cookies", "x");
    // Refused before any filtering: a link is the file layer's to report, as without a list.
    const std::string link = volume.home(profile + "Network/Cookies");
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    std::filesystem::create_symlink(other, link);

    KeepListCleanSink sink(fileSink, files, KeepList({"example.com"}), CleanMode::Apply);
    cleanItems(cookiesItem({corrupt, journal, link, other}), sink);

    EXPECT_EQ(test::readAll(corrupt), std::string(4096, 'x'));
    EXPECT_TRUE(exists(journal)) << "the journal of a store left as it was stays with it";
    EXPECT_FALSE(exists(other));
    const std::vector<NotCleaned> stayed = sink.takeNotCleaned();
    ASSERT_EQ(stayed.size(), 2u);
    EXPECT_EQ(stayed[0].path, corrupt);
    EXPECT_NE(stayed[0].reason.find("left as it was"), std::string::npos) << stayed[0].reason;
    EXPECT_EQ(stayed[1].path, link) << "in clean order";
    EXPECT_NE(stayed[1].reason, stayed[0].reason);
}

TEST_F(KeepListCleanTest, AFolderOfOriginsThatCouldNotBeEmptiedOfTheOtherSitesIsReported)
{
    const std::string folder = volume.home(profile + "IndexedDB");
    const std::string kept = volume.write(profile + "IndexedDB/https_example.com_0.indexeddb.leveldb/CURRENT", "k");
    const std::string stuck =
        volume.write(profile + "IndexedDB/http_localhost_0.indexeddb.leveldb/held/000003.log", "localhost data");
    const test::LockedFolder lock(std::filesystem::path(stuck).parent_path().string());
    if (!lock.locked())
        GTEST_SKIP() << "this file system cannot lock a folder";

    KeepListCleanSink sink(fileSink, files, KeepList({"example.com"}), CleanMode::Apply);
    cleanItems({makeItem({folder}, "Local Storage (Default)")}, sink);

    EXPECT_TRUE(exists(kept));
    EXPECT_TRUE(exists(stuck));
    const std::vector<NotCleaned> stayed = sink.takeNotCleaned();
    ASSERT_EQ(stayed.size(), 1u) << "a clean that left a site's data behind is not reported as done";
    EXPECT_EQ(stayed[0].path, folder);
    EXPECT_NE(stayed[0].reason.find("could not be removed"), std::string::npos) << stayed[0].reason;
}

TEST_F(KeepListCleanTest, ThePreviewChangesNothingAndTellsWhatEachStoreKeeps)
{
    const std::string db = cookies("Cookies", kHosts);
    const std::string network = cookies("Network/Cookies", {"other.example"});
    const std::string before = test::readAll(db);
    PreviewCleanSink dryRun(files, removal);
    KeepListCleanSink sink(dryRun, files, KeepList({"example.com"}), CleanMode::Preview);
    cleanItems(cookiesItem({db, network}), sink);

    EXPECT_TRUE(test::sameBytes(test::readAll(db), before));
    EXPECT_TRUE(exists(network));
    ASSERT_EQ(sink.stores().size(), 1u);
    EXPECT_EQ(test::entryLines(sink.stores()[0].result),
              (std::vector<std::string>{"127.0.0.1 1 cookie removed", "badexample.com 1 cookie removed",
                                        "example.com 1 cookie kept", "localhost 1 cookie removed",
                                        "mail.example.com 1 cookie kept"}));
    ASSERT_EQ(dryRun.entries().size(), 1u) << "only the store that keeps nothing would go whole";
    EXPECT_EQ(dryRun.entries()[0].path, network);
}

} // namespace
} // namespace sweepora
