#include "core/adult/AdultHistoryCategory.h"

#include "core/browsers/Presence.h"

namespace sweepora {

namespace {

ScanItemPtr historyItem(std::string name, std::string path)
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
        if (!existsIn(*browser, env.volume.layout()) || !isInstalled(env, *browser))
            continue;
        // A browser whose database cannot be named (Firefox without a default profile) has no
        // item; one installed in several data folders has one for each.
        for (auto& database : historyDatabasesOf(env, *browser))
            items.push_back(historyItem(browser->adultHistoryName, std::move(database)));
        // Safari 17's further profiles each keep a history of their own.
        for (auto& profile : historyProfilesOf(env, *browser))
            items.push_back(historyItem(std::string(browser->adultHistoryName) + " (" + profile.displayName + ")",
                                        std::move(profile.database)));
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
