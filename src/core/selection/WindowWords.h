#pragma once
// The words of the window that depend on where it runs: a Linux desktop's ("Start at login",
// "Show in the task bar", the browsers of a Linux home) or a Mac's, which keeps the program's
// first words ("Run at start", "Hide Dock icon"); and what the window says when the home
// folder could not be opened.

#include "core/volume/Volume.h"

#include <optional>
#include <string>

namespace sweepora {

struct SettingsWords {
    std::string realTimeScan;
    std::string runOnStart;
    // The task-bar setting's box: it says "hide" on a Mac (ticked: no Dock icon) and "show" on
    // Linux (ticked: a task-bar entry); the setting behind it is the same.
    std::string taskbarEntry;
    bool taskbarBoxShowsEntry = false;
    std::string taskbarToolTip;        // where a tray can bring the window back
    std::string taskbarToolTipNoTray;  // where none can, and the entry stays
};

[[nodiscard]] SettingsWords settingsWords(Layout layout);

// The Adult History pop-up's explanation, naming the browsers whose history it searches.
[[nodiscard]] std::string adultHistoryExplanation(Layout layout);

// The window's word when the home folder could not be opened: why, and what to do; nothing
// when it is open.
[[nodiscard]] std::optional<std::string> homeProblemText(const Volume& volume);

} // namespace sweepora
