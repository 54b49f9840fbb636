#include "core/adult/AdultHistoryCategory.h"

#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/Presence.h"

namespace sweepora {

namespace {

// A further profile's item shows the profile's name after the browser's item name.
ScanItemPtr historyItem(const Browser& browser, std::string database, std::string profile = {})
{
    auto item = std::make_shared<ScanItem>();
    item->name = profile.empty() ? std::string(browser.adultHistoryName)
                                     : std::string(browser.adultHistoryName) + " (" + profile + ")";
    item->content = HistoryItem{.rows = HistoryRows::Adult, .database = std::move(database), .profile = std::move(profile)};
    item->browser = &browser;
    item->check = CheckState::Ticked;
    item->enabled = true;
    item->header = true;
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
    category->kind = CategoryKind::AdultHistory;
    category->name = kAdultHistoryCategoryName;
    category->image = ImageRef::resource("adult");
    category->items = std::move(items);
    category->check = CheckState::Ticked;
    category->enabled = true;
    return category;
}

} // namespace sweepora
