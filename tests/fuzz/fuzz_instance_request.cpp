// A request on the instance channel, as any local process of this user may send it: any bytes
// give incomplete, invalid or complete, never a crash, and a complete one encodes back to
// exactly the bytes it was read from.
#include "core/system/InstanceChannel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = sweepora::parseInstanceRequest(bytes);
    if (parsed.state == sweepora::InstanceRequestParse::State::Complete &&
        sweepora::encodeInstanceRequest(parsed.request) != bytes)
        std::abort();
    return 0;
}
