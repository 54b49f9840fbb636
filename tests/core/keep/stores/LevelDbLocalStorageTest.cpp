// Chrome's Local Storage with a keep list, on the LevelDB Chromium wrote for two sites
// (tests/fixtures/keep/chromium-local-storage, from scripts/keep-sites): the kept origin's keys
// stay, the other's leave no byte in any file, and a database that is locked, lacks its
// manifest or is corrupt is left as it was.

#include "core/keep/stores/SiteStores.h"
#include "support/KeepStoreSupport.h"

#include <gtest/gtest.h>

#include <leveldb/db.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

const std::string kFixture = std::string(SWEEPORA_PROFILE_FIXTURES) + "/../keep/chromium-local-storage";

// Each test works on its own copy of the fixture in a fresh temporary volume, so one test may
// damage it without harming the next. The members build on each other in order: storage needs v,
// and database needs storage.
struct LevelDbLocalStorageTest : ::testing::Test {
    test::TempVolume v;
    std::string storage = v.home("Library/Application Support/Google/Chrome/Default/Local Storage");
    std::string database = storage + "/leveldb";

    LevelDbLocalStorageTest()
    {
        fs::create_directories(storage);
        fs::copy(kFixture, storage, fs::copy_options::recursive);
        // A fixed mode of 0700, whatever the fixture's files carry, so that a test can tell
        // whether filtering kept it.
        fs::permissions(database, fs::perms::owner_all);
    }
    // Opening replays the log and may rewrite files, so a test that looks at raw bytes takes them
    // before it calls this. A failed open yields one placeholder entry, which makes the comparison
    // fail with readable text.
    [[nodiscard]] std::vector<std::string> keys() const
    {
        leveldb::DB* raw = nullptr;
        // create_if_missing is off by default, so a vanished database is an error here and not a
        // new empty one.
        leveldb::Options options;
        if (!leveldb::DB::Open(options, database, &raw).ok())
            return {"(cannot open)"};
        const std::unique_ptr<leveldb::DB> db(raw);
        std::vector<std::string> out;
        // Declared after db and so destroyed before it, as LevelDB requires of its iterators.
        const std::unique_ptr<leveldb::Iterator> it(db->NewIterator({}));
        for (it->SeekToFirst(); it->Valid(); it->Next())
            out.push_back(it->key().ToString());
        return out;
    }
    // Every file of the database, byte for byte; not LOCK, since closing a descriptor of it would
    // drop a lock this process holds on it.
    [[nodiscard]] std::string bytes() const
    {
        // File names go in as well, so a renamed file or an added empty one changes the string
        // too.
        std::string all;
        for (const auto& entry : fs::directory_iterator(database))
            if (entry.path().filename() != "LOCK")
                all += entry.path().filename().string() + ":" + test::readAll(entry.path().string()) + "\n";
        return all;
    }
    SiteStoreResult filter(const std::vector<std::string>& sites) const
    {
        return filterSiteStore(SiteStoreKind::ChromeLocalStorage, storage, test::RecordingKeeps{sites}.keeps());
    }
};

TEST_F(LevelDbLocalStorageTest, KeepsTheKeptOriginsKeysAndLeavesNoByteOfTheOthers)
{
    const SiteStoreResult result = filter({"127.0.0.1"});
    ASSERT_EQ(test::outcomeName(result.outcome), std::string("Filtered")) << result.reason;
    // The kept origin's three are its META, METAACCESS and data keys. VERSION belongs to no origin
    // and is not counted.
    EXPECT_EQ(test::entryLines(result),
              (std::vector<std::string>{"127.0.0.1 3 keys kept", "localhost 3 keys removed"}));
    // The files as written, before an open here rewrites them.
    const std::string after = bytes();
    // A LevelDB delete merely appends a marker, and the old record stays on disk until a
    // compaction drops it. Reading through keys() would miss such leftovers, so the raw files are
    // searched.
    EXPECT_EQ(after.find("localhost"), std::string::npos);
    EXPECT_NE(after.find("stored on 127.0.0.1"), std::string::npos);
    EXPECT_EQ(keys(), (std::vector<std::string>{"META:http://127.0.0.1:48131", "METAACCESS:http://127.0.0.1:48131",
                                                "VERSION", std::string("_http://127.0.0.1:48131\0\1mark", 29)}));
    EXPECT_EQ(fs::status(database).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(storage))
        EXPECT_EQ(entry.path().filename(), "leveldb");  // nothing left beside it
}

TEST_F(LevelDbLocalStorageTest, APreviewChangesNothingAndNothingKeptLeavesTheFolderToTheCaller)
{
    const std::string before = bytes();
    const SiteStoreResult preview =
        previewSiteStore(SiteStoreKind::ChromeLocalStorage, storage, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
    EXPECT_EQ(test::outcomeName(preview.outcome), std::string("Filtered"));
    EXPECT_EQ(test::entryLines(preview),
              (std::vector<std::string>{"127.0.0.1 3 keys kept", "localhost 3 keys removed"}));
    // No key belongs to the kept site, so the filter deletes nothing itself and says so. The
    // comparison below covers both this call and the preview.
    EXPECT_EQ(test::outcomeName(filter({"nowhere.test"}).outcome), std::string("NothingKept"));
    EXPECT_EQ(bytes(), before);
}

TEST_F(LevelDbLocalStorageTest, KeysOfNoReadableOriginStay)
{
    {
        // The inner scope closes the database again; still open, it would hold the lock and the
        // filter would leave everything untouched.
        leveldb::DB* raw = nullptr;
        ASSERT_TRUE(leveldb::DB::Open({}, database, &raw).ok());
        const std::unique_ptr<leveldb::DB> db(raw);
        ASSERT_TRUE(db->Put({}, "_no-origin-here", "x").ok());
    }
    const SiteStoreResult result = filter({"127.0.0.1"});
    // The line starts with a space because the site before it is empty.
    EXPECT_EQ(test::entryLines(result), (std::vector<std::string>{" 1 key of no readable origin kept",
                                                                  "127.0.0.1 3 keys kept", "localhost 3 keys removed"}));
    const auto left = keys();
    EXPECT_NE(std::find(left.begin(), left.end(), "_no-origin-here"), left.end());
}

TEST_F(LevelDbLocalStorageTest, ADatabaseLockedByTheBrowserIsUntouched)
{
    leveldb::DB* raw = nullptr;
    ASSERT_TRUE(leveldb::DB::Open({}, database, &raw).ok());  // as the browser holds it
    const std::unique_ptr<leveldb::DB> browser(raw);
    // Taken after the open, which may itself change files. The lock lasts as long as browser
    // lives, so it is held through the filter call.
    const std::string before = bytes();
    const SiteStoreResult result = filter({"127.0.0.1"});
    EXPECT_EQ(test::outcomeName(result.outcome), std::string("Untouched"));
    EXPECT_NE(result.reason.find("locked"), std::string::npos) << result.reason;
    EXPECT_EQ(bytes(), before);
}

struct BadDatabase {
    const char* name;
    std::function<void(const std::string& database)> spoil;
};

TEST_F(LevelDbLocalStorageTest, ADatabaseThatCannotBeReadSafelyIsUntouched)
{
    const std::vector<BadDatabase> cases = {
        {"no manifest", [](const std::string& db) { fs::remove(db + "/MANIFEST-000001"); }},
        {"no CURRENT", [](const std::string& db) { fs::remove(db + "/CURRENT"); }},
        {"CURRENT naming another manifest", [](const std::string& db) { std::ofstream(db + "/CURRENT") << "MANIFEST-000009\n"; }},
        {"a corrupt log",
         [](const std::string& db) {
             // Opened for reading and writing so that the rest of the file survives. A log record
             // starts with a 7-byte header (checksum 4, length 2, type 1), so offset 12 lies in
             // the first record's payload and its checksum no longer matches. With default options
             // LevelDB drops such a record and opens anyway, so a successful open does not prove
             // the contents whole.
             std::fstream f(db + "/000003.log", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(12);
             f << "corrupted bytes in a record";
         }},
        {"a corrupt manifest",
         [](const std::string& db) {
             // The manifest uses the same record format, so offset 8 is one byte into the first
             // payload.
             std::fstream f(db + "/MANIFEST-000001", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(8);
             f << "xxxxxxxx";
         }},
        {"no LOCK", [](const std::string& db) { fs::remove(db + "/LOCK"); }},
        {"a folder inside", [](const std::string& db) { fs::create_directory(db + "/odd"); }},
        {"a link in the folder's place",
         [this](const std::string& db) {
             fs::rename(db, v.home("elsewhere"));
             fs::create_directory_symlink(v.home("elsewhere"), db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new copy. Where the database is a link, this removes the link
        // and not its target, so the target is cleared separately below.
        fs::remove_all(storage);
        fs::remove_all(v.home("elsewhere"));
        fs::create_directories(storage);
        fs::copy(kFixture, storage, fs::copy_options::recursive);
        c.spoil(database);
        // For a link, the check is that it is still a link, since bytes() would read through it.
        const std::string before = fs::is_symlink(database) ? "link" : bytes();
        const SiteStoreResult result = filter({"127.0.0.1"});
        EXPECT_EQ(test::outcomeName(result.outcome), std::string("Untouched"));
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(fs::is_symlink(database) ? "link" : bytes(), before);
    }
}

} // namespace
} // namespace sweepora
