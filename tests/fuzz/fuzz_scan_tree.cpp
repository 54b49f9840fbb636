// A randomly built home folder: names with any bytes but "/" and NUL, folders, files, links
// in and out of it. The whole scan runs to its end and prints valid JSON.
#include "cli/ScanOutput.h"
#include "core/files/PosixFileManager.h"
#include "core/steps/ScanSteps.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string makeRoot()
{
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm/sweepora-fuzz-XXXXXX" : "/tmp/sweepora-fuzz-XXXXXX";
    if (!mkdtemp(base.data()))
        std::abort();
    return base;
}

// Interprets the bytes as a list of steps below the home folder.
void buildTree(const std::string& home, const std::uint8_t* data, std::size_t size)
{
    static const char* const seeds[] = {"Library", "Caches", "Logs", "Containers", "Data", ".Trash", "Preferences",
                                        "Safari", "Application Support", "Google", "Chrome", "Firefox", "Profiles"};
    std::vector<std::string> folders = {home};
    std::size_t i = 0;
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    int steps = 0;
    while (i < size && steps++ < 200) {
        const std::uint8_t op = next();
        const std::string& parent = folders[next() % folders.size()];
        std::string name;
        if (op & 0x80) {
            name = seeds[next() % (sizeof seeds / sizeof *seeds)];
        } else {
            const std::size_t length = 1 + next() % 12;
            for (std::size_t k = 0; k < length && i < size; ++k) {
                char c = static_cast<char>(next());
                if (c == '/' || c == '\0')
                    c = '_';
                name += c;
            }
            if (name == "." || name == "..")
                name = "dot";
        }
        const std::string path = parent + "/" + name;
        switch (op % 4) {
        case 0:
            if (mkdir(path.c_str(), 0755) == 0)
                folders.push_back(path);
            break;
        case 1: {
            const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_NOFOLLOW, 0644);
            if (fd >= 0) {
                std::string content(next() * 37u, 'x');
                (void)!write(fd, content.data(), content.size());
                close(fd);
            }
            break;
        }
        case 2:
            (void)symlink(next() % 2 ? "/" : "..", path.c_str());
            break;
        case 3:
            (void)symlink(folders[next() % folders.size()].c_str(), path.c_str());
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string root = makeRoot();
    const sweepora::Volume volume(root, "fuzz");
    std::filesystem::create_directories(volume.homeUrl());
    for (const char* bundle : {"/Applications/Safari.app", "/Applications/Google Chrome.app", "/Applications/Firefox.app",
                               "/Applications/Mail.app"})
        std::filesystem::create_directories(volume.systemPath(bundle));
    buildTree(volume.homeUrl(), data, size);

    sweepora::PosixFileManager fileManager;
    const sweepora::ScanEnv env{volume, fileManager};
    sweepora::CategoryList list;
    for (const auto& step : sweepora::defaultScanSteps())
        if (auto category = step.run(env))
            list.push_back(category);
    const auto json = nlohmann::json::parse(sweepora::cli::categoriesToJson(list), nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.empty() || !json.back().contains("Type"))
        std::abort();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
