#include "core/forget/ServiceWorkers.h"

#include "core/files/FileDescriptor.h"
#include "core/files/FolderAt.h"
#include "core/keep/formats/LevelDbFolder.h"
#include "core/keep/stores/StoreParts.h"
#include "core/files/RegularFile.h"
#include "core/volume/Volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sweepora {

namespace {

constexpr std::uint64_t kMaxIndexBytes = 1u << 20;

// The Cache Storage folders whose index names the site.
void siteCacheFolders(int serviceWorker, const std::string& path, const SiteMatch& sites, ServiceWorkerChange& change)
{
    const FileDescriptor storage = openFolderAt(serviceWorker, "CacheStorage");
    if (!storage.valid())
        return;
    const int copy = dup(storage.get());
    DIR* dir = copy < 0 ? nullptr : fdopendir(copy);
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const FileDescriptor origin = openFolderAt(storage.get(), name);
        if (!origin.valid())
            continue;
        FileDescriptor index(openat(origin.get(), "index.txt", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        const auto bytes = index.valid() ? readRegularFile(std::move(index), kMaxIndexBytes) : std::nullopt;
        if (bytes && sites.namedIn(*bytes)) {
            change.folders.push_back(joinPath(joinPath(path, "CacheStorage"), name));
            change.bytes += allocatedBytesAt(storage.get(), name);
        }
    }
}

} // namespace

ServiceWorkerChange chromeServiceWorkers(const std::string& folder, const SiteMatch& sites, bool write)
{
    ServiceWorkerChange change;
    const keep::StoreFolder open = keep::openStoreFolder(folder);
    if (!open.fd.valid()) {
        if (!open.missing)
            change.problem = open.problem;
        return change;
    }
    keep::LevelDbFolder database(open.fd.get(), "Database");
    if (!database.missing()) {
        keep::LevelDbEntries entries;
        if (!database.read(entries)) {
            change.problem = "its database: " + database.problem();
            return change;
        }
        keep::LevelDbEntries kept;
        for (auto& entry : entries) {
            if (sites.namedIn(entry.first) || sites.namedIn(entry.second))
                ++change.entries;
            else
                kept.push_back(std::move(entry));
        }
        if (write && change.entries > 0 && !database.replaceWith(kept)) {
            change.problem = "its database: " + database.problem();
            return change;
        }
    }
    siteCacheFolders(open.fd.get(), folder, sites, change);
    return change;
}

RegistrarText withoutSiteRegistrations(std::string_view text, const SiteMatch& sites)
{
    RegistrarText out;
    // The version line, then the records.
    const auto firstLine = text.find('\n');
    if (firstLine == std::string_view::npos)
        return out;
    std::string kept(text.substr(0, firstLine + 1));
    std::string_view rest = text.substr(firstLine + 1);
    while (!rest.empty()) {
        std::size_t end = 0;
        // A record runs to its line "#" and that line's end.
        for (std::size_t at = 0; at < rest.size();) {
            const std::size_t eol = std::min(rest.find('\n', at), rest.size());
            const std::string_view line = rest.substr(at, eol - at);
            at = eol + 1;
            end = std::min(at, rest.size());
            if (line == "#")
                break;
        }
        const std::string_view record = rest.substr(0, end);
        if (sites.namedIn(record))
            ++out.removed;
        else
            kept += record;
        rest.remove_prefix(end);
    }
    if (out.removed > 0)
        out.text = std::move(kept);
    return out;
}

RegistrarText withoutSiteSettings(std::string_view preferences, const SiteMatch& sites)
{
    RegistrarText out;
    nlohmann::json json = nlohmann::json::parse(preferences, nullptr, false);
    if (!json.is_object())
        return out;
    const nlohmann::json::json_pointer at("/profile/content_settings/exceptions");
    if (!json.contains(at) || !json[at].is_object())
        return out;
    for (auto& [type, patterns] : json[at].items()) {
        if (!patterns.is_object())
            continue;
        std::vector<std::string> gone;
        for (const auto& [pattern, value] : patterns.items()) {
            // "http://localhost:8080,*": a primary and a secondary pattern; "[*.]example.com" a
            // domain and its subdomains.
            for (std::size_t start = 0; start <= pattern.size();) {
                const std::size_t comma = std::min(pattern.find(',', start), pattern.size());
                std::string one = pattern.substr(start, comma - start);
                if (one.rfind("[*.]", 0) == 0)
                    one.erase(0, 4);
                if (one != "*" && sites.matches(one)) {
                    gone.push_back(pattern);
                    break;
                }
                start = comma + 1;
            }
        }
        for (const auto& pattern : gone)
            patterns.erase(pattern);
        out.removed += gone.size();
    }
    if (out.removed > 0)
        out.text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return out;
}

} // namespace sweepora
