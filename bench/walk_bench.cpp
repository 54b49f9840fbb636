// Prints the size walk's total for a path and how long it took.
//
//   walk_bench PATH [--threads N]

#include "core/platform/PosixFileManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: walk_bench PATH [--threads N]\n");
        return 1;
    }
    unsigned threads = 0;
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--threads")
            threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    sweepora::PosixFileManager files(threads);
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t total = files.totalAllocatedSize(argv[1]).bytes;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%lld bytes in %.3f s\n", static_cast<long long>(total), took.count());
    return 0;
}
