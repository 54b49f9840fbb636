#include "core/platform/InstanceChannel.h"
#include "core/platform/VolumeChoice.h"
#include "support/TempVolume.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace sweepora {
namespace {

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

TEST(InstanceChannel, TheLockHasOneHolderAtATime)
{
    test::TempVolume v;
    const std::string path = v.root() + "/s.socket";
    auto first = InstanceLock::tryAcquire(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceLock::tryAcquire(path)) << "held, even by this process";
    first.reset();
    EXPECT_TRUE(InstanceLock::tryAcquire(path)) << "free again once its holder is gone";
}

} // namespace
} // namespace sweepora
