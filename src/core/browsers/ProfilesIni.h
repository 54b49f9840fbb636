#pragma once
// Firefox's "installs.ini" and "profiles.ini", read as text: which profile each names as the
// one in use, in the order those names are to be tried. Whether a named folder may be used is
// for the caller, which knows the file system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sweepora {

// An ini file larger than this is no file Firefox wrote; it is not read.
inline constexpr std::uint64_t kMaxProfilesIniBytes = 1ull << 20;

// One "[name]" section and its "key=value" lines, in file order.
struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    // The value of the first line with this key.
    [[nodiscard]] const std::string* value(std::string_view key) const;
};

// The sections of an ini text. Lines are trimmed; empty lines, comments (";" or "#") and lines
// outside a section or without "=" are skipped; CR LF line ends and a UTF-8 byte order mark
// are taken as Firefox takes them.
[[nodiscard]] std::vector<IniSection> parseIni(std::string_view text);

// Why bytes cannot be an ini file Firefox wrote: nothing when they are text (UTF-8 without a
// NUL or another control character than tab, CR and LF), else the reason.
[[nodiscard]] std::optional<std::string> notIniText(std::string_view bytes);

// A profile folder as an ini file names it: a path relative to the folder the ini file lies in,
// or an absolute path of the scanned volume.
struct NamedProfile {
    std::string path;
    bool relative;
};

// The profiles "installs.ini" names, one per installation, in file order.
[[nodiscard]] std::vector<NamedProfile> profilesNamedByInstalls(const std::vector<IniSection>& sections);
// The profiles "profiles.ini" names: those of its "[Install…]" sections, then the first
// "[Profile…]" marked Default=1.
[[nodiscard]] std::vector<NamedProfile> profilesNamedByProfiles(const std::vector<IniSection>& sections);

// A profile of a "[Profile…]" section: where it lies and the name the profile manager shows
// ("" when the section has none).
struct ListedProfile {
    NamedProfile where;
    std::string name;
};
// Every "[Profile…]" section of "profiles.ini" with a "Path", in file order.
[[nodiscard]] std::vector<ListedProfile> profilesListedBy(const std::vector<IniSection>& sections);

} // namespace sweepora
