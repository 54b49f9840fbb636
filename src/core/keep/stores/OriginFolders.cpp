// Folders of one entry per origin with a keep list: the entries of the kept sites stay, the
// others are removed (never through a link), and an entry whose origin cannot be read stays.
#include "core/keep/formats/LevelDbFolder.h"
#include "core/keep/stores/StoreParts.h"

#include "core/files/FileManager.h"
#include "core/files/TreeRemover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>

namespace sweepora::keep {

namespace {

// An empty text is refused explicitly, since all_of holds for an empty range and a name ending in
// "_" would otherwise pass as having a port.
bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Upper case, "_" and "+" are refused, so neither separator used by the two name forms below can
// end up inside a scheme.
bool isScheme(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '-' || c == '.';
    });
}

// "http_127.0.0.1_48131.indexeddb.leveldb" → "127.0.0.1": a scheme, "_", the host, "_", the port
// and whatever suffix the store adds.
std::optional<std::string> hostOfSchemeHostPort(std::string_view name)
{
    // The scheme ends at the first "_" and the port begins after the last one, so a host may
    // itself hold underscores: "https_my_host_0" gives the scheme "https", the port "0" and the
    // host "my_host".
    const std::size_t first = name.find('_');
    if (first == std::string_view::npos || !isScheme(name.substr(0, first)))
        return std::nullopt;
    std::string_view rest = name.substr(first + 1);
    const std::size_t last = rest.rfind('_');
    if (last == std::string_view::npos || last == 0)
        return std::nullopt;
    // The port runs to the first dot after the last "_", or to the end of the name when there is
    // none. A suffix that holds an underscore moves that last "_", the digits test then fails, and
    // the entry counts as unreadable rather than getting a wrong host.
    const std::string_view port = rest.substr(last + 1, rest.substr(last + 1).find('.'));
    if (!allDigits(port))
        return std::nullopt;
    return std::string(rest.substr(0, last));
}

// "https+++example.com+8443^userContextId=1" → "example.com"; an IPv6 host "[++1]" → "[::1]".
std::optional<std::string> hostOfFirefoxOrigin(std::string_view name)
{
    // What follows "^" is dropped first, so that its text can't be taken for part of the host or
    // the port.
    name = name.substr(0, name.find('^'));
    const std::size_t separator = name.find("+++");
    if (separator == std::string_view::npos || !isScheme(name.substr(0, separator)))
        return std::nullopt;
    std::string host(name.substr(separator + 3));
    // A last "+" followed only by digits starts the port. In a bracketed host it must also come
    // right after "]", because the "+" signs inside stand for colons: "[++1]+8443" is cut to
    // "[++1]", while "[++1]" stays whole since "1]" isn't all digits. With "+" in first place the
    // front isn't "[", so host[plus - 1] is never read there.
    const std::size_t plus = host.rfind('+');
    if (plus != std::string::npos && allDigits(std::string_view(host).substr(plus + 1)) &&
        (host.front() != '[' || host[plus - 1] == ']'))
        host.resize(plus);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        std::replace(host.begin(), host.end(), '+', ':');
    // A "+" still left here belongs to no known form: "https+++a+b" leaves "a+b", which yields no
    // host.
    if (host.empty() || host.find('+') != std::string::npos)
        return std::nullopt;
    return host;
}

// One entry of a folder of origins, and what becomes of it.
struct OriginEntry {
    // A bare descriptor number, usable only while the Listing that holds the folder is alive.
    int folder;        // the folder holding it (owned by the store's listing)
    std::string name;  // in that folder
    std::string shown; // relative to the store, for the listing
    std::optional<std::string> host;
    bool isFolder = false;
    bool kept = true;
};

// Collects the entries of one or more folders and owns their descriptors. It must outlive the use
// of its entries, because sizes are taken and removals made relative to those descriptors.
class Listing {
public:
    // Adds the entries of an open folder (taking it over).
    void add(FileDescriptor held, const std::string& prefix, Naming naming)
    {
        // The number is read before the move, since held is emptied by it.
        const int folder = held.get();
        folders_.push_back(std::move(held));
        // closedir closes the descriptor given to fdopendir, so the reading goes through a
        // duplicate and the original stays open for fstatat and for the later removal.
        FileDescriptor copy(dup(folder));
        DIR* dir = copy.valid() ? fdopendir(copy.get()) : nullptr;
        if (!dir)
            return;
        (void)copy.release();  // the listing closes it
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat st {};
            // A link isn't followed, so a link to a folder is listed as a file and never counts as
            // a folder holding origins.
            const bool isFolder = fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            // Under Naming::OriginMap the host stays unset here, as the folder's name doesn't tell
            // it; originFolders fills it in from the map.
            std::optional<std::string> host;
            if (naming == Naming::SchemeHostPort)
                host = hostOfSchemeHostPort(name);
            else if (naming == Naming::Firefox)
                host = hostOfFirefoxOrigin(name);
            entries.push_back({folder, name, prefix + name, host, isFolder, true});
        }
        closedir(dir);
        // readdir gives no order of its own, so sorting by the shown path makes the listing steady
        // across the folders added so far.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.shown < b.shown; });
    }
    std::vector<OriginEntry> entries;

private:
    std::vector<FileDescriptor> folders_;
};

// Chrome's origin map: "ORIGIN:<scheme_host_port>" → the numbered folder of that origin.
struct OriginMap {
    std::unique_ptr<LevelDbFolder> database;
    // Every pair of the database, including those that aren't origins, because replacing its
    // contents needs the full set of pairs that stay.
    LevelDbEntries entries;
    std::map<std::string, std::string> originOfFolder;
};

// Fills the map from the database in the store's "Origins" folder. On failure it sets the problem
// and returns false, and the caller then leaves the store untouched.
bool readOriginMap(int store, OriginMap& map, std::string& problem)
{
    map.database = std::make_unique<LevelDbFolder>(store, "Origins");
    if (!map.database->read(map.entries)) {
        problem = "its origin map cannot be read: " + map.database->problem();
        return false;
    }
    constexpr std::string_view kPrefix = "ORIGIN:";
    // The pairs are turned round, from folder to origin, because the entries are looked up by
    // folder name. Keys without the prefix stay in map.entries only, and so survive a rewrite.
    for (const auto& [key, value] : map.entries)
        if (std::string_view(key).substr(0, kPrefix.size()) == kPrefix)
            map.originOfFolder[value] = key.substr(kPrefix.size());
    return true;
}

} // namespace

// Lists the entries, finds each one's host, asks keeps about it, then measures and removes what
// isn't kept. Preview and Apply share these steps up to the measuring, so both decide alike.
SiteStoreResult originFolders(const StoreDeclaration& declared, const std::string& path, const KeepsHost& keeps,
                              CleanMode mode, EmptiedStore emptied)
{
    const OriginLayout* kind = &declared.origins;
    StoreFolder folder = openStoreFolder(path);
    if (!folder.fd.valid())
        return folder.missing ? decided(SiteTally{}, declared.unit) : untouched(folder.problem);
    // Taken before the descriptor moves into the listing, which keeps this number open until the
    // function returns.
    const int store = folder.fd.get();

    Listing listing;
    listing.add(std::move(folder.fd), "", kind->naming);
    OriginMap map;
    std::string problem;
    if (kind->naming == Naming::OriginMap && !readOriginMap(store, map, problem))
        return untouched(problem);
    // A folder that holds origins one level down gives its entries in place of its own.
    for (const std::string_view below : kind->below) {
        // The walk starts from a duplicate, because each step closes the descriptor it came from
        // and the store's own must stay open. An empty name starts with no descriptor and is
        // skipped.
        FileDescriptor fd(below.empty() ? -1 : dup(store));
        // For "IndexedDB/v1" the first step opens "IndexedDB" (0 to 9) and the second "v1" (10 to
        // 12), then start is 13 and the loop ends. A component that can't be opened ends the walk,
        // and nothing is added for it.
        for (std::size_t start = 0; fd.valid() && start < below.size();) {
            const std::size_t end = std::min(below.find('/', start), below.size());
            fd = openFolderAt(fd.get(), std::string(below.substr(start, end - start)));
            start = end + 1;
        }
        if (fd.valid())
            listing.add(std::move(fd), std::string(below) + "/", kind->naming);
    }
    std::vector<OriginEntry> entries;
    for (const auto& entry : listing.entries) {
        // The shown path is compared, so the "v1" listed inside "IndexedDB" matches
        // "IndexedDB/v1". Without this the holding folders would be listed as entries of their
        // own.
        const bool holdsOrigins = entry.isFolder && std::find(kind->below.begin(), kind->below.end(), entry.shown) != kind->below.end();
        // Only "Origins" directly in the store is the map's database; it belongs to no single
        // origin and must not be judged as an entry.
        const bool isTheMap = kind->naming == Naming::OriginMap && entry.folder == store && entry.name == "Origins";
        if (!holdsOrigins && !isTheMap)
            entries.push_back(entry);
    }

    SiteTally tally;
    SiteStoreResult result;
    std::map<std::string, bool> decidedHosts;
    for (auto& entry : entries) {
        if (kind->naming == Naming::OriginMap) {
            const auto origin = map.originOfFolder.find(entry.name);
            // A folder the map doesn't name gets no host, and so isn't removed one by one below.
            entry.host = origin == map.originOfFolder.end() ? std::nullopt : hostOfSchemeHostPort(origin->second);
        }
        const std::string what = std::string(entry.isFolder ? "folder " : "file ") + entry.shown;
        // Such an entry keeps its default kept = true, so the removal loop passes over it, and it
        // isn't counted in the tally.
        if (!entry.host) {
            result.entries.push_back({"", what + " (its origin cannot be read: it stays)", true});
            continue;
        }
        // Each host is asked about once and the answer reused for its other entries. An empty
        // keeps means that no host is kept; calling it would throw.
        auto known = decidedHosts.find(*entry.host);
        if (known == decidedHosts.end())
            known = decidedHosts.emplace(*entry.host, keeps && keeps(*entry.host)).first;
        entry.kept = known->second;
        tally.add(*entry.host, entry.kept);
        result.entries.push_back({siteOf(*entry.host), what, entry.kept});
    }
    result.outcome = tally.anyKept() || emptied == EmptiedStore::Stays ? SiteStoreResult::Outcome::Filtered
                                                                        : SiteStoreResult::Outcome::NothingKept;
    if (result.outcome != SiteStoreResult::Outcome::Filtered || !tally.anyRemoved())
        return result;
    // Measured before the removal, as the sizes can't be read afterwards; a preview reports the
    // same sum.
    for (const auto& entry : entries)
        if (!entry.kept)
            result.bytesRemoved += allocatedBytesAt(entry.folder, entry.name);
    if (mode == CleanMode::Preview)
        return result;

    // The map is rewritten before a folder goes: if that fails, the store can still truthfully be
    // reported as untouched.
    if (kind->naming == Naming::OriginMap) {
        LevelDbEntries keptMap;
        for (const auto& [key, value] : map.entries) {
            // Testing kept first matters: an entry that isn't kept got its host through the map,
            // so operator[] finds its folder and inserts nothing. A removed folder whose origin is
            // "https_example.com_0" takes the key "ORIGIN:https_example.com_0" with it.
            const auto gone = std::find_if(entries.begin(), entries.end(), [&, key = key](const OriginEntry& e) {
                return !e.kept && key == "ORIGIN:" + map.originOfFolder[e.name];
            });
            if (gone == entries.end())
                keptMap.emplace_back(key, value);
        }
        if (!map.database->replaceWith(keptMap))
            return untouched(map.database->problem());
    }
    const TreeRemover remover;
    std::size_t failed = 0;
    // A failed removal is counted and the loop goes on, so one stubborn entry doesn't keep the
    // others in place. The outcome stays Filtered, with the number of failures in the reason.
    for (const auto& entry : entries)
        if (!entry.kept && !isCleaned(remover.removeEntry(entry.folder, entry.name)))
            ++failed;
    if (failed > 0)
        result.reason = countOf(failed, declared.unit) + " of sites not kept could not be removed";
    return result;
}

} // namespace sweepora::keep
