// Safari's cookie file: any bytes give the file's cookies or nothing, never a read outside the
// input; what is read, written again, reads back to the same cookies and writes to the same
// bytes.
#include "core/keep/formats/BinaryCookies.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool sameCookies(const sweepora::BinaryCookiesFile& a, const sweepora::BinaryCookiesFile& b)
{
    std::vector<const sweepora::BinaryCookie*> left, right;
    for (const auto& page : a.pages)
        for (const auto& c : page)
            left.push_back(&c);
    for (const auto& page : b.pages)
        for (const auto& c : page)
            right.push_back(&c);
    if (left.size() != right.size() || a.trailer != b.trailer)
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i]->record != right[i]->record || left[i]->domain != right[i]->domain ||
            left[i]->value != right[i]->value || left[i]->flags != right[i]->flags)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = sweepora::readBinaryCookies(bytes);
    if (!file)
        return 0;
    const std::string written = sweepora::writeBinaryCookies(*file);
    const auto again = sweepora::readBinaryCookies(written);
    if (!again || !sameCookies(*file, *again) || sweepora::writeBinaryCookies(*again) != written)
        std::abort();
    return 0;
}
