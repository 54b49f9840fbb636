/*
 * Keeps a removal's counters and cancel flag as relaxed atomics, each correct alone but not read
 * as one snapshot, and a per-thread pointer that nested scopes set and restore.
 */
#include "core/files/RemovalProgress.h"

namespace sweepora {

namespace {
thread_local RemovalProgress* currentProgress = nullptr;
}

void RemovalProgress::reset()
{
    resetCounts();
    cancelled_.store(false, std::memory_order_relaxed);
}

void RemovalProgress::resetCounts()
{
    files_.store(0, std::memory_order_relaxed);
    bytes_.store(0, std::memory_order_relaxed);
    interrupted_.store(0, std::memory_order_relaxed);
}

void RemovalProgress::countRemoved(std::uint64_t files, std::uint64_t allocatedBytes)
{
    files_.fetch_add(files, std::memory_order_relaxed);
    bytes_.fetch_add(allocatedBytes, std::memory_order_relaxed);
    // Runs after both additions, so it sees totals that include them.
    if (entryRemoved)
        entryRemoved(*this);
}

RemovalProgress::Scope::Scope(RemovalProgress* progress) : previous_(currentProgress)
{
    currentProgress = progress;
}

RemovalProgress::Scope::~Scope()
{
    // Right only when scopes end innermost first.
    currentProgress = previous_;
}

RemovalProgress* RemovalProgress::current()
{
    return currentProgress;
}

} // namespace sweepora
