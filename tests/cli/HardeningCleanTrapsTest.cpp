// A whole `sweepora clean --yes` on a demo volume laid with traps: links from every cleaned
// place to precious files outside the home, names with newlines and invalid UTF-8, an
// unreadable folder. Only what the dry run names may go; every other entry keeps its bytes.
#include "core/browsers/BrowserModel.h"
#include "cli/ScanOutput.h"
#include "cli/support/RunProgram.h"
#include "core/system/Workspace.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string kind;  // "dir", "link -> target" or the file's content
    std::int64_t bytes = 0;
    bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;

// Every entry below a folder, links not followed, with its content.
Listing listing(const std::string& root)
{
    Listing out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0)
            continue;
        Entry e;
        if (S_ISDIR(st.st_mode))
            e.kind = "dir";
        else if (S_ISLNK(st.st_mode))
            e.kind = "link -> " + fs::read_symlink(it->path()).string();
        else
            e.kind = test::readAll(it->path().string());
        e.bytes = S_ISREG(st.st_mode) ? st.st_size : 0;
        out[it->path().string()] = e;
    }
    return out;
}

bool below(const std::string& path, const std::string& top)
{
    return path == top || path.starts_with(top + "/");
}

TEST(HardeningCleanTraps, AFullCleanRemovesNothingOutsideWhatTheDryRunNames)
{
    test::TempVolume v("demo");
    const auto made = test::writeDemoVolume(v);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    const std::string outside = v.mkdir("/Outside");
    v.write("/Outside/keep.txt", "precious");
    v.writeSized("/Outside/big", 300'000);
    const std::string document = v.write("Documents/thesis.txt", "years of work");
    // Links from each cleaned place to what must stay.
    for (const char* link : {".Trash/link to outside", "Library/Caches/com.spotify.client/escape",
                             "Library/Logs/DiagnosticReports/escape", "Library/Caches/Google/Chrome/Default/Cache/out"})
        fs::create_symlink(outside, v.home(link));
    fs::create_symlink(document, v.home(".Trash/thesis alias"));
    fs::create_symlink(v.system("/Outside/keep.txt"), v.home("Library/Caches/com.apple.Safari/Cache.db-link"));
    v.write(std::string(".Trash/two\nlines \xff\xfe.txt"), "odd");
    v.write(std::string("Library/Caches/new\nline\xc3\x28/blob"), "odd");
    v.write("Library/Safari/keep\nme.plist", "kept: not ticked");

    const Listing before = listing(v.root());
    const std::vector<std::string> clean = {"clean", "--root", v.root(), "--user", "demo", "--yes"};
    auto dryArgs = clean;
    dryArgs.push_back("--dry-run");
    const auto dry = test::runSweepora(dryArgs);
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    ASSERT_EQ(listing(v.root()), before) << "the dry run removed something";
    // The dry run prints names made safe for a terminal; paths are compared in that form.
    std::vector<std::string> named, rewritten;
    std::istringstream lines(dry.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("rewrite: "))  // "rewrite: PATH (how)": it changes, and stays
            rewritten.push_back(line.substr(9, line.rfind(" (") - 9));
        else if (!line.starts_with("history: "))
            named.push_back(line);
    }
    ASSERT_FALSE(named.empty());

    const auto r = test::runSweepora(clean);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Listing after = listing(v.root());

    std::int64_t strayFiles = 0, strayBytes = 0;
    for (const auto& [path, entry] : before) {
        const auto now = after.find(path);
        const bool named_ = std::any_of(named.begin(), named.end(),
                                        [&, p = cli::printableText(path)](const auto& n) { return below(p, n); });
        const bool session = path.ends_with("/Default/Current Session") || path.ends_with("/Default/Current Tabs");
        const bool database = path.ends_with("History.db") || path.ends_with("/History") ||
                              path.ends_with("places.sqlite") || path.find(".sqlite-") != std::string::npos ||
                              path.ends_with("-journal") || path.ends_with("-wal") || path.ends_with("-shm");
        const bool rewrite = std::find(rewritten.begin(), rewritten.end(), cli::printableText(path)) != rewritten.end();
        if (named_ || session || (rewrite && now != after.end()) || (database && now != after.end()))
            continue;  // may go (or, for a history database, change its rows)
        if (now == after.end() || now->second != entry) {
            ++strayFiles;
            strayBytes += entry.bytes;
            ADD_FAILURE() << "changed outside the selection: " << path;
        }
    }
    EXPECT_EQ(strayFiles, 0);
    EXPECT_EQ(strayBytes, 0);
    RecordProperty("filesOutsideTheSelectionRemoved", std::to_string(strayFiles));
    RecordProperty("bytesOutsideTheSelectionRemoved", std::to_string(strayBytes));
    // The trapped places themselves were cleaned.
    EXPECT_FALSE(test::exists(v.home(".Trash/link to outside")));
    EXPECT_FALSE(test::exists(v.home(std::string(".Trash/two\nlines \xff\xfe.txt"))));
    EXPECT_EQ(test::readAll(v.system("/Outside/keep.txt")), "precious");
    EXPECT_EQ(test::readAll(document), "years of work");
}

} // namespace
} // namespace sweepora
