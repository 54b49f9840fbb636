#pragma once
// `sweepora` with no subcommand: the window is a program of its own (so that the command line
// never loads Qt), started in this process's place with the same arguments.

#include <optional>
#include <string>

namespace sweepora::cli {

// The window program's file name.
inline constexpr const char* kWindowProgram = "sweepora-window";

// Where the window program is: beside `programFolder` (the build tree, or an install's bin),
// else in that install's libexec/sweepora. Never looked for on PATH; nothing when neither
// holds an executable file.
[[nodiscard]] std::optional<std::string> findWindowProgram(const std::string& programFolder);

// Replaces this process with the window program, found beside this executable, handing it
// argv as it is. Returns only when it could not (1, with the reason on standard error).
[[nodiscard]] int execWindow(char** argv);

} // namespace sweepora::cli
