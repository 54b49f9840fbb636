#include "core/browsers/BrowserRegistry.h"
#include "cli/Commands.h"
#include "cli/ScanSession.h"
#include "cli/SweepSummary.h"
#include "core/adult/AdultHistoryCategory.h"
#include "core/adult/SweepTick.h"
#include "core/model/ScanEnv.h"
#include "core/system/SystemLog.h"
#include "core/system/Workspace.h"

#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

namespace sweepora::cli {

int runSweep(const VolumeOptions& options, bool verbose)
{
    ScanSession session(options, "no history was searched");
    if (!session.valid() || !session.homeOpen())
        return kExitError;
    // The command line's grant is the volume's home folder, as the desktop's is the picked one.
    session.fileManager.addGrant(session.volume.homeUrl());

    // The tick's own lines go to the system log, as the desktop's do; --verbose shows them too.
    SyslogLog syslog;
    CapturingLog echo(true);
    TeeLog tee(syslog, echo);
    SystemLog& log = verbose ? static_cast<SystemLog&>(tee) : syslog;
    ProcWorkspace workspace(browserApplicationNames());
    SweepTick sweep(session.volume, session.fileManager, workspace, session.dispatch, log);

    std::vector<const Browser*> running;
    std::mutex mutex;
    std::vector<SweepRemoval> removals;
    sweep.tickSkipped = [&running](const std::vector<const Browser*>& browsers) { running = browsers; };
    sweep.removalDone = [&mutex, &removals](const SweepRemoval& removal) {
        const std::lock_guard lock(mutex);
        removals.push_back(removal);
    };
    sweep.addAdultContents();
    // The removals run on workers; the process must not end under them.
    session.dispatch.waitForWorkers();

    std::vector<std::string> lines;
    if (!running.empty()) {
        // The browsers the tick would have cleaned, found as the tick finds them; nothing is opened.
        const auto category = addAdultContent(ScanEnv{session.volume, session.fileManager});
        lines = skippedLines(running, category->items);
    } else {
        if (!sweep.adultWords())
            std::cerr << "sweepora sweep: no adult word list could be read (SWEEPORA_WORDLIST or resources/"
                         "adultWord.plist); no history rows were removed\n";
        const std::lock_guard lock(mutex);
        lines = sweepLines(removals);
        if (lines.empty())
            lines.push_back("No browser history to sweep.");
    }
    for (const auto& line : lines)
        std::cout << line << '\n';
    std::cout.flush();
    return std::cout.good() ? kExitOk : kExitError;
}

} // namespace sweepora::cli
