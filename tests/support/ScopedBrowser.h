#pragma once
// A browser entry registered for one test (a made-up member of the Chromium family, say): while
// it lives the scan, the guard, the "Adult History" category and the window's icons know it as
// they know the built-in ones; once it is gone, nothing does.

#include "core/browsers/BrowserModel.h"
#include "core/browsers/BrowserRegistry.h"

#include <utility>

namespace sweepora::test {

class ScopedBrowser {
public:
    explicit ScopedBrowser(sweepora::Browser entry) : entry_(std::move(entry)), registration_(entry_) {}
    ScopedBrowser(const ScopedBrowser&) = delete;
    ScopedBrowser& operator=(const ScopedBrowser&) = delete;

    [[nodiscard]] const sweepora::Browser& entry() const { return entry_; }

private:
    const sweepora::Browser entry_;
    BrowserRegistration registration_;
};

} // namespace sweepora::test
