#pragma once
// The scan's log lines on standard error, for the command line: each distinct line once a run,
// since a scan meets the same file for several categories, and the rescan meets it again.

#include "core/system/SystemLog.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace sweepora::cli {

class StderrLog final : public SystemLog {
public:
    void log(std::string_view line) override;

private:
    std::mutex mutex_;
    std::set<std::string, std::less<>> said_;
};

} // namespace sweepora::cli
