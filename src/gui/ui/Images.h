#pragma once
// The icons the views show: the images compiled into the program (resources/sweepora.qrc),
// looked up by name, and the icons of application bundles.

#include "core/clean/BrowserGuard.h"
#include "core/model/ScanRecords.h"

#include <QIcon>

#include <string>

namespace sweepora::gui {

// An image resource compiled into the program ("Browser_ext", "DetailsButton"...); a null
// icon when there is none.
[[nodiscard]] QIcon imageNamed(const std::string& name);
// The icon of an application the program has no drawing of: the desktop theme's, else the
// program's own.
[[nodiscard]] QIcon genericApplicationIcon();
// An application's icon, from its bundle path: an image the bundle carries that Qt can read,
// else the image resource `drawn` for it, else a generic application icon.
[[nodiscard]] QIcon iconForFile(const std::string& bundlePath, const std::string& drawn = {});
// A category icon of either kind; a named image the program does not have shows the generic
// application icon.
[[nodiscard]] QIcon iconFor(const ImageRef& image);
// The icon of a browser in the running-browsers panel: its bundle's on a macOS volume; on
// Linux the one it installed in the desktop's icon theme (under its command's or its
// Flatpak's name), else the program's drawing of it (its entry's icon), else the generic one.
[[nodiscard]] QIcon iconForRunningBrowser(const RunningBrowserEntry& entry);

} // namespace sweepora::gui
