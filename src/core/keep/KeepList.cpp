#include "core/keep/KeepList.h"

#include <arpa/inet.h>
#include <idn2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace sweepora {

namespace {

struct Address {
    std::array<std::uint8_t, 16> bytes{};
    bool v4 = false;
};

// The four bytes of an IPv4-mapped IPv6 address (::ffff:a.b.c.d) stand for that IPv4 address.
void unmapIPv4(Address& address)
{
    static constexpr std::array<std::uint8_t, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (address.v4 || !std::equal(mapped.begin(), mapped.end(), address.bytes.begin()))
        return;
    std::copy(address.bytes.begin() + 12, address.bytes.end(), address.bytes.begin());
    std::fill(address.bytes.begin() + 4, address.bytes.end(), std::uint8_t{0});
    address.v4 = true;
}

std::optional<Address> parseAddress(const std::string& text)
{
    Address address;
    if (inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1) {
        address.v4 = true;
        return address;
    }
    if (inet_pton(AF_INET6, text.c_str(), address.bytes.data()) != 1)
        return std::nullopt;
    unmapIPv4(address);
    return address;
}

std::string addressText(const Address& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(address.v4 ? AF_INET : AF_INET6, address.bytes.data(), text, sizeof text);
    return text;
}

// Clears the bits past the prefix.
void maskTo(std::array<std::uint8_t, 16>& bytes, int prefix)
{
    for (int bit = prefix; bit < 128; ++bit)
        bytes[static_cast<std::size_t>(bit / 8)] &= static_cast<std::uint8_t>(~(0x80u >> (bit % 8)));
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool isScheme(std::string_view text)
{
    return !text.empty() && std::isalpha(static_cast<unsigned char>(text.front())) &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '+' || c == '-' || c == '.';
           });
}

KeepEntryCheck refused(std::string why)
{
    return {{}, std::move(why)};
}

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// An internationalised name in its ASCII (punycode) form, lower case; the error when it is not one.
KeepEntryCheck asciiHost(const std::string& host)
{
    if (std::all_of(host.begin(), host.end(), [](unsigned char c) { return c < 0x80; }))
        return {lowerAscii(host), {}};
    char* ascii = nullptr;
    const int rc = idn2_to_ascii_8z(host.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK)
        return refused(quoted(host) + " is not an internationalised host name (" + idn2_strerror(rc) + ")");
    std::string out = lowerAscii(ascii);
    idn2_free(ascii);
    return {out, {}};
}

// Labels of letters, digits, "-" and "_", 1 to 63 long, not beginning or ending with "-";
// the error when the name breaks a rule.
std::string hostNameError(const std::string& host)
{
    if (host.size() > 253)
        return "a host name is at most 253 characters long";
    std::size_t start = 0;
    std::string_view last;
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = std::string_view(host).substr(start, dot - start);
        if (label.empty())
            return quoted(host) + " has an empty label (two dots, or a dot at the start)";
        if (label.size() > 63)
            return quoted(host) + " has a label longer than 63 characters";
        for (const unsigned char c : label)
            if (!std::isalnum(c) && c != '-' && c != '_')
                return quoted(host) + " is not a host name: it holds " + quoted(std::string(1, static_cast<char>(c)));
        if (label.front() == '-' || label.back() == '-')
            return quoted(host) + " has a label that begins or ends with \"-\"";
        last = label;
        start = dot + 1;
    }
    if (allDigits(last))
        return quoted(host) + " is neither a host name nor an IPv4 address";
    if (host.find('.') == std::string::npos && host != "localhost")
        return quoted(host) + " is a single label (a top-level domain or public suffix), not a site; name the "
                              "site, for example \"example." + host + "\"";
    return {};
}

// The typed text cut into its parts: a URL's scheme, user info, port and path go; a prefix
// length after a "/" stays for a range.
struct Parts {
    std::string host;
    std::optional<std::string> prefix;
    std::string error;
};

Parts splitEntry(std::string_view text)
{
    Parts parts;
    bool url = false;
    if (const auto scheme = text.find("://"); scheme != std::string_view::npos && isScheme(text.substr(0, scheme))) {
        text.remove_prefix(scheme + 3);
        url = true;
    }
    const std::size_t end = std::min(text.find_first_of("/?#"), text.size());
    std::string_view authority = text.substr(0, end);
    const std::string_view rest = text.substr(end);
    if (!url && rest.size() > 1 && rest.front() == '/' && allDigits(rest.substr(1)))
        parts.prefix = std::string(rest.substr(1));
    else if (!url && rest.size() > 1 && rest.front() == '/' && rest.find_first_of("/?#", 1) == std::string_view::npos &&
             std::none_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isalpha(c); }))
        parts.error = quoted(rest.substr(1)) + " is not a prefix length";
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        const std::string_view after = close == std::string_view::npos ? "" : authority.substr(close + 1);
        if (close == std::string_view::npos || (!after.empty() && (after.front() != ':' || !allDigits(after.substr(1))))) {
            parts.error = quoted(authority) + " is not an IPv6 address in brackets";
            return parts;
        }
        parts.host = std::string(authority.substr(1, close - 1));
        return parts;
    }
    if (std::count(authority.begin(), authority.end(), ':') == 1) {
        const auto colon = authority.find(':');
        if (!allDigits(authority.substr(colon + 1))) {
            parts.error = quoted(authority) + " has a port that is not a number";
            return parts;
        }
        authority = authority.substr(0, colon);
    }
    parts.host = std::string(authority);
    return parts;
}

KeepEntryCheck normaliseRange(const Address& network, const std::string& host, const std::string& prefixText)
{
    const int most = network.v4 ? 32 : 128;
    const std::string family = network.v4 ? "IPv4" : "IPv6";
    if (prefixText.size() > 3 || std::stoi(prefixText) > most)
        return refused("\"/" + prefixText + "\" is not a prefix length of an " + family + " range (1 to " +
                       std::to_string(most) + ")");
    const int prefix = std::stoi(prefixText);
    if (prefix == 0)
        return refused("\"" + host + "/0\" is a range of every " + family + " address, not a site");
    Address masked = network;
    maskTo(masked.bytes, prefix);
    const std::string text = addressText(masked);
    return {prefix == most ? text : text + "/" + std::to_string(prefix), {}};
}

} // namespace

KeepEntryCheck normaliseKeepEntry(std::string_view typed)
{
    const std::string_view text = trimmed(typed);
    if (text.empty())
        return refused("an empty entry keeps nothing");
    if (text.find('*') != std::string_view::npos)
        return refused(quoted(text) + ": \"*\" is not a site; an entry such as \"example.com\" already keeps every "
                                      "subdomain");
    Parts parts = splitEntry(text);
    if (!parts.error.empty())
        return refused(parts.error);
    if (parts.host.empty())
        return refused(quoted(text) + " names no host");
    // A cookie's domain form (".example.com") and a fully qualified name ("example.com.") name the site.
    if (parts.host.size() > 1 && parts.host.back() == '.')
        parts.host.pop_back();
    if (parts.host.size() > 1 && parts.host.front() == '.')
        parts.host.erase(0, 1);

    if (auto address = parseAddress(parts.host)) {
        if (parts.prefix)
            return normaliseRange(*address, parts.host, *parts.prefix);
        return {addressText(*address), {}};
    }
    if (parts.host.find(':') != std::string::npos)
        return refused(quoted(parts.host) + " is not an IPv6 address");
    if (parts.prefix)
        return refused("a prefix length follows an IP address only; " + quoted(parts.host) + " is not one");
    KeepEntryCheck host = asciiHost(parts.host);
    if (!host.ok())
        return host;
    if (std::string error = hostNameError(host.entry); !error.empty())
        return refused(std::move(error));
    return host;
}

KeepList::KeepList(const std::vector<std::string>& entries)
{
    for (const auto& entry : entries)
        add(entry);
}

KeepList KeepList::load(UserDefaults& defaults)
{
    return KeepList(defaults.stringListForKey(Key));
}

bool KeepList::save(UserDefaults& defaults) const
{
    defaults.setStringList(Key, entries_);
    defaults.synchronize();
    return defaults.stringListForKey(Key) == entries_;
}

KeepEntryCheck KeepList::add(std::string_view typed)
{
    KeepEntryCheck check = normaliseKeepEntry(typed);
    if (check.ok() && std::find(entries_.begin(), entries_.end(), check.entry) == entries_.end()) {
        entries_.push_back(check.entry);
        rebuildMatcher();
    }
    return check;
}

bool KeepList::remove(std::string_view typed)
{
    const KeepEntryCheck check = normaliseKeepEntry(typed);
    const auto it = std::find(entries_.begin(), entries_.end(), check.ok() ? check.entry : std::string(typed));
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    rebuildMatcher();
    return true;
}

void KeepList::rebuildMatcher()
{
    hosts_.clear();
    ranges_.clear();
    for (const auto& entry : entries_) {
        const auto slash = entry.find('/');
        const auto address = parseAddress(entry.substr(0, slash));
        if (!address) {
            hosts_.insert(entry);
            continue;
        }
        const int most = address->v4 ? 32 : 128;
        ranges_.push_back({address->bytes, slash == std::string::npos ? most : std::stoi(entry.substr(slash + 1)),
                           address->v4});
    }
}

bool KeepList::keeps(std::string_view written) const
{
    std::string_view text = trimmed(written);
    if (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    if (text.size() > 1 && text.back() == '.')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    // Only digits, hex letters, dots and colons can make an address: a name skips the parse.
    const bool mayBeAddress = std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isxdigit(c) || c == '.' || c == ':';
    });
    if (const auto address = mayBeAddress ? parseAddress(std::string(text)) : std::nullopt) {
        return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& range) {
            if (range.v4 != address->v4)
                return false;
            auto bytes = address->bytes;
            maskTo(bytes, range.prefix);
            return bytes == range.network;
        });
    }
    const KeepEntryCheck ascii = asciiHost(std::string(text));
    if (!ascii.ok())
        return false;
    // The host itself, then each name it is a subdomain of.
    const std::string& host = ascii.entry;
    for (std::size_t start = 0; start < host.size();) {
        if (hosts_.count(host.substr(start)) != 0)
            return true;
        const auto dot = host.find('.', start);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return false;
}

KeepsHost KeepList::keepsHost() const
{
    return [list = *this](std::string_view host) { return list.keeps(host); };
}

} // namespace sweepora
