#pragma once
// The running applications, and opening an address in the user's default handler.

#include <functional>
#include <string>
#include <vector>

namespace sweepora {

// A running process as the workspace sees it. A browser may rename itself in any of these
// (Chromium rewrites its helpers' command line into one space-joined word, Firefox's content
// processes set their `comm` to "Web Content"), so each is looked at.
struct ProcessIdentity {
    std::string executable;  // the first word of its command line, without its folder
    std::string program;     // that word as it stands ("/snap/chromium/123/usr/lib/.../chrome")
    std::string flatpakApp;  // the Flatpak application it runs in ("org.chromium.Chromium"), or ""
    std::string image = {};  // the file it runs (/proc/PID/exe), or "" when that cannot be read
    std::string comm = {};   // the kernel's name for it, cut at 15 bytes
    // The program a Python interpreter runs: its script's file name without ".py", or the module
    // of "-m MODULE" (qutebrowser is a Python program); "" for any other process.
    std::string script = {};

    // The names the process could be known by, each without its folder: the command line's
    // first word, the same cut at its first space, the image's file name, `comm` and the
    // script; each once, none empty.
    [[nodiscard]] std::vector<std::string> names() const;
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

// The process table to read: "/proc", or the folder laid out like it that the variable
// SWEEPORA_PROCESS_TABLE names (the tests give each run a table of its own, so that what runs
// on the machine never changes their outcome).
[[nodiscard]] std::string processTableFolder();

// The processes of one process table (one folder per process id, as /proc), the ones of the
// real user id only; addresses through xdg-open, started without a shell.
class ProcWorkspace final : public Workspace {
public:
    // The display name for a process (the browser registry knows "firefox-esr" is "Firefox");
    // without one, every process is named by its executable.
    using ApplicationNames = std::function<std::string(const ProcessIdentity& process)>;
    explicit ProcWorkspace(ApplicationNames names = {}, std::string table = processTableFolder())
        : names_(std::move(names)), table_(std::move(table))
    {
    }

    [[nodiscard]] std::vector<std::string> launchedApplicationNames() override;
    bool openURL(const std::string& address) override;

    // One process of the table, by its id's folder name; an identity without an executable
    // when the process has gone or names nothing.
    [[nodiscard]] ProcessIdentity identityOf(const std::string& pid) const;

private:
    ApplicationNames names_;
    std::string table_;
};

} // namespace sweepora
