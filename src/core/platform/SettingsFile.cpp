#include "core/platform/SettingsFile.h"

#include "core/platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>

namespace sweepora {

namespace {

constexpr std::uint64_t kMaxSettingsBytes = 4u << 20;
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

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The key of a "key=value" line, spaces around it dropped; empty for any other line.
std::string keyOfLine(const std::string& line)
{
    const auto equals = line.find('=');
    if (equals == std::string::npos || line.empty() || line.front() == '[' || line.front() == ';')
        return {};
    std::size_t begin = 0, end = equals;
    while (begin < end && line[begin] == ' ')
        ++begin;
    while (end > begin && line[end - 1] == ' ')
        --end;
    return line.substr(begin, end - begin);
}

// The range [first, end) of the lines of the [General] section; first == end == size when
// there is none.
std::pair<std::size_t, std::size_t> generalSection(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != kGeneral)
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && (lines[end].empty() || lines[end].front() != '['))
            ++end;
        // Blank lines before the next section belong between sections, not to this one.
        while (end > i + 1 && lines[end - 1].empty())
            --end;
        return {i + 1, end};
    }
    return {lines.size(), lines.size()};
}

// QSettings' own lock file beside the settings (created exclusively, holding the process id,
// the program's name and the host name); one left behind for 30 s or more is stale.
class SettingsLock {
public:
    explicit SettingsLock(std::string path) : path_(std::move(path))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (true) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                char host[256] = {};
                ::gethostname(host, sizeof host - 1);
                const std::string text = std::to_string(::getpid()) + "\nsweepora\n" + host + "\n";
                held_ = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                ::close(fd);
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

bool makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return true;
}

// Writes the text beside the file, in its mode, synced, and renames it over the file.
bool replaceFile(const std::string& path, const std::string& text)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temp.c_str(), path.c_str()) == 0)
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
    const auto text = readRegularFile(path_, kMaxSettingsBytes);
    if (!text)
        return std::nullopt;
    const auto lines = linesOf(*text);
    const auto [first, end] = generalSection(lines);
    for (std::size_t i = first; i < end; ++i)
        if (keyOfLine(lines[i]) == key)
            return unescapedItems(lines[i].substr(lines[i].find('=') + 1));
    return std::nullopt;
}

void SettingsFile::writeLine(const std::string& key, const std::optional<std::string>& valueText)
{
    lastWriteSucceeded_ = false;
    if (!makeFolders(path_))
        return;
    SettingsLock lock(path_ + ".lock");
    if (!lock.held())
        return;
    // A file that is there but cannot be read (not a regular file, over 4 MiB) is never replaced.
    const auto before = readRegularFile(path_, kMaxSettingsBytes);
    struct stat st {};
    if (!before && ::lstat(path_.c_str(), &st) == 0)
        return;
    std::vector<std::string> lines = linesOf(before.value_or(""));
    auto [first, end] = generalSection(lines);
    if (first == lines.size()) {
        // QSettings writes [General] first, a blank line before the next section.
        if (!lines.empty())
            lines.insert(lines.begin(), "");
        lines.insert(lines.begin(), kGeneral);
        first = end = 1;
    }
    std::size_t at = first;
    while (at < end && keyOfLine(lines[at]) != key)
        ++at;
    const std::string line = key + "=" + valueText.value_or("");
    if (at < end && valueText)
        lines[at] = line;
    else if (at < end)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    else if (valueText)
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), line);
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    lastWriteSucceeded_ = replaceFile(path_, text);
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
    auto items = itemsOf(key);
    if (!items || (items->size() == 1 && items->front() == "@Invalid()"))
        return {};
    for (auto& item : *items)
        item = untyped(item);
    return *items;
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
