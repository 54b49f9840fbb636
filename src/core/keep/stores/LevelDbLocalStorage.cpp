// Chrome's Local Storage with a keep list: the keys of the kept origins stay in its LevelDB
// ("_<origin>\0<key>", "META:<origin>", "METAACCESS:<origin>", and "VERSION"), the others go,
// and the database is written anew so that no removed value stays readable.
#include "core/keep/formats/LevelDbFolder.h"
#include "core/keep/stores/StoreParts.h"

#include <unistd.h>

#include <array>
#include <optional>

namespace sweepora::keep {

namespace {

constexpr const char* kDatabase = "leveldb";

// The origin a key belongs to, by its prefix; nullopt for keys of no origin ("VERSION").
struct OriginKey {
    std::string_view prefix;
    bool endsAtNul;  // the origin runs to the first NUL, else to the end of the key
};

constexpr std::array kOriginKeys = {
    OriginKey{"_", true},
    OriginKey{"META:", false},
    OriginKey{"METAACCESS:", false},
};

std::optional<std::string_view> originOf(std::string_view key)
{
    for (const auto& form : kOriginKeys) {
        if (key.substr(0, form.prefix.size()) != form.prefix)
            continue;
        std::string_view origin = key.substr(form.prefix.size());
        if (form.endsAtNul) {
            const std::size_t nul = origin.find('\0');
            if (nul == std::string_view::npos)
                return std::nullopt;
            origin = origin.substr(0, nul);
        }
        return origin;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> hostOfOrigin(std::string_view origin)
{
    const std::size_t scheme = origin.find("://");
    if (scheme == std::string_view::npos || scheme == 0)
        return std::nullopt;
    std::string_view rest = origin.substr(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        return close == std::string_view::npos ? std::nullopt : std::optional<std::string>(rest.substr(0, close + 1));
    }
    rest = rest.substr(0, rest.find(':'));
    if (rest.empty())
        return std::nullopt;
    return std::string(rest);
}

SiteStoreResult levelDbLocalStorage(const StoreDeclaration& store, const std::string& path, const KeepsHost& keeps,
                                    CleanMode mode, EmptiedStore emptied)
{
    const StoreFolder folder = openStoreFolder(path);
    if (!folder.fd.valid())
        return folder.missing ? decided(SiteTally{}, store.unit) : untouched(folder.problem);
    const int storage = folder.fd.get();

    LevelDbFolder database(storage, kDatabase);
    LevelDbEntries entries;
    if (database.missing())
        return decided(SiteTally{}, store.unit);
    if (!database.read(entries))
        return untouched(database.problem());
    SiteTally tally;
    LevelDbEntries kept;
    std::uint64_t unread = 0;
    std::map<std::string, bool, std::less<>> decidedHosts;
    for (const auto& entry : entries) {
        const std::optional<std::string_view> origin = originOf(entry.first);
        const std::optional<std::string> host = origin ? hostOfOrigin(*origin) : std::nullopt;
        if (!host) {
            // "VERSION" and any key whose origin cannot be read stay.
            kept.push_back(entry);
            unread += entry.first == "VERSION" ? 0 : 1;
            continue;
        }
        auto known = decidedHosts.find(*host);
        if (known == decidedHosts.end())
            known = decidedHosts.emplace(*host, keeps && keeps(*host)).first;
        tally.add(*host, known->second);
        if (known->second)
            kept.push_back(entry);
    }
    SiteStoreResult result = decided(tally, store.unit, emptied);
    if (unread > 0)
        result.entries.push_back({"", countOf(unread, store.unit) + " of no readable origin", true});
    if (result.outcome != SiteStoreResult::Outcome::Filtered || !tally.anyRemoved())
        return result;
    const std::uint64_t before = database.allocated();
    if (mode == CleanMode::Preview) {
        const auto share = static_cast<long double>(tally.removedCount()) / static_cast<long double>(entries.size());
        result.bytesRemoved = static_cast<std::uint64_t>(static_cast<long double>(before) * share);
        return result;
    }
    if (!database.replaceWith(kept))
        return untouched(database.problem());
    const std::uint64_t after = database.allocated();
    result.bytesRemoved = before > after ? before - after : 0;
    return result;
}

} // namespace sweepora::keep
