// The keep list through the built executable: `keep` stores it where the window does, `sites`
// counts the cookies per site and browser, and `clean --keep` / `--dry-run` filter the cookie
// databases of the demo volume, replaced here by real ones in today's browsers' layouts.

#include "cli/support/RunProgram.h"
#include "core/system/SettingsFile.h"
#include "support/CookieFixtures.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

// Runs the built program against a throwaway volume and checks its exit code, its output and the
// bytes left on disk. Each test starts from a fresh demo volume whose only cookies are four rows
// in a Chrome store and three in a Firefox store, then drives the program through run() or, where
// root's rights would hide a refusal, runAsNobody(). volumeArgs() and selectCookies() turn a short
// command into one aimed at that volume. The settings folder lies inside the volume too, so a list
// stored by one run is what the next run in the same test reads.
class KeepCommandTest : public ::testing::Test {
protected:
    // Failures are reported with EXPECT because the ASSERT macros return from the function, which
    // a constructor does not allow.
    KeepCommandTest()
    {
        const auto r = test::writeDemoVolume(v);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        fs::create_directories(config);
        // Only the two stores below hold cookies: the demo's others go.
        for (const char* store : {"Library/Application Support/Google/Chrome/Default/Network/Cookies",
                                  "Library/Application Support/Google/Chrome/Profile 1/Cookies",
                                  "Library/Application Support/Google/Chrome/Profile 1/Network/Cookies",
                                  "Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release/webappsstore.sqlite",
                                  "Library/Cookies/Cookies.binarycookies",
                                  "Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies",
                                  "Library/Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies"})
            fs::remove(v.home(store));
        chromeCookies = v.home("Library/Application Support/Google/Chrome/Default/Cookies");
        firefoxCookies = v.home("Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release/cookies.sqlite");
        // The sidecar files go together with the databases: SQLite would otherwise try to apply a
        // leftover journal or write-ahead log to the new database of the same name. Removing a
        // file that is not there is no error.
        for (const auto& store : {chromeCookies, firefoxCookies})
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(store + suffix);
        // The two stores differ on purpose: mail.example.com is in Chrome only, so counts per
        // browser can be told apart, and the leading dot of .example.com has to be dropped to name
        // its site.
        test::writeChromeCookies(chromeCookies, {".example.com", "mail.example.com", "localhost", "127.0.0.1"});
        test::writeFirefoxCookies(firefoxCookies, {"127.0.0.1", "localhost", ".example.com"});
    }

    test::ProgramResult run(std::vector<std::string> args) const
    {
        // XDG_CONFIG_HOME sends the program to the settings folder in the volume, so the settings
        // of whoever runs the tests are neither read nor changed.
        return test::runSweepora(args, {}, {"XDG_CONFIG_HOME=" + config});
    }
    // The same run as the user nobody (uid and gid 65534), with a process table it can read.
    test::ProgramResult runAsNobody(std::vector<std::string> args) const
    {
        fs::create_directories(v.root() + "/proc");
        // Giving a folder to another user works only for root, so callers check geteuid() before
        // they choose this way of running.
        EXPECT_EQ(::chown((v.root() + "/proc").c_str(), 65534, 65534), 0);
        // setpriv changes the user and group before the program starts, and drops the
        // supplementary groups, through which the child could otherwise keep access that root's
        // session had.
        return test::StartedSweepora(args, {}, {"XDG_CONFIG_HOME=" + config, "SWEEPORA_PROCESS_TABLE=" + v.root() + "/proc"},
                                     {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"})
            .wait();
    }
    // Gives the whole volume, the settings folder included, to nobody, as a user's own home.
    void giveVolumeToNobody() const
    {
        // Needs root. It covers the whole tree, so a test that wants one file or folder to stay
        // root's must change that one back after this call.
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + v.root() + "'").c_str()), 0);
        ASSERT_EQ(::chmod(v.root().c_str(), 0755), 0);
    }
    // Narrows a command to the cookie item of one Chrome profile. {"clean", "--yes"} becomes clean
    // --root <volume> --user demo --yes --select-none --select "Chrome/Cookies (Person 1)".
    std::vector<std::string> selectCookies(std::vector<std::string> args) const
    {
        for (const char* a : {"--select-none", "--select", "Chrome/Cookies (Person 1)"})
            args.push_back(a);
        return volumeArgs(std::move(args));
    }
    // Expects at least the command name in args, since the volume options are inserted right after
    // the first element: {"sites", "--json"} becomes sites --root <volume> --user demo --json.
    std::vector<std::string> volumeArgs(std::vector<std::string> args) const
    {
        args.insert(args.begin() + 1, {"--root", v.root(), "--user", "demo"});
        return args;
    }

    // The order of these members matters: they are initialised as declared, config needs the
    // volume's root and settingsPath needs config.
    test::TempVolume v{"demo"};
    std::string config = v.root() + "/config";
    std::string settingsPath = config + "/co.quillmere/Sweepora.conf";
    std::string chromeCookies, firefoxCookies;
};

TEST_F(KeepCommandTest, KeepStoresTheListWhereTheWindowReadsIt)
{
    auto r = run({"keep", "add", "HTTPS://Mail.Example.com/inbox", "192.168.1.7/24"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "kept: mail.example.com\nkept: 192.168.1.0/24\n");
    // The whole file is compared, so the group name, the separator ", " and the final newline are
    // fixed here as well.
    EXPECT_EQ(test::readAll(settingsPath), "[General]\nKeepList=mail.example.com, 192.168.1.0/24\n");

    // One refused site leaves the list as it was, and says why.
    r = run({"keep", "add", "example.org", "com"});
    // example.org is a valid site, yet it must not be stored either, because com in the same
    // command is refused. The list read back below still has just the first two entries.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("com is refused: \"com\" is a single label"), std::string::npos) << r.err;
    r = run({"keep", "remove", "not.there.example"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not.there.example is not in the keep list"), std::string::npos) << r.err;
    EXPECT_EQ(SettingsFile(settingsPath).stringListForKey("KeepList"),
              (std::vector<std::string>{"mail.example.com", "192.168.1.0/24"}));

    // The trailing dot of a fully qualified name is ignored, so this removes the entry stored
    // without it.
    r = run({"keep", "remove", "mail.example.com."});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"keep", "list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "192.168.1.0/24\n");
    EXPECT_EQ(run({"keep", "frobnicate"}).exitCode, 1);
    EXPECT_EQ(run({"keep", "add"}).exitCode, 1);
}

TEST_F(KeepCommandTest, SitesCountsTheCookiesOfEachSitePerBrowser)
{
    ASSERT_EQ(run({"keep", "add", "localhost"}).exitCode, 0);
    const auto r = run(volumeArgs({"sites", "--json"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto sites = nlohmann::json::parse(r.out);
    // Indexed by site so that the checks do not depend on the order in which the program lists
    // them.
    std::map<std::string, nlohmann::json> bySite;
    for (const auto& s : sites)
        bySite[s["site"]] = s;
    // Stops here if the site is missing, since operator[] on the map would quietly add a null
    // entry for it.
    ASSERT_TRUE(bySite.count("example.com")) << r.out;
    // A braced list of name and value pairs becomes a JSON object. The .example.com row of each
    // store counts here, while mail.example.com is a site of its own, so the total is 1 + 1 = 2.
    EXPECT_EQ(bySite["example.com"]["browsers"], nlohmann::json({{"Chrome", 1}, {"Firefox", 1}}));
    EXPECT_EQ(bySite["example.com"]["cookies"], 2);
    EXPECT_EQ(bySite["mail.example.com"]["browsers"], nlohmann::json({{"Chrome", 1}}));
    EXPECT_EQ(bySite["localhost"]["kept"], true);
    EXPECT_EQ(bySite["127.0.0.1"]["kept"], false);

    const auto table = run(volumeArgs({"sites"}));
    EXPECT_NE(table.out.find("localhost  Chrome 1, Firefox 1  (kept)\n"), std::string::npos) << table.out;

    // The scan sizes an item that keeps a site by what goes, and says how many it keeps.
    const auto scan = nlohmann::json::parse(run(volumeArgs({"scan", "--json"})).out);
    // Keyed by category and item name, because more than one browser has an item called Cookies.
    std::map<std::string, nlohmann::json> cookieItems;
    // A category may come without a "List", which then counts as an empty one.
    for (const auto& category : scan)
        for (const auto& item : category.value("List", nlohmann::json::array()))
            if (std::string(item["NameText"]).starts_with("Cookies"))
                cookieItems[std::string(category["Name"]) + "/" + std::string(item["NameText"])] = item;
    // Only localhost is on the list, and each of the two stores has one row for it, so each item
    // keeps one site.
    EXPECT_EQ(cookieItems["Chrome/Cookies (Person 1)"].value("keptSites", 0), 1) << cookieItems["Chrome/Cookies (Person 1)"];
    EXPECT_EQ(cookieItems["Firefox/Cookies"].value("keptSites", 0), 1);
    EXPECT_FALSE(cookieItems["Chrome/Cookies (Work)"].contains("keptSites")) << "it has no cookie store";
}

TEST_F(KeepCommandTest, CleanKeepFiltersTheCookieDatabasesForThisRunOnly)
{
    // The same selection serves the text dry run, the JSON dry run and the real clean, so all
    // three must agree. example.com covers its subdomain mail.example.com too, which leaves
    // localhost as the one site to remove.
    const std::vector<std::string> select = {"--select-none", "--select", "Chrome/Cookies (Person 1)", "--select",
                                             "Firefox/Cookies", "--keep", "example.com", "--keep", "127.0.0.1"};
    auto args = volumeArgs({"clean", "--dry-run"});
    args.insert(args.end(), select.begin(), select.end());
    const auto dry = run(args);
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_NE(dry.out.find("filter: " + chromeCookies + "\n  keep 127.0.0.1: 1 cookie\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("  remove localhost: 1 cookie\n"), std::string::npos) << dry.out;
    // "filter: " is 8 characters long, so if that line starts at n the path starts at n + 8. The
    // path's first appearance at a line's end must be that one; an earlier line naming it for
    // removal would move the first match.
    EXPECT_EQ(dry.out.find(chromeCookies + "\n"), dry.out.find("filter: " + chromeCookies) + 8)
        << "a filtered store is not listed for removal";
    EXPECT_EQ(test::cookieHosts(chromeCookies).size(), 4u) << "the dry run changed a store";

    args = volumeArgs({"clean", "--dry-run", "--json"});
    args.insert(args.end(), select.begin(), select.end());
    const auto json = nlohmann::json::parse(run(args).out);
    EXPECT_EQ(json["keep"], nlohmann::json({"example.com", "127.0.0.1"}));
    // The size is asserted before element 1 is read below; Chrome's store comes first and
    // Firefox's second.
    ASSERT_EQ(json["filter"].size(), 2u);
    EXPECT_EQ(json["filter"][1]["path"], firefoxCookies);
    EXPECT_EQ(json["filter"][1]["removed"], nlohmann::json::parse(R"([{"site": "localhost", "what": "1 cookie"}])"));

    args = volumeArgs({"clean", "--yes"});
    args.insert(args.end(), select.begin(), select.end());
    const auto clean = run(args);
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    // The hosts are expected in sorted order, not in the order the fixture was given them.
    EXPECT_EQ(test::cookieHosts(chromeCookies),
              (std::vector<std::string>{".example.com", "127.0.0.1", "mail.example.com"}));
    EXPECT_EQ(test::cookieHosts(firefoxCookies),
              (std::vector<std::string>{".example.com", "127.0.0.1"}));
    // Chrome's separate extension store beside the filtered database does not survive the clean,
    // keep list or not.
    EXPECT_FALSE(test::exists(v.home("Library/Application Support/Google/Chrome/Default/Extension Cookies")));
    EXPECT_FALSE(test::exists(settingsPath)) << "--keep is for this run only";
}

TEST_F(KeepCommandTest, AStoreThatCannotBeFilteredIsLeftAndNamed)
{
    // A Safari cookie file that is no binary cookie file stays when a keep list is in use.
    ASSERT_EQ(run({"keep", "add", "example.com"}).exitCode, 0);
    // 3000 bytes of x lack the signature a binary cookie file begins with, so the program cannot
    // tell which records belong to example.com.
    const std::string safari = v.write("Library/Cookies/Cookies.binarycookies", std::string(3000, 'x'));
    const std::string before = test::readAll(safari);
    auto clean = run(volumeArgs({"clean", "--yes", "--select-none", "--select", "Safari/Cookies"}));
    // Exit code 4 stands for a clean that ran but left something behind, as opposed to 1 below,
    // where the command is refused before it starts.
    EXPECT_EQ(clean.exitCode, 4) << clean.err;
    EXPECT_NE(clean.err.find("could not clean " + safari + ": left as it was"), std::string::npos) << clean.err;
    EXPECT_TRUE(test::sameBytes(test::readAll(safari), before));

    // Nothing is selected explicitly here, so the refusal of "*" alone has to keep the stores from
    // being removed.
    const auto refused = run(volumeArgs({"clean", "--yes", "--keep", "*"}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("* is refused"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("nothing was removed"), std::string::npos);
    EXPECT_TRUE(test::exists(chromeCookies));
}


// A keep list that is there but cannot be read stops every command that would use it, with the
// reason: a clean (or its dry run) touches nothing, a scan and `sites` cannot say what would be
// kept, `keep list` does not call it empty and `keep add` does not replace it.
TEST_F(KeepCommandTest, AKeepListThatCannotBeReadStopsEveryCommandThatUsesIt)
{
    // Root can read files whatever their mode, so as root the permission cases hand the volume to
    // nobody and run the program as that user. Otherwise the test takes its own rights away with
    // mode 0.
    const bool root = ::geteuid() == 0;
    std::string list;
    // Adds entries until the text is longer than 4 << 20 = 4194304 bytes, which puts the KeepList
    // line over the limit.
    for (int i = 0; list.size() <= (4u << 20); ++i)
        list += "site" + std::to_string(i) + ".example, ";
    // One way to make the list unreadable: make sets it up on disk, because is the reason every
    // command has to print, and asNobody asks for the unprivileged run, which happens only when
    // the test itself is root.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* because;
        bool asNobody = false;
    };
    const Case cases[] = {
        {"root's, mode 600 (as after sudo)",
         [&] {
             v.write(settingsPath, "[General]\nKeepList=example.com\n");
             if (root) {
                 // This comes first: the recursive change of owner would otherwise take the
                 // settings file away from root again.
                 giveVolumeToNobody();
                 ASSERT_EQ(::chown(settingsPath.c_str(), 0, 0), 0);
                 ASSERT_EQ(::chmod(settingsPath.c_str(), 0600), 0);
             } else {
                 // Mode 0 shuts out the owner as well, as long as the owner is not root.
                 ASSERT_EQ(::chmod(settingsPath.c_str(), 0), 0);
             }
         },
         root ? "cannot be read by this user (it belongs to root and has mode 0600); make it this user's again, "
                "for example with \"sudo chown nobody: "
              : "cannot be read by this user",
         root},
        {"its folder root's, mode 700",
         [&] {
             v.write(settingsPath, "[General]\nKeepList=example.com\n");
             if (root) {
                 giveVolumeToNobody();
                 // The file inside belongs to nobody, but with the folder root's and mode 0700
                 // that user cannot even reach it, so the message speaks of the folder instead of
                 // the file.
                 ASSERT_EQ(::chown((config + "/co.quillmere").c_str(), 0, 0), 0);
             }
             ASSERT_EQ(::chmod((config + "/co.quillmere").c_str(), root ? 0700 : 0), 0);
         },
         "cannot be read: this user cannot look into", true},
        {"a folder in its place", [&] { fs::create_directories(settingsPath); }, "is a folder, not a settings file"},
        {"bytes, not a list",
         [&] { v.write(settingsPath, "[General]\nKeepList=@ByteArray(example.com)\n"); }, "not a list of texts"},
        {"its line over 4 MiB", [&] { v.write(settingsPath, "[General]\nKeepList=" + list + "example.com\n"); },
         "is over 4 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a file or a folder here; remove_all takes either.
        fs::remove_all(settingsPath);
        c.make();
        std::error_code noStatus;  // a folder this user cannot look into
        // Stays empty when the path is a folder or its status cannot be read; the byte comparison
        // after the commands is then skipped. The error_code overload keeps a closed folder from
        // throwing.
        const std::string before = fs::is_regular_file(settingsPath, noStatus) ? test::readAll(settingsPath) : "";
        auto program = [&](std::vector<std::string> args) { return c.asNobody && root ? runAsNobody(args) : run(args); };

        struct Command {
            std::vector<std::string> args;
            const char* says;
        };
        // Every command is run in every case and must give two texts: the cause, from the case,
        // and its own consequence, from this table. keep add is the one that would overwrite the
        // file.
        const Command commands[] = {
            {{"keep", "list"}, "the keep list cannot be read"},
            {{"keep", "add", "example.org"}, "the keep list was not changed"},
            {volumeArgs({"scan"}), "a scan cannot say what a clean would keep"},
            {volumeArgs({"sites", "--json"}), "cannot say which sites are kept"},
            {selectCookies({"clean", "--dry-run"}), "nothing was removed"},
            {selectCookies({"clean", "--yes"}), "nothing was removed"},
        };
        for (const auto& command : commands) {
            SCOPED_TRACE(command.args.front() + " … " + command.args.back());
            const auto r = program(command.args);
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err.find(c.because), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(command.says), std::string::npos) << r.err;
            // Standard output stays empty, so a script that reads it cannot mistake the failure
            // for an empty list or an empty scan.
            EXPECT_EQ(r.out, "");
        }
        // Checked after the dry run and the real clean of each case: all four Chrome rows must
        // still be there.
        EXPECT_EQ(test::cookieHosts(chromeCookies).size(), 4u) << "the clean touched the cookies";
        ::chmod((config + "/co.quillmere").c_str(), 0755);
        // The folder was opened again just above, so the file can be read for the comparison.
        if (!before.empty()) {
            EXPECT_TRUE(test::sameBytes(test::readAll(settingsPath), before));
        }
        ::chmod(settingsPath.c_str(), 0600);
    }
}

// The size limit is the keep list's own line: another key's large value hides nothing.
TEST_F(KeepCommandTest, AnotherKeysLargeValueHidesNothing)
{
    // The value is 5 MiB, more than the 4 MiB allowed for the keep list, and of the byte array
    // kind that is refused when KeepList itself has it. Neither may matter for another key.
    const std::string other = "Other=@ByteArray(" + std::string(5u << 20, 'x') + ")\n";
    v.write(settingsPath, "[General]\n" + other + "KeepList=example.com\n");
    const auto clean = run(selectCookies({"clean", "--yes"}));
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(test::cookieHosts(chromeCookies), (std::vector<std::string>{".example.com", "mail.example.com"}));
    ASSERT_EQ(run({"keep", "add", "localhost"}).exitCode, 0);
    EXPECT_EQ(run({"keep", "list"}).out, "example.com\nlocalhost\n");
    // The large line must come through the rewrite byte for byte, with the keep list changed in
    // its own place after it.
    EXPECT_TRUE(test::sameBytes(test::readAll(settingsPath), "[General]\n" + other + "KeepList=example.com, localhost\n"));
}

// `keep add` writes the file where it is and as it was: a link to a dotfiles folder stays a
// link with its target rewritten, and a file of another user (root's sudo in a user's home)
// keeps its owner, group and mode.
TEST_F(KeepCommandTest, KeepWritesTheFileWhereItIsAndAsItWas)
{
    const std::string dotfiles = v.root() + "/dotfiles/Sweepora.conf";
    struct Case {
        const char* name;
        std::string file;  // the file written
        bool needsRoot;
    };
    // In the first case the file and settingsPath differ, with a link between them; in the second
    // they are the same. That comparison decides below whether a link is made and checked.
    const Case cases[] = {
        {"a link into a dotfiles folder", dotfiles, false},
        {"nobody's file, mode 640, written as root", settingsPath, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root can give a file to another user, so without root this case is passed over.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // On a link this removes the link itself, not the file it points to.
        fs::remove_all(settingsPath);
        fs::create_directories(config + "/co.quillmere");
        // The extra key after the list shows that the rewrite keeps the other lines and their
        // order.
        v.write(c.file, "[General]\nKeepList=example.com\nIsDockIcon=true\n");
        // The link is relative to the folder it lies in: two levels up from config/co.quillmere is
        // the volume's root, where dotfiles is.
        if (c.file != settingsPath)
            fs::create_symlink("../../dotfiles/Sweepora.conf", settingsPath);
        ASSERT_EQ(::chmod(c.file.c_str(), 0640), 0);
        if (c.needsRoot) {
            ASSERT_EQ(::chown(c.file.c_str(), 65534, 65534), 0);
        }

        const auto r = run({"keep", "add", "localhost"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "kept: localhost\n");
        EXPECT_EQ(test::readAll(c.file), "[General]\nKeepList=example.com, localhost\nIsDockIcon=true\n");
        // stat follows the link, so this looks at the file that was written; the mask 07777 drops
        // the file type bits and leaves the mode.
        struct stat st {};
        ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (c.needsRoot) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        if (c.file != settingsPath) {
            EXPECT_TRUE(fs::is_symlink(settingsPath));
            EXPECT_EQ(run({"keep", "list"}).out, "example.com\nlocalhost\n");
        }
    }
}

// What is typed is checked as a site, public suffixes and empty brackets included; and nothing
// is told as done before it is stored.
TEST_F(KeepCommandTest, KeepAddChecksEverySiteAndTellsOnlyWhatWasStored)
{
    struct Case {
        std::vector<std::string> sites;
        int exitCode;
        std::string out;
        std::vector<std::string> err;  // parts of standard error
    };
    const Case cases[] = {
        {{"co.uk", "github.io", "example.co.uk"},
         1,
         "",
         {"co.uk is refused: \"co.uk\" is a public suffix", "github.io is refused: \"github.io\" is a public suffix"}},
        {{"[]"}, 1, "", {"[] is refused: \"[]\" names no host", "was not changed"}},
        {{"::ffff:1.2.3.0/120", "[::1]"}, 0, "kept: 1.2.3.0/24\nkept: ::1\n", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"keep", "add"};
        args.insert(args.end(), c.sites.begin(), c.sites.end());
        const auto r = run(args);
        SCOPED_TRACE(c.sites.front());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, c.out);
        // A refused site is answered with its reason, not with the general help on how to call the
        // command.
        EXPECT_EQ(r.err.find("usage"), std::string::npos) << r.err;
        for (const auto& part : c.err)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    }
    EXPECT_EQ(SettingsFile(settingsPath).stringListForKey("KeepList"), (std::vector<std::string>{"1.2.3.0/24", "::1"}));

    // A folder this user cannot write in: the write fails, and nothing was "kept".
    const std::string folder = config + "/co.quillmere";
    const bool root = ::geteuid() == 0;
    if (root) {
        giveVolumeToNobody();
        // With root as owner and mode 0755, nobody can still read the existing list but cannot
        // create or replace files in the folder, so the failure comes from the write and not from
        // the read.
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const std::vector<std::string> add = {"keep", "add", "example.org"};
    const auto r = root ? runAsNobody(add) : run(add);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "") << "told as kept before it was stored";
    EXPECT_NE(r.err.find("could not write"), std::string::npos) << r.err;
    ::chmod(folder.c_str(), 0755);
    // The failed write must also leave the earlier list whole, without example.org and not cut
    // short.
    EXPECT_EQ(SettingsFile(settingsPath).stringListForKey("KeepList"), (std::vector<std::string>{"1.2.3.0/24", "::1"}));
}

} // namespace
} // namespace sweepora
