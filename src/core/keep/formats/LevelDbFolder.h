#pragma once
// A LevelDB database folder of a browser, read without changing a byte of it and rewritten as a
// fresh database beside it that is then swapped in, so that removed values are not readable in
// any of its files afterwards. The browser's own lock is honoured; the library's repair is never
// used.

#include "core/files/FileDescriptor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sweepora::keep {

using LevelDbEntries = std::vector<std::pair<std::string, std::string>>;

// The database folder `name` inside an open folder, held for a read and perhaps a rewrite: its
// lock is taken (waiting up to 2 s for a browser that holds it) and kept until destruction.
class LevelDbFolder {
public:
    LevelDbFolder(int parent, std::string name);
    ~LevelDbFolder();
    LevelDbFolder(const LevelDbFolder&) = delete;
    LevelDbFolder& operator=(const LevelDbFolder&) = delete;

    // Every key and value, in key order, read from a copy of its files in memory, every block
    // checksum verified; false with the reason in problem() when the folder is missing, locked,
    // lacks its manifest or is corrupt.
    bool read(LevelDbEntries& entries);
    // Writes the entries as a fresh database beside the folder and swaps it in; the old folder
    // goes for good. False with the reason when the folder is left as it was.
    bool replaceWith(const LevelDbEntries& entries);

    [[nodiscard]] bool missing() const { return missing_; }
    [[nodiscard]] const std::string& problem() const { return problem_; }
    // The allocated bytes of the folder now.
    [[nodiscard]] std::uint64_t allocated() const;

private:
    bool lock();
    int parent_;
    std::string name_;
    FileDescriptor folder_;
    FileDescriptor lockFd_;
    bool missing_ = false;
    std::string problem_;
};

} // namespace sweepora::keep
