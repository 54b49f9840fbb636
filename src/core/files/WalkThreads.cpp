#include "core/files/WalkThreads.h"

#include <sched.h>

#include <memory>
#include <thread>

namespace sweepora {

unsigned walkThreads(unsigned requested)
{
    if (requested != 0)
        return requested;
    // The cores this process may run on (taskset, a container's share), not all of the machine's:
    // more threads than that only take turns.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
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
