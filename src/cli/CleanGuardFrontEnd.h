#pragma once
// The running-browser guard as the command line answers it: the confirmation has already been
// asked on the terminal (or waived with --yes), and the panel is the list of names written to
// standard error, one a line.

#include "core/clean/BrowserGuard.h"

#include <ostream>
#include <vector>

namespace sweepora::cli {

class CleanGuardFrontEnd final : public GuardFrontEnd {
public:
    explicit CleanGuardFrontEnd(std::ostream& err) : err_(err) {}

    bool confirm(const std::string&, const std::string&) override { return true; }
    void displayPanel(const std::vector<RunningBrowserEntry>& entries) override { show(entries); }
    void reloadPanel(const std::vector<RunningBrowserEntry>& entries) override { show(entries); }
    void dismissPanel() override {}

    // The browsers the last panel listed.
    [[nodiscard]] const std::vector<RunningBrowserEntry>& shown() const { return shown_; }

private:
    void show(const std::vector<RunningBrowserEntry>& entries)
    {
        shown_ = entries;
        for (const auto& e : entries)
            err_ << e.NameBrowser << '\n';
        err_.flush();
    }

    std::ostream& err_;
    std::vector<RunningBrowserEntry> shown_;
};

} // namespace sweepora::cli
