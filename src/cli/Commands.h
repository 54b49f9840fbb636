#pragma once
// The command-line subcommands. Each returns the process's exit status: 0 done, 1 bad usage or
// an error, 2 the confirmation was declined or could not be asked, 3 affected browsers run,
// 4 the clean finished but some paths or databases could not be cleaned.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sweepora::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitDeclined = 2;
inline constexpr int kExitBrowsersRunning = 3;
inline constexpr int kExitNotAllCleaned = 4;

struct VolumeOptions {
    std::string root = "/";
    std::optional<std::string> user;  // default: the login name
    std::optional<std::string> layout;  // "mac" or "linux"; default: chosen from the root
    std::optional<std::string> home;    // the Linux home; default: $HOME
};

struct CleanOptions {
    bool yes = false;
    bool dryRun = false;
    bool selectNone = false;
    bool json = false;
    // --select (true) and --unselect (false), in the order given.
    std::vector<std::pair<bool, std::string>> selections;
    // --keep: sites kept for this run, beside the stored keep list.
    std::vector<std::string> keep;
    // --forget-matched-sites: the sites whose addresses the adult-history removal matched are
    // forgotten too (as the setting beside the keep list does).
    bool forgetMatchedSites = false;
};

enum class KeepAction { List, Add, Remove };

struct ForgetOptionsCli {
    std::vector<std::string> sites;
    bool dryRun = false;
    bool json = false;
    bool yes = false;
    bool bookmarks = false;
};

int runScan(const VolumeOptions& volume, bool json);
int runClean(const VolumeOptions& volume, const CleanOptions& options);
// One tick of the sweep, with a line per browser on standard output; verbose: the tick's
// system-log lines on standard error too.
int runSweep(const VolumeOptions& volume, bool verbose);
// The stored keep list: printed, or sites added or removed (all or none).
int runKeep(KeepAction action, const std::vector<std::string>& sites);
// The sites that have cookies, with their number per browser.
int runSites(const VolumeOptions& volume, bool json);
// Every trace of the sites in every browser; with dryRun, what would go.
int runForget(const VolumeOptions& volume, const ForgetOptionsCli& options);
int runDemoVolume(const std::string& dir, const std::optional<std::string>& user);

} // namespace sweepora::cli
