/*
 * Turns a login item on or off by writing or deleting a desktop entry in an autostart folder.
 * Enabling builds the whole text first, so a command that cannot be written leaves the disk
 * untouched, then makes the folder, writes a temporary file and renames it into place. The
 * program, folder and arguments are fixed at construction.
 */
#include "core/system/LoginItems.h"

#include "core/system/ExecutablePath.h"
#include "core/volume/UserFolders.h"
#include "core/files/FileDescriptor.h"
#include "core/files/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace sweepora {

namespace {

// One argument of an Exec line: quoted when it holds a reserved character, then escaped
// once more as a desktop-entry string value.
std::optional<std::string> execArgument(const std::string& arg)
{
    static const std::string reserved = " \t\"'\\><~|&;$*?#()`";
    bool quote = false;
    std::string quoted;
    for (char c : arg) {
        if (c == '\n' || c == '\r' || c == '\0')
            return std::nullopt;
        if (reserved.find(c) != std::string::npos)
            quote = true;
        // These four stay special inside double quotes. All are also in the reserved set, so a
        // backslash added here always comes with quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // A lone percent sign would start a field code such as %f: 50% becomes 50%%, which alone
        // needs no quotes.
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    if (!quote)
        return quoted;
    std::string value = "\"";
    // The string value is unescaped before the Exec line is split, so each backslash is doubled:
    // a$b became a\$b above and ends as "a\\$b", quotes included.
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    value += '"';
    return value;
}

} // namespace

XdgAutostartLoginItems::XdgAutostartLoginItems(std::string helperExecutable, std::string autostartDirectory,
                                               std::vector<std::string> helperArguments)
    : helper_(std::move(helperExecutable)), directory_(std::move(autostartDirectory)),
      arguments_(std::move(helperArguments))
{
}

XdgAutostartLoginItems::XdgAutostartLoginItems(std::vector<std::string> helperArguments)
    : XdgAutostartLoginItems(defaultHelperExecutable(), defaultAutostartDirectory(), std::move(helperArguments))
{
}

std::string XdgAutostartLoginItems::defaultAutostartDirectory()
{
    const std::string base = xdgBaseFolder("XDG_CONFIG_HOME", ".config");
    return base + "/autostart";
}

std::string XdgAutostartLoginItems::defaultHelperExecutable()
{
    if (const auto folder = executableFolder(); !folder.empty()) {
        std::string beside = folder + "/SweeporaHelper";
        // A file that is there but cannot be executed also leads to the bare name.
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    return "SweeporaHelper";
}

std::string XdgAutostartLoginItems::desktopEntry(const std::string& helperExecutable,
                                                 const std::vector<std::string>& helperArguments)
{
    auto exec = execArgument(helperExecutable);
    if (!exec || helperExecutable.empty())
        return {};
    for (const auto& argument : helperArguments) {
        const auto word = execArgument(argument);
        if (!word)
            return {};
        // An empty argument still needs its place on the line.
        *exec += " " + (word->empty() ? std::string("\"\"") : *word);
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=SweeporaHelper\n"
           "Comment=Starts Sweepora at login\n"
           "Exec=" + *exec + "\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string XdgAutostartLoginItems::entryPath(const std::string& identifier) const
{
    return directory_ + "/" + identifier + ".desktop";
}

bool XdgAutostartLoginItems::setLoginItemEnabled(const std::string& identifier, bool enabled)
{
    // The identifier becomes a file name: a slash would lead out of the folder, a leading dot
    // would hide the file.
    if (identifier.empty() || identifier.find('/') != std::string::npos || identifier.front() == '.')
        return false;
    const std::string path = entryPath(identifier);
    if (!enabled) {
        // An entry already gone counts as switched off.
        if (::unlink(path.c_str()) == 0 || errno == ENOENT)
            return true;
        return false;
    }
    const std::string text = desktopEntry(helper_, arguments_);
    if (text.empty() || !makeFolders(directory_))
        return false;
    // Written beside and renamed over, so the desktop never reads half an entry.
    const std::string temporary = path + ".tmp";
    // A leftover temporary file is truncated and reused, but a symbolic link in its place makes
    // the open fail.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.valid())
        return false;
    const bool written = writeAll(fd.get(), text);
    // Closed before the rename, and even after a failed write: an error reported only at close
    // must also keep the old entry.
    const bool closed = fd.close();
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace sweepora
