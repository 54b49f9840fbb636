#pragma once
// The channel that keeps one desktop application per user and volume: a local socket named by
// a hash of the volume root and the login, and a lock beside it that the running instance
// holds for its whole run, both in a folder only this user can reach. The lock says whether
// the application runs; a later launch connects to the socket to hand its arguments over, and
// the instance answers "ok".
//
// A request is "<length>\n" followed by that many bytes: a verb and its arguments, each
// ended by a NUL byte. The answer is "ok\n".

#include "core/files/FileDescriptor.h"
#include "core/volume/Volume.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sweepora {

struct InstanceRequest {
    std::string verb;               // "show": bring the window back; "ping": only answer
    std::vector<std::string> arguments;
};

inline constexpr const char* kInstanceShow = "show";
inline constexpr const char* kInstancePing = "ping";
inline constexpr const char* kInstanceAnswer = "ok\n";
// Requests longer than this are refused.
inline constexpr std::size_t kInstanceRequestLimit = 64 * 1024;

// What the running instance is known by: the root made absolute and normal (no trailing
// slash but for "/"), a NUL, and the login.
[[nodiscard]] std::string instanceKey(const std::string& root, const std::string& login);

// The folder of the channel: $XDG_RUNTIME_DIR when it is an absolute path to a folder (not a
// link) of this user with no access for group or others, else "sweepora" in the state home
// ($XDG_STATE_HOME, or ~/.local/state), made with mode 0700 and held to the same rules; "" when
// neither is such a folder. Every folder above it must be root's or this user's and writable by
// nobody else (unless sticky), so that no one else can put their own folder in its place.
// Returned with links resolved.
[[nodiscard]] std::string instanceFolder();

// The socket's path for this root and login; "" without a channel folder. A path too long
// for a socket is still given: the lock beside it works all the same.
[[nodiscard]] std::string instanceSocketPath(const std::string& root, const std::string& login);
// The same for a volume: its root and login, or for a Linux home the home folder and login.
[[nodiscard]] std::string instanceSocketPath(const Volume& volume);

[[nodiscard]] std::string encodeInstanceRequest(const InstanceRequest& request);

// Reads a request from the bytes received so far.
struct InstanceRequestParse {
    enum class State { Incomplete, Complete, Invalid } state = State::Incomplete;
    InstanceRequest request;
};
[[nodiscard]] InstanceRequestParse parseInstanceRequest(const std::string& received);

enum class HandOff {
    Answered,    // an instance took the request
    NoInstance,  // nothing listens there (no socket, or a socket left by an instance that ended)
    Refused,     // the listener runs as another user: nothing was sent to it
    Failed,      // something listens but did not answer in time, or the path cannot be reached
};

// Sends a request to the instance at socketPath and waits up to timeoutMs for its answer.
// Blocking; no Qt. Whether an application runs is the lock's to say, not this: a launch may
// find the lock held and no socket yet.
[[nodiscard]] HandOff sendInstanceRequest(const std::string& socketPath, const InstanceRequest& request,
                                          int timeoutMs = 3000);

// The lock the running instance holds for its whole life (flock on "<socket>.lock"); the
// system drops it when the process ends, so a lock is never stale.
class InstanceLock {
public:
    // The lock when no other process (nor another InstanceLock of this one) holds it.
    [[nodiscard]] static std::optional<InstanceLock> tryAcquire(const std::string& socketPath);

private:
    explicit InstanceLock(FileDescriptor fd) : fd_(std::move(fd)) {}
    FileDescriptor fd_;
};

enum class InstanceState {
    Runs,        // an application holds the lock, whether or not its socket answers
    NobodyRuns,  // the lock is free
    Unknown,     // no channel folder, or the lock file cannot be opened
};

// Whether the application of this channel runs, by its lock alone (the login-item helper's
// question). Looking takes a shared lock for a moment, which a starting application waits out.
[[nodiscard]] InstanceState instanceState(const std::string& socketPath);

} // namespace sweepora
