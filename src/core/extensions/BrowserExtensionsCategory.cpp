#include "core/extensions/BrowserExtensionsCategory.h"

namespace sweepora {

// Placeholder until the extension readers land: only the reset row.
ScanCategoryPtr addBrowserExtensionsDetails(const ScanEnv&)
{
    auto reset = std::make_shared<ScanItem>();
    reset->NameText = "Reset Browsers Preferences to Defaults";
    reset->AllList = std::vector<std::string>{};
    reset->isHeader = false;
    reset->isChecked = kChecked;
    reset->isEnabled = true;
    reset->sizeText = "";
    auto category = std::make_shared<ScanCategory>();
    category->Name = "Browser Extensions";
    category->List = ItemList{reset};
    category->Size = "";
    category->Img = ImageRef::resource("Browser_ext");
    category->isChecked = kChecked;
    category->isEnabled = true;
    category->isFromAdware = true;
    return category;
}

} // namespace sweepora
