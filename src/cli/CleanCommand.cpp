#include "cli/Commands.h"

#include <iostream>

namespace sweepora::cli {

int runClean(const VolumeOptions&, const CleanOptions&)
{
    std::cerr << "sweepora clean: not built yet\n";
    return kExitError;
}

} // namespace sweepora::cli
