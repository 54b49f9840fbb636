#include "cli/WindowLauncher.h"

#include "core/system/ExecutablePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sweepora::cli {

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> candidates(const std::string& programFolder)
{
    if (programFolder.empty())
        return {};
    // An install's <prefix>/bin/sweepora beside <prefix>/libexec/sweepora, whatever the prefix.
    return {programFolder + "/" + kWindowProgram, programFolder + "/../libexec/sweepora/" + kWindowProgram};
}

} // namespace

std::optional<std::string> findWindowProgram(const std::string& programFolder)
{
    for (const auto& path : candidates(programFolder))
        if (isExecutableFile(path))
            return path;
    return std::nullopt;
}

int execWindow(char** argv)
{
    const std::string folder = executableFolder();
    const auto window = findWindowProgram(folder);
    if (!window) {
        std::string places;
        for (const auto& path : candidates(folder))
            places += (places.empty() ? "" : " or ") + path;
        std::fprintf(stderr,
                     "sweepora: the window program %s is not installed (looked for %s); install the sweepora "
                     "package, or build with -DSWEEPORA_BUILD_GUI=ON and install the build, to open the window; "
                     "the subcommands (sweepora scan, clean, sweep...) work without it\n",
                     kWindowProgram, places.empty() ? "beside this program" : places.c_str());
        return 1;
    }
    // argv[0] stays as it was typed: the window's instance name on the desktop is the same.
    ::execv(window->c_str(), argv);
    std::fprintf(stderr, "sweepora: cannot start %s: %s\n", window->c_str(), std::strerror(errno));
    return 1;
}

} // namespace sweepora::cli
