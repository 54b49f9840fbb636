#include "core/browsers/BrowserModel.h"

namespace sweepora {

const BrowserLayout& layoutOf(const Browser& browser, Layout layout)
{
    return layout == Layout::LinuxHome ? browser.linux : browser.mac;
}

bool existsIn(const Browser& browser, Layout layout)
{
    const BrowserLayout& l = layoutOf(browser, layout);
    return l.bundlePath || !l.dataFolders.empty();
}

} // namespace sweepora
