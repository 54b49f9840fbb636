#include "core/platform/Workspace.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace sweepora {

namespace {

// A process in a Flatpak sandbox sees the file "/.flatpak-info", whose [Application] group
// names the application.
std::string flatpakApplicationOf(const std::string& pid)
{
    std::ifstream info("/proc/" + pid + "/root/.flatpak-info");
    std::string line;
    bool inApplication = false;
    while (std::getline(info, line)) {
        if (!line.empty() && line.front() == '[')
            inApplication = line == "[Application]";
        else if (inApplication && line.starts_with("name="))
            return line.substr(5);
    }
    return {};
}

} // namespace

std::vector<std::string> ProcWorkspace::launchedApplicationNames()
{
    std::vector<std::string> names;
    DIR* proc = opendir("/proc");
    if (!proc)
        return names;
    const uid_t me = getuid();
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat st {};
        if (stat(("/proc/" + pid).c_str(), &st) != 0 || st.st_uid != me)
            continue;
        // The executable's name: the first word of the command line, without its folder;
        // "comm" is cut at 15 characters, so it only serves when the command line is empty.
        std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
        std::string argv0;
        std::getline(cmdline, argv0, '\0');
        if (argv0.empty()) {
            std::ifstream comm("/proc/" + pid + "/comm");
            std::getline(comm, argv0);
        }
        if (argv0.empty())
            continue;
        ProcessIdentity process;
        process.program = argv0;
        const auto slash = argv0.rfind('/');
        process.executable = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
        process.flatpakApp = flatpakApplicationOf(pid);
        std::string name = names_ ? names_(process) : process.executable;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    closedir(proc);
    return names;
}

bool ProcWorkspace::openURL(const std::string& address)
{
    // The address is one argument of xdg-open; no shell sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reaping it here would block on some desktops; a detached waiter keeps no zombie.
    std::thread([pid] { int status = 0; waitpid(pid, &status, 0); }).detach();
    return true;
}

} // namespace sweepora
