// SweeporaHelper, as started at login: it knows whether the application of its volume runs by
// the lock that application holds for its whole run, never by whether a socket answers. The
// real helper runs from a folder of its own, beside a stand-in "sweepora" that writes down the
// arguments it was started with; this test process adopts what the helper starts, so it sees
// whether anything was started at all.

#include "core/system/InstanceChannel.h"
#include "core/volume/VolumeChoice.h"
#include "support/TempVolume.h"

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace sweepora {
namespace {

namespace fs = std::filesystem;

class LoginHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The helper's child outlives the helper; it comes back to this process to be waited for.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        bin_ = volume_.mkdir(volume_.root() + "/bin");
        fs::copy_file(SWEEPORA_HELPER_BIN, bin_ + "/SweeporaHelper");
        std::ofstream(bin_ + "/sweepora") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << started() << "'\n";
        ::chmod((bin_ + "/sweepora").c_str(), 0755);
        for (const char* folder : {"/run", "/home", "/state"})
            ::mkdir((volume_.root() + folder).c_str(), 0700);
        set("XDG_RUNTIME_DIR", volume_.root() + "/run");
        set("HOME", volume_.root() + "/home");
        set("XDG_STATE_HOME", volume_.root() + "/state");
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    void set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // The volume as the helper chooses it from its options, with this process's environment.
    [[nodiscard]] Volume volume() const
    {
        std::vector<std::string> warnings;
        return chooseVolume({volume_.root(), volume_.volume().user(), Layout::MacVolume, {}}, warnings);
    }
    [[nodiscard]] std::string socketPath() const { return instanceSocketPath(volume()); }
    [[nodiscard]] std::string started() const { return volume_.root() + "/started"; }

    struct Run {
        int exitCode = -1;
        std::string err;
        bool startedSomething = false;  // a process the helper started, waited for here
    };

    // Runs the helper for this volume until it ends, then waits for whatever it started.
    [[nodiscard]] Run runHelper() const
    {
        std::vector<std::string> words = {bin_ + "/SweeporaHelper", "--root", volume_.root(), "--user",
                                          volume_.volume().user(), "--layout", "mac"};
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string errPath = volume_.root() + "/helper.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Run run;
        pid_t helper = 0;
        const int spawned = posix_spawn(&helper, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return run;
        int status = 0;
        ::waitpid(helper, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.err = test::readAll(errPath);
        // The helper has ended, so anything it started is this process's child by now.
        for (;;) {
            const pid_t child = ::waitpid(-1, &status, 0);
            if (child > 0) {
                run.startedSomething = true;
                continue;
            }
            if (errno != EINTR)
                break;
        }
        return run;
    }

    test::TempVolume volume_;
    std::string bin_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A socket file left behind by a program that ended: it is there, nothing listens.
void leaveSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST_F(LoginHelper, AHeldLockMeansTheApplicationRunsWhateverItsSocketDoes)
{
    const std::string path = socketPath();
    ASSERT_FALSE(path.empty());
    const auto lock = InstanceLock::tryAcquire(path);
    ASSERT_TRUE(lock);
    struct Case {
        const char* socket;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"no socket (the application is still starting)", [] {}},
        {"a socket nothing listens on", [&] { leaveSocket(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.socket);
        c.make();
        const Run run = runHelper();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(run.startedSomething) << "a second application was started";
        EXPECT_FALSE(test::exists(started()));
    }
}

TEST_F(LoginHelper, AFreeLockStartsTheApplicationOfItsVolume)
{
    leaveSocket(socketPath());  // left by an application that ended: it does not count
    const Run run = runHelper();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.startedSomething);
    std::string expected;
    for (const auto& word : volumeArguments(volume()))
        expected += word + "\n";
    EXPECT_EQ(test::readAll(started()), expected);
    EXPECT_TRUE(InstanceLock::tryAcquire(socketPath())) << "the helper holds no lock of its own";
}

// Without a folder only this user can reach, the helper cannot know whether the application
// runs: it says so and starts nothing, rather than a second application.
TEST_F(LoginHelper, WithoutAPrivateFolderNothingIsStarted)
{
    ::chmod((volume_.root() + "/run").c_str(), 0777);
    ::mkdir((volume_.root() + "/state/sweepora").c_str(), 0700);
    ::chmod((volume_.root() + "/state/sweepora").c_str(), 0777);
    const Run run = runHelper();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("not starting"), std::string::npos) << run.err;
    EXPECT_FALSE(run.startedSomething);
    EXPECT_FALSE(test::exists(started()));
}

} // namespace
} // namespace sweepora
