#include "core/platform/WalkThreads.h"

#include <memory>
#include <thread>

namespace sweepora {

unsigned walkThreads(unsigned requested)
{
    if (requested != 0)
        return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 4 : cores;
}

char* listingBuffer()
{
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer)
        buffer = std::make_unique<char[]>(kListingBufferSize);
    return buffer.get();
}

} // namespace sweepora
