#pragma once
// The sites being forgotten, asked with whatever a store writes of an address: a host (any
// case, a leading dot, an IPv6 address in brackets or not), an origin or a whole address
// ("https://mail.example.com:8443/path", "blob:https://example.com/…"). A site is written and
// matched as a keep-list entry is: a host with its subdomains, an address, a range.

#include "core/history/AddressMatcher.h"
#include "core/keep/KeepList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

// The host an address names ("https://user@[::1]:8080/x" → "[::1]"); a text without a scheme is
// taken as a host, with a port or not ("localhost", ".example.com", "example.com:443"); nothing
// for an address of no host ("about:blank", "place:…", "file:///…").
[[nodiscard]] std::optional<std::string_view> hostOfAddress(std::string_view address);

// The keep list's entries that forgetting the sites would take: an entry that is one of the sites
// or below one, then each site that an entry keeps; empty when the two have nothing in common.
[[nodiscard]] std::vector<std::string> keptAmong(const KeepList& sites, const KeepList& keepList);

class SiteMatch final : public AddressMatcher {
public:
    explicit SiteMatch(KeepList sites) : sites_(std::move(sites)) {}

    [[nodiscard]] const KeepList& sites() const { return sites_; }
    // Whether the host is one of the sites or below one.
    [[nodiscard]] bool forgetsHost(std::string_view host) const { return sites_.keeps(host); }
    // An address of one of the sites (its host is one).
    [[nodiscard]] bool matches(const char* address) const override
    {
        return address && matches(std::string_view(address));
    }
    [[nodiscard]] bool matches(std::string_view address) const override;
    [[nodiscard]] bool empty() const override { return sites_.empty(); }
    // Whether bytes of any kind (a cache key, a database value, a text file) hold an address of
    // one of the sites: some "scheme://host" among them names one.
    [[nodiscard]] bool namedIn(std::string_view bytes) const;
    // The store filters' question the other way round: a host is kept unless it is forgotten.
    [[nodiscard]] KeepsHost keepsOthers() const;

private:
    KeepList sites_;
};

} // namespace sweepora
