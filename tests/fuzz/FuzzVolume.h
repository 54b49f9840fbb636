#pragma once
// A small volume on tmpfs for one fuzz input: files are written, the reader runs, the folder goes.

#include "core/files/PosixFileManager.h"
#include "core/volume/Volume.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace sweepora::fuzz {

class FuzzVolume {
public:
    FuzzVolume() : root_(makeRoot()), volume_(root_, "fuzz") { std::filesystem::create_directories(volume_.homeUrl()); }
    ~FuzzVolume()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void write(const std::string& homeRelative, std::string_view content) const
    {
        const auto path = std::filesystem::path(volume_.home(homeRelative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    void install(const char* bundle) const { std::filesystem::create_directories(volume_.systemPath(bundle)); }
    [[nodiscard]] const Volume& volume() const { return volume_; }
    PosixFileManager fileManager;

private:
    static std::string makeRoot()
    {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm/sweepora-fuzz-XXXXXX" : "/tmp/sweepora-fuzz-XXXXXX";
        if (!mkdtemp(base.data()))
            std::abort();
        return base;
    }
    std::string root_;
    Volume volume_;
};

// Splits an input at the first occurrence of a separator line, for targets that read two files.
inline std::pair<std::string_view, std::string_view> splitInput(std::string_view input)
{
    const auto at = input.find("\n----\n");
    if (at == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, at), input.substr(at + 6)};
}

} // namespace sweepora::fuzz
