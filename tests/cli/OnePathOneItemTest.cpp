// On the demo volume every path is one item's alone: the System's caches leave out what the
// browsers', Mail's and Flash's items hold, so the items' sizes add up to the bytes on disk,
// and a clean with Chrome and Firefox unticked leaves their caches as they were.

#include "cli/support/RunProgram.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

// Every file below the paths (a file or a link counts itself), each once, and its bytes on disk.
std::int64_t bytesOnDisk(const std::set<std::string>& paths)
{
    std::set<std::string> files;
    for (const auto& path : paths) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            files.insert(path);
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator(); ++it)
            if (!it->is_directory() || it->is_symlink())
                files.insert(it->path().string());
    }
    std::int64_t bytes = 0;
    for (const auto& file : files) {
        struct stat st {};
        if (lstat(file.c_str(), &st) == 0)
            bytes += static_cast<std::int64_t>(st.st_blocks) * 512;
    }
    return bytes;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> contents(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file())
            out[it->path().string()] = test::readAll(it->path().string());
    return out;
}

struct Demo {
    test::TempVolume v{"demo"};
    Demo()
    {
        const auto r = test::writeDemoVolume(v);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
};

TEST(OnePathOneItem, TheItemsOfTheDemoVolumeAddUpToTheBytesOnDisk)
{
    const Demo d;
    const auto r = test::runSweepora({"scan", "--root", d.v.root(), "--user", "demo", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto categories = nlohmann::json::parse(r.out);

    std::map<std::string, std::string> owner;  // path -> "category/item"
    std::set<std::string> paths;
    std::int64_t itemBytes = 0;
    for (const auto& category : categories) {
        // Its rows name the extensions' folders and the preference files of other items, and
        // have no sizes.
        if (!category.contains("List") || category["Name"] == "Browser Extensions")
            continue;
        for (const auto& item : category["List"]) {
            const std::string who = category["Name"].get<std::string>() + "/" + item["NameText"].get<std::string>();
            std::vector<std::string> listed;
            for (const char* key : {"AllList", "RewrittenFiles"})
                if (item.contains(key))
                    for (const auto& path : item[key])
                        listed.push_back(path.get<std::string>());
            if (!listed.empty() && item.contains("bytes"))
                itemBytes += item["bytes"].get<std::int64_t>();
            for (const auto& path : listed) {
                const auto [at, added] = owner.emplace(path, who);
                EXPECT_TRUE(added || at->second == who) << path << " in " << at->second << " and " << who;
                paths.insert(path);
            }
        }
    }
    for (const auto& path : paths)
        for (const auto& other : paths)
            EXPECT_FALSE(other.starts_with(path + "/")) << other << " (" << owner[other] << ") lies in " << path << " ("
                                                        << owner[path] << ")";
    EXPECT_EQ(owner.at(d.v.home("Library/Caches/com.spotify.client")), "System/System Cache Files");
    EXPECT_EQ(owner.at(d.v.home("Library/Caches/Google/Chrome")), "Chrome/Browser Caches");
    EXPECT_EQ(owner.at(d.v.home("Library/Containers/com.apple.mail/Data/Library/Caches")), "Mail/Mail Cache Files");
    EXPECT_EQ(itemBytes, bytesOnDisk(paths));
}

TEST(OnePathOneItem, ACleanWithChromeAndFirefoxUntickedKeepsTheirCaches)
{
    const Demo d;
    const std::string chrome = d.v.home("Library/Caches/Google/Chrome");
    const std::string firefox = d.v.home("Library/Caches/Firefox");
    const std::string updates = d.v.home("Library/Caches/Mozilla");
    const auto before = std::vector{contents(chrome), contents(firefox), contents(updates)};
    ASSERT_FALSE(before[0].empty());
    ASSERT_FALSE(before[1].empty());

    const auto r = test::runSweepora(
        {"clean", "--root", d.v.root(), "--user", "demo", "--yes", "--unselect", "Chrome", "--unselect", "Firefox"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto after = std::vector{contents(chrome), contents(firefox), contents(updates)};
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].size(), before[i].size());
        for (const auto& [path, bytes] : before[i])
            EXPECT_TRUE(test::sameBytes(after[i].at(path), bytes)) << path;
    }
    EXPECT_FALSE(test::exists(d.v.home("Library/Caches/com.spotify.client"))) << "the System's own caches went";
    EXPECT_FALSE(test::exists(d.v.home("Library/Caches/com.apple.Safari"))) << "so did Safari's, ticked";
}

} // namespace
} // namespace sweepora
