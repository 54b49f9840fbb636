#pragma once
// The browsers this program knows, one entry each, in the order of their categories. The
// registry (core/browsers/BrowserRegistry.h) starts from this table; every list and look-up is
// derived from the registry, so a new browser is one entry here and its icon.

#include "core/browsers/BrowserModel.h"

#include <vector>

namespace sweepora {

// Safari, Chrome, Chromium, the rest of the Chromium family (Chrome's Beta, Dev and Canary,
// Brave, Edge, Vivaldi, Opera), Firefox, LibreWolf, GNOME Web, Falkon, qutebrowser, then
// Thunderbird (the Linux "Mail" category's application).
[[nodiscard]] const std::vector<const Browser*>& builtInBrowsers();

// The built-in entries, for the operations named after one browser (deleteSafariAdultHistory…).
[[nodiscard]] const Browser& safariBrowser();
[[nodiscard]] const Browser& chromeBrowser();
[[nodiscard]] const Browser& chromiumBrowser();
[[nodiscard]] const Browser& chromeBetaBrowser();
[[nodiscard]] const Browser& chromeDevBrowser();
[[nodiscard]] const Browser& chromeCanaryBrowser();
[[nodiscard]] const Browser& braveBrowser();
[[nodiscard]] const Browser& edgeBrowser();
[[nodiscard]] const Browser& vivaldiBrowser();
[[nodiscard]] const Browser& operaBrowser();
[[nodiscard]] const Browser& firefoxBrowser();
[[nodiscard]] const Browser& libreWolfBrowser();
[[nodiscard]] const Browser& thunderbirdMail();
[[nodiscard]] const Browser& gnomeWebBrowser();
[[nodiscard]] const Browser& falkonBrowser();
[[nodiscard]] const Browser& qutebrowserBrowser();

} // namespace sweepora
