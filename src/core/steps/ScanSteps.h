#pragma once
// The scan's steps in their fixed order: the six file scanners, the adult-history and
// extensions categories and the promotion row. Both front ends scan with this list; it sits
// above the folders whose steps it names.

#include "core/scan/ScanDriver.h"

#include <vector>

namespace sweepora {

[[nodiscard]] std::vector<ScanStep> defaultScanSteps();

} // namespace sweepora
