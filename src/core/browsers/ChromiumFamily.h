#pragma once
// What every browser made from Chromium shares: Chrome's items, caches, history tables and
// companion stores, profiles from "Local State" and extensions from manifests. An entry of the
// family names only what tells it apart (its names, bundle, executables and data folders).

#include "core/browsers/BrowserModel.h"

#include <vector>

namespace sweepora {

// The browser's entry with everything the family shares filled in; the rest as given.
[[nodiscard]] Browser chromiumFamily(Browser browser);
// The same for a member that keeps its one profile at the top of its data folder, with no
// "Default" folder (Opera): its history and the usage metrics lie in the data folder itself.
[[nodiscard]] Browser chromiumSingleProfile(Browser browser);

// The macOS volume layout: the bundle, the data folder and the shared cache folder
// (home-relative: "Library/Application Support/Google/Chrome", "Library/Caches/Google/Chrome").
[[nodiscard]] BrowserLayout chromiumMacLayout(const char* bundlePath, const char* dataFolder, const char* cacheFolder);

// The Linux home layout: the commands, Flatpaks and Snaps it is installed as, and its data
// folders, each with the cache folder that holds a folder per profile; only those that are there
// are read.
[[nodiscard]] BrowserLayout chromiumLinuxLayout(std::vector<const char*> commands, std::vector<const char*> flatpaks,
                                                std::vector<const char*> snaps, std::vector<DataFolder> dataFolders);

} // namespace sweepora
