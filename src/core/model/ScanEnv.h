#pragma once
// What every scanner reads from: the volume and the file layer, where to log, and the sizes
// the scan measures ahead.

#include "core/files/FileManager.h"
#include "core/system/SystemLog.h"
#include "core/volume/Volume.h"

namespace sweepora {

class ScanSizes;

struct ScanEnv {
    const Volume& volume;
    FileManager& fileManager;
    SystemLog* log = nullptr;  // none: nothing is logged
    // The sizes of the scan's paths, measured ahead; none: each path is measured when sized.
    ScanSizes* sizes = nullptr;
};

} // namespace sweepora
