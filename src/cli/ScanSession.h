#pragma once
// One volume as the command line drives it: the file layer, a run loop as the main queue, and
// the scan driver; scan() runs a whole scan on the calling thread's loop.

#include "cli/Commands.h"
#include "cli/StderrLog.h"
#include "core/keep/KeepListScan.h"
#include "core/files/PosixFileManager.h"
#include "core/threads/RunLoopDispatch.h"
#include "core/scan/ScanDriver.h"

#include <memory>
#include <string>

namespace sweepora::cli {

class ScanSession {
public:
    // `withoutHome` ends the line on standard error that says why the home is not open.
    explicit ScanSession(const VolumeOptions& options, std::string_view withoutHome = "nothing below it is read");

    // False, with a message on standard error, when the volume root is not a folder, the login
    // name is not a plain name or names no user of this computer (a Linux home by login).
    [[nodiscard]] bool valid() const { return valid_; }
    // False, with the reason on standard error, when the home could not be opened (missing, a
    // link, unreadable): a scan finds nothing, and a clean would clean nothing.
    [[nodiscard]] bool homeOpen() const { return homeOpen_; }
    // Starts a scan (or waits for the one running) and runs the loop until it has ended.
    CategoryList& scan();
    // Runs the loop until the scan the driver is in, or has queued, has ended.
    void waitForScan();

    Volume volume;
    // The keep list the scan sizes items by (empty: sizes as without one).
    SharedKeepList keepList;
    PosixFileManager fileManager;
    RunLoopDispatch dispatch;
    // What the scanners log (an ini file passed over, a size read in part).
    StderrLog log;
    ScanDriver driver;

private:
    bool valid_ = true;
    bool homeOpen_ = false;
};

} // namespace sweepora::cli
