#pragma once
// The keep list: the sites whose cookies and site data survive a clean. An entry is a host
// name (it keeps the host and every subdomain), an IP address or an IPv4/IPv6 range in CIDR
// form; both front ends read and write it under one settings key.

#include "core/keep/stores/SiteStores.h"
#include "core/system/UserDefaults.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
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
// address in its canonical text, a range on its network address. A public suffix of the
// Public Suffix List ("co.uk", "github.io") is refused: it would keep every site below it.
[[nodiscard]] KeepEntryCheck normaliseKeepEntry(std::string_view typed);

struct StoredKeepList;

class KeepList {
public:
    // The settings key that holds the list.
    static constexpr const char* Key = "KeepList";

    KeepList() = default;
    // Entries as stored or given: each normalised again, invalid ones and repeats dropped, in
    // time linear in their number.
    explicit KeepList(const std::vector<std::string>& entries);

    // The stored list, or why it cannot be read: a list that is there but unreadable is never
    // taken as an empty one (a clean would then remove every kept site's data).
    [[nodiscard]] static StoredKeepList load(UserDefaults& defaults);
    // Writes the list and reads it back; false when the settings did not keep it.
    [[nodiscard]] bool save(UserDefaults& defaults) const;

    // Adds the typed entry in its normal form (one already there changes nothing); the check
    // says why when it is refused.
    KeepEntryCheck add(std::string_view typed);
    // Removes the entry the typed text names once normalised; false when it is not there.
    bool remove(std::string_view typed);

    [[nodiscard]] const std::vector<std::string>& entries() const { return contents().entries; }
    [[nodiscard]] bool empty() const { return contents().entries.empty(); }

    // Whether a host as a store writes it (any case, a leading dot, an IPv6 address with or
    // without brackets) is kept.
    [[nodiscard]] bool keeps(std::string_view host) const;
    // The same question for the stores, answered by a copy of this list.
    [[nodiscard]] KeepsHost keepsHost() const;

private:
    struct Contents {
        std::vector<std::string> entries;
        std::unordered_set<std::string> listed;
        std::unordered_set<std::string> hosts;
        // Addresses and ranges by family and prefix length, each set holding the networks'
        // bytes: an address is kept when its network of one of the lengths in use is in that
        // length's set.
        std::map<int, std::unordered_set<std::string>> v4Networks;
        std::map<int, std::unordered_set<std::string>> v6Networks;
    };
    [[nodiscard]] const Contents& contents() const;
    // The contents to change, copied first while other lists share them.
    Contents& changeable();
    // Adds a normalised entry to the matcher, or takes it out.
    static void match(Contents& contents, const std::string& entry, bool add);
    [[nodiscard]] bool keepsAddress(const std::array<std::uint8_t, 16>& bytes, bool v4) const;

    // Shared by the copies of a list until one of them changes: the scan, each of its steps and
    // each store a clean filters hold a copy, and a list can have tens of thousands of entries.
    std::shared_ptr<Contents> contents_;
};

// A stored entry that the list leaves out, and why.
struct DroppedKeepEntry {
    std::string stored;
    std::string reason;
};

// The keep list as read from the settings.
struct StoredKeepList {
    KeepList list;
    std::string error;  // why the stored list cannot be read; empty when it was
    // Stored entries that are no sites (edited by hand, or stored before a rule refused them);
    // the next change of the list leaves them out of the settings.
    std::vector<DroppedKeepEntry> dropped;
    [[nodiscard]] bool ok() const { return error.empty(); }
};

} // namespace sweepora
