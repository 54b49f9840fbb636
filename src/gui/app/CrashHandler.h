#pragma once
// The local crash handler started at launch: an uncaught exception or a fatal signal
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) writes a short report to
// $XDG_STATE_HOME/sweepora/crash-<time>.txt (~/.local/state when unset). Nothing is sent.

#include <string>

namespace sweepora::gui {

class CrashHandler {
public:
    // Installs the handlers once; returns the folder reports go to ("" when none could be made).
    static std::string start();
    // $XDG_STATE_HOME/sweepora, or ~/.local/state/sweepora.
    [[nodiscard]] static std::string reportFolder();
};

} // namespace sweepora::gui
