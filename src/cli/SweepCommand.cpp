#include "cli/Commands.h"

#include <iostream>

namespace sweepora::cli {

int runSweep(const VolumeOptions&)
{
    std::cerr << "sweepora sweep: not built yet\n";
    return kExitError;
}

} // namespace sweepora::cli
