// Writes a large, deterministic tree shaped like a heavy user's Library/Caches: many folders
// up to 8 levels deep, mostly small files and some large ones (sparse, with a few real
// blocks), for the walk and removal benchmarks.
//
//   make_tree DIR [--files N] [--folders N] [--seed N] [--threads N]

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Folder {
    int parent;
    int depth;
    std::string path;
};

bool writeFile(const std::string& path, std::mt19937_64& random, std::vector<char>& block)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    const unsigned kind = random() % 100;
    if (kind < 2) {
        // Large: 100 KB to 5 MB, sparse with a real block at the start and one at the end.
        const off_t length = 100000 + static_cast<off_t>(random() % 4900000);
        ok = pwrite(fd, block.data(), 4096, 0) == 4096 && pwrite(fd, block.data(), 4096, length - 4096) == 4096;
    } else if (kind < 10) {
        // Medium: real data, 8 to 64 KB.
        const std::size_t length = 8192 + random() % 57344;
        for (std::size_t done = 0; ok && done < length; done += block.size()) {
            const std::size_t n = std::min(block.size(), length - done);
            ok = write(fd, block.data(), n) == static_cast<ssize_t>(n);
        }
    } else if (kind < 15) {
        // Empty.
    } else {
        // Small: 1 byte to 4 KB.
        const std::size_t length = 1 + random() % 4096;
        ok = write(fd, block.data(), length) == static_cast<ssize_t>(length);
    }
    close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_tree DIR [--files N] [--folders N] [--seed N] [--threads N]\n");
        return 1;
    }
    std::string root = argv[1];
    long files = 400000;
    long folders = 20000;
    unsigned long seed = 1;
    unsigned threads = std::thread::hardware_concurrency();
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const long value = std::atol(argv[i + 1]);
        if (option == "--files")
            files = value;
        else if (option == "--folders")
            folders = value;
        else if (option == "--seed")
            seed = static_cast<unsigned long>(value);
        else if (option == "--threads")
            threads = static_cast<unsigned>(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 1;
        }
    }
    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(root.c_str());
        return 1;
    }

    // The folder shape first, in one thread: the same seed always gives the same tree.
    std::mt19937_64 random(seed);
    std::vector<Folder> tree{{-1, 0, root}};
    tree.reserve(static_cast<std::size_t>(folders));
    while (static_cast<long>(tree.size()) < folders) {
        // Prefer recent folders as parents, which gives deep chains as well as wide ones.
        const std::size_t n = tree.size();
        std::size_t parent = (random() % 3 == 0) ? random() % n : n - 1 - random() % std::min<std::size_t>(n, 50);
        while (tree[parent].depth >= 8)
            parent = static_cast<std::size_t>(tree[parent].parent);
        char name[64];
        std::snprintf(name, sizeof name, "%s%zu", (random() % 4 == 0) ? "com.app." : "d", n);
        tree.push_back({static_cast<int>(parent), tree[parent].depth + 1, tree[parent].path + "/" + name});
    }
    for (std::size_t i = 1; i < tree.size(); ++i)
        if (mkdir(tree[i].path.c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror(tree[i].path.c_str());
            return 1;
        }

    // Then the files, folder by folder in parallel; each folder's files come from its own seed.
    std::atomic<std::size_t> next{0};
    std::atomic<long> written{0};
    std::atomic<bool> failed{false};
    const double perFolder = static_cast<double>(files) / static_cast<double>(tree.size());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, threads); ++t)
        workers.emplace_back([&] {
            std::vector<char> block(65536, 'c');
            for (std::size_t i; (i = next++) < tree.size();) {
                // Spread the count so that folder i gets floor((i+1)*p) - floor(i*p) files.
                const long count = static_cast<long>((static_cast<double>(i) + 1) * perFolder) -
                                   static_cast<long>(static_cast<double>(i) * perFolder);
                std::mt19937_64 local(seed * 1000003 + i);
                for (long f = 0; f < count; ++f) {
                    char name[64];
                    std::snprintf(name, sizeof name, "/%s%ld", (local() % 5 == 0) ? ".cache-" : "f", f);
                    if (!writeFile(tree[i].path + name, local, block))
                        failed = true;
                    ++written;
                }
            }
        });
    for (auto& worker : workers)
        worker.join();
    std::printf("%ld files in %zu folders below %s\n", written.load(), tree.size(), root.c_str());
    return failed ? 1 : 0;
}
