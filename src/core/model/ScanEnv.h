#pragma once
// What every scanner reads from: the volume and the file layer.

#include "core/platform/FileManager.h"
#include "core/platform/Volume.h"

namespace sweepora {

struct ScanEnv {
    const Volume& volume;
    FileManager& fileManager;
};

} // namespace sweepora
