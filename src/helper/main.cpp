// SweeporaHelper: started at login, it starts sweepora unless sweepora already runs.
// sweepora is looked for beside this program first, then on PATH; no shell is involved.

#include "core/platform/ExecutablePath.h"
#include "core/platform/Workspace.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string besideThisProgram(const std::string& name)
{
    const std::string folder = sweepora::executableFolder();
    if (folder.empty())
        return {};
    std::string candidate = folder + "/" + name;
    return ::access(candidate.c_str(), X_OK) == 0 ? candidate : std::string();
}

} // namespace

int main()
{
    sweepora::ProcWorkspace workspace;
    const auto running = workspace.launchedApplicationNames();
    if (std::find(running.begin(), running.end(), "sweepora") != running.end())
        return 0;

    const std::string beside = besideThisProgram("sweepora");
    std::string program = beside.empty() ? std::string("sweepora") : beside;
    char* argv[] = {program.data(), nullptr};

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the program outlives this helper and the login session's job control.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = beside.empty() ? posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ)
                                     : posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "SweeporaHelper: cannot start %s\n", program.c_str());
        return 1;
    }
    return 0;
}
