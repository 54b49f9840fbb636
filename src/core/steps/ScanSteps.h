#pragma once
// The scan's steps in their fixed order: one for each browser of the registry, the
// adult-history and extensions categories, the System, Mail and Flash scanners and the
// promotion row. Both front ends scan with this list; it sits above the folders whose steps it
// names.

#include "core/keep/KeepList.h"
#include "core/volume/Volume.h"
#include "core/scan/ScanDriver.h"

#include <functional>
#include <vector>

namespace sweepora {

// The steps for a layout: a browser's step only where the layout has a place for it (Chromium's
// in a Linux home, Safari's on a macOS volume). keepList, when given, is asked on the scan
// thread for the list in use; the driver then sizes each category by what a keep-aware clean
// would remove (each step's `adjust`; its run alone does not).
[[nodiscard]] std::vector<ScanStep> scanStepsFor(Layout layout, std::function<KeepList()> keepList = nullptr);
// The steps of a macOS volume.
[[nodiscard]] std::vector<ScanStep> defaultScanSteps(std::function<KeepList()> keepList = nullptr);

} // namespace sweepora
