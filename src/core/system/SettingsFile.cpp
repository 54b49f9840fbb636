#include "core/system/SettingsFile.h"

#include "core/files/FileDescriptor.h"
#include "core/files/FileOwnership.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace sweepora {

namespace {

// The longest line read in full: one key's value is at most this long, whatever the file's size.
constexpr std::size_t kMaxLineBytes = 4u << 20;
constexpr const char* kGeneral = "[General]";

// One text as QSettings writes it in an INI value: control bytes and bytes past ASCII as
// escapes, quotes around a text holding ";", "," or "=" or with a space at either end, and
// "@" doubled at the start (a leading "@" marks a typed value).
std::string escaped(const std::string& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const unsigned char c : text) {
        needsQuotes = needsQuotes || c == ';' || c == ',' || c == '=';
        const bool isHex = std::isxdigit(c) != 0;
        if (escapeNextIfHex && isHex) {
            out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
                escapeNextIfHex = true;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
        out = "\"" + out + "\"";
    return out;
}

std::string valueText(const std::string& text)
{
    return escaped(!text.empty() && text.front() == '@' ? "@" + text : text);
}

int hexValue(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// The items of an INI value as QSettings reads them: "," outside quotes separates items,
// unquoted spaces at either end of an item go, escapes are undone.
std::vector<std::string> unescapedItems(const std::string& raw)
{
    std::vector<std::string> items(1);
    bool inQuotes = false;
    std::size_t keptEnd = 0;  // the item's length up to its last quoted or non-space character
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        std::string& item = items.back();
        if (c == '"') {
            inQuotes = !inQuotes;
            keptEnd = item.size();
        } else if (c == ',' && !inQuotes) {
            item.resize(keptEnd);
            items.emplace_back();
            keptEnd = 0;
        } else if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[++i];
            static const std::string plain = "abfnrtv";
            static const std::string meant = "\a\b\f\n\r\t\v";
            if (const auto at = plain.find(e); at != std::string::npos) {
                item += meant[at];
            } else if (e == 'x') {
                unsigned value = 0;
                while (i + 1 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])))
                    value = value * 16 + static_cast<unsigned>(hexValue(raw[++i]));
                item += static_cast<char>(value & 0xff);
            } else if (e >= '0' && e <= '7') {
                unsigned value = static_cast<unsigned>(e - '0');
                while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7')
                    value = value * 8 + static_cast<unsigned>(raw[++i] - '0');
                item += static_cast<char>(value & 0xff);
            } else {
                item += e;
            }
            keptEnd = item.size();
        } else if (inQuotes || c != ' ' || !item.empty()) {
            item += c;
            if (inQuotes || c != ' ')
                keptEnd = item.size();
        }
    }
    items.back().resize(keptEnd);
    return items;
}

// A typed value's text: "@ByteArray(x)" is x, "@@x" is "@x".
std::string untyped(const std::string& item)
{
    static const std::string byteArray = "@ByteArray(";
    if (item.size() > byteArray.size() && item.compare(0, byteArray.size(), byteArray) == 0 && item.back() == ')')
        return item.substr(byteArray.size(), item.size() - byteArray.size() - 1);
    if (item.size() > 1 && item[0] == '@' && item[1] == '@')
        return item.substr(1);
    return item;
}

// The key of a "key=value" line, spaces around it dropped; empty for any other line.
std::string_view keyOfLine(std::string_view line)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || line.empty() || line.front() == '[' || line.front() == ';')
        return {};
    std::size_t begin = 0, end = equals;
    while (begin < end && line[begin] == ' ')
        ++begin;
    while (end > begin && line[end - 1] == ' ')
        --end;
    return line.substr(begin, end - begin);
}

std::string quotedText(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Why the file at the path cannot be opened for reading, and what puts it right.
std::string openError(const std::string& path, int error)
{
    // getpwuid's answer lives until its next call: each name is copied at once.
    auto nameOf = [](uid_t uid) {
        const passwd* user = ::getpwuid(uid);
        return user ? std::string(user->pw_name) : std::to_string(uid);
    };
    auto ownerAndMode = [&nameOf](const struct stat& st) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return "(it belongs to " + nameOf(st.st_uid) + " and has mode " + mode + ")";
    };
    const std::string self = nameOf(::geteuid());
    struct stat st {};
    if (error == EACCES && ::stat(path.c_str(), &st) == 0)
        return quotedText(path) + " cannot be read by this user " + ownerAndMode(st) +
               "; make it this user's again, for example with \"sudo chown " + self + ": " + path + "\"";
    // A folder on the way that this user cannot look into (made by a run as root).
    for (std::size_t slash = path.find('/', 1); error == EACCES && slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0 && ::stat(folder.c_str(), &st) == 0)
            return quotedText(path) + " cannot be read: this user cannot look into " + quotedText(folder) + " " +
                   ownerAndMode(st) + "; make it this user's again, for example with \"sudo chown -R " + self + ": " +
                   folder + "\"";
    }
    return quotedText(path) + " cannot be read: " + std::strerror(error);
}

// What one pass over the settings file found for one key of its [General] section, with the
// places a write of that key changes.
struct KeyScan {
    std::string error;  // why the file cannot be read; empty when it was read or is not there
    bool exists = false;
    struct stat st {};
    std::optional<std::string> value;  // the text after "=" on the key's line
    bool valueTooLong = false;
    bool hasGeneral = false;
    std::uint64_t lineBegin = 0, lineEnd = 0;  // the key's line, its newline included
    std::uint64_t insertAt = 0;                // after the last line of [General] that is not blank
    std::uint64_t size = 0;
    bool endsInNewline = true;
};

// Reads the file once, a line at a time: a line longer than the longest one kept is cut, so
// another key's huge value costs its reading and nothing more. Only the first [General] is
// the settings' own; blank lines before the next section belong between sections. `fd` keeps
// the file open for a write that copies it.
KeyScan scanFile(const std::string& path, std::string_view key, FileDescriptor* fd = nullptr)
{
    KeyScan scan;
    // O_NONBLOCK: a FIFO in its place must not hang the open.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno != ENOENT)
            scan.error = openError(path, errno);
        return scan;
    }
    scan.exists = true;
    if (::fstat(file.get(), &scan.st) != 0) {
        scan.error = openError(path, errno);
        return scan;
    }
    if (S_ISDIR(scan.st.st_mode)) {
        scan.error = quotedText(path) + " is a folder, not a settings file; move it out of the way";
        return scan;
    }
    if (!S_ISREG(scan.st.st_mode)) {
        scan.error = quotedText(path) + " is not a regular file; move it out of the way";
        return scan;
    }

    enum class Section { Before, General, After } section = Section::Before;
    std::string line;
    bool cut = false;
    std::uint64_t lineBegin = 0, offset = 0;
    auto endLine = [&](std::uint64_t end) {
        std::string_view text = line;
        if (!cut && !text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (section == Section::Before && !cut && text == kGeneral) {
            section = Section::General;
            scan.hasGeneral = true;
            scan.insertAt = end;
        } else if (section == Section::General && !text.empty() && text.front() == '[') {
            section = Section::After;
        } else if (section == Section::General && !text.empty()) {
            scan.insertAt = end;
            if (!scan.value && keyOfLine(text) == key) {
                scan.value = std::string(text.substr(text.find('=') + 1));
                scan.valueTooLong = cut;
                scan.lineBegin = lineBegin;
                scan.lineEnd = end;
            }
        }
        line.clear();
        cut = false;
        lineBegin = end;
    };
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            scan.error = openError(path, errno);
            return scan;
        }
        if (n == 0)
            break;
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        while (!chunk.empty()) {
            const auto newline = chunk.find('\n');
            const std::string_view part = chunk.substr(0, newline);
            const std::size_t room = kMaxLineBytes - std::min<std::size_t>(line.size(), kMaxLineBytes);
            line.append(part.substr(0, room));
            cut = cut || part.size() > room;
            offset += part.size();
            if (newline == std::string_view::npos)
                break;
            offset += 1;
            endLine(offset);
            chunk.remove_prefix(newline + 1);
        }
    }
    scan.size = offset;
    scan.endsInNewline = lineBegin == offset;
    if (!scan.endsInNewline)
        endLine(offset);
    if (fd)
        *fd = std::move(file);
    return scan;
}

// QSettings' own lock file beside the settings (created exclusively, holding the process id,
// the program's name and the host name); one left behind for 30 s or more is stale.
class SettingsLock {
public:
    explicit SettingsLock(std::string path) : path_(std::move(path))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (true) {
            const FileDescriptor fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (fd.valid()) {
                char host[256] = {};
                ::gethostname(host, sizeof host - 1);
                const std::string text = std::to_string(::getpid()) + "\nsweepora\n" + host + "\n";
                held_ = ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
                return;
            }
            struct stat st {};
            if (errno == EEXIST && ::stat(path_.c_str(), &st) == 0 && std::time(nullptr) - st.st_mtime >= 30)
                ::unlink(path_.c_str());
            else if (errno != EEXIST || std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~SettingsLock()
    {
        if (held_)
            ::unlink(path_.c_str());
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    [[nodiscard]] bool held() const { return held_; }

private:
    std::string path_;
    bool held_ = false;
};

// The owner and group a new entry gets in the folder: the folder's own when this is root (a
// run with sudo in a user's settings), so that the user can read what root made there.
bool giveFolderOwner(int fd, const std::string& folder)
{
    struct stat st {};
    if (::geteuid() != 0 || ::stat(folder.c_str(), &st) != 0 || (st.st_uid == 0 && st.st_gid == 0))
        return true;
    return ::fchown(fd, st.st_uid, st.st_gid) == 0;
}

bool makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        const FileDescriptor made(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        if (made.get() < 0 || !giveFolderOwner(made.get(), folder.substr(0, folder.rfind('/'))))
            return false;
    }
    return true;
}

// The file the path names once its links are followed (a settings file kept in a dotfiles
// folder is written where it is, and the link stays); nullopt for a loop of links.
std::optional<std::string> followLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : path.substr(0, path.rfind('/') + 1) + target;
    }
    return std::nullopt;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Copies the bytes of `in` from `from` up to `to` (or to its end) to `out`.
bool copyBytes(int in, int out, std::uint64_t from, std::optional<std::uint64_t> to)
{
    char buffer[1 << 16];
    while (!to || from < *to) {
        const std::size_t want = to ? static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, *to - from))
                                    : sizeof buffer;
        const ssize_t n = ::pread(in, buffer, want, static_cast<off_t>(from));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n == 0 && to))
            return false;
        if (n == 0)
            return true;
        if (!writeAll(out, std::string_view(buffer, static_cast<std::size_t>(n))))
            return false;
        from += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Writes the old file with the bytes [cutBegin, cutEnd) in place of `text` beside it, with
// the old file's owner, group and mode, synced, and renames it over the old file.
bool replaceFile(const std::string& path, const KeyScan& scan, int old, std::uint64_t cutBegin, std::uint64_t cutEnd,
                 const std::string& text)
{
    std::string temp = path + ".XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        return false;
    const bool owned = scan.exists ? takeOwnerAndMode(fd.get(), scan.st)
                                   : giveFolderOwner(fd.get(), path.substr(0, path.rfind('/')));
    const bool written = owned &&
                         (!scan.exists || copyBytes(old, fd.get(), 0, cutBegin)) && writeAll(fd.get(), text) &&
                         (!scan.exists || copyBytes(old, fd.get(), cutEnd, std::nullopt)) && ::fsync(fd.get()) == 0;
    if (fd.close() && written && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

} // namespace

std::string SettingsFile::desktopSettingsPath()
{
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        config = std::string(home) + "/.config";
    else
        return {};
    return config + "/co.quillmere/Sweepora.conf";
}

std::optional<std::vector<std::string>> SettingsFile::itemsOf(const std::string& key) const
{
    const KeyScan scan = scanFile(path_, key);
    if (!scan.error.empty() || !scan.value || scan.valueTooLong)
        return std::nullopt;
    return unescapedItems(*scan.value);
}

StoredStringList SettingsFile::readStringList(const std::string& key)
{
    const KeyScan scan = scanFile(path_, key);
    if (!scan.error.empty())
        return {{}, scan.error};
    if (!scan.value)
        return {};
    const std::string where = "the " + key + " line of " + quotedText(path_);
    if (scan.valueTooLong)
        return {{}, where + " is over 4 MiB; shorten or remove that line"};
    std::vector<std::string> items = unescapedItems(*scan.value);
    if (items.size() == 1 && items.front() == "@Invalid()")
        return {};
    for (auto& item : items) {
        // "@" starts a typed value (bytes, a rectangle, a serialised variant); a text that
        // begins with "@" is written "@@".
        if (!item.empty() && item.front() == '@' && item.compare(0, 2, "@@") != 0) {
            const std::string shown = item.size() > 40 ? item.substr(0, 40) + "…" : item;
            return {{}, where + " holds " + quotedText(shown) + ", which is not a list of texts; correct or remove "
                                                                 "that line"};
        }
        item = untyped(item);
    }
    return {std::move(items), {}};
}

void SettingsFile::writeLine(const std::string& key, const std::optional<std::string>& valueText)
{
    lastWriteSucceeded_ = false;
    const std::string line = key + "=" + valueText.value_or("");
    // What could not be read back is not written.
    if (line.size() > kMaxLineBytes || !makeFolders(path_))
        return;
    // The lock is QSettings' own, beside the name it is given; the file itself may be elsewhere.
    SettingsLock lock(path_ + ".lock");
    if (!lock.held())
        return;
    const auto target = followLinks(path_);
    if (!target)
        return;
    FileDescriptor old;
    const KeyScan scan = scanFile(*target, key, &old);
    // A file that is there but cannot be read (its mode, not a regular file) is never replaced.
    if (!scan.error.empty())
        return;
    std::uint64_t cutBegin = 0, cutEnd = 0;
    std::string text;
    if (scan.value) {
        cutBegin = scan.lineBegin;
        cutEnd = scan.lineEnd;
        if (valueText)
            text = line + "\n";
    } else if (!valueText) {
        lastWriteSucceeded_ = true;  // nothing to remove
        return;
    } else if (scan.hasGeneral) {
        cutBegin = cutEnd = scan.insertAt;
        text = (scan.insertAt == scan.size && !scan.endsInNewline ? "\n" : "") + line + "\n";
    } else {
        // QSettings writes [General] first, a blank line before the next section.
        text = std::string(kGeneral) + "\n" + line + "\n" + (scan.size > 0 ? "\n" : "");
    }
    lastWriteSucceeded_ = replaceFile(*target, scan, old.get(), cutBegin, cutEnd, text);
}

std::optional<bool> SettingsFile::boolForKey(const std::string& key)
{
    const auto items = itemsOf(key);
    if (!items || items->size() != 1)
        return std::nullopt;
    const std::string value = untyped(items->front());
    return !(value.empty() || value == "0" || value == "false");
}

void SettingsFile::setBool(const std::string& key, bool value)
{
    writeLine(key, value ? "true" : "false");
}

std::optional<std::string> SettingsFile::dataForKey(const std::string& key)
{
    const auto items = itemsOf(key);
    if (!items || items->size() != 1)
        return std::nullopt;
    return untyped(items->front());
}

void SettingsFile::setData(const std::string& key, const std::string& value)
{
    writeLine(key, escaped("@ByteArray(" + value + ")"));
}

std::vector<std::string> SettingsFile::stringListForKey(const std::string& key)
{
    return readStringList(key).items;
}

void SettingsFile::setStringList(const std::string& key, const std::vector<std::string>& value)
{
    // An empty list is written as QSettings writes it, an invalid value that reads as no items.
    std::string text = value.empty() ? "@Invalid()" : "";
    for (std::size_t i = 0; i < value.size(); ++i)
        text += (i == 0 ? "" : ", ") + valueText(value[i]);
    writeLine(key, text);
}

void SettingsFile::removeObjectForKey(const std::string& key)
{
    writeLine(key, std::nullopt);
}

} // namespace sweepora
