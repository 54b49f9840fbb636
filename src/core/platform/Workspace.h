#pragma once
// The running applications, and opening an address in the user's default handler.

#include <functional>
#include <string>
#include <vector>

namespace sweepora {

// A running process as the workspace names it.
struct ProcessIdentity {
    std::string executable;  // the first word of its command line, without its folder
    std::string program;     // that word as it stands ("/snap/chromium/123/usr/lib/.../chrome")
    std::string flatpakApp;  // the Flatpak application it runs in ("org.chromium.Chromium"), or ""
};

class Workspace {
public:
    virtual ~Workspace() = default;
    // One display name per running application of this user ("Safari", "Google Chrome",
    // "Firefox", or the program's own name).
    [[nodiscard]] virtual std::vector<std::string> launchedApplicationNames() = 0;
    // Asks the desktop to open an address; false when that could not even be asked.
    virtual bool openURL(const std::string& address) = 0;
};

// Processes of the real user id from /proc, named by their executable; addresses through
// xdg-open, started without a shell.
class ProcWorkspace final : public Workspace {
public:
    // The display name for a process (the browser model knows "firefox-esr" is "Firefox");
    // without one, every process is named by its executable.
    using ApplicationNames = std::function<std::string(const ProcessIdentity& process)>;
    explicit ProcWorkspace(ApplicationNames names = {}) : names_(std::move(names)) {}

    [[nodiscard]] std::vector<std::string> launchedApplicationNames() override;
    bool openURL(const std::string& address) override;

private:
    ApplicationNames names_;
};

} // namespace sweepora
