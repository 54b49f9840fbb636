#include "core/adult/AdultHistoryCategory.h"

#include "core/browsers/Presence.h"

namespace sweepora {

namespace {

ScanItemPtr historyItem(const char* name, std::string path)
{
    auto item = std::make_shared<ScanItem>();
    item->NameText = name;
    item->isChecked = kChecked;
    item->isEnabled = true;
    item->Path = std::move(path);
    return item;
}

} // namespace

ScanCategoryPtr addAdultContent(const ScanEnv& env)
{
    ItemList items;
    for (const Browser* browser : adultHistoryBrowsers()) {
        if (!isInstalled(env, *browser))
            continue;
        // A browser whose database cannot be named (Firefox without a default profile) has no item.
        if (auto database = historyDatabaseOf(env, *browser))
            items.push_back(historyItem(browser->adultHistoryName, *std::move(database)));
    }

    auto category = std::make_shared<ScanCategory>();
    category->Name = kAdultHistoryCategoryName;
    category->Img = ImageRef::resource("adult");
    category->List = std::move(items);
    category->isChecked = kChecked;
    category->isEnabled = true;
    return category;
}

} // namespace sweepora
