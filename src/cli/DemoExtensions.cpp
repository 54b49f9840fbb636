#include "cli/DemoVolume.h"

namespace sweepora::cli::demo {

void writeExtensions(const Volume&)
{
}

} // namespace sweepora::cli::demo
