#pragma once
// Makes the chrome's compiled-in images (resources/chrome.qrc) reachable by name; the
// library is static, so nothing else would pull them into the executable.

namespace sweepora::gui {

void initChromeResources();

} // namespace sweepora::gui
