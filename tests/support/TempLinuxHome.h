#pragma once
// A Linux home for one test, in a fresh temporary folder: the home itself ("home/tester"), a
// system root beside it for "/snap" and "/var/lib/flatpak", a folder of commands on the search
// path, and a folder outside the home that nothing may read or remove.

#include "support/TempVolume.h"

#include "core/volume/Volume.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace sweepora::test {

class TempLinuxHome {
public:
    explicit TempLinuxHome(LinuxFolders folders = {})
    {
        files_.mkdir(files_.root() + "/home/tester");
        files_.mkdir(files_.root() + "/usr/bin");
        files_.mkdir(files_.root() + "/outside");
        folders.searchPath.push_back(files_.root() + "/usr/bin");
        volume_ = Volume::linuxHome(files_.root(), home(), "tester", std::move(folders));
    }

    [[nodiscard]] const Volume& volume() const { return volume_; }
    [[nodiscard]] const std::string& root() const { return files_.root(); }
    [[nodiscard]] std::string home(std::string_view relative = {}) const
    {
        return joinPath(files_.root() + "/home/tester", relative);
    }
    // A folder outside the home, below the temporary folder.
    [[nodiscard]] std::string outside(std::string_view relative = {}) const
    {
        return joinPath(files_.root() + "/outside", relative);
    }

    // Paths relative to the home.
    std::string mkdir(std::string_view relative) const { return files_.mkdir(home(relative)); }
    std::string write(std::string_view relative, std::string_view content) const
    {
        return files_.write(home(relative), content);
    }
    std::string writeSized(std::string_view relative, std::size_t bytes) const
    {
        return files_.writeSized(home(relative), bytes);
    }
    // A real path anywhere below the temporary folder.
    std::string writeAt(const std::string& path, std::string_view content) const { return files_.write(path, content); }
    // A command on the search path ("chromium").
    void addCommand(std::string_view name) const { files_.write(root() + "/usr/bin/" + std::string(name), "#!/bin/sh\n"); }
    // A system-wide Flatpak or Snap install.
    void installFlatpak(std::string_view app) const { files_.mkdir(root() + "/var/lib/flatpak/app/" + std::string(app)); }
    void installSnap(std::string_view snap) const { files_.mkdir(root() + "/snap/" + std::string(snap)); }

    // Hands the home to the file layer and grants it, as a front end does.
    void grantHome(FileManager& files) const
    {
        files.useHome(volume_.openHome());
        files.addGrant(volume_.homeUrl());
    }

private:
    TempVolume files_;
    Volume volume_{"/", "tester"};
};

} // namespace sweepora::test
