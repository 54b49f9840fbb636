#pragma once
// Runs the built sweepora executable with arguments and captures what it printed.

#include <string>
#include <vector>

namespace sweepora::test {

class TempVolume;

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs SWEEPORA_BIN with the arguments; standard input comes from stdinText (or /dev/null).
ProgramResult runSweepora(const std::vector<std::string>& args, const std::string& stdinText = {},
                          const std::vector<std::string>& extraEnv = {});

// Runs SWEEPORA_BIN with a pseudo-terminal as standard input, typing `typed` into it;
// standard output is discarded, standard error kept.
ProgramResult runSweeporaOnTerminal(const std::vector<std::string>& args, const std::string& typed);

// Runs demo-volume on the temporary volume's root for its user. demo-volume writes only into an
// empty folder, so the empty home folder the temporary volume starts with is removed first.
ProgramResult writeDemoVolume(const TempVolume& volume);

} // namespace sweepora::test
