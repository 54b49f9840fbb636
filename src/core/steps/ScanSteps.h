#pragma once
// The scan's steps in their fixed order: the six file scanners, the adult-history and
// extensions categories and the promotion row. Both front ends scan with this list; it sits
// above the folders whose steps it names.

#include "core/platform/Volume.h"
#include "core/scan/ScanDriver.h"

#include <vector>

namespace sweepora {

[[nodiscard]] std::vector<ScanStep> defaultScanSteps();
// The steps for a layout: the same, with Chromium's after Chrome's where Chromium exists.
[[nodiscard]] std::vector<ScanStep> scanStepsFor(Layout layout);

} // namespace sweepora
