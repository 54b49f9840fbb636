#include "core/system/InstanceChannel.h"
#include "core/volume/VolumeChoice.h"
#include "support/TempVolume.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sweepora {
namespace {

constexpr uid_t kNobody = 65534;

// The variables the channel's folder comes from, set to folders of the test's own and put back
// afterwards: the machine's runtime folder and home never take part.
class ChannelEnvironment {
public:
    ChannelEnvironment()
    {
        set("XDG_RUNTIME_DIR", std::nullopt);
        set("HOME", v.root() + "/home");
        set("XDG_STATE_HOME", v.root() + "/state");
    }
    ~ChannelEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    ChannelEnvironment(const ChannelEnvironment&) = delete;
    ChannelEnvironment& operator=(const ChannelEnvironment&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    // A folder below the test's root with this mode (not narrowed by the umask) and owner.
    std::string folder(const std::string& relative, mode_t mode, uid_t owner = ::geteuid()) const
    {
        const std::string path = v.mkdir(v.root() + "/" + relative);
        ::chmod(path.c_str(), mode);
        if (owner != ::geteuid() && ::chown(path.c_str(), owner, owner) != 0)
            ADD_FAILURE() << "cannot give " << path << " to " << owner;
        return path;
    }

    test::TempVolume v;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The folder a channel's socket lies in; "" without one.
std::string channelFolder()
{
    const std::string path = instanceSocketPath("/Volumes/Mac", "alice");
    return path.empty() ? std::string() : path.substr(0, path.rfind('/'));
}

TEST(InstanceChannel, OneSocketPerNormalRootAndLogin)
{
    test::TempVolume v;
    ::setenv("XDG_RUNTIME_DIR", v.root().c_str(), 1);
    const std::string a = instanceSocketPath("/Volumes/Mac", "alice");
    EXPECT_EQ(a.rfind(v.root() + "/sweepora-", 0), 0u) << a;
    EXPECT_EQ(instanceSocketPath("/Volumes/Mac/", "alice"), a);
    EXPECT_EQ(instanceSocketPath("/Volumes/./Mac//", "alice"), a);
    EXPECT_EQ(instanceSocketPath("/Volumes/Other/../Mac", "alice"), a);
    EXPECT_NE(instanceSocketPath("/Volumes/Mac", "bob"), a);
    EXPECT_NE(instanceSocketPath("/Volumes/Mac2", "alice"), a);
    // The root and the login cannot be traded for each other.
    EXPECT_NE(instanceKey("/a", "b/c"), instanceKey("/a/b", "c"));
    EXPECT_EQ(instanceKey("/", "alice"), std::string("/\0alice", 7));
    ::unsetenv("XDG_RUNTIME_DIR");
}

// A start at login names the same volume as the application that switched it on, and finds
// that application by the same socket.
TEST(InstanceChannel, TheArgumentsOfAVolumeNameItAgain)
{
    test::TempVolume v;
    ::setenv("XDG_RUNTIME_DIR", v.root().c_str(), 1);
    const Volume system("/", "alice");
    EXPECT_EQ(volumeArguments(system), (std::vector<std::string>{"--root", "/", "--user", "alice", "--layout", "mac"}))
        << "the running system's root is \"/\", never an empty word";
    const Volume mac("/Volumes/Mac", "alice");
    EXPECT_EQ(volumeArguments(mac),
              (std::vector<std::string>{"--root", "/Volumes/Mac", "--user", "alice", "--layout", "mac"}));
    const Volume home = Volume::linuxHome("/", "/home/alice", "alice");
    EXPECT_EQ(volumeArguments(home),
              (std::vector<std::string>{"--root", "/", "--user", "alice", "--layout", "linux", "--home", "/home/alice"}));

    for (const Volume* volume : {&system, &mac, &home}) {
        std::vector<std::string> warnings;
        const auto words = volumeArguments(*volume);
        VolumeChoice again{words[1], words[3], layoutNamed(words[5]), {}};
        if (words.size() > 6)
            again.home = words[7];
        EXPECT_EQ(instanceSocketPath(chooseVolume(again, warnings)), instanceSocketPath(*volume)) << words[1];
    }
    EXPECT_EQ(instanceSocketPath(system), instanceSocketPath("/", "alice"));
    EXPECT_NE(instanceSocketPath(home), instanceSocketPath(Volume("/home/alice", "alice")))
        << "a Linux home and a macOS volume rooted at the same folder are two volumes";
    EXPECT_NE(instanceSocketPath(home), instanceSocketPath(Volume::linuxHome("/", "/home/other", "alice")));
    ::unsetenv("XDG_RUNTIME_DIR");
}

// A folder someone else could have made or can reach is never the channel's: $XDG_RUNTIME_DIR
// is taken only when it is this user's own with no access for anyone else, and the folder in
// the user's state home takes its place.
TEST(InstanceChannel, TheRuntimeFolderIsTakenOnlyWhenItIsPrivate)
{
    struct Case {
        const char* what;
        std::function<std::string(ChannelEnvironment&)> runtime;
        bool taken;
        bool asRoot = false;  // needs another owner's folder
    };
    const Case cases[] = {
        {"this user's, private", [](ChannelEnvironment& e) { return e.folder("run", 0700); }, true},
        {"open to everyone", [](ChannelEnvironment& e) { return e.folder("run", 0777); }, false},
        {"open to the group", [](ChannelEnvironment& e) { return e.folder("run", 0750); }, false},
        {"another user's", [](ChannelEnvironment& e) { return e.folder("run", 0700, kNobody); }, false, true},
        {"a link to a private folder",
         [](ChannelEnvironment& e) {
             const std::string target = e.folder("run", 0700);
             const std::string link = e.v.root() + "/link";
             EXPECT_EQ(::symlink(target.c_str(), link.c_str()), 0);
             return link;
         },
         false},
        {"not an absolute path", [](ChannelEnvironment& e) { return e.folder("run", 0700), std::string("run"); }, false},
        {"inside a folder anyone may write to",
         [](ChannelEnvironment& e) { return e.folder("shared", 0777), e.folder("shared/run", 0700); }, false},
        {"inside another user's folder",
         [](ChannelEnvironment& e) { return e.folder("theirs", 0755, kNobody), e.folder("theirs/run", 0700); }, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asRoot && ::geteuid() != 0)
            continue;  // only root can make another user's folder
        ChannelEnvironment env;
        const std::string runtime = c.runtime(env);
        env.set("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(channelFolder(), c.taken ? runtime : env.v.root() + "/state/sweepora");
    }
}

TEST(InstanceChannel, WithoutARuntimeFolderTheChannelLivesInTheStateHome)
{
    {
        ChannelEnvironment env;
        EXPECT_EQ(channelFolder(), env.v.root() + "/state/sweepora");
        struct stat st {};
        ASSERT_EQ(::lstat(channelFolder().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    {
        ChannelEnvironment env;
        env.set("XDG_STATE_HOME", std::nullopt);
        EXPECT_EQ(channelFolder(), env.v.root() + "/home/.local/state/sweepora");
    }
    {
        // The folder of the old place, made first by someone else, is not looked at.
        ChannelEnvironment env;
        const std::string old = "/tmp/sweepora-" + std::to_string(::getuid());
        struct stat st {};
        const bool planted = ::lstat(old.c_str(), &st) != 0 && ::mkdir(old.c_str(), 0700) == 0;
        if (planted)
            ::chmod(old.c_str(), 0777);
        EXPECT_EQ(channelFolder(), env.v.root() + "/state/sweepora");
        if (planted)
            ::rmdir(old.c_str());
    }
}

// In the state home, a channel folder that is not this user's own private folder is refused:
// there is no channel then, rather than one in a folder another user controls.
TEST(InstanceChannel, AStateFolderNotPrivatelyOwnedGivesNoChannel)
{
    struct Case {
        const char* what;
        std::function<void(ChannelEnvironment&)> make;
        bool asRoot = false;
    };
    const Case cases[] = {
        {"open to everyone", [](ChannelEnvironment& e) { e.folder("state/sweepora", 0777); }},
        {"another user's", [](ChannelEnvironment& e) { e.folder("state/sweepora", 0700, kNobody); }, true},
        {"a link to a private folder",
         [](ChannelEnvironment& e) {
             const std::string target = e.folder("elsewhere", 0700);
             e.folder("state", 0700);
             EXPECT_EQ(::symlink(target.c_str(), (e.v.root() + "/state/sweepora").c_str()), 0);
         }},
        {"inside another user's state home", [](ChannelEnvironment& e) { e.folder("state", 0755, kNobody); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asRoot && ::geteuid() != 0)
            continue;
        ChannelEnvironment env;
        c.make(env);
        EXPECT_EQ(channelFolder(), "");
    }
}

TEST(InstanceChannel, RequestsReadBackWordForWord)
{
    const InstanceRequest request{kInstanceShow, {"--root", "/a b/\"c\"\n", "", "--user", "alice"}};
    const std::string bytes = encodeInstanceRequest(request);
    const auto parsed = parseInstanceRequest(bytes);
    ASSERT_EQ(parsed.state, InstanceRequestParse::State::Complete);
    EXPECT_EQ(parsed.request.verb, kInstanceShow);
    EXPECT_EQ(parsed.request.arguments, request.arguments);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_EQ(parseInstanceRequest(bytes.substr(0, cut)).state, InstanceRequestParse::State::Incomplete) << cut;
}

TEST(InstanceChannel, MalformedRequestsAreRefused)
{
    using State = InstanceRequestParse::State;
    struct Case {
        std::string bytes;
        State state;
    };
    const Case cases[] = {
        {"x\nping", State::Invalid},                               // no length
        {"0\n", State::Invalid},                                    // empty
        {std::string("05\nping\0", 8), State::Invalid},            // a length not written as sent
        {"5\nping", State::Incomplete},                             // waits for the last byte
        {"4\nping", State::Invalid},                                // not ended by a NUL
        {std::string("5\nping\0extra", 12), State::Invalid},        // more than announced
        {"99999999\n", State::Invalid},                             // over the limit
        {std::string(30, '1'), State::Invalid},                     // a length without end
        {std::string("5\nping\0", 7), State::Complete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInstanceRequest(c.bytes).state, c.state) << c.bytes;
}

TEST(InstanceChannel, NobodyThereAndALeftOverSocket)
{
    test::TempVolume v;
    const std::string path = v.root() + "/s.socket";
    EXPECT_EQ(sendInstanceRequest(path, {kInstancePing, {}}), HandOff::NoInstance);

    // A socket whose process has ended: the file stays, nothing listens.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    ::close(fd);
    EXPECT_TRUE(test::exists(path));
    EXPECT_EQ(sendInstanceRequest(path, {kInstancePing, {}}), HandOff::NoInstance);
}

// Only a listener of this user is the instance. One of another user at the channel's path
// (which only root could put there) is refused before anything is sent: the arguments of a
// launch never reach it.
TEST(InstanceChannel, AListenerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can listen as another user";
    test::TempVolume v;
    ::chmod(v.root().c_str(), 0711);
    const std::string folder = v.mkdir(v.root() + "/theirs");
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    const std::string path = folder + "/s.socket";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    int listening[2], received[2];
    ASSERT_EQ(::pipe(listening), 0);
    ASSERT_EQ(::pipe(received), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As nobody: listen, answer at once as the instance would, count what the client sends.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
            ::_exit(1);
        (void)!::write(listening[1], "l", 1);
        const int peer = ::accept(fd, nullptr, nullptr);
        (void)::send(peer, kInstanceAnswer, 3, MSG_NOSIGNAL);
        std::size_t total = 0;
        char buffer[256];
        for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;)
            total += static_cast<std::size_t>(n);
        (void)!::write(received[1], &total, sizeof total);
        ::_exit(0);
    }
    ::close(listening[1]);
    ::close(received[1]);
    char ready = 0;
    ASSERT_EQ(::read(listening[0], &ready, 1), 1) << "the listener of nobody did not start";

    EXPECT_EQ(sendInstanceRequest(path, {kInstanceShow, {"--root", "/Volumes/Private"}}), HandOff::Refused);
    std::size_t bytes = 1;
    EXPECT_EQ(::read(received[0], &bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    EXPECT_EQ(bytes, 0u) << "the request went to another user's listener";
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(listening[0]);
    ::close(received[0]);
}

TEST(InstanceChannel, TheLockHasOneHolderAtATime)
{
    test::TempVolume v;
    const std::string path = v.root() + "/s.socket";
    EXPECT_EQ(instanceState(path), InstanceState::NobodyRuns);
    auto first = InstanceLock::tryAcquire(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceLock::tryAcquire(path)) << "held, even by this process";
    EXPECT_EQ(instanceState(path), InstanceState::Runs) << "no socket: the lock alone says so";
    first.reset();
    EXPECT_EQ(instanceState(path), InstanceState::NobodyRuns);
    EXPECT_TRUE(InstanceLock::tryAcquire(path)) << "free again once its holder is gone";

    // Without a channel folder, or with a link in the lock's place, nothing can be told.
    EXPECT_EQ(instanceState(""), InstanceState::Unknown);
    const std::string linked = v.root() + "/linked.socket";
    ASSERT_EQ(::symlink(v.write("elsewhere", "").c_str(), (linked + ".lock").c_str()), 0);
    EXPECT_EQ(instanceState(linked), InstanceState::Unknown);
    EXPECT_FALSE(InstanceLock::tryAcquire(linked));
}

} // namespace
} // namespace sweepora
