// The adult word list: any bytes, read as an XML or a binary property list, give a list or
// nothing, never a crash, and every word taken is a non-empty string.
#include "core/adult/WordList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto words = sweepora::wordListFromPlist(text)) {
        for (const auto& w : *words) {
            if (w.empty())
                std::abort();
        }
    }
    return 0;
}
