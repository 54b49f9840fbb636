/*
 * Opens a store's path step by step from the root and turns the hosts and counts found in a store
 * into a result. openStoreFolder leaves all but the last component to openStoreParent, and both
 * report a missing path apart from one that can't be opened, since callers treat the two
 * differently. SiteTally groups pieces under the form of the host that siteOf gives, and decided
 * reads its totals, so a handler must finish adding before it asks for the outcome.
 */
#include "core/keep/stores/StoreParts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

namespace sweepora::keep {

SiteStoreResult untouched(std::string reason)
{
    SiteStoreResult result;
    result.outcome = SiteStoreResult::Outcome::Untouched;
    result.reason = std::move(reason);
    return result;
}

// The last component is never opened here: it comes back as the name, to be used relative to the
// returned descriptor.
StoreParent openStoreParent(const std::string& path)
{
    StoreParent out;
    if (path.empty() || path.front() != '/') {
        out.problem = "not an absolute path";
        return out;
    }
    std::vector<std::string> parts;
    std::size_t start = 1;
    // Empty components are dropped, so "/a//b/" gives "a" and "b".
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // "/" alone leaves no parts and thus no name to return, and dot components are refused instead
    // of resolved.
    if (parts.empty() || std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p == "." || p == ".."; })) {
        out.problem = "not a plain path";
        return out;
    }
    FileDescriptor fd(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; fd.valid() && i + 1 < parts.size(); ++i) {
        FileDescriptor next = openFolderAt(fd.get(), parts[i]);
        // Saved at once, because the move on the next line closes the previous folder and may
        // change errno.
        const int error = errno;
        fd = std::move(next);
        if (!fd.valid()) {
            out.missing = error == ENOENT;
            out.problem = error == ELOOP || error == ENOTDIR ? "refused: a folder on the way is a link"
                          : out.missing                      ? "not there"
                                                             : "its folder cannot be opened";
        }
    }
    out.fd = std::move(fd);
    out.name = parts.back();
    return out;
}

StoreFolder openStoreFolder(const std::string& path)
{
    StoreFolder out;
    const StoreParent parent = openStoreParent(path);
    if (!parent.fd.valid()) {
        out.missing = parent.missing;
        out.problem = parent.problem;
        return out;
    }
    out.fd = openFolderAt(parent.fd.get(), parent.name);
    struct stat st {};
    // The second look, which doesn't follow links, runs only after the open failed, so errno is
    // its own. A dangling link is still found by it and is reported as a problem, not as missing.
    out.missing = !out.fd.valid() && fstatat(parent.fd.get(), parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                  errno == ENOENT;
    if (!out.fd.valid() && !out.missing)
        out.problem = "not a folder, or a link";
    return out;
}

std::string siteOf(std::string_view host)
{
    // ".Example.COM" becomes "example.com" and "[::1]" becomes "::1".
    while (!host.empty() && host.front() == '.')
        host.remove_prefix(1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string site(host);
    std::transform(site.begin(), site.end(), site.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return site;
}

void SiteTally::add(std::string_view host, bool kept, std::uint64_t count)
{
    // The fate is part of the key, so a site with both kept and removed pieces has two counts;
    // "a.com" and ".A.com" share one.
    counts_[{siteOf(host), kept}] += count;
    (kept ? keptCount_ : removedCount_) += count;
}

// The plural only adds an "s", so a unit must form its plural that way; 0 gives "0 cookies".
std::string countOf(std::uint64_t n, const char* unit)
{
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

std::vector<SiteStoreEntry> SiteTally::entries(const char* unit) const
{
    std::vector<SiteStoreEntry> out;
    // The map's order puts sites alphabetically and, within a site, the removed count before the
    // kept one.
    for (const auto& [key, count] : counts_)
        out.push_back({key.first, countOf(count, unit), key.second});
    return out;
}

std::vector<std::pair<std::string, std::uint64_t>> SiteTally::sites() const
{
    std::map<std::string, std::uint64_t> bySite;
    for (const auto& [key, count] : counts_)
        bySite[key.first] += count;
    return {bySite.begin(), bySite.end()};
}

// With the default for emptied, an empty tally gives NothingKept, which is how handlers report a
// missing store. bytesRemoved stays 0 for the handler to fill in.
SiteStoreResult decided(const SiteTally& tally, const char* unit, EmptiedStore emptied)
{
    SiteStoreResult result;
    result.outcome = tally.anyKept() || emptied == EmptiedStore::Stays ? SiteStoreResult::Outcome::Filtered
                                                                        : SiteStoreResult::Outcome::NothingKept;
    result.entries = tally.entries(unit);
    return result;
}

} // namespace sweepora::keep
