// The files a clean rewrites rather than removes (history databases and the stores beside them,
// cookie stores, Local Storage, session files), each met in a shape that once made the clean
// change what it must not or stay silent about what it left: a second name outside the home, a
// session file that lies or cannot be read, a companion store another program holds, a
// decompression bomb under an address-space limit. Every one is left as it was and named, and
// the clean goes on with the rest.

#include "cli/support/RunProgram.h"
#include "core/history/SessionStore.h"
#include "support/SameBytes.h"
#include "support/SessionBomb.h"
#include "support/TempVolume.h"
#include "support/WithinMemory.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

constexpr const char* kChrome = "Library/Application Support/Google/Chrome/Default/";
constexpr const char* kFirefox = "Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release/";

// A demo volume for "demo", and the clean and sweep of it.
struct Demo {
    test::TempVolume v{"demo"};
    Demo() { EXPECT_EQ(test::writeDemoVolume(v).exitCode, 0); }
    [[nodiscard]] Strings clean(const Strings& more) const
    {
        Strings a = {"clean", "--root", v.root(), "--user", "demo", "--yes", "--select-none"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    [[nodiscard]] Strings sweep() const { return {"sweep", "--root", v.root(), "--user", "demo"}; }
};

ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool says(const std::string& err, const std::string& path, const std::string& reason)
{
    return err.find("sweepora clean: could not clean " + path + ": " + reason + "\n") != std::string::npos;
}

// A file of the clean given a second name outside the home: the clean leaves it whole (the other
// name shows the very same bytes, the file is not replaced) and names it, and so does its dry run.
TEST(HardeningRewrites, AFileWithASecondNameOutsideTheHomeIsLeftWholeAndNamed)
{
    const Strings adult = {"--select", "Adult History"};
    const Strings keepChrome = {"--select", "Chrome/Cookies (Person 1)", "--select", "Chrome/Local Storage (Person 1)",
                                "--keep", "example.com"};
    const struct {
        const char* why;
        std::string file;  // home-relative
        Strings selection;
    } cases[] = {
        {"Chrome's cookie database, filtered by a keep list", std::string(kChrome) + "Cookies", keepChrome},
        {"a file of Chrome's Local Storage, filtered by a keep list", "", keepChrome},
        {"Safari's binary cookie file, filtered by a keep list", "Library/Cookies/Cookies.binarycookies",
         {"--select", "Safari/Cookies", "--keep", "example.com"}},
        {"Safari's history, in the adult-history removal", "Library/Safari/History.db", adult},
        {"Firefox's favicons beside its history", std::string(kFirefox) + "favicons.sqlite", adult},
        {"a Firefox session file", std::string(kFirefox) + "sessionstore-backups/recovery.jsonlz4", adult},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Demo d;
        std::string file = d.v.home(c.file);
        std::string named = file;  // what the clean names: the store
        if (c.file.empty()) {
            named = d.v.home(std::string(kChrome) + "Local Storage");
            for (const auto& e : fs::directory_iterator(named + "/leveldb"))
                if (e.path().extension() == ".log" || e.path().extension() == ".ldb")
                    file = e.path().string();
        }
        const std::string other = d.v.root() + "/Outside/second name";
        fs::create_directories(parentPath(other));
        fs::create_hard_link(file, other);
        const std::string bytes = test::readAll(other);

        const auto dry = test::runSweepora([&] {
            auto a = d.clean(c.selection);
            a.push_back("--dry-run");
            return a;
        }());
        EXPECT_EQ(dry.exitCode, 0) << dry.err;
        EXPECT_NE(dry.err.find("would not clean " + named + ": has other names; left as it was"), std::string::npos)
            << dry.err;

        const auto r = test::runSweepora(d.clean(c.selection));
        EXPECT_EQ(r.exitCode, 4) << r.err;
        EXPECT_TRUE(says(r.err, named, "has other names; left as it was")) << r.err;
        EXPECT_TRUE(test::sameBytes(test::readAll(other), bytes)) << "the other name shows what the clean removed";
        EXPECT_EQ(inodeOf(file), inodeOf(other)) << "the file was replaced";
    }
}

TEST(HardeningRewrites, TheSweepNamesAHistoryWithASecondName)
{
    Demo d;
    const std::string history = d.v.home("Library/Safari/History.db");
    fs::create_directories(d.v.root() + "/Outside");
    fs::create_hard_link(history, d.v.root() + "/Outside/History.db");
    const std::string bytes = test::readAll(history);
    const auto r = test::runSweepora(d.sweep());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Safari: not cleaned (has other names; left as it was)\n"), std::string::npos) << r.out;
    EXPECT_TRUE(test::sameBytes(test::readAll(history), bytes));
}

// A session file the removal cannot read keeps the removed address: it is named with the reason,
// by the clean (exit 4) and in the sweep's summary, and left byte for byte.
TEST(HardeningRewrites, ASessionFileThatCannotBeReadIsNamedWithItsReason)
{
    const std::string session = std::string(kFirefox) + "sessionstore-backups/recovery.jsonlz4";
    const std::string tab = R"({"windows":[{"tabs":[{"entries":[{"url":"https://www.xvideos.com/video71234/"}]}]}]})";
    const struct {
        const char* why;
        std::function<void(const test::TempVolume&, const std::string&)> plant;
        const char* reason;
    } cases[] = {
        {"a size header that lies (256 MiB for 150 bytes)",
         [&](const auto& v, const auto& p) { v.write(p, test::mozLz4Of(tab, 256u << 20)); },
         "not a session file: its header announces 268435456 bytes"},
        {"JSON that does not parse", [&](const auto& v, const auto& p) { v.write(p, encodeMozLz4(tab.substr(0, 40))); },
         "not a session file: not valid JSON"},
        {"nesting deeper than 256",
         [&](const auto& v, const auto& p) {
             v.write(p, encodeMozLz4(R"({"windows":)" + std::string(300, '[') + std::string(300, ']') + "}"));
         },
         "not a session file: a session text nested deeper than 256 levels"},
        {"a link in its place",
         [&](const auto& v, const auto& p) {
             fs::remove(p);
             v.write(v.root() + "/Outside/session.jsonlz4", encodeMozLz4(tab));
             fs::create_symlink(v.root() + "/Outside/session.jsonlz4", p);
         },
         "refused as a link"},
    };
    for (const auto& c : cases) {
        for (const bool sweep : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (sweep ? " (sweep)" : " (clean)"));
            Demo d;
            const std::string path = d.v.home(session);
            c.plant(d.v, path);
            const std::string bytes = test::readAll(path);
            const auto r = test::runSweepora(sweep ? d.sweep() : d.clean({"--select", "Adult History"}));
            if (sweep) {
                EXPECT_EQ(r.exitCode, 0) << r.err;
                EXPECT_NE(r.out.find("Firefox: not cleaned: " + path + " (" + c.reason), std::string::npos) << r.out;
            } else {
                EXPECT_EQ(r.exitCode, 4) << r.err;
                EXPECT_NE(r.err.find("could not clean " + path + ": " + c.reason), std::string::npos) << r.err;
            }
            EXPECT_TRUE(test::sameBytes(test::readAll(path), bytes));
        }
    }
}

TEST(HardeningRewrites, ACompanionStoreHeldByAnotherProgramIsNamed)
{
    Demo d;
    const std::string favicons = d.v.home(std::string(kChrome) + "Favicons");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(favicons.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto r = test::runSweepora(d.clean({"--select", "Adult History"}));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_TRUE(says(r.err, favicons, "locked by another program")) << r.err;
}

std::int64_t rowsOf(const std::string& db, const char* sql)
{
    sqlite3* raw = nullptr;
    std::int64_t n = -1;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return n;
}

// The bombs of the adversary's run: 294 KB that decode to 75 MB of "{}," and 470 KB that decode
// to 120 MB, under a 1.5 GB address-space limit. Each is refused unread and named; the clean
// ends normally, with the history cleaned.
TEST(HardeningRewrites, ADecompressionBombEndsOneSessionFileNotTheClean)
{
    Demo d;
    const std::string current = d.v.home(std::string(kFirefox) + "sessionstore.jsonlz4");
    const std::string backup = d.v.home(std::string(kFirefox) + "sessionstore-backups/recovery.jsonlz4");
    d.v.write(current, test::mozLz4Of(test::bombText(75'000'000)));
    d.v.write(backup, test::mozLz4Of(test::bombText(120'000'000)));
    EXPECT_LT(fs::file_size(current), 300'000u);
    const std::string places = d.v.home(std::string(kFirefox) + "places.sqlite");
    const char* adult = "SELECT count(*) FROM moz_places WHERE url LIKE '%xvideos%'";
    ASSERT_GT(rowsOf(places, adult), 0);

    // A sanitizer build reserves terabytes of address space: it runs without the limit.
    const Strings limit = test::kAddressSpaceCanBeLimited ? Strings{"/usr/bin/prlimit", "--as=1610612736"} : Strings{};
    const auto r = test::StartedSweepora(d.clean({"--select", "Adult History"}), {}, {}, limit).wait();
    EXPECT_EQ(r.exitCode, 4) << r.err;
    for (const auto& file : {current, backup})
        EXPECT_NE(r.err.find("could not clean " + file + ": not a session file: its header announces"), std::string::npos)
            << r.err;
    EXPECT_EQ(rowsOf(places, adult), 0) << "the rest of the removal went on";
}

// Root cleaning another user's home (uid and gid 65534, as a Mac volume mounted by root would
// show): every file the clean writes anew is the user's, with the mode it had, and nothing it
// leaves in the home is root's.
TEST(HardeningRewrites, RootCleaningAnotherUsersHomeLeavesEveryRewrittenFileTheUsers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can clean a home of another user";
    Demo d;
    const std::string home = d.v.home();
    constexpr uid_t kUser = 65534;
    constexpr gid_t kGroup = 65534;
    // The modes the browsers give them (private stores 0600, private folders 0700), odd ones
    // elsewhere so that a mode taken from anywhere but the file itself shows.
    const std::map<std::string, mode_t> modes = {
        {std::string(kChrome) + "Cookies", 0600},
        {std::string(kChrome) + "Local Storage/leveldb", 0700},
        {std::string(kChrome) + "History", 0600},
        {std::string(kChrome) + "Favicons", 0640},
        {"Library/Cookies/Cookies.binarycookies", 0604},
        {"Library/Safari/History.db", 0640},
        {std::string(kFirefox) + "places.sqlite", 0644},
        {std::string(kFirefox) + "favicons.sqlite", 0600},
        {std::string(kFirefox) + "cookies.sqlite", 0620},
        {std::string(kFirefox) + "sessionstore-backups/recovery.jsonlz4", 0600},
        {std::string(kFirefox) + "sessionstore-backups/previous.jsonlz4", 0640},
    };
    for (const auto& e : fs::recursive_directory_iterator(home))
        ASSERT_EQ(lchown(e.path().c_str(), kUser, kGroup), 0) << e.path();
    ASSERT_EQ(lchown(home.c_str(), kUser, kGroup), 0);
    for (const auto& e : fs::directory_iterator(d.v.home(std::string(kChrome) + "Local Storage/leveldb")))
        ASSERT_EQ(chmod(e.path().c_str(), 0600), 0);
    for (const auto& [file, mode] : modes)
        ASSERT_EQ(chmod(d.v.home(file).c_str(), mode), 0) << file;
    std::map<std::string, struct stat> before;
    for (const auto& [file, mode] : modes) {
        ASSERT_EQ(lstat(d.v.home(file).c_str(), &before[file]), 0);
    }

    const auto r = test::runSweepora(d.clean({"--select", "Adult History", "--select", "Chrome/Cookies (Person 1)",
                                              "--select", "Chrome/Local Storage (Person 1)", "--select",
                                              "Safari/Cookies", "--select", "Firefox/Cookies", "--keep", "example.com"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;

    for (const auto& [file, mode] : modes) {
        SCOPED_TRACE(file);
        struct stat now {};
        ASSERT_EQ(lstat(d.v.home(file).c_str(), &now), 0);
        EXPECT_NE(now.st_ino, before[file].st_ino) << "not rewritten: the case shows nothing";
        EXPECT_EQ(now.st_uid, kUser);
        EXPECT_EQ(now.st_gid, kGroup);
        EXPECT_EQ(now.st_mode & 07777, mode);
    }
    for (const auto& e : fs::directory_iterator(d.v.home(std::string(kChrome) + "Local Storage/leveldb"))) {
        struct stat now {};
        ASSERT_EQ(lstat(e.path().c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, 0600u) << e.path();
    }
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        struct stat now {};
        ASSERT_EQ(lstat(e.path().c_str(), &now), 0);
        EXPECT_TRUE(now.st_uid == kUser && now.st_gid == kGroup)
            << e.path() << " is " << now.st_uid << ":" << now.st_gid;
    }
}

} // namespace
} // namespace sweepora
