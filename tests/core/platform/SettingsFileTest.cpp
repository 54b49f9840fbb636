#include "core/platform/SettingsFile.h"

#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
    std::string path = volume.root() + "/config/co.quillmere/Sweepora.conf";
};

TEST_F(SettingsFileTest, ReadsWhatQSettingsWrites)
{
    volume.write(path, std::string(kDesktopFile) +
                           "[General]\nignored=1\n");  // only the first [General] is the settings' own
    SettingsFile file(path);
    EXPECT_EQ(file.boolForKey("IsDockIcon"), false);
    EXPECT_EQ(file.boolForKey("kIsRunOnStart"), true);
    EXPECT_EQ(file.boolForKey("RealTimeScanONOFF"), std::nullopt);
    EXPECT_EQ(file.dataForKey("SaveDirectory"), std::string("/Users/tester\0\x01\x02", 16));
    EXPECT_EQ(file.dataForKey("geometry"), std::nullopt) << "a key of another section is not a top-level key";

    struct Case {
        const char* line;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {"KeepList=example.com", {"example.com"}},
        {"KeepList=example.com, 127.0.0.1, 10.0.0.0/8", {"example.com", "127.0.0.1", "10.0.0.0/8"}},
        {"KeepList=@Invalid()", {}},
        {"KeepList=\"a,b\", \" c \", d\\\\e", {"a,b", " c ", "d\\e"}},
        {"KeepList=@@at", {"@at"}},
        {"KeepList = spaced.example ", {"spaced.example"}},
    };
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
    expected.insert(expected.find("\n\n[Window]") + 1, "KeepList=example.com, ::1\n");
    EXPECT_EQ(readAll(path), expected);

    file.setStringList("KeepList", {"one.example"});
    file.setStringList("KeepList", {});
    EXPECT_EQ(file.stringListForKey("KeepList"), std::vector<std::string>{});
    EXPECT_NE(readAll(path).find("KeepList=@Invalid()\n"), std::string::npos);
    file.removeObjectForKey("KeepList");
    EXPECT_EQ(readAll(path), kDesktopFile);
    EXPECT_FALSE(test::exists(path + ".lock")) << "the lock is let go";

    // Texts that need quotes or escapes come back as they went.
    const std::vector<std::string> odd{"a,b", " c ", "@d", "e\"f\\g", "tab\there"};
    file.setStringList("Odd", odd);
    EXPECT_EQ(file.stringListForKey("Odd"), odd);
    file.setData("Bytes", std::string("\0\x7f\xff" "0a", 5));
    EXPECT_EQ(file.dataForKey("Bytes"), std::string("\0\x7f\xff" "0a", 5));
}

TEST_F(SettingsFileTest, AFileThatIsNotThereYetIsMadeWithItsFolders)
{
    SettingsFile file(path);
    EXPECT_EQ(file.stringListForKey("KeepList"), std::vector<std::string>{});
    file.setBool("IsDockIcon", true);
    ASSERT_TRUE(file.lastWriteSucceeded());
    EXPECT_EQ(readAll(path), "[General]\nIsDockIcon=true\n");
}

TEST_F(SettingsFileTest, ALockHeldByAnotherProgramLeavesTheFileAsItWas)
{
    volume.write(path, kDesktopFile);
    volume.write(path + ".lock", "4242\nsweepora\nhost\n");
    SettingsFile file(path);
    file.setStringList("KeepList", {"example.com"});
    EXPECT_FALSE(file.lastWriteSucceeded());
    EXPECT_EQ(readAll(path), kDesktopFile);
    EXPECT_TRUE(test::exists(path + ".lock")) << "another program's lock is not taken away";
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be, and a file over the size read in full.
    std::filesystem::create_directories(path);
    SettingsFile folder(path);
    folder.setStringList("KeepList", {"example.com"});
    EXPECT_FALSE(folder.lastWriteSucceeded());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove(path);

    const std::string huge = "[General]\nother=" + std::string(5u << 20, 'x') + "\n";
    volume.write(path, huge);
    SettingsFile file(path);
    file.setStringList("KeepList", {"example.com"});
    EXPECT_FALSE(file.lastWriteSucceeded());
    EXPECT_EQ(std::filesystem::file_size(path), huge.size());
}

TEST(SettingsFile, DesktopPathFollowsTheConfigFolder)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
    EXPECT_EQ(SettingsFile::desktopSettingsPath(), "/tmp/somewhere/co.quillmere/Sweepora.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(SettingsFile::desktopSettingsPath(), home + "/.config/co.quillmere/Sweepora.conf");
    if (saved)
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace sweepora
