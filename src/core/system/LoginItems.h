#pragma once
// Login items in place of SMLoginItemSetEnabled: an XDG autostart entry
// "<identifier>.desktop" in $XDG_CONFIG_HOME/autostart that starts the helper at login.

#include <string>
#include <vector>

namespace sweepora {

class LoginItems {
public:
    virtual ~LoginItems() = default;
    // Registers (or unregisters) the helper with this identifier; false when that failed.
    [[nodiscard]] virtual bool setLoginItemEnabled(const std::string& identifier, bool enabled) = 0;
};

class XdgAutostartLoginItems final : public LoginItems {
public:
    // helperExecutable: what the entry starts, with helperArguments after it (the --root and
    // --user of the application that switches it on); autostartDirectory: where entries live.
    XdgAutostartLoginItems(std::string helperExecutable, std::string autostartDirectory,
                           std::vector<std::string> helperArguments = {});
    // The helper beside this executable, in the user's autostart folder.
    explicit XdgAutostartLoginItems(std::vector<std::string> helperArguments = {});

    [[nodiscard]] bool setLoginItemEnabled(const std::string& identifier, bool enabled) override;

    [[nodiscard]] std::string entryPath(const std::string& identifier) const;
    [[nodiscard]] const std::string& helperExecutable() const { return helper_; }

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when it is unset or not absolute.
    [[nodiscard]] static std::string defaultAutostartDirectory();
    // "SweeporaHelper" beside the running executable when it is there, else the bare name
    // (found on PATH by the desktop).
    [[nodiscard]] static std::string defaultHelperExecutable();
    // The entry's text, each word of the Exec line quoted as the desktop-entry rules ask; empty
    // when the program or an argument cannot be written in an Exec line (a newline, a NUL).
    [[nodiscard]] static std::string desktopEntry(const std::string& helperExecutable,
                                                  const std::vector<std::string>& helperArguments = {});

private:
    std::string helper_;
    std::string directory_;
    std::vector<std::string> arguments_;
};

} // namespace sweepora
