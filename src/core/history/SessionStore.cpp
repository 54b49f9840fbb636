#include "core/history/SessionStore.h"

#include "core/model/JsonText.h"
#include "core/files/RegularFile.h"
#include "core/files/ReplaceEntry.h"
#include "core/volume/Volume.h"

#include <lz4.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace sweepora {

namespace {

constexpr std::string_view kMagic{"mozLz40\0", 8};
constexpr std::size_t kHeaderBytes = kMagic.size() + 4;

using Matches = std::function<bool(std::string_view)>;

// The bytes behind a standard base64 text, or nothing when it is not one.
std::optional<std::string> fromBase64(std::string_view text)
{
    if (text.size() < 8 || text.size() % 4 != 0)
        return std::nullopt;
    static const std::array<int, 256> values = [] {
        std::array<int, 256> v{};
        v.fill(-1);
        constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            v[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
        return v;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '='; ++i) {
        const int value = values[static_cast<unsigned char>(text[i])];
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    if (text.size() - i > 2 || text.find_first_not_of('=', i) != std::string_view::npos)
        return std::nullopt;
    return out;
}

// Takes the matching history out of a parsed session, noting whether anything changed.
class SessionFilter {
public:
    explicit SessionFilter(const Matches& matches) : matches_(matches) {}

    void filterSession(Json& session)
    {
        for (const char* key : {"windows", "_closedWindows"}) {
            auto it = session.find(key);
            if (it == session.end() || !it->is_array())
                continue;
            const auto kept = filterArray(*it, [this](Json& window) { return keepWindow(window); });
            if (std::string_view(key) == "windows")
                moveIndex(session, "selectedWindow", kept);
        }
    }

    [[nodiscard]] bool changed() const { return changed_; }

private:
    // Keeps the items for which keep() says so (keep may change them); which were kept.
    template <class Keep>
    std::vector<bool> filterArray(Json& array, Keep keep)
    {
        std::vector<bool> kept;
        Json out = Json::array();
        for (auto& item : array) {
            kept.push_back(keep(item));
            if (kept.back())
                out.push_back(std::move(item));
            else
                changed_ = true;
        }
        array = std::move(out);
        return kept;
    }

    // A 1-based position into an array that lost items moves to the item it pointed at, or to
    // the nearest kept one before it.
    static void moveIndex(Json& owner, const char* key, const std::vector<bool>& kept)
    {
        auto it = owner.find(key);
        if (it == owner.end() || !it->is_number_integer() || std::find(kept.begin(), kept.end(), false) == kept.end())
            return;
        const auto old = std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, static_cast<std::int64_t>(kept.size()));
        const auto before = std::count(kept.begin(), kept.begin() + old, true);
        const auto size = std::count(kept.begin(), kept.end(), true);
        *it = size == 0 ? 0 : std::clamp<std::int64_t>(before, 1, size);
    }

    [[nodiscard]] bool textMatches(std::string_view text) const
    {
        if (matches_(text))
            return true;
        // Principals and referrers hold addresses inside base64; the matcher reads a text up to
        // its first NUL, so the decoded bytes go to it piece by piece.
        const auto bytes = fromBase64(text);
        if (!bytes)
            return false;
        std::string_view rest(*bytes);
        while (!rest.empty()) {
            const auto nul = rest.find('\0');
            if (matches_(rest.substr(0, nul)))
                return true;
            if (nul == std::string_view::npos)
                break;
            rest.remove_prefix(nul + 1);
        }
        return false;
    }

    [[nodiscard]] bool urlMatches(const Json& entry) const
    {
        if (!entry.is_object())
            return false;
        auto url = entry.find("url");
        return url != entry.end() && url->is_string() && matches_(url->get_ref<const std::string&>());
    }

    // Whether an entry, or one below it, has a matching address.
    [[nodiscard]] bool anyEntryMatches(const Json& entries) const
    {
        if (!entries.is_array())
            return false;
        return std::any_of(entries.begin(), entries.end(), [this](const Json& entry) {
            if (urlMatches(entry))
                return true;
            auto children = entry.is_object() ? entry.find("children") : entry.end();
            return children != entry.end() && anyEntryMatches(*children);
        });
    }

    // Drops an object's own text fields that name a matching address.
    void dropMatchingTexts(Json& object)
    {
        if (!object.is_object())
            return;
        std::vector<std::string> names;
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it->is_string() && textMatches(it->get_ref<const std::string&>()))
                names.push_back(it.key());
        for (const auto& name : names)
            object.erase(name);
        changed_ = changed_ || !names.empty();
    }

    // The entries that stay, with their children filtered the same way.
    std::vector<bool> filterEntries(Json& entries)
    {
        return filterArray(entries, [this](Json& entry) {
            if (urlMatches(entry))
                return false;
            if (!entry.is_object())
                return true;
            if (auto children = entry.find("children"); children != entry.end() && children->is_array()) {
                // Firefox leaves the key out when there are none.
                if (!filterEntries(*children).empty() && children->empty())
                    entry.erase("children");
            }
            dropMatchingTexts(entry);
            return true;
        });
    }

    // An open tab, or the state of a closed one.
    bool keepTab(Json& tab)
    {
        if (!tab.is_object())
            return true;
        auto entries = tab.find("entries");
        if (entries == tab.end() || !entries->is_array())
            return true;
        const auto kept = filterEntries(*entries);
        if (entries->empty() && !kept.empty())
            return false;
        moveIndex(tab, "index", kept);
        dropMatchingTexts(tab);
        return true;
    }

    bool keepClosedTab(Json& closed)
    {
        if (!closed.is_object())
            return true;
        auto state = closed.find("state");
        if (state == closed.end() || !state->is_object())
            return true;
        if (auto entries = state->find("entries"); entries != state->end() && anyEntryMatches(*entries))
            return false;
        (void)keepTab(*state);
        dropMatchingTexts(closed);
        return true;
    }

    bool keepWindow(Json& window)
    {
        if (!window.is_object())
            return true;
        if (auto closed = window.find("_closedTabs"); closed != window.end() && closed->is_array())
            (void)filterArray(*closed, [this](Json& tab) { return keepClosedTab(tab); });
        auto tabs = window.find("tabs");
        if (tabs == window.end() || !tabs->is_array())
            return true;
        const auto kept = filterArray(*tabs, [this](Json& tab) { return keepTab(tab); });
        if (tabs->empty() && !kept.empty())
            return false;
        moveIndex(window, "selected", kept);
        return true;
    }

    const Matches& matches_;
    bool changed_ = false;
};

// Filters a parsed session; the new text, or nothing when nothing matched.
std::optional<std::string> filtered(Json& session, const Matches& matches)
{
    SessionFilter filter(matches);
    filter.filterSession(session);
    if (!filter.changed())
        return std::nullopt;
    try {
        return session.dump();
    } catch (const Json::exception&) {
        return std::nullopt;  // a text the parser let through that cannot be written back
    }
}

// Why a session text is not parsed: too deep, or more memory than the bound once parsed. One
// pass over the text, outside strings, before the parser takes any memory for it.
std::optional<std::string> boundsProblem(std::string_view text)
{
    // What the parser allocates, roughly (measured on nlohmann's ordered_json): a slot per value
    // in its array or object (grown by doubling), a block per container, one per string or key
    // and the characters of a string too long to sit inside it. A run of empty objects, the worst
    // shape, takes about 1.4 times this at its peak (bench/README.md).
    constexpr std::uint64_t kPerValue = 48, kPerContainer = 48, kPerString = 48, kInlineChars = 15;
    std::uint64_t estimate = 0;
    int depth = 0;
    bool inValueToken = false;  // inside a number, true, false or null
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
            const std::uint64_t length = i - start - 1;
            estimate += kPerValue + kPerString + (length > kInlineChars ? length + 1 : 0);
            inValueToken = false;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth)
                return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            estimate += kPerValue + kPerContainer;
            inValueToken = false;
        } else if (c == '}' || c == ']') {
            --depth;
            inValueToken = false;
        } else if (c == ',' || c == ':' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            inValueToken = false;
        } else if (!inValueToken) {
            estimate += kPerValue;
            inValueToken = true;
        }
        if (estimate > kMaxSessionParsedBytes)
            return "that would take more than " + std::to_string(kMaxSessionParsedBytes >> 20) + " MiB of memory to read";
    }
    return std::nullopt;
}

// The session object of a text, within the bounds; nothing with `why` set when it is not one.
std::optional<Json> parseSession(std::string_view text, std::string* why)
{
    const auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    if (auto problem = boundsProblem(text))
        return fail("a session text " + *problem);
    auto value = parseJson(text);
    if (!value)
        return fail("not valid JSON");
    if (!value->is_object())
        return fail("not a session (its JSON is not an object)");
    return value;
}

bool isSessionBackupName(std::string_view name)
{
    const auto endsWith = [name](std::string_view end) {
        return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
    };
    return endsWith(".jsonlz4") || endsWith(".baklz4") || name.starts_with("upgrade.jsonlz4-");
}

} // namespace

std::optional<std::string> decodeMozLz4(std::string_view bytes, std::string* why)
{
    const auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.size() <= kHeaderBytes || bytes.substr(0, kMagic.size()) != kMagic)
        return fail("not a mozLz4 file");
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<unsigned char>(bytes[kMagic.size() + static_cast<std::size_t>(i)]);
    const std::string_view block = bytes.substr(kHeaderBytes);
    if (size > kMaxMozLz4DecodedBytes)
        return fail("its header announces " + std::to_string(size) + " bytes, over the " +
                    std::to_string(kMaxMozLz4DecodedBytes >> 20) + " MiB a session file may hold");
    if (size > block.size() * kMaxLz4Expansion || block.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        return fail("its header announces " + std::to_string(size) + " bytes, more than its " +
                    std::to_string(block.size()) + " compressed bytes can hold");
    std::string text(size, '\0');
    const int written = LZ4_decompress_safe(block.data(), text.data(), static_cast<int>(block.size()),
                                            static_cast<int>(size));
    if (written < 0 || static_cast<std::uint32_t>(written) != size)
        return fail("its compressed block is broken or does not fill the size its header announces");
    return text;
}

std::string encodeMozLz4(std::string_view text)
{
    if (text.size() > kMaxMozLz4DecodedBytes)
        return {};
    const int size = static_cast<int>(text.size());
    std::string out(kHeaderBytes + static_cast<std::size_t>(LZ4_compressBound(size)), '\0');
    std::memcpy(out.data(), kMagic.data(), kMagic.size());
    for (std::size_t i = 0; i < 4; ++i)
        out[kMagic.size() + i] = static_cast<char>((text.size() >> (8 * i)) & 0xff);
    const int written = LZ4_compress_default(text.data(), out.data() + kHeaderBytes, size, LZ4_compressBound(size));
    if (written <= 0)
        return {};
    out.resize(kHeaderBytes + static_cast<std::size_t>(written));
    return out;
}

std::optional<std::string> withoutMatchingEntries(std::string_view json, const Matches& matches)
{
    auto session = parseSession(json, nullptr);
    if (!session)
        return std::nullopt;
    return filtered(*session, matches);
}

namespace {

// A session file cleaned or, in a preview, looked at: the same checks and the same filter.
class SessionFileClean {
public:
    SessionFileClean(FileManager& files, const std::string& path, const AddressMatcher& matcher, std::string* why)
        : files_(files), path_(path), matcher_(matcher), why_(why)
    {
    }

    // `write`: put the filtered text in place; else only tell, through `changes`, that it would.
    HistoryOutcome run(bool write, bool& changes)
    {
        changes = false;
        try {
            return runChecked(write, changes);
        } catch (const std::bad_alloc&) {
            // One session file too big for the memory there is ends its own clean only.
            return fail(HistoryOutcome::OutOfMemory, "ran out of memory reading it; left as it was");
        }
    }

private:
    HistoryOutcome fail(HistoryOutcome outcome, std::string reason)
    {
        if (why_)
            *why_ = std::move(reason);
        return outcome;
    }

    HistoryOutcome runChecked(bool write, bool& changes)
    {
        // The rules of a change first, so that nothing outside them is even read.
        OpenedParent parent = files_.openParentForChange(path_);
        if (parent.fd < 0)
            return fail(historyOutcomeOf(parent.result), describe(parent.result));
        const FileDescriptor heldParent(parent.fd);
        struct stat st {};
        if (fstatat(parent.fd, parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? HistoryOutcome::NotFound : fail(HistoryOutcome::Failed, "cannot be read");
        if (S_ISLNK(st.st_mode))
            return fail(HistoryOutcome::ThroughLink, describe(RemoveResult::ThroughLink));
        if (!S_ISREG(st.st_mode))
            return fail(HistoryOutcome::NotADatabase, "not a session file (not a regular file)");
        if (hasOtherNames(st))
            return fail(HistoryOutcome::HasOtherNames, kHasOtherNamesReason);
        std::optional<std::string> bytes = readRegularFile(
            FileDescriptor(openat(parent.fd, parent.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)),
            kMaxJsonFileBytes);
        if (!bytes)
            return fail(HistoryOutcome::NotADatabase, "cannot be read, or larger than a session file may be");
        std::string reason;
        std::optional<std::string> text = decodeMozLz4(*bytes, &reason);
        bytes.reset();
        if (!text)
            return fail(HistoryOutcome::NotADatabase, "not a session file: " + reason);
        std::optional<Json> session = parseSession(*text, &reason);
        text.reset();
        if (!session)
            return fail(HistoryOutcome::NotADatabase, "not a session file: " + reason);
        std::optional<std::string> cleaned = filtered(*session, [this](std::string_view url) {
            // LIKE reads the address up to its first NUL, which the copy keeps.
            return matcher_.matches(std::string(url).c_str());
        });
        session.reset();
        if (!cleaned)
            return HistoryOutcome::Done;
        changes = true;
        if (!write)
            return HistoryOutcome::Done;
        const std::string encoded = encodeMozLz4(*cleaned);
        if (encoded.empty())
            return fail(HistoryOutcome::Failed, "its cleaned text could not be compressed; left as it was");
        cleaned.reset();
        const RemoveResult replaced = replaceEntryContents(parent.fd, parent.name, encoded, &reason);
        if (replaced == RemoveResult::Removed)
            return HistoryOutcome::Done;
        if (reason == kHasOtherNamesReason)
            return fail(HistoryOutcome::HasOtherNames, reason);
        return fail(historyOutcomeOf(replaced), reason.empty() ? describe(replaced) : reason);
    }

    FileManager& files_;
    const std::string& path_;
    const AddressMatcher& matcher_;
    std::string* why_;
};

} // namespace

HistoryOutcome cleanSessionStoreFile(FileManager& files, const std::string& path, const AddressMatcher& matcher,
                                     std::string* why)
{
    bool changes = false;
    return SessionFileClean(files, path, matcher, why).run(true, changes);
}

HistoryOutcome previewSessionStoreFile(FileManager& files, const std::string& path, const AddressMatcher& matcher,
                                       bool& changes, std::string* why)
{
    return SessionFileClean(files, path, matcher, why).run(false, changes);
}

std::vector<std::string> sessionStoreFilesOf(FileManager& files, const std::string& profileFolder)
{
    std::vector<std::string> paths;
    if (const auto current = joinPath(profileFolder, "sessionstore.jsonlz4"); files.fileExistsAtPath(current))
        paths.push_back(current);
    const std::string backups = joinPath(profileFolder, "sessionstore-backups");
    auto names = files.contentsOfDirectory(backups);
    std::sort(names.begin(), names.end());
    for (const auto& name : names)
        if (isSessionBackupName(name))
            paths.push_back(joinPath(backups, name));
    return paths;
}

} // namespace sweepora
