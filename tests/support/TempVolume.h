#pragma once
// A volume built in a fresh temporary folder for one test, removed afterwards.

#include "core/files/FileManager.h"
#include "core/volume/Volume.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sweepora::test {

class TempVolume {
public:
    explicit TempVolume(std::string user = "tester");
    ~TempVolume();
    TempVolume(const TempVolume&) = delete;
    TempVolume& operator=(const TempVolume&) = delete;

    [[nodiscard]] const std::string& root() const { return root_; }
    [[nodiscard]] const Volume& volume() const { return volume_; }
    [[nodiscard]] std::string home(std::string_view relative = {}) const { return volume_.home(relative); }
    [[nodiscard]] std::string system(std::string_view macPath) const { return volume_.systemPath(macPath); }

    // Paths: a real path inside the volume, a macOS absolute path of the volume, or a path
    // relative to the home folder.
    // Creates a folder and its parents.
    std::string mkdir(std::string_view path) const;
    // Writes a file (creating its parents) with the given content.
    std::string write(std::string_view path, std::string_view content) const;
    // Writes a file of the given length.
    std::string writeSized(std::string_view path, std::size_t bytes) const;
    // Makes an application bundle folder present (for instance "/Applications/Safari.app").
    std::string install(std::string_view bundlePath) const;

    // Hands the volume's home to the file layer, as a front end does at its start, and grants it.
    void grantHome(FileManager& files) const;
    // Only the home, without a grant.
    void useHome(FileManager& files) const { files.useHome(volume_.openHome()); }

    // The allocated size of one file as the file system reports it.
    [[nodiscard]] static std::int64_t allocated(const std::string& path);

private:
    [[nodiscard]] std::string resolve(std::string_view path) const;
    std::string root_;
    Volume volume_;
};

// Whether something exists at the path (links not followed).
[[nodiscard]] bool exists(const std::string& path);
// Reads a whole file ("" when it cannot).
[[nodiscard]] std::string readAll(const std::string& path);

} // namespace sweepora::test
