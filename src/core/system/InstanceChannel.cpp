/*
 * Lets a second start of the program find one already running for the same user and volume, and
 * hand it a request over a Unix socket. The root and login become a key, whose hash names a socket
 * inside a folder closed to other users. A lock file beside that socket tells whether an instance
 * runs, whatever socket file was left behind. A request travels as a length line and NUL-ended
 * fields, which the encoder writes and the parser takes apart, and is sent only after the
 * listener's user is checked.
 */
#include "core/system/InstanceChannel.h"

#include "core/volume/UserFolders.h"
#include "core/files/WriteAll.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace sweepora {

namespace {

// Asks the kernel who is at the other end, so nothing the peer sends counts; a failed query is
// taken as another user.
bool isPeerOfThisUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// 64-bit FNV-1a, where the multiplication is meant to wrap. Both sides must compute the same value
// to meet at one socket, so the constants are part of the protocol.
std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Nobody but root and this user can rename, remove or replace what lies in this folder.
bool isSafeParent(const struct stat& st)
{
    // A root-owned folder of mode 1777 passes by its sticky bit, which keeps users from renaming
    // or removing each other's entries; mode 0775 without that bit fails.
    return (st.st_uid == 0 || st.st_uid == ::geteuid()) && ((st.st_mode & 022) == 0 || (st.st_mode & S_ISVTX));
}

// The folder with links resolved when it is this user's own, not a link, closed to group and
// others, and every folder above it is safe; "" otherwise.
std::string privateFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();  // a trailing slash would make lstat follow a link
    struct stat st {};
    if (path.empty() || path.front() != '/' || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return {};
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    const std::string resolved = real;
    std::free(real);
    // Makes sure that the resolved path still names the folder whose owner and mode were checked
    // above.
    struct stat again {};
    if (::lstat(resolved.c_str(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino)
        return {};
    // For /run/user/1000 this checks /run/user, /run and then /, since the loop ends only after
    // the root itself has been looked at.
    for (std::string parent = resolved; parent != "/";) {
        const auto slash = parent.rfind('/');
        parent = slash == 0 ? std::string("/") : parent.substr(0, slash);
        struct stat up {};
        if (::lstat(parent.c_str(), &up) != 0 || !S_ISDIR(up.st_mode) || !isSafeParent(up))
            return {};
    }
    return resolved;
}

// "<socket>.lock", opened (made when missing) when it is a file of this user; none otherwise.
FileDescriptor openLockFile(const std::string& socketPath)
{
    if (socketPath.empty())
        return {};
    const std::string path = socketPath + ".lock";
    // O_NOFOLLOW refuses a link put in the file's place, and O_CLOEXEC keeps a program started
    // later from inheriting the descriptor and holding the lock on.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid())
        return {};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    return fd;
}

} // namespace

std::string instanceKey(const std::string& root, const std::string& login)
{
    // Spellings of one root must give one key: "/data/../vol/" and "/vol" both become "/vol".
    // Links are not resolved. The NUL keeps root "/a" with login "bc" apart from "/ab" with "c".
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(root.empty() ? "/" : root, ec);
    std::string normal = (ec ? std::filesystem::path(root) : path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal + '\0' + login;
}

std::string instanceFolder()
{
    // A runtime folder that is unset or fails the checks is no error; the state folder is tried
    // next, under the same checks.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        if (std::string folder = privateFolder(runtime); !folder.empty())
            return folder;
    }
    const std::string folder = joinPath(xdgBaseFolder("XDG_STATE_HOME", ".local/state"), "sweepora");
    if (!makeFolders(folder))
        return {};
    return privateFolder(folder);
}

namespace {

std::string socketPathFor(const std::string& key)
{
    const std::string folder = instanceFolder();
    if (folder.empty())
        return {};
    // Sixteen hex digits, padded with zeros, and the closing NUL.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return folder + "/sweepora-" + hash + ".socket";
}

} // namespace

std::string instanceSocketPath(const std::string& root, const std::string& login)
{
    return socketPathFor(instanceKey(root, login));
}

// The explicit length 11 keeps the suffix's leading NUL, at which the literal would otherwise end
// as an empty string.
std::string instanceSocketPath(const Volume& volume)
{
    // A Linux home is known by its folder, apart from any macOS volume rooted at that folder.
    if (volume.layout() == Layout::LinuxHome)
        return socketPathFor(instanceKey(volume.homeUrl(), volume.user()) + std::string("\0linux home", 11));
    return instanceSocketPath(volume.rootFolder(), volume.user());
}

std::string encodeInstanceRequest(const InstanceRequest& request)
{
    // Verb "open" with argument "/a" makes 5 + 3 = 8 bytes, sent as "8", a newline and those
    // bytes. No field may hold a NUL itself, or the parser would split it in two.
    std::string payload = request.verb + '\0';
    for (const auto& argument : request.arguments)
        payload += argument + '\0';
    return std::to_string(payload.size()) + '\n' + payload;
}

InstanceRequestParse parseInstanceRequest(const std::string& received)
{
    using State = InstanceRequestParse::State;
    InstanceRequestParse out;
    const auto newline = received.find('\n');
    if (newline == std::string::npos) {
        // A valid length line has at most nine digits, so 21 bytes without a newline cannot become
        // one.
        out.state = received.size() > 20 ? State::Invalid : State::Incomplete;
        return out;
    }
    const std::string digits = received.substr(0, newline);
    // Nine digits at most keep std::stoul from throwing, and refusing a leading zero leaves each
    // length one spelling.
    if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        out.state = State::Invalid;
        return out;
    }
    const std::size_t length = std::stoul(digits);
    if (length == 0 || length > kInstanceRequestLimit) {
        out.state = State::Invalid;
        return out;
    }
    if (received.size() < newline + 1 + length)
        return out;
    const std::string payload = received.substr(newline + 1, length);
    // The closing NUL is what lets the loop below find an end for every field; bytes after the
    // payload make the request invalid too.
    if (payload.back() != '\0' || received.size() > newline + 1 + length) {
        out.state = State::Invalid;
        return out;
    }
    std::vector<std::string> fields;
    // With "open" and "/a" the NULs lie at 4 and 7, so start goes 0, 5, 8 and stops at the size.
    // Two NULs in a row give an empty argument.
    for (std::size_t start = 0; start < payload.size();) {
        const auto end = payload.find('\0', start);
        fields.push_back(payload.substr(start, end - start));
        start = end + 1;
    }
    out.request.verb = fields.front();
    out.request.arguments.assign(fields.begin() + 1, fields.end());
    out.state = State::Complete;
    return out;
}

HandOff sendInstanceRequest(const std::string& socketPath, const InstanceRequest& request, int timeoutMs)
{
    sockaddr_un address {};
    if (socketPath.empty())
        return HandOff::NoInstance;
    // A path that fills sun_path would leave no room for its NUL, which comes from the zeroed
    // address.
    if (socketPath.size() >= sizeof address.sun_path)
        return HandOff::Failed;
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, socketPath.size());

    const FileDescriptor held(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!held.valid())
        return HandOff::Failed;
    const int fd = held.get();
    // 2500 ms becomes 2 s and 500000 µs. The limit holds for each wait, not for the whole
    // exchange, and 0 means no limit.
    timeval timeout {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    HandOff result = HandOff::Failed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // No socket, or one whose listener has ended: nobody is there.
        if (errno == ENOENT || errno == ECONNREFUSED)
            result = HandOff::NoInstance;
    } else if (!isPeerOfThisUser(fd)) {
        // Whoever listens there is not this user's application; the arguments stay here.
        result = HandOff::Refused;
    } else if (writeAll(fd, encodeInstanceRequest(request))) {
        std::string answer;
        char buffer[16];
        // A stream may deliver the answer in pieces, so reading goes on until three bytes are
        // there, the peer closes or a wait times out. Too short or different an answer leaves the
        // result at Failed.
        while (answer.size() < 3) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        if (answer.rfind(kInstanceAnswer, 0) == 0)
            result = HandOff::Answered;
    }
    return result;
}

// The kernel drops the lock when its holder ends, even by a crash, so a leftover lock file does
// not block the next start. An empty result means either that another holds it or that the file
// could not be opened.
std::optional<InstanceLock> InstanceLock::tryAcquire(const std::string& socketPath)
{
    FileDescriptor fd = openLockFile(socketPath);
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return InstanceLock(std::move(fd));
}

InstanceState instanceState(const std::string& socketPath)
{
    const FileDescriptor fd = openLockFile(socketPath);
    if (!fd.valid())
        return InstanceState::Unknown;
    // A shared lock fails against a running instance's exclusive one, while two callers asking at
    // once do not take each other for an instance.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? InstanceState::Runs : InstanceState::Unknown;
    return InstanceState::NobodyRuns;
}

} // namespace sweepora
