#include "core/system/Workspace.h"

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

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A process in a Flatpak sandbox sees the file "/.flatpak-info", whose [Application] group
// names the application.
std::string flatpakApplicationOf(const std::string& folder)
{
    std::ifstream info(folder + "/root/.flatpak-info");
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

// The target of the process's "exe" link; the kernel adds " (deleted)" when the file it runs
// has been replaced since (a browser updated while it runs).
std::string imageOf(const std::string& folder)
{
    std::string target(4096, '\0');
    const ssize_t n = readlink((folder + "/exe").c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size())
        return {};
    target.resize(static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.ends_with(kDeleted))
        target.resize(target.size() - kDeleted.size());
    return target;
}

// What an interpreter's remaining words run: the first word that is no option, by its file
// name without ".py", or the module after "-m". "-c" runs a text, which names nothing.
std::string scriptOf(std::istream& words)
{
    std::string word;
    for (int n = 0; n < 64 && std::getline(words, word, '\0'); ++n) {
        if (word == "-m")
            return std::getline(words, word, '\0') ? word : std::string();
        if (word.starts_with("-m"))
            return word.substr(2);
        if (word == "-c" || word.starts_with("-c") || word == "-")
            return {};
        // The options that take the next word as their value.
        if (word == "-W" || word == "-X") {
            std::getline(words, word, '\0');
            continue;
        }
        if (!word.starts_with("-")) {
            std::string name = fileNameOf(word);
            if (name.ends_with(".py"))
                name.resize(name.size() - 3);
            return name;
        }
    }
    return {};
}

} // namespace

std::vector<std::string> ProcessIdentity::names() const
{
    std::vector<std::string> all;
    auto add = [&all](std::string name) {
        if (!name.empty() && std::find(all.begin(), all.end(), name) == all.end())
            all.push_back(std::move(name));
    };
    add(executable);
    // A command line rewritten into one word ("/usr/lib/chromium/chromium --type=renderer
    // --user-data-dir=/home/me/x"): its first space ends the program's path.
    if (const auto space = program.find(' '); space != std::string::npos)
        add(fileNameOf(program.substr(0, space)));
    add(fileNameOf(image));
    add(comm);
    add(script);
    return all;
}

std::string processTableFolder()
{
    const char* table = std::getenv("SWEEPORA_PROCESS_TABLE");
    return table && *table ? std::string(table) : std::string("/proc");
}

ProcessIdentity ProcWorkspace::identityOf(const std::string& pid) const
{
    const std::string folder = table_ + "/" + pid;
    ProcessIdentity process;
    std::ifstream cmdline(folder + "/cmdline", std::ios::binary);
    std::getline(cmdline, process.program, '\0');
    if (fileNameOf(process.program).starts_with("python"))
        process.script = scriptOf(cmdline);
    std::ifstream comm(folder + "/comm");
    std::getline(comm, process.comm);
    process.image = imageOf(folder);
    process.executable = fileNameOf(process.program);
    if (process.executable.empty())
        process.executable = process.comm;
    process.flatpakApp = flatpakApplicationOf(folder);
    return process;
}

std::vector<std::string> ProcWorkspace::launchedApplicationNames()
{
    std::vector<std::string> names;
    DIR* proc = opendir(table_.c_str());
    if (!proc)
        return names;
    const uid_t me = getuid();
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat st {};
        if (stat((table_ + "/" + pid).c_str(), &st) != 0 || st.st_uid != me)
            continue;
        const ProcessIdentity process = identityOf(pid);
        if (process.executable.empty())
            continue;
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
