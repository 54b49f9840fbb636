/*
 * Finds the host in an address and asks a KeepList whether that host is among the sites.
 * hostOfAddress reads one whole address, while namedIn picks hosts out of arbitrary bytes; both
 * trim user, port and path through hostOfAuthority. The hosts are views into the caller's text,
 * valid only as long as it is.
 */
#include "core/forget/SiteMatch.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace sweepora {

namespace {

bool isSchemeChar(unsigned char c)
{
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

// Schemes whose address holds another one: the site is that one's.
constexpr std::array<std::string_view, 3> kWrapping = {"blob:", "filesystem:", "view-source:"};

// "host", "host:port", "[v6]:port", "user@host" → the host; cut at the first character that
// ends an authority.
std::string_view hostOfAuthority(std::string_view rest)
{
    rest = rest.substr(0, rest.find_first_of("/?#\\ \t\r\n\"'<>"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // The colons inside brackets are not a port's; an unclosed bracket gives no host.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        return close == std::string_view::npos ? std::string_view{} : rest.substr(0, close + 1);
    }
    return rest.substr(0, rest.find(':'));
}

} // namespace

std::optional<std::string_view> hostOfAddress(std::string_view address)
{
    address = address.substr(0, address.find('\0'));
    // The length test keeps std::equal from reading past the end of a short address.
    for (const std::string_view wrap : kWrapping)
        if (address.size() > wrap.size() && std::equal(wrap.begin(), wrap.end(), address.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            address.remove_prefix(wrap.size());
    const auto scheme = address.find("://");
    if (scheme != std::string_view::npos && scheme > 0 &&
        std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(scheme),
                    [](unsigned char c) { return isSchemeChar(c); })) {
        const std::string_view host = hostOfAuthority(address.substr(scheme + 3));
        return host.empty() ? std::nullopt : std::optional(host);
    }
    // No authority: a bare host, perhaps with a port; a scheme's address without one has none.
    const auto colon = address.find(':');
    const bool bracketed = !address.empty() && address.front() == '[';
    if (!bracketed && colon != std::string_view::npos) {
        const std::string_view port = address.substr(colon + 1);
        // Digits tell a port from a scheme's remainder: "localhost:80" gives localhost,
        // "about:blank" nothing.
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
    }
    const std::string_view host = hostOfAuthority(address);
    if (host.empty() || address.find_first_of("/?#") != std::string_view::npos)
        return std::nullopt;
    return host;
}

std::vector<std::string> keptAmong(const KeepList& sites, const KeepList& keepList)
{
    std::vector<std::string> overlap;
    for (const auto& entry : keepList.entries())
        if (sites.keeps(entry.substr(0, entry.find('/'))))
            overlap.push_back(entry);
    // The other direction: forgetting mail.example.com touches a kept example.com. The find stops
    // an entry in both lists being told twice.
    for (const auto& site : sites.entries())
        if (keepList.keeps(site.substr(0, site.find('/'))) &&
            std::find(overlap.begin(), overlap.end(), site) == overlap.end())
            overlap.push_back(site);
    return overlap;
}

bool SiteMatch::matches(std::string_view address) const
{
    const auto host = hostOfAddress(address);
    return host && sites_.keeps(*host);
}

bool SiteMatch::namedIn(std::string_view bytes) const
{
    // A host that is not a site doesn't end the search, as later bytes may name one.
    for (std::size_t at = bytes.find("://"); at != std::string_view::npos; at = bytes.find("://", at + 3)) {
        if (at == 0 || !isSchemeChar(static_cast<unsigned char>(bytes[at - 1])))
            continue;
        const std::string_view host = hostOfAuthority(bytes.substr(at + 3));
        if (!host.empty() && sites_.keeps(host))
            return true;
    }
    return false;
}

KeepsHost SiteMatch::keepsOthers() const
{
    // The list is captured by value, so the returned function may outlive this SiteMatch.
    return [sites = sites_](std::string_view host) { return !sites.keeps(host); };
}

} // namespace sweepora
