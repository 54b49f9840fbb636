#include "core/browsers/ProfilesIni.h"

namespace sweepora {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The length of the UTF-8 sequence starting at `i`, or 0 when it is not one.
std::size_t utf8SequenceAt(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's end are not text.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

// A "[Profile…]" section's folder: IsRelative says how its "Path" is meant, and without it the
// path's own form does.
NamedProfile namedBy(const IniSection& section, const std::string& path)
{
    const std::string* isRelative = section.value("IsRelative");
    return {path, isRelative ? *isRelative == "1" : !isAbsolute(path)};
}

} // namespace

const std::string* IniSection::value(std::string_view key) const
{
    for (const auto& [k, v] : entries)
        if (k == key)
            return &v;
    return nullptr;
}

std::vector<IniSection> parseIni(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<IniSection> sections;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            if (close != std::string_view::npos)
                sections.push_back({std::string(line.substr(1, close - 1)), {}});
            continue;
        }
        const auto equals = line.find('=');
        if (sections.empty() || equals == std::string_view::npos)
            continue;
        sections.back().entries.emplace_back(std::string(trimmed(line.substr(0, equals))),
                                             std::string(trimmed(line.substr(equals + 1))));
    }
    return sections;
}

std::optional<std::string> notIniText(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0)
            return "it holds a NUL byte";
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return "it holds a control character";
        const std::size_t length = utf8SequenceAt(bytes, i);
        if (length == 0)
            return "it is not UTF-8 text";
        i += length;
    }
    return std::nullopt;
}

std::vector<NamedProfile> profilesNamedByInstalls(const std::vector<IniSection>& sections)
{
    // Each section is one installation (named by a hash of its folder) and its "Default" the
    // profile it starts, written as that profile's "Path" in profiles.ini is.
    std::vector<NamedProfile> named;
    for (const auto& section : sections)
        if (const std::string* path = section.value("Default"); path && !path->empty())
            named.push_back({*path, !isAbsolute(*path)});
    return named;
}

std::vector<NamedProfile> profilesNamedByProfiles(const std::vector<IniSection>& sections)
{
    std::vector<NamedProfile> named;
    // Firefox 67 and later write their installations' choices here too, and keep Default=1 on
    // the profile older versions used (often the empty one made beside the one in use).
    for (const auto& section : sections)
        if (section.name.starts_with("Install"))
            if (const std::string* path = section.value("Default"); path && !path->empty())
                named.push_back({*path, !isAbsolute(*path)});
    for (const auto& section : sections) {
        if (!section.name.starts_with("Profile"))
            continue;
        const std::string* isDefault = section.value("Default");
        const std::string* path = section.value("Path");
        if (!isDefault || *isDefault != "1" || !path || path->empty())
            continue;
        named.push_back(namedBy(section, *path));
        break;
    }
    return named;
}

std::vector<ListedProfile> profilesListedBy(const std::vector<IniSection>& sections)
{
    std::vector<ListedProfile> listed;
    for (const auto& section : sections) {
        if (!section.name.starts_with("Profile"))
            continue;
        const std::string* path = section.value("Path");
        if (!path || path->empty())
            continue;
        const std::string* name = section.value("Name");
        listed.push_back({namedBy(section, *path), name ? *name : std::string()});
    }
    return listed;
}

} // namespace sweepora
