/*
 * Checks reading and writing of single keys in a settings file that a desktop application also
 * writes in QSettings' INI form. Reads go from typed lines such as booleans, byte arrays and lists
 * to optional values or lists, while writes must leave the bytes of other keys untouched. Each
 * write takes a lock beside the file, builds a new file and renames it over the old one, so the
 * tests also look at the lock, inode, owner, mode and links. Setters return nothing: their outcome
 * is read from lastWriteSucceeded right after the call. The fixture supplies a fresh path whose
 * folders do not exist until a test or a write makes them.
 */
#include "core/system/SettingsFile.h"

#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace sweepora {
namespace {

using test::readAll;

// A file as the desktop application's QSettings leaves it: booleans, a bookmark, a section.
constexpr const char* kDesktopFile = "[General]\n"
                                     "IsDockIcon=false\n"
                                     "SaveDirectory=@ByteArray(/Users/tester\\0\\x1\\x2)\n"
                                     "kIsRunOnStart=true\n"
                                     "\n"
                                     "[Window]\n"
                                     "geometry=@Rect(0 0 900 600)\n";

class SettingsFileTest : public ::testing::Test {
protected:
    test::TempVolume volume;
    // Built from volume, so volume has to be declared before it: members are initialised in order
    // of declaration.
    std::string path = volume.root() + "/config/co.quillmere/Sweepora.conf";
};

TEST_F(SettingsFileTest, ReadsWhatQSettingsWrites)
{
    volume.write(path, std::string(kDesktopFile) +
                           "[General]\nignored=1\n");  // only the first [General] is the settings' own
    SettingsFile file(path);
    EXPECT_EQ(file.boolForKey("IsDockIcon"), false);
    EXPECT_EQ(file.boolForKey("kIsRunOnStart"), true);
    // A missing key gives nullopt, which a caller can tell from a stored false.
    EXPECT_EQ(file.boolForKey("RealTimeScanONOFF"), std::nullopt);
    // The length is explicit because the value holds a zero byte that would end a plain C string:
    // 13 characters of path plus 3 bytes make 16.
    EXPECT_EQ(file.dataForKey("SaveDirectory"), std::string("/Users/tester\0\x01\x02", 16));
    EXPECT_EQ(file.dataForKey("geometry"), std::nullopt) << "a key of another section is not a top-level key";

    struct Case {
        const char* line;
        std::vector<std::string> list;
    };
    // Items are split at commas and trimmed, except inside quotes, where commas and spaces belong
    // to the text. @Invalid() is how an empty list is stored, and a doubled @ stands for a literal
    // one, since a single @ introduces a typed value. The last case shows that spaces around the
    // equals sign and at the end of the line do not count.
    const Case cases[] = {
        {"KeepList=example.com", {"example.com"}},
        {"KeepList=example.com, 127.0.0.1, 10.0.0.0/8", {"example.com", "127.0.0.1", "10.0.0.0/8"}},
        {"KeepList=@Invalid()", {}},
        {"KeepList=\"a,b\", \" c \", d\\\\e", {"a,b", " c ", "d\\e"}},
        {"KeepList=@@at", {"@at"}},
        {"KeepList = spaced.example ", {"spaced.example"}},
    };
    // The same SettingsFile object serves all cases while the file changes beneath it, so a value
    // remembered from an earlier read would fail here.
    for (const auto& c : cases) {
        volume.write(path, std::string("[General]\n") + c.line + "\n");
        EXPECT_EQ(file.stringListForKey("KeepList"), c.list) << c.line;
    }
}

TEST_F(SettingsFileTest, AWriteChangesOnlyItsOwnLine)
{
    volume.write(path, kDesktopFile);
    SettingsFile file(path);
    file.setStringList("KeepList", {"example.com", "::1"});
    ASSERT_TRUE(file.lastWriteSucceeded());
    std::string expected = kDesktopFile;
    // The match starts at the newline that ends the last key of [General]; one past it is the
    // blank line, so the new key lands at the end of its section and the blank line stays in front
    // of [Window].
    expected.insert(expected.find("\n\n[Window]") + 1, "KeepList=example.com, ::1\n");
    EXPECT_EQ(readAll(path), expected);

    // Two further writes to the same key must replace its line, not add more: after one removal
    // the file has to equal the original byte for byte.
    file.setStringList("KeepList", {"one.example"});
    file.setStringList("KeepList", {});
    EXPECT_EQ(file.stringListForKey("KeepList"), std::vector<std::string>{});
    // An emptied list stays in the file as a key with an empty value; taking the key out is
    // removeObjectForKey's job.
    EXPECT_NE(readAll(path).find("KeepList=@Invalid()\n"), std::string::npos);
    file.removeObjectForKey("KeepList");
    EXPECT_EQ(readAll(path), kDesktopFile);
    EXPECT_FALSE(test::exists(path + ".lock")) << "the lock is let go";

    // Texts that need quotes or escapes come back as they went.
    const std::vector<std::string> odd{"a,b", " c ", "@d", "e\"f\\g", "tab\there"};
    file.setStringList("Odd", odd);
    EXPECT_EQ(file.stringListForKey("Odd"), odd);
    // The literal is split after \xff because a hex escape in C++ would swallow the following 0
    // and a. The file format has the same trap: a byte written as a hex escape must not merge with
    // a hex digit after it. The five bytes are 0x00, 0x7f, 0xff, '0' and 'a'.
    file.setData("Bytes", std::string("\0\x7f\xff" "0a", 5));
    EXPECT_EQ(file.dataForKey("Bytes"), std::string("\0\x7f\xff" "0a", 5));
}

TEST_F(SettingsFileTest, AFileThatIsNotThereYetIsMadeWithItsFolders)
{
    SettingsFile file(path);
    // Reading a file that is missing is no error and gives an empty list.
    EXPECT_EQ(file.stringListForKey("KeepList"), std::vector<std::string>{});
    file.setBool("IsDockIcon", true);
    ASSERT_TRUE(file.lastWriteSucceeded());
    EXPECT_EQ(readAll(path), "[General]\nIsDockIcon=true\n");
}

TEST_F(SettingsFileTest, ALockHeldByAnotherProgramLeavesTheFileAsItWas)
{
    volume.write(path, kDesktopFile);
    // A lock is a file of the same name with ".lock" added; while it exists, a writer must give up
    // and report failure.
    volume.write(path + ".lock", "4242\nsweepora\nhost\n");
    SettingsFile file(path);
    file.setStringList("KeepList", {"example.com"});
    EXPECT_FALSE(file.lastWriteSucceeded());
    EXPECT_EQ(readAll(path), kDesktopFile);
    EXPECT_TRUE(test::exists(path + ".lock")) << "another program's lock is not taken away";
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be.
    std::filesystem::create_directories(path);
    SettingsFile folder(path);
    // A write starts from the present content. If a failed read counted as an empty file, the new
    // file would hold this one key and lose all the others.
    folder.setStringList("KeepList", {"example.com"});
    EXPECT_FALSE(folder.lastWriteSucceeded());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// A list that is there but cannot be read is an error with its reason, never an empty list
// (the lenient stringListForKey still gives none); only a file or a key that is not there is
// an empty list.
TEST_F(SettingsFileTest, AListThatCannotBeReadIsAnErrorNotAnEmptyOne)
{
    // How a case prepares the path. Text with an empty string makes nothing at all, which is the
    // "no file" case; Unreadable writes its text and then takes every permission away.
    enum class Make { Text, Folder, Fifo, Unreadable };
    struct Case {
        const char* name;
        Make make;
        std::string text;
        std::string because;  // a part of the error; "" when the list reads as empty
    };
    // The value alone is 4 MiB, 4194304 bytes, so the nine characters of "KeepList=" in front of
    // it put the line over the limit.
    const std::string longLine = "[General]\nKeepList=" + std::string(4u << 20, 'a') + "\n";
    const Case cases[] = {
        {"no file", Make::Text, "", ""},
        {"no key", Make::Text, "[General]\nIsDockIcon=true\n", ""},
        {"an empty list", Make::Text, "[General]\nKeepList=@Invalid()\n", ""},
        {"the key in another section", Make::Text, "[General]\nx=1\n\n[Window]\nKeepList=@ByteArray(a)\n", ""},
        {"a folder", Make::Folder, "", "is a folder, not a settings file"},
        {"a FIFO", Make::Fifo, "", "is not a regular file"},
        {"bytes", Make::Text, "[General]\nKeepList=@ByteArray(example.com)\n", "which is not a list of texts"},
        {"a variant", Make::Text, "[General]\nKeepList=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1\\0)\"\n",
         "which is not a list of texts"},
        {"a list holding bytes", Make::Text, "[General]\nKeepList=example.com, @ByteArray(x)\n",
         "which is not a list of texts"},
        {"its line over 4 MiB", Make::Text, longLine, "line of \"" + path + "\" is over 4 MiB"},
        {"unreadable", Make::Unreadable, "[General]\nKeepList=example.com\n", "cannot be read by this user"},
    };
    volume.mkdir(volume.root() + "/config/co.quillmere");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all rather than remove, because an earlier case may have left a folder, a FIFO or
        // a file without permissions here.
        std::filesystem::remove_all(path);
        if (c.make == Make::Unreadable && ::geteuid() == 0)
            continue;  // root reads it anyway: the command-line tests read it as another user
        // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so the
        // reader has to notice the file type without getting stuck.
        if (c.make == Make::Folder)
            std::filesystem::create_directories(path);
        else if (c.make == Make::Fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (!c.text.empty() || c.make == Make::Unreadable)
            volume.write(path, c.text);
        if (c.make == Make::Unreadable)
            std::filesystem::permissions(path, std::filesystem::perms::none);
        SettingsFile file(path);
        const StoredStringList read = file.readStringList("KeepList");
        // An empty because expects success with no items. Otherwise the error must contain the
        // given part, while the lenient getter on the same file still answers with an empty list.
        if (c.because.empty()) {
            EXPECT_TRUE(read.ok()) << read.error;
            EXPECT_EQ(read.items, std::vector<std::string>{});
            continue;
        }
        EXPECT_FALSE(read.ok());
        EXPECT_NE(read.error.find(c.because), std::string::npos) << read.error;
        EXPECT_EQ(file.stringListForKey("KeepList"), std::vector<std::string>{});
    }
}

// The size limit is one line's: a file made large by another key's value is read and written,
// and that value is copied as it was.
TEST_F(SettingsFileTest, AnotherKeysLargeValueIsReadAndKept)
{
    // At 6 MiB this line is over the 4 MiB limit, but it belongs to a key nobody asks for, so it
    // must not stop KeepList from being read.
    const std::string other = "Other=@ByteArray(" + std::string(6u << 20, 'x') + ")\n";
    volume.write(path, "[General]\n" + other + "KeepList=example.com\n\n[Window]\ngeometry=@Rect(0 0 9 6)\n");
    SettingsFile file(path);
    const StoredStringList read = file.readStringList("KeepList");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.items, std::vector<std::string>{"example.com"});

    file.setStringList("KeepList", {"example.com", "localhost"});
    ASSERT_TRUE(file.lastWriteSucceeded());
    // The changed list takes the place of its old line, and the large line in front of it is
    // carried over whole.
    EXPECT_TRUE(test::sameBytes(readAll(path), "[General]\n" + other +
                                                   "KeepList=example.com, localhost\n\n[Window]\ngeometry=@Rect(0 0 9 6)\n"));
    // A key that was not there is added at the end of [General], after KeepList and before the
    // blank line.
    file.setBool("IsDockIcon", true);
    EXPECT_TRUE(test::sameBytes(readAll(path), "[General]\n" + other +
                                                   "KeepList=example.com, localhost\nIsDockIcon=true\n\n[Window]\n"
                                                   "geometry=@Rect(0 0 9 6)\n"));
    // A line that would be over the limit is not written: it could not be read back.
    file.setStringList("KeepList", {std::string(5u << 20, 'y')});
    // The 5 MiB value is refused before the file is replaced, so the list from the earlier write
    // still reads back.
    EXPECT_FALSE(file.lastWriteSucceeded());
    EXPECT_EQ(file.stringListForKey("KeepList"), (std::vector<std::string>{"example.com", "localhost"}));
}

// The file written in the old one's place is the old one's: a write made as root (sudo) in a
// user's settings leaves them the user's, with their mode.
TEST_F(SettingsFileTest, AWriteKeepsTheOwnerGroupAndMode)
{
    volume.write(path, kDesktopFile);
    // 0640 differs from the 0600 that a newly made settings file gets, so the check below passes
    // only if the mode was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root may give a file to another user; for others the owner check compares the
        // user's own ids.
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    SettingsFile file(path);
    file.setStringList("KeepList", {"example.com"});
    ASSERT_TRUE(file.lastWriteSucceeded());
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The old file still exists while the new one is written, so the two cannot share an inode
    // number.
    EXPECT_NE(after.st_ino, before.st_ino) << "written beside and renamed over";
    // st_mode also holds the file type; the mask leaves the permission and special bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (root) {
        EXPECT_EQ(after.st_uid, 65534u);
    }
    EXPECT_EQ(file.stringListForKey("KeepList"), std::vector<std::string>{"example.com"});
}

// Root making the settings (their folder too) in a user's config folder makes them the user's.
TEST_F(SettingsFileTest, WhatRootMakesInAUsersFolderIsTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files for another user";
    // Just the config folder changes hands. The co.quillmere folder and the file in it are made by
    // the write, and must take the owner and group of the folder they are made in.
    const std::string config = volume.mkdir(volume.root() + "/config");
    ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
    SettingsFile file(path);
    file.setStringList("KeepList", {"example.com"});
    ASSERT_TRUE(file.lastWriteSucceeded());
    for (const std::string& made : {config + "/co.quillmere", path}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << made;
        EXPECT_EQ(st.st_gid, 65534u) << made;
        // What the write creates is private to its owner: 0600 for the file, 0700 for the folder.
        EXPECT_EQ(st.st_mode & 07777, made == path ? 0600u : 0700u) << made;
    }
}

// A settings file that is a link (kept in a dotfiles folder) stays a link: the write goes to
// its target, beside which the new file is made; a link to a file not there yet makes it.
TEST_F(SettingsFileTest, ALinkIsWrittenAtItsTarget)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, its text
        std::string target;
        bool targetThere;
    };
    const std::string dotfiles = volume.root() + "/dotfiles";
    // A relative link is resolved from the folder that holds it. From config/co.quillmere,
    // "../../" climbs to the volume's root; the second link lies in dotfiles, so
    // "settings/Sweepora.conf" means dotfiles/settings/Sweepora.conf. Resolving either against the
    // working directory would miss the target.
    const Case cases[] = {
        {"relative", {{path, "../../dotfiles/Sweepora.conf"}}, dotfiles + "/Sweepora.conf", true},
        {"absolute, through a second link",
         {{path, dotfiles + "/current.conf"}, {dotfiles + "/current.conf", "settings/Sweepora.conf"}},
         dotfiles + "/settings/Sweepora.conf", true},
        {"to a file not there yet", {{path, "../../dotfiles/new.conf"}}, dotfiles + "/new.conf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link itself and does not follow it, so both folders have to be
        // cleared to start a case afresh.
        std::filesystem::remove_all(volume.root() + "/config");
        std::filesystem::remove_all(dotfiles);
        volume.mkdir(volume.root() + "/config/co.quillmere");
        volume.mkdir(dotfiles + "/settings");
        if (c.targetThere) {
            volume.write(c.target, kDesktopFile);
            ASSERT_EQ(::chmod(c.target.c_str(), 0644), 0);
        }
        // create_symlink takes the link's text first and the link's own path second. The text need
        // not lead anywhere yet, so a chain can be made from its outer end.
        for (const auto& [link, text] : c.links)
            std::filesystem::create_symlink(text, link);

        SettingsFile file(path);
        file.setStringList("KeepList", {"example.com"});
        ASSERT_TRUE(file.lastWriteSucceeded());
        // A rename onto the link's path would have replaced the link with a regular file, so both
        // its type and its text are checked.
        for (const auto& [link, text] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
            EXPECT_EQ(std::filesystem::read_symlink(link).string(), text);
        }
        // Read once at the target directly and once through the links: both must see the same new
        // list.
        EXPECT_EQ(SettingsFile(c.target).stringListForKey("KeepList"), std::vector<std::string>{"example.com"});
        EXPECT_EQ(file.stringListForKey("KeepList"), std::vector<std::string>{"example.com"});
        if (c.targetThere) {
            EXPECT_NE(readAll(c.target).find("IsDockIcon=false\n"), std::string::npos) << "the other keys stay";
            EXPECT_EQ(std::filesystem::status(c.target).permissions(), static_cast<std::filesystem::perms>(0644));
        }
        // Nothing is left beside the links or the target: no temporary file, no lock.
        std::set<std::string> expected = {c.target};
        for (const auto& link : c.links)
            expected.insert(link.first);
        // Plain folders are skipped, but a link counts even if it leads to a folder. Any entry
        // that is neither a link of the case nor its target is a leftover.
        for (const auto& folder : {volume.root() + "/config", dotfiles})
            for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
                if (!e.is_directory() || e.is_symlink()) {
                    EXPECT_EQ(expected.count(e.path().string()), 1u) << e.path();
                }
    }
}

TEST(SettingsFile, DesktopPathFollowsTheConfigFolder)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // A copy, because the setenv calls below may invalidate what getenv returned.
    const std::string before = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
    EXPECT_EQ(SettingsFile::desktopSettingsPath(), "/tmp/somewhere/co.quillmere/Sweepora.conf");
    // A relative value is not a valid XDG folder, so the path falls back to .config in the home
    // folder.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(SettingsFile::desktopSettingsPath(), home + "/.config/co.quillmere/Sweepora.conf");
    // Puts the variable back for later tests in the same process; one that was unset is unset
    // again, not left empty.
    if (saved)
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace sweepora
