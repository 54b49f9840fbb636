#include "core/adult/AdultHistoryCategory.h"

#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/Presence.h"

namespace sweepora {

namespace {

// A further profile's item shows the profile's name after the browser's item name.
ScanItemPtr historyItem(const Browser& browser, std::string database, std::string profile = {})
{
    auto item = std::make_shared<ScanItem>();
    item->NameText = profile.empty() ? std::string(browser.adultHistoryName)
                                     : std::string(browser.adultHistoryName) + " (" + profile + ")";
    item->kind = ItemKind::AdultHistory;
    item->browser = &browser;
    item->historyProfile = std::move(profile);
    item->isChecked = kChecked;
    item->isEnabled = true;
    item->Path = std::move(database);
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
        // item; one installed in several data folders has one for each, and a Firefox data
        // folder of several profiles one for each profile.
        for (auto& database : historyDatabasesOf(env, *browser))
            items.push_back(historyItem(*browser, std::move(database.database), std::move(database.displayName)));
        // Safari 17's and Falkon's further profiles each keep a history of their own.
        for (auto& profile : historyProfilesOf(env, *browser))
            items.push_back(historyItem(*browser, std::move(profile.database), std::move(profile.displayName)));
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
