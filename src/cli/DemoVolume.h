#pragma once
// Writes a sample macOS volume that looks like a used Mac, for `sweepora demo-volume` and
// `./run demo`. Each part of the volume has its own writer; they share these helpers.

#include "core/volume/Volume.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sweepora::cli::demo {

// Creates a folder and its parents; throws std::runtime_error on failure.
void makeFolder(const std::string& path);
// Writes a file (creating its parents); throws std::runtime_error on failure.
void writeFile(const std::string& path, std::string_view content);
// Writes a file of the given length, filled with varied bytes.
void writeSizedFile(const std::string& path, std::size_t bytes);

// The application bundles, the home folder's browser, Mail, Flash and system data.
void writeBaseVolume(const Volume& volume);
// The browsers' extensions and their preference files.
void writeExtensions(const Volume& volume);
// The browsers' history databases, with rows that match the shipped word list.
void writeHistories(const Volume& volume);

} // namespace sweepora::cli::demo
