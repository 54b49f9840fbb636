#pragma once
// Runs the built sweepora executable with arguments and captures what it printed.

#include <string>
#include <vector>

namespace sweepora::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs SWEEPORA_BIN with the arguments; standard input comes from stdinText (or /dev/null).
ProgramResult runSweepora(const std::vector<std::string>& args, const std::string& stdinText = {},
                          const std::vector<std::string>& extraEnv = {});

} // namespace sweepora::test
