#include "core/extensions/BrowserExtensionsCategory.h"

#include "core/extensions/PrivacyScan.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/Presence.h"
#include "core/model/SizeAccounting.h"

namespace sweepora {

namespace {

// Moves a browser's rows under their header; a browser without rows shows no header.
void appendGroup(ItemList& rows, ItemList& group, const Browser& browser)
{
    if (group.empty())
        return;
    rows.push_back(makeItem({}, browser.extensionsHeader));
    rows.insert(rows.end(), group.begin(), group.end());
    group.clear();
}

// The files "Reset Browsers Preferences to Defaults" removes for one browser, per profile.
void addPreferences(const ScanEnv& env, const Browser& browser, std::vector<std::string>& preferences)
{
    for (const auto& profile : profileFoldersOf(env, browser).value_or(std::vector<ProfileFolder>{}))
        for (const char* file : layoutOf(browser, env.volume.layout()).preferenceFiles)
            preferences.push_back(joinPath(profile.folder, file));
}

ItemList safariRows(const ScanEnv& env, const Browser& browser)
{
    ItemList group;
    for (const auto& location : PrivacyScan::getSafariExtensionList(env, browser)) {
        const std::string name = lastPathComponent(location);
        if (name == "Extensions.plist" || name == ".DS_Store")
            continue;
        group.push_back(makeItem({location}, fileNameWithoutExtension(location)));
    }
    return group;
}

ItemList chromeRows(const ScanEnv& env, const Browser& browser)
{
    ItemList group;
    for (const auto& record :
         PrivacyScan::getChromeExtensionList(env, browser).value_or(std::vector<ExtensionRecord>{})) {
        if (!env.fileManager.fileExistsAtPath(record.urlExt))
            continue;
        // A browser whose only profile has no name (Opera's) shows none.
        group.push_back(makeItem({record.urlExt}, record.nameExt + " v" + record.verExt +
                                                           (record.PersonExt.empty() ? "" : " (" + record.PersonExt + ")")));
    }
    return group;
}

ItemList firefoxRows(const ScanEnv& env, const Browser& browser)
{
    ItemList group;
    for (const auto& record : PrivacyScan::getFirefoxExtensionList(env, browser)) {
        if (!env.fileManager.fileExistsAtPath(record.urlExt))
            continue;
        // The add-ons of one of several profiles carry its name, as Chrome's do.
        group.push_back(makeItem({record.urlExt}, record.nameExt + " v" + record.verExt +
                                                           (record.PersonExt == "Default" ? "" : " (" + record.PersonExt + ")")));
    }
    return group;
}

ItemList extensionRowsOf(const ScanEnv& env, const Browser& browser)
{
    switch (browser.extensions) {
    case ExtensionsReader::BundleFiles:
        return safariRows(env, browser);
    case ExtensionsReader::Manifests:
        return chromeRows(env, browser);
    case ExtensionsReader::AddonsDatabase:
        return firefoxRows(env, browser);
    }
    return {};
}

} // namespace

ScanCategoryPtr addBrowserExtensionsDetails(const ScanEnv& env)
{
    ItemList rows;
    std::vector<std::string> preferences;
    for (const Browser* browser : registeredBrowsers()) {
        if (!existsIn(*browser, env.volume.layout()) || !isInstalled(env, *browser))
            continue;
        ItemList group = extensionRowsOf(env, *browser);
        for (auto& row : group)
            row->browser = browser;
        appendGroup(rows, group, *browser);
        addPreferences(env, *browser, preferences);
    }

    // Built directly: the details panel draws it like a header whatever files it holds.
    auto reset = std::make_shared<ScanItem>();
    reset->name = "Reset Browsers Preferences to Defaults";
    reset->content = FileItem{std::move(preferences)};
    reset->header = true;
    reset->check = CheckState::Ticked;
    rows.push_back(std::move(reset));

    for (auto& row : rows) {
        row->enabled = true;
        row->sizeText = "";
    }

    auto category = std::make_shared<ScanCategory>();
    category->kind = CategoryKind::Extensions;
    category->name = kBrowserExtensionsCategoryName;
    category->items = std::move(rows);
    category->size = "";
    category->image = ImageRef::resource("Browser_ext");
    category->check = CheckState::Ticked;
    category->enabled = true;
    return category;
}

} // namespace sweepora
