#include "cli/DemoVolume.h"

namespace sweepora::cli::demo {

// Until the history databases land: Safari's database file, so that "History" has a size.
void writeHistories(const Volume& volume)
{
    writeSizedFile(volume.home("Library/Safari/History.db"), 90'000);
}

} // namespace sweepora::cli::demo
