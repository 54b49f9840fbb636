#pragma once
// What the parallel size walk and the parallel removal share about their threads: how many
// they use by default, and the listing buffer each thread keeps.

#include <cstddef>

namespace sweepora {

// The size of a listing buffer: large enough that a big folder is read in a few system calls.
inline constexpr std::size_t kListingBufferSize = 128 * 1024;

// `requested`, or for 0 one thread per core this process may run on (4 when that is not known).
[[nodiscard]] unsigned walkThreads(unsigned requested);

// This thread's listing buffer of kListingBufferSize bytes, made on first use and kept for the
// thread's life. A thread lists one folder at a time, so a walk and a removal can share it.
[[nodiscard]] char* listingBuffer();

} // namespace sweepora
