/*
 * Checks that the demo-volume command fills a new or an empty folder and refuses other targets
 * without writing. The refusals run first against one shared volume, whose whole content is
 * compared afterwards; only then do the accepted folders get written.
 */
#include "cli/support/RunProgram.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

// Every entry below a folder, links not followed: a folder, a link's target or a file's content.
std::map<std::string, std::string> contents(const std::string& root)
{
    // Holding the full content of files and the targets of links makes an overwrite of equal
    // length visible too.
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out[entry.path().string()] = entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path()).string()
                                     : entry.is_directory() ? "folder"
                                                            : test::readAll(entry.path().string());
    return out;
}

TEST(DemoVolumeCommand, WritesOnlyIntoANewOrAnEmptyFolder)
{
    test::TempVolume v("demo");
    const std::string full = v.root() + "/full";
    const std::string notes = v.write(full + "/Documents/Notes.txt", "my own notes");
    const std::string file = v.write(v.root() + "/file", "a file");
    const std::string empty = v.mkdir(v.root() + "/empty");
    // The link leads to an empty folder, which is accepted under its own name, so the refusal can
    // only come from the link. With a trailing slash the system resolves the link, and that form
    // must be refused as well.
    const std::string link = v.root() + "/link";
    fs::create_directory_symlink(empty, link);
    const auto before = contents(v.root());

    for (const auto& [dir, why] : std::vector<std::pair<std::string, std::string>>{
             {full, "exists and is not empty"},
             {file, "exists and is not a folder"},
             {link, "is a symbolic link"},
             {link + "/", "is a symbolic link"}}) {
        const auto r = test::runSweepora({"demo-volume", dir, "--user", "demo"});
        EXPECT_EQ(r.exitCode, 1) << dir;
        EXPECT_EQ(r.err, "sweepora demo-volume: " + dir + " " + why + "; nothing was written\n");
    }
    EXPECT_EQ(contents(v.root()), before);

    // The second folder does not exist and neither does its parent, so both must be created.
    for (const std::string& dir : {empty, v.root() + "/new/volume"}) {
        const auto r = test::runSweepora({"demo-volume", dir, "--user", "demo"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(test::exists(dir + "/Users/demo/Library/Safari/History.db")) << dir;
    }
    EXPECT_EQ(test::readAll(notes), "my own notes");
}

} // namespace
} // namespace sweepora
