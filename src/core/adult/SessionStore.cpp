/*
 * Takes matching addresses out of Firefox session files, which are JSON packed as LZ4 behind a
 * short header. cleanSessionStoreFile runs the whole path: permission check, read, decode, parse,
 * filter, encode, replace; a file in which the filter changes nothing is not written.
 * SessionFilter edits the parsed tree in place, from windows down to tabs and their entries, and
 * one flag records whether anything was dropped at any depth. When an array beside a stored
 * position loses items, the position is moved with it, so the selection still points at a kept
 * item.
 */
#include "core/adult/SessionStore.h"

#include "core/model/JsonText.h"
#include "core/platform/Volume.h"

#include <lz4.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace sweepora {

namespace {

// The explicit length keeps the NUL as the eighth byte; a view made from the bare literal would
// stop before it.
constexpr std::string_view kMagic{"mozLz40\0", 8};
// Twelve bytes: the magic, then the decoded size as a 32-bit little-endian number.
constexpr std::size_t kHeaderBytes = kMagic.size() + 4;

using Matches = std::function<bool(std::string_view)>;

// The bytes behind a standard base64 text, or nothing when it is not one.
std::optional<std::string> fromBase64(std::string_view text)
{
    if (text.size() < 8 || text.size() % 4 != 0)
        return std::nullopt;
    // Built once, on first use; -1 marks a byte outside the alphabet, which makes the whole text
    // not base64.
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
        // Each character adds six bits, and a byte is taken as soon as eight are waiting. "aH"
        // gives 26 * 64 + 7 = 1671 in twelve bits; shifted right by 4 that is 104, the letter "h".
        // Older bits fall off the top of the unsigned value, which does no harm since they were
        // already written out.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    // From the first "=" on, only "=" may follow, and at most two of them.
    if (text.size() - i > 2 || text.find_first_not_of('=', i) != std::string_view::npos)
        return std::nullopt;
    return out;
}

// Takes the matching history out of a parsed session, noting whether anything changed.
class SessionFilter {
public:
    explicit SessionFilter(const Matches& matches) : matches_(matches) {}

    // A missing key or one that is not an array is left as it is. Only the open windows have a
    // position to move; for "_closedWindows" the flags go unused.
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
        // One flag for each original item, in the original order, which is what moveIndex needs to
        // translate an old position.
        std::vector<bool> kept;
        Json out = Json::array();
        // keep() runs before the item is moved, so what it changes inside a kept item goes along
        // into the new array.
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
        // If nothing was dropped the position stays exactly as stored, even one that is out of
        // range.
        auto it = owner.find(key);
        if (it == owner.end() || !it->is_number_integer() || std::find(kept.begin(), kept.end(), false) == kept.end())
            return;
        // The clamp keeps begin() + old inside the flags when the file holds a negative or too
        // large position.
        const auto old = std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, static_cast<std::int64_t>(kept.size()));
        const auto before = std::count(kept.begin(), kept.begin() + old, true);
        // With four items of which the second went, position 3 has two kept items up to it and
        // becomes 2, and position 2 becomes 1. If the first item went, position 1 counts none and
        // is raised to 1. An empty array gives 0 and skips the clamp, whose bounds would be the
        // wrong way round.
        const auto size = std::count(kept.begin(), kept.end(), true);
        *it = size == 0 ? 0 : std::clamp<std::int64_t>(before, 1, size);
    }

    [[nodiscard]] bool textMatches(std::string_view text) const
    {
        // The text is tried as it stands first; decoding is attempted only when that fails.
        if (matches_(text))
            return true;
        // Principals and referrers hold addresses inside base64; the matcher reads a text up to
        // its first NUL, so the decoded bytes go to it piece by piece.
        const auto bytes = fromBase64(text);
        if (!bytes)
            return false;
        std::string_view rest(*bytes);
        // Decoded bytes "ab", NUL, "cd" are tried as "ab" and then as "cd". Without the split a
        // matcher that stops at a NUL would never see the second piece.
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

    // Compares the "url" text directly, without the base64 attempt of textMatches; an entry
    // without a text there does not match.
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
            // For an entry that is no object, end() stands for "not found", so the test below
            // needs no second case.
            auto children = entry.is_object() ? entry.find("children") : entry.end();
            return children != entry.end() && anyEntryMatches(*children);
        });
    }

    // Drops an object's own text fields that name a matching address.
    void dropMatchingTexts(Json& object)
    {
        if (!object.is_object())
            return;
        // Names are collected first, because erasing a field inside the loop would invalidate the
        // iterator. Nested objects and arrays are not entered; the callers reach those they filter
        // on their own.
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
            // A matching entry goes with everything below it, while a kept one has its children
            // filtered in turn.
            if (urlMatches(entry))
                return false;
            if (!entry.is_object())
                return true;
            // The returned flags are empty only if the array had no items, so the key is erased
            // when this filtering emptied it, and an array that was empty from the start stays.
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
        // With three entries, the second dropped and "index" at 3, the tab now stands at 2, still
        // on the same page.
        moveIndex(tab, "index", kept);
        dropMatchingTexts(tab);
        return true;
    }

    // Stricter than for an open tab: one matching entry at any depth drops the closed tab whole,
    // instead of leaving it with a shortened history.
    bool keepClosedTab(Json& closed)
    {
        if (!closed.is_object())
            return true;
        auto state = closed.find("state");
        if (state == closed.end() || !state->is_object())
            return true;
        // Past this test no entry matches, so keepTab below cannot empty the tab. It is called for
        // the text fields it cleans in the state and its entries, which is why its result is
        // ignored.
        if (auto entries = state->find("entries"); entries != state->end() && anyEntryMatches(*entries))
            return false;
        (void)keepTab(*state);
        dropMatchingTexts(closed);
        return true;
    }

    // A window goes when its last open tab was dropped, and its remaining closed tabs go with it.
    // A window that had no open tabs before is kept.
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

    // Held by reference, so the function must outlive the filter; filtered() keeps the filter
    // within one call.
    const Matches& matches_;
    bool changed_ = false;
};

// Filters a parsed session; the new text, or nothing when nothing matched.
std::optional<std::string> filtered(Json& session, const Matches& matches)
{
    SessionFilter filter(matches);
    filter.filterSession(session);
    // An unchanged session gives no text, which spares the caller a rewrite that would only
    // reformat it.
    if (!filter.changed())
        return std::nullopt;
    try {
        return session.dump();
    } catch (const Json::exception&) {
        return std::nullopt;  // a text the parser let through that cannot be written back
    }
}


// Upgrade copies carry their suffix after the extension, so they are recognised by their
// beginning. A name that consists of an extension alone is not accepted.
bool isSessionBackupName(std::string_view name)
{
    const auto endsWith = [name](std::string_view end) {
        return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
    };
    return endsWith(".jsonlz4") || endsWith(".baklz4") || name.starts_with("upgrade.jsonlz4-");
}

} // namespace

std::optional<std::string> decodeMozLz4(std::string_view bytes)
{
    if (bytes.size() <= kHeaderBytes || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    // Read from the highest byte down: the bytes 10 27 00 00 (hex) give 0x27 * 256 + 0x10 = 10000.
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<unsigned char>(bytes[kMagic.size() + static_cast<std::size_t>(i)]);
    const std::string_view block = bytes.substr(kHeaderBytes);
    // The size comes from the file, so it is bounded before a buffer that large is allocated; the
    // bound on the block keeps its cast to int in range.
    if (size > kMaxMozLz4DecodedBytes || block.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        return std::nullopt;
    std::string text(size, '\0');
    const int written = LZ4_decompress_safe(block.data(), text.data(), static_cast<int>(block.size()),
                                            static_cast<int>(size));
    // A negative result means a malformed block; a smaller count means that header and block
    // disagree, and the zero-filled rest must not pass for text.
    if (written < 0 || static_cast<std::uint32_t>(written) != size)
        return std::nullopt;
    return text;
}

// An empty result means failure, for a text over the limit as for a compression error; a
// successful one holds at least the header.
std::string encodeMozLz4(std::string_view text)
{
    if (text.size() > kMaxMozLz4DecodedBytes)
        return {};
    const int size = static_cast<int>(text.size());
    // LZ4_compressBound is the worst case, so text that does not compress still fits; the unused
    // tail is cut off at the end.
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

// Gives nothing both for text that does not parse as an object and for a session without a match,
// so a caller cannot tell the two apart.
std::optional<std::string> withoutMatchingEntries(std::string_view json, const Matches& matches)
{
    auto session = parseJsonObject(json);
    if (!session)
        return std::nullopt;
    return filtered(*session, matches);
}

HistoryOutcome cleanSessionStoreFile(FileManager& files, const std::string& path, const LikeMatcher& matcher)
{
    // The rules of a change first, so that nothing outside them is even read.
    if (const RemoveResult allowed = files.checkRemoval(path); allowed != RemoveResult::Removed)
        return historyOutcomeOf(allowed);
    const auto bytes = files.contentsAtPath(path, kMaxJsonFileBytes);
    // Missing contents alone do not say why: a file that exists but could not be read within the
    // limit counts as not a database, an absent one as not found.
    if (!bytes)
        return files.fileExistsAtPath(path) ? HistoryOutcome::NotADatabase : HistoryOutcome::NotFound;
    const auto text = decodeMozLz4(*bytes);
    if (!text)
        return HistoryOutcome::NotADatabase;
    auto session = parseJsonObject(*text);
    if (!session)
        return HistoryOutcome::NotADatabase;
    const auto cleaned = filtered(*session, [&matcher](std::string_view url) {
        // LIKE reads the address up to its first NUL, which the copy keeps.
        return matcher.matches(std::string(url).c_str());
    });
    if (!cleaned)
        return HistoryOutcome::Done;
    // An empty encoding must stop here, or the session file would be replaced with nothing; the
    // file on disk is still untouched at this point.
    const std::string encoded = encodeMozLz4(*cleaned);
    if (encoded.empty())
        return HistoryOutcome::Failed;
    return historyOutcomeOf(files.replaceFileContents(path, encoded));
}

// Lists the current session file first, if it exists, then the backups in name order, so the
// result does not depend on the order in which the folder is read.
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
