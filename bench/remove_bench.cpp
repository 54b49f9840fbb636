// Removes a folder with the file layer's removal, as a clean does: the home is opened and held,
// the folder is reached through it, and the home is the grant. Prints the result and how long
// the removal took. --progress attaches a progress as the clean's front ends do: "bytes" as the
// window's (each file stat'ed for its size), "files" as the command line's without a terminal.
//
//   remove_bench /PATH [--home DIR] [--threads N] [--progress bytes|files]
//   (DIR: the home, by default PATH's parent)

#include "core/volume/HomeFolder.h"
#include "core/files/PosixFileManager.h"
#include "core/volume/Volume.h"
#include "core/files/RemovalProgress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: remove_bench /ABSOLUTE/PATH [--home DIR] [--threads N]\n");
        return 1;
    }
    const std::string path = argv[1];
    std::string homePath = sweepora::parentPath(path);
    unsigned threads = 0;
    std::string counting;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--threads")
            threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (option == "--home")
            homePath = argv[i + 1];
        else if (option == "--progress")
            counting = argv[i + 1];
    }
    sweepora::RemovalProgress progress;
    progress.setCountsBytes(counting == "bytes");
    const sweepora::RemovalProgress::Scope scope(counting.empty() ? nullptr : &progress);
    auto home = sweepora::HomeFolder::openFolder(homePath);
    if (!home->isOpen()) {
        std::fprintf(stderr, "%s: %s\n", homePath.c_str(), home->problem().c_str());
        return 1;
    }
    sweepora::PosixFileManager files(threads);
    const std::string grant = home->path();
    files.useHome(std::move(home));
    files.addGrant(grant);
    const auto start = std::chrono::steady_clock::now();
    const auto result = files.removeItem(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (result == sweepora::RemoveResult::Removed) {
        std::printf("Removed in %.3f s\n", took.count());
        if (!counting.empty())
            std::printf("%llu files, %llu bytes counted\n", static_cast<unsigned long long>(progress.files()),
                        static_cast<unsigned long long>(progress.bytes()));
        return 0;
    }
    std::printf("Not removed (%s) after %.3f s\n", sweepora::describe(result), took.count());
    return 1;
}
