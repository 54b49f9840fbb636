// `sweepora` with no command starts the window program in its own place. The real sweepora
// runs from a folder of its own (an install's bin/), with a stand-in window program that writes
// down its arguments and process id, put beside it, in the install's libexec/sweepora, or only
// on PATH.

#include "support/TempVolume.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace sweepora {
namespace {

namespace fs = std::filesystem;

struct Launch {
    pid_t pid = 0;
    int exitCode = -1;
    std::string err;
};

class WindowLaunch : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix_ = volume_.mkdir(volume_.root() + "/prefix");
        volume_.mkdir(prefix_ + "/bin");
        fs::copy_file(SWEEPORA_BIN, prefix_ + "/bin/sweepora");
    }

    // A stand-in window at `path` that writes its label and process id, then its arguments one
    // a line, and exits 7, so that its status coming back shows the program was replaced, not
    // spawned.
    void putWindow(const std::string& path, const std::string& label) const
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\necho " << label << " $$ > '" << started() << "'\nprintf '%s\\n' \"$@\" >> '"
                            << started() << "'\nexit 7\n";
        ::chmod(path.c_str(), 0755);
    }

    [[nodiscard]] std::string started() const { return volume_.root() + "/started"; }

    // The copied sweepora with the arguments; PATH holds `pathFolder` first when given.
    [[nodiscard]] Launch run(std::vector<std::string> args, const std::string& pathFolder = {}) const
    {
        args.insert(args.begin(), prefix_ + "/bin/sweepora");
        std::vector<char*> argv;
        for (auto& word : args)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("PATH=", 0) != 0)
                envStrings.emplace_back(*e);
        const char* path = std::getenv("PATH");
        envStrings.push_back("PATH=" + (pathFolder.empty() ? "" : pathFolder + ":") + (path ? path : "/usr/bin:/bin"));
        std::vector<char*> envp;
        for (auto& entry : envStrings)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const std::string errPath = volume_.root() + "/sweepora.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Launch out;
        const int spawned = posix_spawn(&out.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return out;
        int status = 0;
        ::waitpid(out.pid, &status, 0);
        out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        out.err = test::readAll(errPath);
        return out;
    }

    test::TempVolume volume_;
    std::string prefix_;
};

// Where the window program is, and which one starts: beside sweepora first, then in the
// install's libexec/sweepora; a folder by its name beside it is passed over.
TEST_F(WindowLaunch, TheWindowBesideSweeporaOrInTheInstallsLibexecTakesItsPlace)
{
    struct Case {
        const char* name;
        bool beside;         // a window program beside sweepora
        bool besideUnusable;  // a folder by that name beside it instead
        bool inLibexec;
        const char* expected;  // the place whose program starts, below the prefix
    };
    const Case cases[] = {
        {"beside only", true, false, false, "bin"},
        {"beside and in libexec", true, false, true, "bin"},
        {"in libexec only", false, false, true, "libexec/sweepora"},
        {"a folder beside, the program in libexec", false, true, true, "libexec/sweepora"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefix_ + "/libexec");
        fs::remove_all(prefix_ + "/bin/sweepora-window");
        fs::remove(started());
        if (c.beside)
            putWindow(prefix_ + "/bin/sweepora-window", "bin");
        if (c.besideUnusable)
            fs::create_directory(prefix_ + "/bin/sweepora-window");
        if (c.inLibexec)
            putWindow(prefix_ + "/libexec/sweepora/sweepora-window", "libexec/sweepora");

        const Launch r = run({"--root", volume_.root(), "--user=tester", "--layout", "mac", "--home", "/nowhere"});
        EXPECT_EQ(r.exitCode, 7) << r.err;
        // That one, in the same process, with the arguments as they were given.
        EXPECT_EQ(test::readAll(started()), std::string(c.expected) + " " + std::to_string(r.pid) + "\n--root\n" +
                                                volume_.root() + "\n--user=tester\n--layout\nmac\n--home\n/nowhere\n");
    }
}

// No window program where it belongs: a clear error that says what to install, and none on PATH
// is started in its place. Bad options are refused before anything is started.
TEST_F(WindowLaunch, AMissingWindowIsAnErrorAndPathIsNotSearched)
{
    const std::string elsewhere = volume_.mkdir(volume_.root() + "/elsewhere");
    putWindow(elsewhere + "/sweepora-window", "path");
    const Launch missing = run({"--root", volume_.root()}, elsewhere);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(test::exists(started()));
    EXPECT_NE(missing.err.find("sweepora-window is not installed"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find(prefix_ + "/bin/sweepora-window"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("install the sweepora package"), std::string::npos) << missing.err;

    putWindow(prefix_ + "/bin/sweepora-window", "bin");
    const Launch badLayout = run({"--layout", "windows"});
    EXPECT_EQ(badLayout.exitCode, 1);
    EXPECT_FALSE(test::exists(started()));
}

} // namespace
} // namespace sweepora
