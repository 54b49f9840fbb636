// The sweepora executable: the desktop application, or one of the subcommands.
// CLI11 compiles slowly, so it lives in this one translation unit.

#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#ifdef SWEEPORA_WITH_GUI
#include "core/volume/VolumeChoice.h"
namespace sweepora::gui {
int runDesktop(int argc, char** argv, const VolumeChoice& choice);
}
#endif

namespace {

struct Selections {
    // --select (true) and --unselect (false) with their values, in the order given.
    std::vector<std::pair<bool, std::string>> inOrder;
    // The first word that follows a --select or --unselect value, with that option's name.
    std::optional<std::pair<std::string_view, std::string>> secondValue;
};

// CLI11 hands back --select and --unselect values per option; their interleaving is read
// from the arguments themselves, which the parser has already checked. Each takes one value,
// so a word after that value that is no option is a stray one.
Selections selectionsInOrder(int argc, char** argv)
{
    Selections out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        for (const auto& [flag, select] : {std::pair{std::string_view("--select"), true},
                                           std::pair{std::string_view("--unselect"), false}}) {
            if (arg == flag && i + 1 < argc)
                out.inOrder.emplace_back(select, argv[++i]);
            else if (arg.size() > flag.size() + 1 && arg.substr(0, flag.size()) == flag && arg[flag.size()] == '=')
                out.inOrder.emplace_back(select, std::string(arg.substr(flag.size() + 1)));
            else
                continue;
            if (!out.secondValue && i + 1 < argc && argv[i + 1][0] != '-')
                out.secondValue.emplace(flag, argv[i + 1]);
            break;
        }
    }
    return out;
}

// "keep", "keep list", "keep add SITE...", "keep remove SITE...".
int runKeepWords(const std::vector<std::string>& words)
{
    using namespace sweepora::cli;
    const std::string action = words.empty() ? "list" : words.front();
    const std::vector<std::string> sites(words.begin() + (words.empty() ? 0 : 1), words.end());
    if (action == "list" && sites.empty())
        return runKeep(KeepAction::List, sites);
    if ((action == "add" || action == "remove") && !sites.empty())
        return runKeep(action == "add" ? KeepAction::Add : KeepAction::Remove, sites);
    std::cerr << "sweepora keep: usage: sweepora keep [list | add SITE... | remove SITE...]\n";
    return kExitError;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace sweepora::cli;
    CLI::App app{"Sweepora finds and erases privacy traces on a macOS volume or in this computer's home.", "sweepora"};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", std::string("sweepora ") + SWEEPORA_VERSION, "Print the version and exit");

    VolumeOptions volume;
    std::string user;
    auto addVolumeOptions = [&](CLI::App* cmd) {
        cmd->add_option("--root", volume.root, "Volume root (default /)");
        cmd->add_option("--user", user, "Login name (default: the current user's)");
        cmd->add_option("--layout", volume.layout, "mac: a macOS volume below the root; linux: this computer's home "
                                                   "(default: linux when the root is / and holds no Users/<login>)")
            ->check(CLI::IsMember({"mac", "linux"}));
        cmd->add_option("--home", volume.home, "The Linux home folder (default: $HOME)");
    };
    addVolumeOptions(&app);

    auto* scan = app.add_subcommand("scan", "Scan and print what was found");
    bool json = false;
    addVolumeOptions(scan);
    scan->add_flag("--json", json, "Print the category list as JSON");

    auto* clean = app.add_subcommand("clean", "Scan, apply the selection, confirm, clean, rescan");
    CleanOptions cleanOptions;
    std::vector<std::string> selects, unselects;
    addVolumeOptions(clean);
    clean->add_flag("--yes", cleanOptions.yes, "Do not ask for confirmation");
    clean->add_flag("--dry-run", cleanOptions.dryRun, "Print what would be removed and remove nothing");
    clean->add_flag("--select-none", cleanOptions.selectNone, "Untick every category first");
    // One value each time, repeated for more; the words CLI11 cannot place are reported below.
    auto oneValueEach = [](CLI::Option* option) {
        option->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    oneValueEach(clean->add_option("--select", selects, "Tick a category, Category/Item or Category/#row (repeat it)"));
    oneValueEach(
        clean->add_option("--unselect", unselects, "Untick a category, Category/Item or Category/#row (repeat it)"));
    oneValueEach(clean->add_option("--keep", cleanOptions.keep,
                                   "Keep a site's cookies and data in this clean, beside the keep list (repeat it)"));
    clean->allow_extras();
    clean->add_flag("--json", cleanOptions.json, "Print the rescan as JSON");

    auto* keep = app.add_subcommand("keep", "The keep list: sites whose cookies and data a clean leaves");
    std::string keepAction;
    keep->add_option("ACTION", keepAction, "list | add SITE... | remove SITE...")->allow_extra_args(false);
    // The sites are taken as they were typed: the values of a list option would read "[::1]"
    // or "[]" as a list.
    keep->allow_extras();

    auto* sites = app.add_subcommand("sites", "The sites that have cookies, with their number per browser");
    bool sitesJson = false;
    addVolumeOptions(sites);
    sites->add_flag("--json", sitesJson, "Print the sites as JSON");

    auto* sweep = app.add_subcommand("sweep", "Run one tick of the hourly adult-history sweep now");
    bool sweepVerbose = false;
    addVolumeOptions(sweep);
    sweep->add_flag("--verbose", sweepVerbose, "Also print the tick's system-log lines on standard error");

    auto* demo = app.add_subcommand("demo-volume", "Write a sample macOS volume to DIR");
    std::string demoDir;
    demo->add_option("DIR", demoDir, "Folder to write the volume to")->required();
    demo->add_option("--user", user, "Login name of the sample home folder");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitError;
    }
    if (!user.empty())
        volume.user = user;
    // Grants and stored paths are absolute: a relative root is taken from the working folder.
    std::error_code ec;
    if (auto absolute = std::filesystem::absolute(volume.root, ec); !ec)
        volume.root = absolute.lexically_normal().string();
    if (volume.home && !volume.home->empty())
        if (auto absolute = std::filesystem::absolute(*volume.home, ec); !ec)
            volume.home = absolute.string();

    if (*scan)
        return runScan(volume, json);
    if (*clean) {
        auto selections = selectionsInOrder(argc, argv);
        if (const auto stray = clean->remaining(); !stray.empty()) {
            if (const auto& second = selections.secondValue; second && second->second == stray.front()) {
                std::cerr << "sweepora clean: " << second->first << " takes one value; \"" << second->second
                          << "\" is a second one (repeat " << second->first << " for each)\n";
                return kExitError;
            }
            return app.exit(CLI::ExtrasError(stray)) == 0 ? kExitOk : kExitError;
        }
        cleanOptions.selections = std::move(selections.inOrder);
        return runClean(volume, cleanOptions);
    }
    if (*sweep)
        return runSweep(volume, sweepVerbose);
    if (*keep) {
        std::vector<std::string> words = keep->remaining();
        if (!keepAction.empty())
            words.insert(words.begin(), keepAction);
        return runKeepWords(words);
    }
    if (*sites)
        return runSites(volume, sitesJson);
    if (*demo)
        return runDemoVolume(demoDir, volume.user);
#ifdef SWEEPORA_WITH_GUI
    sweepora::VolumeChoice choice{volume.root, volume.user, {}, volume.home};
    if (volume.layout)
        choice.layout = sweepora::layoutNamed(*volume.layout);
    return sweepora::gui::runDesktop(argc, argv, choice);
#else
    std::cerr << "sweepora: built without the desktop application; try 'sweepora scan'\n";
    return kExitError;
#endif
}
