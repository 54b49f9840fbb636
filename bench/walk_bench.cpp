// Prints the size walk's total for one or more paths and how long it took: several paths are
// measured together in one parallel walk, as a scan measures its items' paths.
//
//   walk_bench PATH... [--threads N]

#include "core/files/PosixFileManager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    unsigned threads = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--threads" && i + 1 < argc)
            threads = static_cast<unsigned>(std::atoi(argv[++i]));
        else
            paths.emplace_back(argv[i]);
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: walk_bench PATH... [--threads N]\n");
        return 1;
    }
    sweepora::PosixFileManager files(threads);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> total{0};
    if (paths.size() == 1) {
        total = files.totalAllocatedSize(paths.front()).bytes;
    } else {
        files.totalAllocatedSizes(paths, [&total](std::size_t, sweepora::SizeResult size) { total += size.bytes; });
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%lld bytes in %.3f s\n", static_cast<long long>(total.load()), took.count());
    return 0;
}
