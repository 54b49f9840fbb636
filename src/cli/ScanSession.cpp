#include "cli/ScanSession.h"

#include "cli/ScanOutput.h"
#include "core/volume/PasswordDatabase.h"
#include "core/volume/VolumeChoice.h"
#include "core/steps/ScanSteps.h"

#include <sys/stat.h>

#include <iostream>

namespace sweepora::cli {

namespace {

// Called from the initializer list, so it runs before the root has been checked. Without a layout
// option, choice.layout stays unset for chooseVolume.
Volume volumeFor(const VolumeOptions& options)
{
    VolumeChoice choice{options.root, options.user, {}, options.home};
    if (options.layout)
        choice.layout = layoutNamed(*options.layout);
    std::vector<std::string> warnings;
    Volume volume = chooseVolume(choice, warnings);
    for (const auto& warning : warnings)
        std::cerr << "sweepora: " << printableText(warning) << '\n';
    return volume;
}

} // namespace

ScanSession::ScanSession(const VolumeOptions& options, std::string_view withoutHome)
    : volume(volumeFor(options)),
      driver(volume, fileManager, dispatch, scanStepsFor(volume.layout(), [this] { return keepList.get(); }))
{
    driver.log = &log;
    struct stat st {};
    if (stat(options.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::cerr << "sweepora: the volume root " << options.root << " is not a folder\n";
        valid_ = false;
        return;
    }
    // A Linux home chosen by login comes from the password database; without an entry there is
    // no home to name (and no "/" to fall back on).
    if (volume.layout() == Layout::LinuxHome && options.user && !options.home &&
        *options.user != Volume::currentLoginName() && !passwordDatabaseHomeFolderOf(*options.user)) {
        std::cerr << "sweepora: there is no user \"" << printableText(*options.user)
                  << "\" with a home folder on this computer\n";
        valid_ = false;
        return;
    }
    // The home is resolved once, inside the volume, and every path below it is reached
    // through the descriptor held from here on.
    const auto home = volume.openHome();
    if (home->status() == HomeFolder::Status::BadLogin) {
        std::cerr << "sweepora: " << home->problem() << '\n';
        valid_ = false;
        return;
    }
    homeOpen_ = home->isOpen();
    if (!homeOpen_)
        std::cerr << "sweepora: " << printableText(home->problem()) << "; " << withoutHome << '\n';
    else if (home->reachedThroughLink())
        std::cerr << "sweepora: " << printableText(home->namedPath())
                  << (volume.layout() == Layout::LinuxHome ? " is reached through a link; working on "
                                                           : " is a link inside the volume; working on ")
                  << printableText(home->path()) << '\n';
    fileManager.useHome(home);
}

CategoryList& ScanSession::scan()
{
    driver.refreshBrowserData();
    waitForScan();
    return driver.availableApps();
}

void ScanSession::waitForScan()
{
    // A queued rescan starts on the loop's next turn: wait until nothing runs or is pending.
    dispatch.runUntil([this] { return driver.scanningDone() && !driver.isScanRunningForDetails(); });
    dispatch.runPending();
    // If the turn above started a rescan, this waits for it; otherwise the condition already
    // holds.
    dispatch.runUntil([this] { return driver.scanningDone() && !driver.isScanRunningForDetails(); });
}

} // namespace sweepora::cli
