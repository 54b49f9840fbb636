#pragma once
// The keep list: the sites whose cookies and site data survive a clean. An entry is a host
// name (it keeps the host and every subdomain), an IP address or an IPv4/IPv6 range in CIDR
// form; both front ends read and write it under one settings key.

#include "core/keep/SiteStores.h"
#include "core/platform/UserDefaults.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sweepora {

// What became of a typed entry: its normal form ("mail.example.com", "192.168.1.0/24",
// "2001:db8::1"), or why it was refused.
struct KeepEntryCheck {
    std::string entry;
    std::string error;  // empty when the entry is valid
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Lower case, no scheme, user info, port or path, no trailing dot, an IDN in punycode, an
// address in its canonical text, a range on its network address.
[[nodiscard]] KeepEntryCheck normaliseKeepEntry(std::string_view typed);

class KeepList {
public:
    // The settings key that holds the list.
    static constexpr const char* Key = "KeepList";

    KeepList() = default;
    // Entries as stored or given: each normalised again, invalid ones and repeats dropped.
    explicit KeepList(const std::vector<std::string>& entries);

    [[nodiscard]] static KeepList load(UserDefaults& defaults);
    // Writes the list and reads it back; false when the settings did not keep it.
    [[nodiscard]] bool save(UserDefaults& defaults) const;

    // Adds the typed entry in its normal form (one already there changes nothing); the check
    // says why when it is refused.
    KeepEntryCheck add(std::string_view typed);
    // Removes the entry the typed text names once normalised; false when it is not there.
    bool remove(std::string_view typed);

    [[nodiscard]] const std::vector<std::string>& entries() const { return entries_; }
    [[nodiscard]] bool empty() const { return entries_.empty(); }

    // Whether a host as a store writes it (any case, a leading dot, an IPv6 address with or
    // without brackets) is kept.
    [[nodiscard]] bool keeps(std::string_view host) const;
    // The same question for the stores, answered by a copy of this list.
    [[nodiscard]] KeepsHost keepsHost() const;

private:
    struct Range {
        std::array<std::uint8_t, 16> network{};
        int prefix = 0;
        bool v4 = false;
    };
    void rebuildMatcher();

    std::vector<std::string> entries_;
    std::unordered_set<std::string> hosts_;
    std::vector<Range> ranges_;
};

} // namespace sweepora
