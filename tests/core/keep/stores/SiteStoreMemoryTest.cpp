// A site store too large for the memory there is: its filter gives up with the reason and
// leaves every byte of it, and the process goes on (an uncaught std::bad_alloc once ended the
// whole clean half-way). Each store is filtered in a child with little address space to spare.

#include "core/keep/stores/SiteStores.h"
#include "support/KeepStoreSupport.h"
#include "support/WithinMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

const std::string kLocalStorageFixture = std::string(SWEEPORA_PROFILE_FIXTURES) + "/../keep/chromium-local-storage";

// A digest of every file below a folder (or of one file), by name.
std::map<std::string, std::size_t> digests(const std::string& path)
{
    std::map<std::string, std::size_t> out;
    if (fs::is_regular_file(path))
        out[path] = std::hash<std::string>{}(test::readAll(path));
    else
        for (const auto& e : fs::recursive_directory_iterator(path))
            out[e.path().string()] = e.is_regular_file() ? std::hash<std::string>{}(test::readAll(e.path().string())) : 0;
    return out;
}

TEST(SiteStoreMemory, AStoreLargerThanTheMemoryLeftIsUntouchedAndTheProcessGoesOn)
{
    if (!test::kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitizer build cannot run under an address-space ceiling";
    constexpr std::size_t kBig = 40u << 20;
    const struct {
        const char* why;
        SiteStoreKind kind;
        std::string store;  // home-relative
        std::function<void(const test::TempVolume&, const std::string&)> plant;
    } cases[] = {
        {"a Safari cookie file of 40 MiB", SiteStoreKind::SafariBinaryCookies, "Library/Cookies/Cookies.binarycookies",
         [](const auto& v, const auto& path) { v.writeSized(path, kBig); }},
        {"a Local Storage database with a table of 40 MiB", SiteStoreKind::ChromeLocalStorage,
         "Library/Application Support/Google/Chrome/Default/Local Storage",
         [](const auto& v, const auto& path) {
             fs::create_directories(path);
             fs::copy(kLocalStorageFixture, path, fs::copy_options::recursive);
             v.writeSized(path + "/leveldb/000009.ldb", kBig);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempVolume v;
        const std::string store = v.home(c.store);
        c.plant(v, store);
        const auto before = digests(store);
        const test::RecordingKeeps keeps{{"example.com"}};
        const auto end = test::runWithinMemory(16u << 20, [&] {
            const SiteStoreResult result = filterSiteStore(c.kind, store, keeps.keeps());
            return result.outcome == SiteStoreResult::Outcome::Untouched &&
                           result.reason.find("ran out of memory") != std::string::npos
                       ? 0
                       : 1;
        });
        EXPECT_TRUE(end.exited) << "the filter of one store ended the process";
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(digests(store), before);
    }
}

} // namespace
} // namespace sweepora
