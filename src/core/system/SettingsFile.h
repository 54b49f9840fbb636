#pragma once
// The desktop application's settings file read and written without Qt, so that the command
// line and the window keep one store: the INI form QSettings writes on this platform
// ($XDG_CONFIG_HOME/co.quillmere/Sweepora.conf, top-level keys in "[General]"). A write
// changes only its own key's line, under the lock file QSettings itself takes
// ("<file>.lock"), and the file is written beside the old one and renamed over it, with the
// old one's owner, group and mode; a settings file that is a link is written at its target.

#include "core/system/UserDefaults.h"

#include <string>
#include <vector>

namespace sweepora {

class SettingsFile final : public UserDefaults {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    // Where the desktop application keeps its settings: $XDG_CONFIG_HOME (when absolute),
    // else $HOME/.config, then "co.quillmere/Sweepora.conf".
    [[nodiscard]] static std::string desktopSettingsPath();

    [[nodiscard]] std::optional<bool> boolForKey(const std::string& key) override;
    void setBool(const std::string& key, bool value) override;
    [[nodiscard]] std::optional<std::string> dataForKey(const std::string& key) override;
    void setData(const std::string& key, const std::string& value) override;
    [[nodiscard]] std::vector<std::string> stringListForKey(const std::string& key) override;
    void setStringList(const std::string& key, const std::vector<std::string>& value) override;
    // The list, or why it cannot be read: the file there but unreadable (its mode, a folder in
    // its place), the key's line over 4 MiB, or a value that is no list of texts. A file or a
    // key that is not there is an empty list.
    [[nodiscard]] StoredStringList readStringList(const std::string& key) override;
    void removeObjectForKey(const std::string& key) override;
    // Every write has reached the file when it returns; there is nothing left to flush.
    void synchronize() override {}

    [[nodiscard]] const std::string& path() const { return path_; }
    // False after a write that could not be made (the lock not taken within 2 s, the folder
    // not writable, the file there but unreadable, its owner not to be given to the new one);
    // the settings file is then as it was.
    [[nodiscard]] bool lastWriteSucceeded() const { return lastWriteSucceeded_; }

private:
    // The items of the key's value as QSettings reads them (several for a list); nullopt when
    // absent or unreadable.
    [[nodiscard]] std::optional<std::vector<std::string>> itemsOf(const std::string& key) const;
    // Replaces the key's line (nullopt: removes it) and writes the file.
    void writeLine(const std::string& key, const std::optional<std::string>& valueText);

    std::string path_;
    bool lastWriteSucceeded_ = true;
};

} // namespace sweepora
