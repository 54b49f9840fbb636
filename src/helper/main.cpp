// SweeporaHelper: started at login with the --root and --user of the application that
// switched start at login on, it starts sweepora for that volume and login unless that
// application already runs. It looks at the lock of the application's own instance channel,
// so a "sweepora clean" in a terminal, or the application of another volume, does not count.
// sweepora is looked for beside this program first, then on PATH; no shell is involved.

#include "core/system/ExecutablePath.h"
#include "core/system/InstanceChannel.h"
#include "core/volume/VolumeChoice.h"
#include "core/volume/Volume.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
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

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("SweeporaHelper %s\n", SWEEPORA_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    const auto options = sweepora::volumeChoiceFromArguments(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: SweeporaHelper [--root DIR] [--user NAME] [--layout mac|linux] [--home DIR]\n");
        return 1;
    }
    std::vector<std::string> warnings;
    const sweepora::Volume volume = sweepora::chooseVolume(*options, warnings);
    for (const auto& warning : warnings)
        std::fprintf(stderr, "SweeporaHelper: %s\n", warning.c_str());
    // The application holds its lock for its whole run, from before its socket exists: only
    // the lock tells whether it runs.
    const std::string socket = sweepora::instanceSocketPath(volume);
    switch (sweepora::instanceState(socket)) {
    case sweepora::InstanceState::Runs:
        return 0;
    case sweepora::InstanceState::Unknown:
        std::fprintf(stderr,
                     "SweeporaHelper: no private folder to tell whether Sweepora runs ($XDG_RUNTIME_DIR or "
                     "$XDG_STATE_HOME/sweepora, this user's own with mode 0700); not starting it\n");
        return 1;
    case sweepora::InstanceState::NobodyRuns:
        break;
    }

    const std::string beside = besideThisProgram("sweepora");
    std::string program = beside.empty() ? std::string("sweepora") : beside;
    std::vector<std::string> words = {program};
    for (auto& word : sweepora::volumeArguments(volume))
        words.push_back(std::move(word));
    std::vector<char*> childArgv;
    for (auto& word : words)
        childArgv.push_back(word.data());
    childArgv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the program outlives this helper and the login session's job control.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = beside.empty()
                          ? posix_spawnp(&pid, program.c_str(), nullptr, &attributes, childArgv.data(), environ)
                          : posix_spawn(&pid, program.c_str(), nullptr, &attributes, childArgv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "SweeporaHelper: cannot start %s\n", program.c_str());
        return 1;
    }
    return 0;
}
