// Folders of one entry per origin with a keep list, named as Chromium and Firefox named them for
// the two sites of scripts/keep-sites, and as Safari and WebKit name theirs: the kept sites'
// entries stay, the others go (a link as a link), and what names no readable origin stays.

#include "core/keep/stores/SiteStores.h"
#include "support/KeepStoreSupport.h"

#include <gtest/gtest.h>

#include <leveldb/db.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

// One store layout and its expected outcome: files are written by the fixture, keep goes to the
// filter, and left is compared with what the folder then holds.
struct OriginCase {
    const char* name;
    const char* store;  // below the home
    std::vector<std::string> files;  // below the store; a name ending in "/" is a folder
    std::vector<std::string> keep;
    // Parent folders are listed too, and the order is by byte, so "StorageTracker.db" comes before
    // "http_example.com_0.localstorage".
    std::vector<std::string> left;  // the store's entries afterwards, recursively, sorted
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OriginCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const OriginCase& c, std::ostream* out)
{
    *out << c.name;
}

// One case per naming scheme. In the Firefox case, keeping example.com also keeps its subdomain
// mail.example.com and the entry with a "^userContextId=1" suffix, while the extension's entry
// goes and the file entry stays. In the Safari case the -wal and -shm files share the fate of
// their database. In the WebKit case the origins sit one or two folders down, and the folders
// above them stay.
const OriginCase kCases[] = {
    {"ChromeIndexedDB",
     "Library/Application Support/Google/Chrome/Default/IndexedDB",
     {"http_127.0.0.1_48131.indexeddb.leveldb/CURRENT", "http_localhost_48131.indexeddb.leveldb/CURRENT",
      "https_example.com_0.indexeddb.blob/1/00/3", "odd-entry"},
     {"127.0.0.1"},
     {"http_127.0.0.1_48131.indexeddb.leveldb", "http_127.0.0.1_48131.indexeddb.leveldb/CURRENT", "odd-entry"}},
    {"FirefoxStorageDefault",
     "Library/Application Support/Firefox/Profiles/a.default/storage/default",
     {"http+++127.0.0.1+48131/ls/data.sqlite", "http+++localhost+48131/idb/1.sqlite",
      "https+++example.com^userContextId=1/ls/data.sqlite", "https+++mail.example.com/.metadata-v2",
      "moz-extension+++0d1e2f^addonId=x/idb/2.sqlite", "file++++tmp+page.html/ls/data.sqlite"},
     {"example.com", "127.0.0.1"},
     {"file++++tmp+page.html", "file++++tmp+page.html/ls", "file++++tmp+page.html/ls/data.sqlite",
      "http+++127.0.0.1+48131", "http+++127.0.0.1+48131/ls", "http+++127.0.0.1+48131/ls/data.sqlite",
      "https+++example.com^userContextId=1", "https+++example.com^userContextId=1/ls",
      "https+++example.com^userContextId=1/ls/data.sqlite", "https+++mail.example.com",
      "https+++mail.example.com/.metadata-v2"}},
    {"SafariLocalStorage",
     "Library/Safari/LocalStorage",
     {"http_example.com_0.localstorage", "http_example.com_0.localstorage-wal", "http_example.com_0.localstorage-shm",
      "https_other.test_0.localstorage", "StorageTracker.db"},
     {"example.com"},
     {"StorageTracker.db", "http_example.com_0.localstorage", "http_example.com_0.localstorage-shm",
      "http_example.com_0.localstorage-wal"}},
    {"WebKitWebsiteData",
     "Library/Containers/com.apple.Safari/Data/Library/WebKit/WebsiteData",
     {"LocalStorage/https_example.com_0.localstorage", "LocalStorage/https_gone.test_0.localstorage",
      "IndexedDB/v1/https_gone.test_0/IndexedDB.sqlite3", "IndexedDB/v1/https_example.com_0/IndexedDB.sqlite3",
      "ResourceLoadStatistics/observations.db"},
     {"example.com"},
     {"IndexedDB", "IndexedDB/v1", "IndexedDB/v1/https_example.com_0", "IndexedDB/v1/https_example.com_0/IndexedDB.sqlite3",
      "LocalStorage", "LocalStorage/https_example.com_0.localstorage", "ResourceLoadStatistics",
      "ResourceLoadStatistics/observations.db"}},
};

// GoogleTest sets the parameter before it constructs the fixture, so GetParam() already works in
// the member initializers and the constructor.
struct OriginFoldersTest : ::testing::TestWithParam<OriginCase> {
    test::TempVolume v;
    std::string store = v.home(GetParam().store);

    OriginFoldersTest()
    {
        // The content is never empty, and each case loses at least one file, which is what lets
        // the test expect bytesRemoved above zero.
        for (const auto& file : GetParam().files)
            v.write(std::string(GetParam().store) + "/" + file, "data of " + file);
    }
    // Directory iteration has no specified order, hence the sort before any comparison.
    [[nodiscard]] std::vector<std::string> left() const
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(store))
            out.push_back(fs::relative(entry.path(), store).string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(OriginFoldersTest, KeepsTheKeptSitesEntriesAndRemovesTheOthers)
{
    const SiteStoreResult result =
        filterSiteStore(SiteStoreKind::OriginFolders, store, test::RecordingKeeps{GetParam().keep}.keeps());
    ASSERT_EQ(test::outcomeName(result.outcome), std::string("Filtered")) << result.reason;
    EXPECT_TRUE(result.reason.empty()) << result.reason;
    EXPECT_EQ(left(), GetParam().left);
    EXPECT_GT(result.bytesRemoved, 0u);
    // An entry without a site is one whose name gave no origin. It must be reported as kept and
    // say why; a result without such entries passes.
    for (const auto& entry : result.entries) {
        if (entry.site.empty()) {
            EXPECT_TRUE(entry.kept && entry.what.find("cannot be read") != std::string::npos) << entry.what;
        }
    }
}

TEST_P(OriginFoldersTest, APreviewChangesNothingAndNothingKeptLeavesTheFolderToTheCaller)
{
    const auto before = left();
    const SiteStoreResult preview =
        previewSiteStore(SiteStoreKind::OriginFolders, store, test::RecordingKeeps{GetParam().keep}.keeps());
    EXPECT_EQ(test::outcomeName(preview.outcome), std::string("Filtered"));
    const SiteStoreResult none =
        filterSiteStore(SiteStoreKind::OriginFolders, store, test::RecordingKeeps{{"nowhere.test"}}.keeps());
    EXPECT_EQ(test::outcomeName(none.outcome), std::string("NothingKept"));
    EXPECT_EQ(left(), before);
    // The real run comes last because it changes the store. Its report must match the earlier
    // preview line for line and in bytes, so what a user is shown beforehand is what happens.
    const SiteStoreResult filtered =
        filterSiteStore(SiteStoreKind::OriginFolders, store, test::RecordingKeeps{GetParam().keep}.keeps());
    EXPECT_EQ(test::entryLines(preview), test::entryLines(filtered));
    EXPECT_EQ(preview.bytesRemoved, filtered.bytesRemoved);
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Stores, OriginFoldersTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OriginFoldersLinkTest, AnOriginEntryThatIsALinkGoesAsALink)
{
    test::TempVolume v;
    const std::string store = v.mkdir("Library/Application Support/Google/Chrome/Default/IndexedDB");
    v.write("Library/Application Support/Google/Chrome/Default/IndexedDB/http_127.0.0.1_0.indexeddb.leveldb/CURRENT", "x");
    // The link's target lies outside the store; following the link while deleting would destroy
    // this file.
    const std::string outside = v.write("Documents/precious/file", "keep me");
    fs::create_directory_symlink(fs::path(outside).parent_path(), store + "/http_localhost_0.indexeddb.leveldb");
    const SiteStoreResult result =
        filterSiteStore(SiteStoreKind::OriginFolders, store, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
    EXPECT_EQ(test::outcomeName(result.outcome), std::string("Filtered"));
    // symlink_status looks at the link itself. A plain exists() follows it, and would also be
    // false for a link left dangling.
    EXPECT_FALSE(fs::exists(fs::symlink_status(store + "/http_localhost_0.indexeddb.leveldb")));
    EXPECT_EQ(test::readAll(outside), "keep me");
    // The store itself as a link is refused whole.
    fs::rename(store, v.home("moved"));
    fs::create_directory_symlink(v.home("moved"), store);
    // The moved folder still holds the kept site's entry, so it is the link that causes the
    // refusal. The outcome must not be NothingKept, which leaves the removal to the caller.
    EXPECT_EQ(test::outcomeName(filterSiteStore(SiteStoreKind::OriginFolders, store,
                                                test::RecordingKeeps{{"127.0.0.1"}}.keeps()).outcome),
              std::string("Untouched"));
}

// Chrome's "File System": numbered folders, named by the LevelDB "Origins".
struct FileSystemTest : ::testing::Test {
    test::TempVolume v;
    std::string store = v.mkdir("Library/Application Support/Google/Chrome/Default/File System");

    FileSystemTest()
    {
        v.write("Library/Application Support/Google/Chrome/Default/File System/000/p/00/00000000", "kept file");
        v.write("Library/Application Support/Google/Chrome/Default/File System/001/t/00/00000000", "gone file");
        leveldb::DB* raw = nullptr;
        leveldb::Options options;
        // Unlike the other opens here, this one has to create the database; the default is to fail
        // when it is missing.
        options.create_if_missing = true;
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(leveldb::DB::Open(options, store + "/Origins", &raw).ok());
        // Closes the database when the constructor ends, which releases its lock before a test
        // runs the filter.
        const std::unique_ptr<leveldb::DB> db(raw);
        (void)db->Put({}, "ORIGIN:http_127.0.0.1_48131", "000");
        (void)db->Put({}, "ORIGIN:http_localhost_48131", "001");
        (void)db->Put({}, "LAST_PATH", "001");
    }
    // Gives "key=value" strings, so a test sees a changed folder number as well as a missing key.
    [[nodiscard]] std::vector<std::string> mapKeys() const
    {
        leveldb::DB* raw = nullptr;
        if (!leveldb::DB::Open({}, store + "/Origins", &raw).ok())
            return {"(cannot open)"};
        const std::unique_ptr<leveldb::DB> db(raw);
        std::vector<std::string> out;
        const std::unique_ptr<leveldb::Iterator> it(db->NewIterator({}));
        for (it->SeekToFirst(); it->Valid(); it->Next())
            out.push_back(it->key().ToString() + "=" + it->value().ToString());
        return out;
    }
};

TEST_F(FileSystemTest, KeepsTheKeptOriginsFolderAndItsNameInTheMap)
{
    const SiteStoreResult result =
        filterSiteStore(SiteStoreKind::OriginFolders, store, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
    ASSERT_EQ(test::outcomeName(result.outcome), std::string("Filtered")) << result.reason;
    EXPECT_EQ(test::entryLines(result),
              (std::vector<std::string>{"127.0.0.1 folder 000 kept", "localhost folder 001 removed"}));
    EXPECT_TRUE(fs::exists(store + "/000/p/00/00000000"));
    EXPECT_FALSE(fs::exists(store + "/001"));
    // The removed origin's key must go along with its folder, or the map would name a folder that
    // no longer exists. LAST_PATH names no origin and keeps its value 001, although folder 001 is
    // gone.
    EXPECT_EQ(mapKeys(), (std::vector<std::string>{"LAST_PATH=001", "ORIGIN:http_127.0.0.1_48131=000"}));
}

TEST_F(FileSystemTest, WithoutAReadableOriginMapItIsUntouched)
{
    // Without the map no folder can be matched to a site, so neither keeping nor removing can be
    // decided and the whole store has to stay.
    fs::remove_all(store + "/Origins");
    const SiteStoreResult result =
        filterSiteStore(SiteStoreKind::OriginFolders, store, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
    EXPECT_EQ(test::outcomeName(result.outcome), std::string("Untouched"));
    EXPECT_NE(result.reason.find("origin map"), std::string::npos) << result.reason;
    // This is the folder that the filter removes when the map is present, so its survival shows
    // that nothing was guessed.
    EXPECT_TRUE(fs::exists(store + "/001/t/00/00000000"));
}

} // namespace
} // namespace sweepora
