#include "cli/Commands.h"
#include "cli/ScanSession.h"
#include "core/adult/SweepTick.h"
#include "core/platform/SystemLog.h"
#include "core/platform/Workspace.h"

#include <filesystem>

namespace sweepora::cli {

int runSweep(const VolumeOptions& given)
{
    // Grants hold only absolute folders: a relative --root is made absolute first.
    VolumeOptions options = given;
    std::error_code ec;
    if (const auto absolute = std::filesystem::absolute(options.root, ec); !ec)
        options.root = absolute.lexically_normal().string();
    ScanSession session(options);
    if (!session.valid())
        return kExitError;
    // The command line's grant is the volume's home folder, as the desktop's is the picked one.
    session.fileManager.addGrant(session.volume.homeUrl());

    SyslogLog syslog;
    CapturingLog echo(true);  // the same lines on standard error
    TeeLog log(syslog, echo);
    ProcWorkspace workspace;
    SweepTick sweep(session.volume, session.fileManager, workspace, session.dispatch, log);
    sweep.addAdultContents();
    // The removals run on workers; the process must not end under them.
    session.dispatch.waitForWorkers();
    return kExitOk;
}

} // namespace sweepora::cli
