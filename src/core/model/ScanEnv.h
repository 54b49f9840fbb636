#pragma once
// What every scanner reads from: the volume and the file layer, and where to log.

#include "core/platform/FileManager.h"
#include "core/platform/SystemLog.h"
#include "core/platform/Volume.h"

namespace sweepora {

struct ScanEnv {
    const Volume& volume;
    FileManager& fileManager;
    SystemLog* log = nullptr;  // none: nothing is logged
};

} // namespace sweepora
