#include "core/adult/AdultHistoryCategory.h"

#include "core/scan/Presence.h"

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
    if (isApplicationPresent(env, bundle::kChrome))
        items.push_back(historyItem(kChromeAdultHistory,
                                    env.volume.home("Library/Application Support/Google/Chrome/Default/History")));
    if (isApplicationPresent(env, bundle::kSafari))
        items.push_back(historyItem(kSafariAdultHistory, env.volume.home("Library/Safari/History.db")));
    // Without a profile whose name contains "default" there is no Firefox database to name.
    if (isApplicationPresent(env, bundle::kFirefox))
        if (const auto profile = firefoxDefaultProfile(env))
            items.push_back(historyItem(kFirefoxAdultHistory, joinPath(*profile, "places.sqlite")));

    auto category = std::make_shared<ScanCategory>();
    category->Name = "Adult History";
    category->Img = ImageRef::resource("adult");
    category->List = std::move(items);
    category->isChecked = kChecked;
    category->isEnabled = true;
    return category;
}

} // namespace sweepora
