/*
 * Registers and unregisters a helper as an XDG autostart entry and checks the text that lands on
 * disk. A login item is a desktop file named after the identifier, so enabling writes the file and
 * disabling deletes it. The Exec line carries most of the risk, so it is tested twice: against
 * literal expected text, and by a small parser that turns it back into words to compare with the
 * program and arguments that went in. The remaining tests cover refused input, folders that cannot
 * be written, and the choice of the autostart folder.
 */
#include "core/system/LoginItems.h"
#include "support/TempVolume.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace sweepora {
namespace {

// Becomes the file name of the entry, with ".desktop" added, so the expected path in the first
// test repeats it.
constexpr const char* identifier = "co.quillmere.SweeporaHelper";

TEST(LoginItems, EntryWrittenAndRemoved)
{
    test::TempVolume v;
    const std::string dir = v.root() + "/config/autostart";
    // The test has not made the autostart folder, so enabling has to create it.
    XdgAutostartLoginItems items("/opt/sweepora/bin/SweeporaHelper", dir);
    const std::string entry = dir + "/co.quillmere.SweeporaHelper.desktop";
    EXPECT_EQ(items.entryPath(identifier), entry);

    ASSERT_TRUE(items.setLoginItemEnabled(identifier, true));
    const std::string text = test::readAll(entry);
    // The group header may be the first line of the file and is searched without a leading
    // newline; the keys below have one, which pins them to the start of a line.
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=/opt/sweepora/bin/SweeporaHelper\n"), std::string::npos);
    EXPECT_FALSE(test::exists(entry + ".tmp"));

    ASSERT_TRUE(items.setLoginItemEnabled(identifier, true)) << "registering again renews the entry";
    ASSERT_TRUE(items.setLoginItemEnabled(identifier, false));
    EXPECT_FALSE(test::exists(entry));
    EXPECT_TRUE(items.setLoginItemEnabled(identifier, false)) << "nothing registered is not a failure";
}

TEST(LoginItems, ExecLineQuoting)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    // The dollar case has two layers. The C++ literal stands for two backslashes in the file;
    // reading the string value halves them to one, and that one escapes the dollar inside the
    // quoted word. A percent sign starts a field code in Exec, so a literal one is doubled, which
    // needs no quotes.
    for (const Case& c : {Case{"/usr/bin/SweeporaHelper", "Exec=/usr/bin/SweeporaHelper\n"},
                          Case{"/home/a b/SweeporaHelper", "Exec=\"/home/a b/SweeporaHelper\"\n"},
                          Case{"/x/$HOME/h", "Exec=\"/x/\\\\$HOME/h\"\n"},
                          Case{"/x/100%/h", "Exec=/x/100%%/h\n"}}) {
        const std::string text = XdgAutostartLoginItems::desktopEntry(c.program);
        EXPECT_NE(text.find(c.exec), std::string::npos) << c.program << "\n" << text;
    }
    // A newline would end the Exec line and let the rest of the path pass as a second key, so the
    // whole entry is refused with an empty text.
    EXPECT_EQ(XdgAutostartLoginItems::desktopEntry("/bad\nExec=/bin/rm"), "");
}

// The Exec line read back as a desktop reads it: the string value unescaped, then split into
// words, double-quoted words with their backslash escapes, and "%%" as "%".
std::vector<std::string> execWords(const std::string& entry)
{
    const auto start = entry.find("\nExec=");
    if (start == std::string::npos)
        return {};
    // Six is the length of "\nExec=", and the search for the line's end starts one past the match
    // so that it does not find the newline the match begins with.
    const std::string raw = entry.substr(start + 6, entry.find('\n', start + 1) - start - 6);
    std::string value;
    // First layer: a pair of backslashes becomes one. A single backslash before another character
    // stays, for the word pass to interpret.
    for (std::size_t i = 0; i < raw.size(); ++i)
        value += (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') ? raw[++i] : raw[i];
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from word being empty, so that "" yields an empty word while a run of
    // spaces yields none.
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Tested before the quote branch, so an escaped quote joins the word instead of closing
        // it.
        if (quoted && c == '\\' && i + 1 < value.size()) {
            word += value[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            word += value[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space behind it to push it.
    if (inWord)
        words.push_back(word);
    return words;
}

TEST(LoginItems, TheEntryStartsTheHelperForTheSameVolumeAndLogin)
{
    for (const std::string root : {"/Volumes/Macintosh HD", "/tmp/it's \"quoted\"", "/x/$HOME/`id`/;rm", "/p/100%",
                                   "/back\\slash", "/plain", "/tab\there"}) {
        // The first word is passed as the program and the others as its arguments; the parser must
        // give back the same five, whatever the root contains.
        const std::vector<std::string> words = {"/opt/sweepora/bin/SweeporaHelper", "--root", root, "--user", "alice"};
        const std::string text =
            XdgAutostartLoginItems::desktopEntry(words[0], {words.begin() + 1, words.end()});
        EXPECT_EQ(execWords(text), words) << text;
    }
    EXPECT_EQ(XdgAutostartLoginItems::desktopEntry("/usr/bin/SweeporaHelper", {"--root", "/a\nExec=/bin/rm"}), "");
    // An empty argument must survive as a word of its own, or --user would be left without its
    // value.
    EXPECT_EQ(execWords(XdgAutostartLoginItems::desktopEntry("/h", {"--user", ""})),
              (std::vector<std::string>{"/h", "--user", ""}));

    test::TempVolume v;
    XdgAutostartLoginItems items("/usr/bin/SweeporaHelper", v.root() + "/autostart", {"--root", "/Volumes/A B"});
    ASSERT_TRUE(items.setLoginItemEnabled(identifier, true));
    EXPECT_EQ(execWords(test::readAll(items.entryPath(identifier))),
              (std::vector<std::string>{"/usr/bin/SweeporaHelper", "--root", "/Volumes/A B"}));
}

TEST(LoginItems, FailuresAreReported)
{
    test::TempVolume v;
    // A regular file stands where a parent folder is needed, so the autostart folder cannot be
    // made, even by root.
    const std::string blocker = v.write("/config", "a file where the folder should be");
    XdgAutostartLoginItems items("/usr/bin/SweeporaHelper", blocker + "/autostart");
    EXPECT_FALSE(items.setLoginItemEnabled(identifier, true));
    EXPECT_FALSE(items.setLoginItemEnabled("../escape", true));

    // Root is not held back by mode bits. For other users, deleting a file needs write permission
    // on its folder, so mode 0500 makes disabling fail while the entry is still there; 0700 then
    // lets the volume be cleaned up.
    if (::geteuid() != 0) {
        const std::string dir = v.mkdir("/locked/autostart");
        XdgAutostartLoginItems locked("/usr/bin/SweeporaHelper", dir);
        ASSERT_TRUE(locked.setLoginItemEnabled(identifier, true));
        ::chmod(dir.c_str(), 0500);
        EXPECT_FALSE(locked.setLoginItemEnabled(identifier, false));
        ::chmod(dir.c_str(), 0700);
    }
}

TEST(LoginItems, AutostartFolderFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards saved serves just
    // to tell an unset variable from an empty one.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
    EXPECT_EQ(XdgAutostartLoginItems::defaultAutostartDirectory(), "/tmp/cfg-home/autostart");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // XDG paths have to be absolute, so the relative value is ignored and the default below HOME
    // applies.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(XdgAutostartLoginItems::defaultAutostartDirectory(), std::string(home) + "/.config/autostart");
    }
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace sweepora
