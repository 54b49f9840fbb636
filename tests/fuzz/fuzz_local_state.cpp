// Chrome's "Local State": any bytes give a profile list, never a crash, and every folder
// name taken is a plain name below the Chrome data folder.
#include "core/browsers/Presence.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& profile : sweepora::chromeProfilesFromLocalState(text)) {
        const auto& d = profile.directoryName;
        if (d.empty() || d == "." || d == ".." || d.find('/') != std::string::npos)
            std::abort();
    }
    return 0;
}
