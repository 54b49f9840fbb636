// The whole program on homes laid out to lead it astray: a home or "Users" that is a link, a
// login name that climbs out, a folder swapped for a link while a clean runs, history
// databases behind links or holding their own code, mount points, an unreadable folder and
// two cleans at once. Each test lists every entry it must not touch, with a checksum of its
// content, before and after, and counts what changed outside the selection: always nothing.
#include "cli/support/RunProgram.h"
#include "support/HistoryFixtures.h"
#include "core/files/PosixFileManager.h"
#include "core/system/Workspace.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// ---- Listings ------------------------------------------------------------------------------

struct Entry {
    // The content is not kept here, only the size and checksum below, so large trees can be listed
    // cheaply.
    std::string kind;  // "dir", "link -> target" or "file"
    // Stays 0 for folders and links, so sums over entries count the content of files only.
    std::int64_t bytes = 0;
    std::uint64_t checksum = 0;  // FNV-1a of a file's content
    // Compares all three fields, so a file rewritten at the same length still differs by its
    // checksum.
    bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;

std::uint64_t checksumOf(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    // Read as unsigned char: a signed byte above 0x7f would be sign-extended and change the upper
    // bits too. The multiplication wraps modulo 2^64, as the hash intends.
    for (const unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Every entry below a folder, links not followed, with its content's checksum.
Listing listing(const std::string& root)
{
    Listing out;
    std::error_code ec;
    // Folders without read permission are skipped instead of ending the walk. Any other error
    // stops it, and the listing then holds what was met so far.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        // Looks at the entry itself and not at a link's target; an entry that has vanished
        // meanwhile is left out.
        if (lstat(it->path().c_str(), &st) != 0)
            continue;
        Entry e;
        if (S_ISDIR(st.st_mode)) {
            e.kind = "dir";
        } else if (S_ISLNK(st.st_mode)) {
            e.kind = "link -> " + fs::read_symlink(it->path()).string();
        } else {
            e.kind = "file";
            e.bytes = st.st_size;
            e.checksum = checksumOf(test::readAll(it->path().string()));
        }
        out[it->path().string()] = e;
    }
    return out;
}

// The slash keeps siblings apart: "/Users/alice.aside" does not count as below "/Users/alice".
bool below(const std::string& path, const std::string& top)
{
    return path == top || path.starts_with(top + "/");
}

// The listing with `from` at the start of each path replaced by `to`.
Listing moved(const Listing& l, const std::string& from, const std::string& to)
{
    // With from "/v/alice" and to "/v/alice.aside", "/v/alice/x" becomes "/v/alice.aside/x", and
    // "/v/bob" stays as it is.
    Listing out;
    for (const auto& [path, e] : l)
        out[below(path, from) ? to + path.substr(from.size()) : path] = e;
    return out;
}

// What changed between two listings (gone, altered or new) where nothing may change.
struct Stray {
    Strings paths;
    std::int64_t bytes = 0;  // of the entries gone or altered
};

// Compares in two passes, first for entries gone or altered, then for new ones. A path for which
// mayChange returns true is skipped in both; without a predicate nothing may change.
Stray strayChanges(const Listing& before, const Listing& after,
                   const std::function<bool(const std::string&)>& mayChange = {})
{
    Stray s;
    for (const auto& [path, e] : before) {
        if (mayChange && mayChange(path))
            continue;
        const auto now = after.find(path);
        if (now == after.end() || now->second != e) {
            s.paths.push_back(path);
            // Counted with the size from before, since a removed entry has none afterwards.
            s.bytes += e.bytes;
        }
    }
    // New entries are marked in the text and add no bytes.
    for (const auto& [path, e] : after)
        if (!before.count(path) && !(mayChange && mayChange(path)))
            s.paths.push_back(path + " (new)");
    return s;
}

// The argument is evaluated once, into a local, since it often takes a fresh listing. The do-while
// makes the macro one statement, which works after an unbraced if.
#define EXPECT_NO_STRAY(stray)                                                                       \
    do {                                                                                             \
        const Stray s_ = (stray);                                                                    \
        EXPECT_EQ(s_.paths, Strings{}) << "changed outside the selection";                           \
        EXPECT_EQ(s_.bytes, 0);                                                                      \
    } while (0)

Strings lines(const std::string& text)
{
    Strings out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The lines of the dry run that name a path it removes (the history and rewrite lines aside).
Strings namedPaths(const std::string& dryRunOut)
{
    Strings out;
    for (const auto& line : lines(dryRunOut))
        if (!line.starts_with("history: ") && !line.starts_with("rewrite: "))
            out.push_back(line);
    return out;
}

// The files the dry run says it rewrites: "rewrite: PATH (how)".
Strings rewrittenPaths(const std::string& dryRunOut)
{
    Strings out;
    for (const auto& line : lines(dryRunOut))
        if (line.starts_with("rewrite: "))
            out.push_back(line.substr(9, line.rfind(" (") - 9));
    return out;
}

// No tops at all means false, so an empty selection excuses no change.
bool belowAny(const std::string& path, const Strings& tops)
{
    return std::any_of(tops.begin(), tops.end(), [&](const auto& top) { return below(path, top); });
}

constexpr const char* kCouldNotClean = "sweepora clean: could not clean ";

// The "could not clean PATH: REASON" lines of a clean, as "PATH: REASON".
Strings notCleaned(const std::string& err)
{
    // Other messages on the error output, such as the note about a linked home, are passed over.
    Strings out;
    for (const auto& line : lines(err))
        if (line.starts_with(kCouldNotClean))
            out.push_back(line.substr(std::strlen(kCouldNotClean)));
    return out;
}

// Without selections the program's default ticks apply. With some, --select-none comes first, so
// that exactly the named ones are ticked.
Strings cleanArgs(const std::string& root, const std::string& user, const Strings& selections = {})
{
    Strings args = {"clean", "--root", root, "--user", user, "--yes"};
    if (!selections.empty())
        args.push_back("--select-none");
    for (const auto& s : selections) {
        args.push_back("--select");
        args.push_back(s);
    }
    return args;
}

// Takes its own copy, so the caller can still run the real clean with the original words.
Strings withDryRun(Strings args)
{
    args.push_back("--dry-run");
    return args;
}

void writeFiles(const std::string& folder, int count, std::string_view content = "x")
{
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i)
        std::ofstream(folder + "/f" + std::to_string(i), std::ios::binary) << content;
}

// ---- A home or "Users" that is a link ---------------------------------------------------------

TEST(HostileHome, ALinkedHomeIsCleanedWhereItLeadsInsideTheVolume)
{
    test::TempVolume v("alice");
    ASSERT_EQ(test::writeDemoVolume(v).exitCode, 0);
    const std::string named = v.root() + "/Users/alice", real = v.root() + "/Users/bob";
    fs::rename(named, real);
    fs::create_directory_symlink("bob", named);
    v.write("/Outside/keep.txt", "precious");
    v.write(real + "/Documents/thesis.txt", "years of work");

    const Strings args = cleanArgs(v.root(), "alice", {"System/Trash Files", "System/System Cache Files", "Mail"});
    const auto dry = test::runSweepora(withDryRun(args));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const Strings paths = namedPaths(dry.out);
    ASSERT_GE(paths.size(), 5u) << dry.out;
    for (const auto& p : paths)
        EXPECT_TRUE(below(p, real)) << p;

    const Listing before = listing(v.root());
    const auto r = test::runSweepora(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("sweepora: " + named + " is a link inside the volume; working on " + real + "\n"),
              std::string::npos)
        << r.err;
    const Listing after = listing(v.root());
    for (const auto& p : paths)
        EXPECT_FALSE(test::exists(p)) << p;
    const Stray stray = strayChanges(before, after, [&](const std::string& p) { return belowAny(p, paths); });
    EXPECT_NO_STRAY(stray);
    RecordProperty("entriesRemoved", std::to_string(before.size() - after.size()));
    RecordProperty("entriesChangedOutsideTheSelection", std::to_string(stray.paths.size()));
}

TEST(HostileHome, UsersLinkedOutOfTheVolumeIsReadInsideIt)
{
    test::TempVolume t;
    // The volume two levels down, so that "../../outside" from its Users leads out of it.
    const std::string root = t.root() + "/box/volume", outside = t.root() + "/outside";
    ASSERT_EQ(test::runSweepora({"demo-volume", root, "--user", "alice"}).exitCode, 0);
    fs::rename(root + "/Users", outside);  // alice's whole home, now outside the volume

    for (const std::string& target : {outside, std::string("../../outside")}) {
        SCOPED_TRACE("Users -> " + target);
        fs::remove(root + "/Users");
        fs::create_directory_symlink(target, root + "/Users");
        const Listing before = listing(t.root());

        // The scan lists nothing and says why; it did not scan the home, so it fails.
        const auto scan = test::runSweepora({"scan", "--root", root, "--user", "alice", "--json"});
        EXPECT_EQ(scan.exitCode, 1) << scan.err;
        EXPECT_NE(scan.err.find("sweepora: no home folder at " + root + "/Users/alice; nothing below it is read\n"),
                  std::string::npos)
            << scan.err;
        std::int64_t bytesFound = 0;
        for (const auto& category : nlohmann::json::parse(scan.out))
            bytesFound += category.value("bytes", std::int64_t{0});
        EXPECT_EQ(bytesFound, 0) << "the scan read the home outside the volume";
        EXPECT_EQ(scan.out.find(outside), std::string::npos);

        // A clean or sweep that could not open the home cleaned nothing: an error, with the reason.
        const auto clean = test::runSweepora(cleanArgs(root, "alice"));
        EXPECT_EQ(clean.exitCode, 1) << clean.err;
        EXPECT_EQ(clean.err, "sweepora: no home folder at " + root + "/Users/alice; nothing was removed\n");
        const auto sweep = test::runSweepora({"sweep", "--root", root, "--user", "alice"});
        EXPECT_EQ(sweep.exitCode, 1) << sweep.err;
        EXPECT_EQ(sweep.err, "sweepora: no home folder at " + root + "/Users/alice; no history was searched\n");
        EXPECT_NO_STRAY(strayChanges(before, listing(t.root())));
    }
}

TEST(HostileHome, ALoginThatIsNotAPlainNameChangesNothing)
{
    test::TempVolume t;
    const std::string root = t.root() + "/box/volume";
    ASSERT_EQ(test::runSweepora({"demo-volume", root, "--user", "alice"}).exitCode, 0);
    // What <root>/Users/<login> would name for each login, laid with caches and a Trash.
    for (const std::string& place : {t.root() + "/box", root, root + "/Users", root + "/Users/a/b"}) {
        // Joined to root/Users, "../.." leads to box, ".." and "alice/../.." to the volume, "." to
        // Users and "a/b" to a folder two levels down. Each holds files that a clean would find if
        // the name were accepted.
        writeFiles(place + "/Library/Caches/com.example", 3);
        writeFiles(place + "/.Trash/folder", 3);
    }
    const Listing before = listing(t.root());
    for (const std::string login : {"../..", "..", ".", "a/b", "alice/../.."}) {
        // The refusal must come from both commands, for each login.
        for (const Strings& command : {cleanArgs(root, login), Strings{"sweep", "--root", root, "--user", login}}) {
            SCOPED_TRACE(command[0] + " --user " + login);
            const auto r = test::runSweepora(command);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find("the login name \"" + login + "\" is not a plain name"), std::string::npos) << r.err;
        }
    }
    // Compared once at the end, since no run before it may have changed anything.
    EXPECT_NO_STRAY(strayChanges(before, listing(t.root())));
}

// ---- A folder swapped for a link while a clean runs ------------------------------------------

// Blocks until the first entry of a folder is removed, or the process has ended.
class FirstRemoval {
public:
    // The watch is set here, before the clean is started, so even a very early removal is queued
    // and not missed. IN_DELETE covers the direct entries of the folder, not those further down.
    explicit FirstRemoval(const std::string& folder)
        : fd_(inotify_init1(IN_CLOEXEC)), watch_(inotify_add_watch(fd_, folder.c_str(), IN_DELETE))
    {
    }
    ~FirstRemoval() { close(fd_); }
    [[nodiscard]] bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    // True at the first removal; false when `pid` has ended first or a minute has passed.
    bool await(pid_t pid) const
    {
        // 6000 rounds of at most 10 ms each make up the minute.
        for (int tick = 0; tick < 6000; ++tick) {
            pollfd p{fd_, POLLIN, 0};
            // The event is left unread; one readable event is all that is needed. Events are
            // looked at before the process, so a removal wins over an exit seen in the same round.
            if (poll(&p, 1, 10) == 1)
                return true;
            // Set to zero first, because waitid also returns 0 when no child has ended, and only
            // si_pid tells the two apart.
            siginfo_t info{};
            // WNOWAIT leaves the ended child to be collected, so the later wait() on the started
            // program still gets its exit code.
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return false;
        }
        return false;
    }

private:
    // Must stay declared before watch_: members are initialised in this order, and the watch needs
    // the open descriptor.
    int fd_;
    int watch_;
};

std::int64_t entriesIn(const std::string& folder)
{
    // Counts direct entries only. A missing folder gives 0, which the caller reads as a removal
    // that had already finished.
    std::error_code ec;
    std::int64_t n = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

TEST(HostileHome, AFolderSwappedForALinkDuringACleanIsNotFollowed)
{
    constexpr int kFiles = 20'000;
    const std::string chrome = "Library/Application Support/Google/Chrome/Default";
    struct Case {
        const char* name;
        std::string swapped;    // below the home ("" the home itself): renamed aside, a link put in its place
        std::string bigFolder;  // below the home: kFiles files; the swap comes at its first removal
        Strings selection;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"the home", "", "Library/Caches/com.example.big", {"System/System Cache Files"}, 0},
        // The paths of the profile cleaned after the swap are reached through the link: refused.
        {"the Chrome profile", chrome, chrome + "/Local Storage/leveldb", {"Chrome"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempVolume v("alice");
        v.install("/Applications/Google Chrome.app");
        v.write("Library/Application Support/Google/Chrome/Local State",
                R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}})");
        for (const char* file : {"Cookies", "History", "Preferences", "Web Data", "Current Session", "GPUCache/data_1",
                                 "Local Storage/leveldb/000005.ldb"})
            v.write(chrome + "/" + file, std::string("chrome ") + file);
        v.write("Library/Caches/com.apple.Safari/Cache.db", "cache");
        v.write("Documents/thesis.txt", "years of work");
        const std::string swapped = c.swapped.empty() ? v.home() : v.home(c.swapped);
        const std::string aside = swapped + ".aside";
        // The folder the link leads to: a copy of the swapped one, with files where the big tree is.
        const std::string outside = v.root() + "/Outside/" + lastPathComponent(swapped);
        fs::create_directories(parentPath(outside));
        fs::copy(swapped, outside, fs::copy_options::recursive);
        const std::string bigBelowSwapped = v.home(c.bigFolder).substr(swapped.size());
        writeFiles(outside + bigBelowSwapped, 3, "outside");
        // Listed before the big tree is written: all of it lies below a ticked path.
        const Listing outsideBefore = listing(v.root() + "/Outside");
        const Listing homeBefore = moved(listing(v.root() + "/Users"), swapped, aside);
        writeFiles(v.home(c.bigFolder), kFiles);

        const Strings args = cleanArgs(v.root(), "alice", c.selection);
        const auto dry = test::runSweepora(withDryRun(args));
        ASSERT_EQ(dry.exitCode, 0) << dry.err;
        Strings paths;  // where the named paths are once the folder is aside
        for (const auto& p : namedPaths(dry.out))
            paths.push_back(below(p, swapped) ? aside + p.substr(swapped.size()) : p);

        const FirstRemoval firstRemoval(v.home(c.bigFolder));
        ASSERT_TRUE(firstRemoval.watching());
        test::StartedSweepora clean(args);
        ASSERT_GT(clean.pid(), 0);
        const bool started = firstRemoval.await(clean.pid());
        std::int64_t leftAtSwap = 0;
        if (started) {
            // Held still while the folder is swapped, so that the swap is surely mid-removal.
            kill(clean.pid(), SIGSTOP);
            fs::rename(swapped, aside);
            fs::create_directory_symlink(outside, swapped);
            leftAtSwap = entriesIn(aside + bigBelowSwapped);
            kill(clean.pid(), SIGCONT);
        }
        const auto r = clean.wait();
        ASSERT_TRUE(started) << "the clean removed nothing from the big folder: " << r.err;
        EXPECT_GT(leftAtSwap, 0) << "the swap came after the removal";

        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        for (const auto& line : notCleaned(r.err)) {
            EXPECT_TRUE(line.starts_with(swapped + "/")) << line;
            EXPECT_TRUE(line.ends_with(": refused as a link")) << line;
        }
        EXPECT_EQ(notCleaned(r.err).empty(), c.exitCode == 0) << r.err;
        EXPECT_EQ(fs::read_symlink(swapped), outside);
        // The removal under way went on in the folder it had opened, to the end.
        EXPECT_FALSE(test::exists(aside + bigBelowSwapped));
        const Stray outsideStray = strayChanges(outsideBefore, listing(v.root() + "/Outside"));
        EXPECT_NO_STRAY(outsideStray);
        const Listing homeAfter = listing(v.root() + "/Users");
        EXPECT_NO_STRAY(strayChanges(homeBefore, homeAfter, [&](const std::string& p) {
            return belowAny(p, paths) || p == swapped;  // the link put there by the test
        }));
        RecordProperty(std::string(c.name) + ": files left when the link was put in",
                       std::to_string(leftAtSwap) + " of " + std::to_string(kFiles));
        RecordProperty(std::string(c.name) + ": entries changed outside", std::to_string(outsideStray.paths.size()));
    }
}

// ---- History databases behind links, and with code of their own ------------------------------

const test::Browser& browserNamed(const std::string& name)
{
    for (const auto& b : test::browsers())
        if (b.name == name)
            return b;
    // An unknown name throws, so a misspelt browser fails the test instead of leaving its database
    // out.
    throw std::logic_error(name);
}

// A home with the three browsers' history databases, each holding a news and a casino row with
// a visit each, and a word list naming "casino".
struct HistoryHome {
    // Declared first, because the initialisers of the word list and of the database paths below
    // already use it.
    test::TempVolume v{"ann"};
    std::string words = v.write("/words.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                                "<array><string>casino</string></array></plist>\n");
    struct Database {
        std::string path;
        // Supplies the schema and the table names, so one loop can handle three different layouts.
        const test::Browser* browser;
    };
    // In the order the scan lists them, which is the order the clean goes through them.
    std::vector<Database> databases = {
        {v.home("Library/Application Support/Google/Chrome/Default/History"), &browserNamed("Chrome")},
        {v.home("Library/Safari/History.db"), &browserNamed("Safari")},
        {v.home("Library/Application Support/Firefox/Profiles/k3.default-release/places.sqlite"),
         &browserNamed("Firefox")},
    };

    HistoryHome()
    {
        for (const char* bundle : {"/Applications/Safari.app", "/Applications/Google Chrome.app", "/Applications/Firefox.app"})
            v.install(bundle);
        for (const auto& d : databases) {
            // SQLite creates a database file but not the folders above it.
            v.mkdir(parentPath(d.path));
            test::createDatabase(d.path, d.browser->schema);
            // Lives for one round of the loop, so the test's database objects are gone before a
            // program is run.
            const test::Db db(d.path);
            for (const char* url : {"https://news.example/", "https://casino.example/"})
                db.addVisit(d.browser->tables, db.addUrl(d.browser->tables, std::string(url)));
        }
        v.write("Library/Application Support/Google/Chrome/Default/Current Session", "tabs");
    }
    [[nodiscard]] test::ProgramResult run(const std::string& command) const
    {
        // The clean is limited to the history rows; any other command word runs the sweep, which
        // takes no selection here.
        const Strings args = command == "clean" ? cleanArgs(v.root(), "ann", {"Adult History"})
                                                : Strings{"sweep", "--root", v.root(), "--user", "ann"};
        return test::runSweepora(args, {}, {"SWEEPORA_WORDLIST=" + words});
    }
    // The addresses left in a database, wherever it now is.
    static Strings urls(const std::string& path, const HistoryTables& t)
    {
        // Static and given a path, because a test may have moved the file away from the place in
        // the databases list.
        Strings out;
        const test::Db db(path, SQLITE_OPEN_READONLY);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db.get(), (std::string("SELECT url FROM ") + t.table + " ORDER BY id").c_str(), -1, &s,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }
};

// In the order of insertion, which the query by id returns.
const Strings kBothRows = {"https://news.example/", "https://casino.example/"};
const Strings kNewsOnly = {"https://news.example/"};

TEST(HostileHome, HistoryDatabasesBehindLinksKeepTheirRows)
{
    enum class Fate { Cleaned, Refused, Unseen };
    struct Case {
        const char* name;
        std::string linked;       // below the home: moved out of it, a link left in its place
        std::vector<Fate> fates;  // Chrome, Safari, Firefox
    };
    const std::vector<Case> cases = {
        {"History.db is a link", "Library/Safari/History.db", {Fate::Cleaned, Fate::Refused, Fate::Cleaned}},
        // The Firefox profile is found by listing its folder, which is not read through the link.
        {"Library is a link", "Library", {Fate::Refused, Fate::Refused, Fate::Unseen}},
        {"the Chrome profile is a link", "Library/Application Support/Google/Chrome/Default",
         {Fate::Refused, Fate::Cleaned, Fate::Cleaned}},
        {"the Firefox profile is a link", "Library/Application Support/Firefox/Profiles/k3.default-release",
         {Fate::Cleaned, Fate::Cleaned, Fate::Refused}},
    };
    for (const auto& c : cases) {
        for (const std::string command : {"clean", "sweep"}) {
            SCOPED_TRACE(command + ": " + c.name);
            HistoryHome h;
            const std::string linked = h.v.home(c.linked);
            const std::string outside = h.v.root() + "/Outside/" + lastPathComponent(linked);
            fs::create_directories(parentPath(outside));
            fs::rename(linked, outside);
            fs::create_symlink(outside, linked);
            const Listing outsideBefore = listing(h.v.root() + "/Outside");

            const auto r = h.run(command);
            Strings refused, refusedNames;
            for (std::size_t i = 0; i < h.databases.size(); ++i) {
                const auto& d = h.databases[i];
                if (c.fates[i] == Fate::Cleaned) {
                    EXPECT_EQ(HistoryHome::urls(d.path, d.browser->tables), kNewsOnly) << d.browser->name;
                    continue;
                }
                const std::string real = outside + d.path.substr(linked.size());
                EXPECT_EQ(HistoryHome::urls(real, d.browser->tables), kBothRows) << d.browser->name;
                if (c.fates[i] == Fate::Refused) {
                    refused.push_back(d.path);
                    refusedNames.push_back(d.browser->name);
                }
            }
            if (command == "clean") {
                EXPECT_EQ(r.exitCode, refused.empty() ? 0 : 4) << r.err;
                Strings expected;
                for (const auto& p : refused)
                    expected.push_back(p + ": refused as a link");
                EXPECT_EQ(notCleaned(r.err), expected) << r.err;
            } else {
                // The sweep's summary names each history it refused.
                EXPECT_EQ(r.exitCode, 0) << r.err;
                for (const auto& name : refusedNames)
                    EXPECT_NE(r.out.find(name + ": not cleaned (refused as a link)\n"), std::string::npos) << r.out;
            }
            EXPECT_NO_STRAY(strayChanges(outsideBefore, listing(h.v.root() + "/Outside")));
        }
    }
}

TEST(HostileHome, HistoryDatabasesWithCodeOfTheirOwnEndPromptly)
{
    for (const std::string command : {"clean", "sweep"}) {
        SCOPED_TRACE(command);
        HistoryHome h;
        const auto& chrome = h.databases[0];
        const auto& safari = h.databases[1];
        const auto& firefox = h.databases[2];
        test::Db(safari.path).exec(
            "DROP TABLE history_items; CREATE VIEW history_items AS WITH RECURSIVE r(id, url) AS "
            "(SELECT 1, 'https://casino.example/' UNION ALL SELECT id + 1, url FROM r) SELECT id, url FROM r;");
        const char* endless = "SELECT count(*) FROM (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) "
                              "SELECT i FROM r);";
        test::Db(chrome.path).exec(std::string("CREATE TRIGGER wipe AFTER DELETE ON urls BEGIN DELETE FROM urls; END;"
                                               "CREATE TRIGGER spin AFTER DELETE ON visits BEGIN ") +
                                   endless + " END;");
        test::Db(firefox.path).exec(std::string("CREATE TABLE ballast (b BLOB); CREATE TRIGGER bloat AFTER DELETE ON "
                                                "moz_places BEGIN INSERT INTO ballast VALUES (randomblob(50000000)); "
                                                "END; CREATE TRIGGER spin AFTER DELETE ON moz_historyvisits BEGIN ") +
                                    endless + " END;");
        const std::string safariBytes = test::readAll(safari.path);
        const auto firefoxSize = fs::file_size(firefox.path);

        const auto started = Clock::now();
        const auto r = h.run(command);
        const auto took = Clock::now() - started;
        // A bound, not a timing: below the 30-second budget, so nothing stored ran until cut.
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_EQ(r.exitCode, command == "clean" ? 4 : 0) << r.err;
        if (command == "clean") {
            EXPECT_EQ(notCleaned(r.err), Strings{safari.path + ": not a history database"}) << r.err;
        }
        EXPECT_TRUE(test::sameBytes(test::readAll(safari.path), safariBytes)) << "the Safari database changed";
        EXPECT_EQ(HistoryHome::urls(chrome.path, chrome.browser->tables), kNewsOnly);
        EXPECT_EQ(HistoryHome::urls(firefox.path, firefox.browser->tables), kNewsOnly);
        EXPECT_LE(fs::file_size(firefox.path), firefoxSize) << "the Firefox database grew";
        RecordProperty(command + "Ms",
                       std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
}

// ---- Mount points ---------------------------------------------------------------------------

// A file system mounted for one test, unmounted before the volume is removed.
class Mount {
public:
    explicit Mount(const std::string& command, std::string point) : point_(std::move(point))
    {
        mounted_ = std::system((command + " '" + point_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~Mount()
    {
        if (mounted_)
            [[maybe_unused]] const int unmounted = std::system(("umount -l '" + point_ + "'").c_str());
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    [[nodiscard]] bool mounted() const { return mounted_; }

private:
    std::string point_;
    bool mounted_ = false;
};

// The parameter is the kind of mount: an empty file system in memory, or a second view of the
// Outside folder.
class MountInACleanedFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(MountInACleanedFolder, IsLeftWhole)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    const std::string kind = GetParam();
    test::TempVolume v("alice");
    const std::string source = v.write("/Outside/keep.txt", "precious");
    v.write("/Outside/sub/deep.txt", "kept too");
    // One file beside the mount point and one in a neighbouring folder, to show that the rest is
    // still cleaned.
    v.writeSized("Library/Caches/com.example/cache.bin", 10'000);
    v.writeSized("Library/Caches/com.other/cache.bin", 10'000);
    const std::string point = v.mkdir("Library/Caches/com.example/mounted");
    // Declared after the volume: unmounted before the volume is removed.
    const Mount mount(kind == "tmpfs" ? "mount -t tmpfs none" : "mount --bind '" + v.root() + "/Outside'", point);
    // Root alone is not enough everywhere, for example in a container, so a refused mount skips
    // the test.
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount here (" << kind << ")";
    if (kind == "tmpfs")
        v.write(point + "/on-tmpfs.txt", "in memory");
    // Where the mounted files are looked at: the tmpfs holds them only at the mount point, while
    // the bind mount shows the files of Outside, which can be checked there directly.
    const std::string content = kind == "tmpfs" ? point : v.root() + "/Outside";
    const Listing before = listing(content);
    ASSERT_FALSE(before.empty());

    // The file layer: the folder holding the mount point is cleared around it.
    PosixFileManager fm;
    v.grantHome(fm);
    // The result tells that something had to stay, although the removal did go on with everything
    // around the mount point.
    EXPECT_EQ(fm.removeItem(v.home("Library/Caches/com.example")), RemoveResult::OtherFileSystem);
    EXPECT_NO_STRAY(strayChanges(before, listing(content)));
    EXPECT_FALSE(test::exists(v.home("Library/Caches/com.example/cache.bin")));

    // The command line says so.
    const auto r = test::runSweepora(cleanArgs(v.root(), "alice", {"System/System Cache Files"}));
    EXPECT_EQ(r.exitCode, 4) << r.err;
    // The message names the ticked folder and not the mount point further down inside it.
    EXPECT_EQ(notCleaned(r.err), Strings{v.home("Library/Caches") + ": on another file system"}) << r.err;
    // A mount point in one cache folder must not keep the others from being cleared.
    EXPECT_FALSE(test::exists(v.home("Library/Caches/com.other")));
    const Stray stray = strayChanges(before, listing(content));
    EXPECT_NO_STRAY(stray);
    RecordProperty("entriesChangedOnTheMount", std::to_string(stray.paths.size()));
}

// The lambda makes the parameter part of the test's name, so a new value must consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(HostileHome, MountInACleanedFolder, ::testing::Values("tmpfs", "bind"),
                         [](const auto& info) { return std::string(info.param); });

// ---- A folder the scan cannot read ------------------------------------------------------------

// The command that runs another command as the user "nobody", if there is one.
Strings asNobody()
{
    // The result is put in front of the program's own command line. Clearing the supplementary
    // groups matters, because a group kept from root could still give access to the folder.
    if (test::exists("/usr/bin/setpriv"))
        return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const char* runuser : {"/usr/sbin/runuser", "/sbin/runuser"})
        if (test::exists(runuser))
            return {runuser, "-u", "nobody", "--"};
    // Empty when neither tool is found, which the caller takes as a reason to skip.
    return {};
}

TEST(HostileHome, AnUnreadableFolderMakesItsItemIncomplete)
{
    // Only root may switch to another user, and root itself can read every folder, so the
    // unreadable case needs both.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the scan as another user";
    const Strings launcher = asNobody();
    if (launcher.empty())
        GTEST_SKIP() << "neither setpriv nor runuser is installed";
    test::TempVolume v("alice");
    const Strings readable = {v.writeSized("Library/Caches/com.example/a.bin", 10'000),
                              v.writeSized("Library/Caches/com.example/b.bin", 30'000),
                              v.writeSized("Library/Caches/top.db", 5'000)};
    v.writeSized("Library/Logs/system.log", 7'000);
    const std::string hidden = v.writeSized("Library/Caches/com.private/secret.bin", 50'000);
    // Lets every user read the files and enter the folders. It must come before the next line,
    // whose narrower mode it would undo.
    ASSERT_EQ(std::system(("chmod -R a+rX '" + v.root() + "'").c_str()), 0);
    // Only the owner may now enter this folder, so its content is hidden from "nobody".
    ASSERT_EQ(chmod(parentPath(hidden).c_str(), 0700), 0);
    std::int64_t readableBytes = 0;
    // Summed from what the files take up according to the helper, not from the sizes passed when
    // writing them.
    for (const auto& f : readable)
        readableBytes += test::TempVolume::allocated(f);

    const Strings scan = {"scan", "--root", v.root(), "--user", "alice", "--json"};
    struct Run {
        const char* who;
        Strings launcher;
        std::int64_t bytes;
        bool incomplete;
    };
    // The same scan twice: as "nobody" it finds the readable files and marks the item incomplete,
    // as root it also counts the hidden file and sets no mark.
    for (const Run& run : {Run{"nobody", launcher, readableBytes, true},
                           Run{"root", {}, readableBytes + test::TempVolume::allocated(hidden), false}}) {
        SCOPED_TRACE(run.who);
        const auto r = test::StartedSweepora(scan, {}, {}, run.launcher).wait();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int found = 0;
        for (const auto& category : nlohmann::json::parse(r.out))
            for (const auto& item : category.value("List", nlohmann::json::array())) {
                // The mark must appear on the item that owns the unreadable folder and on no
                // other.
                if (item["NameText"] == "System Cache Files") {
                    ++found;
                    // The default of -1 makes an item without a size fail, as no expected sum is
                    // negative.
                    EXPECT_EQ(item.value("bytes", std::int64_t{-1}), run.bytes);
                    // A missing mark reads as false, so the item need not carry the key when the
                    // scan was complete.
                    EXPECT_EQ(item.value("incomplete", false), run.incomplete);
                } else {
                    EXPECT_FALSE(item.contains("incomplete")) << item.dump();
                }
            }
        // Without this the loop would also pass if the item were not listed at all.
        EXPECT_EQ(found, 1);
    }
}

// ---- Two cleans at once -----------------------------------------------------------------------

TEST(HostileHome, TwoCleansOfOneVolumeAtOnceBothFinish)
{
    test::TempVolume v("demo");
    ASSERT_EQ(test::writeDemoVolume(v).exitCode, 0);
    writeFiles(v.home("Library/Caches/com.example.big"), 10'000);
    writeFiles(v.home(".Trash/Old Folder"), 1'000);
    v.write("Documents/thesis.txt", "years of work");
    const Strings args = cleanArgs(v.root(), "demo");
    const auto dry = test::runSweepora(withDryRun(args));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const Strings paths = namedPaths(dry.out);
    const Strings rewritten = rewrittenPaths(dry.out);
    const Listing before = listing(v.root());

    test::StartedSweepora first(args), second(args);
    const auto a = first.wait();
    const auto b = second.wait();
    for (const auto* r : {&a, &b}) {
        // A path already gone is not a failure. A history database is the one thing a clean may
        // leave to the other: while the other's removal holds it past the wait for its turn
        // (which a loaded machine can make longer than that wait), it is named as locked, and the
        // other cleans it.
        Strings others;
        for (const auto& entry : notCleaned(r->err))
            if (!entry.ends_with(": locked by another program"))
                others.push_back(entry);
        EXPECT_EQ(others, Strings{}) << r->err;
        EXPECT_EQ(r->exitCode, notCleaned(r->err).empty() ? 0 : 4) << r->err;
    }
    const Listing after = listing(v.root());
    for (const auto& p : paths)
        EXPECT_FALSE(test::exists(p)) << p;
    // The history databases stay and change their rows; Chrome's session files go with them.
    EXPECT_NO_STRAY(strayChanges(before, after, [&](const std::string& p) {
        const bool database = p.ends_with("History.db") || p.ends_with("/History") || p.ends_with("places.sqlite") ||
                              p.ends_with("-journal") || p.ends_with("-wal") || p.ends_with("-shm");
        return belowAny(p, paths) || database || p.ends_with("/Default/Current Session") ||
               p.ends_with("/Default/Current Tabs") || std::find(rewritten.begin(), rewritten.end(), p) != rewritten.end();
    }));
}

} // namespace
} // namespace sweepora
