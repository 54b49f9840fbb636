/*
 * Turns a folder into a small text record and back, checking on the way back that the path still
 * leads to the same folder. Making a record stats the folder and writes its device and inode ahead
 * of the path. Resolving reads the fields in that same order, stats the path again and compares
 * both numbers. Granting access is a separate step that takes a plain path and looks at no record.
 */
#include "core/system/Bookmarks.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace sweepora {

namespace {

constexpr std::string_view header = "sweepora-bookmark 1\n";

struct Identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

std::optional<Identity> folderIdentity(const std::string& path, std::string* error)
{
    struct stat st {};
    // stat follows links, so a path that is a link gets the numbers of the folder it leads to;
    // pointing the link at another folder later makes the record stop resolving.
    if (::stat(path.c_str(), &st) != 0) {
        if (error)
            *error = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (error)
            *error = "not a folder";
        return std::nullopt;
    }
    return Identity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// Reads "<name> <number>\n" at the front of text.
bool readNumberLine(std::string_view& text, std::string_view name, unsigned long long& value)
{
    if (text.substr(0, name.size()) != name || text.size() <= name.size() || text[name.size()] != ' ')
        return false;
    text.remove_prefix(name.size() + 1);
    const auto end = text.find('\n');
    if (end == std::string_view::npos || end == 0)
        return false;
    // Everything up to the newline must be digits that fit the type: "12x" stops short of it and a
    // number too large sets ec, so both fail. The name has left text by then, so a caller must
    // give up after false.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end)
        return false;
    text.remove_prefix(end + 1);
    return true;
}

} // namespace

std::optional<std::string> Bookmarks::bookmarkData(const std::string& folder, std::string& error)
{
    if (folder.empty() || folder.front() != '/') {
        error = "not an absolute path";
        return std::nullopt;
    }
    const auto identity = folderIdentity(folder, &error);
    if (!identity)
        return std::nullopt;
    // The path comes last so that it may hold any character, newlines included.
    std::string data(header);
    data += "device " + std::to_string(identity->device) + "\n";
    data += "inode " + std::to_string(identity->inode) + "\n";
    data += "path " + folder;
    return data;
}

std::optional<std::string> Bookmarks::resolveBookmarkData(const std::string& data)
{
    std::string_view text = data;
    if (text.substr(0, header.size()) != header)
        return std::nullopt;
    text.remove_prefix(header.size());
    Identity stored;
    if (!readNumberLine(text, "device", stored.device) || !readNumberLine(text, "inode", stored.inode))
        return std::nullopt;
    constexpr std::string_view pathTag = "path ";
    if (text.substr(0, pathTag.size()) != pathTag)
        return std::nullopt;
    std::string path(text.substr(pathTag.size()));
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    const auto now = folderIdentity(path, nullptr);
    if (!now || now->device != stored.device || now->inode != stored.inode)
        return std::nullopt;
    return path;
}

// Checks only that the path is absolute, not that the folder exists.
bool Bookmarks::startAccessingSecurityScopedResource(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return false;
    fileManager_.addGrant(folder);
    return true;
}

} // namespace sweepora
