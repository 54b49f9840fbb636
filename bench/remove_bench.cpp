// Removes a folder with the file layer's removal (the folder's parent is the grant) and
// prints how long it took.
//
//   remove_bench PATH [--threads N]

#include "core/platform/PosixFileManager.h"
#include "core/platform/Volume.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: remove_bench /ABSOLUTE/PATH [--threads N]\n");
        return 1;
    }
    unsigned threads = 0;
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--threads")
            threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    const std::string path = argv[1];
    sweepora::PosixFileManager files(threads);
    files.addGrant(sweepora::parentPath(path));
    const auto start = std::chrono::steady_clock::now();
    const auto result = files.removeItem(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const char* names[] = {"Removed", "NotFound", "Refused", "Failed"};
    std::printf("%s in %.3f s\n", names[static_cast<int>(result)], took.count());
    return result == sweepora::RemoveResult::Removed ? 0 : 1;
}
