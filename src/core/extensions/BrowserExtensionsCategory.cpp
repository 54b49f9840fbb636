#include "core/extensions/BrowserExtensionsCategory.h"

#include "core/extensions/PrivacyScan.h"
#include "core/scan/Presence.h"
#include "core/scan/SizeAccounting.h"

namespace sweepora {

namespace {

// Moves a browser's rows under their header; a browser without rows shows no header.
void appendGroup(ItemList& rows, ItemList& group, const char* header)
{
    if (group.empty())
        return;
    rows.push_back(getDicForList({}, header));
    rows.insert(rows.end(), group.begin(), group.end());
    group.clear();
}

void addSafari(const ScanEnv& env, ItemList& rows, std::vector<std::string>& preferences)
{
    preferences.push_back(env.volume.home("Library/Safari/Configurations.plist.signed"));
    ItemList group;
    for (const auto& location : PrivacyScan::getSafariExtantionList(env)) {
        const std::string name = lastPathComponent(location);
        if (name == "Extensions.plist" || name == ".DS_Store")
            continue;
        group.push_back(getDicForList({location}, fileNameWithoutExtension(location)));
    }
    appendGroup(rows, group, "Safari Extensions");
}

void addChrome(const ScanEnv& env, ItemList& rows, std::vector<std::string>& preferences)
{
    ItemList group;
    for (const auto& record : PrivacyScan::getChromeExtantionList(env).value_or(std::vector<ExtensionRecord>{})) {
        if (!env.fileManager.fileExistsAtPath(record.urlExt))
            continue;
        group.push_back(getDicForList({record.urlExt},
                                      record.nameExt + " v" + record.verExt + " (" + record.PersonExt + ")"));
    }
    appendGroup(rows, group, "Google Chrome Extensions");
    if (const auto profiles = chromeProfiles(env)) {
        const std::string data = env.volume.home(kChromeDataFolder);
        for (const auto& profile : *profiles)
            preferences.push_back(joinPath(joinPath(data, profile.directoryName), "Preferences"));
    }
}

void addFirefox(const ScanEnv& env, ItemList& rows, std::vector<std::string>& preferences)
{
    ItemList group;
    for (const auto& record : PrivacyScan::getFirefoxExtantionList(env)) {
        if (!env.fileManager.fileExistsAtPath(record.urlExt))
            continue;
        group.push_back(getDicForList({record.urlExt}, record.nameExt + " v" + record.verExt));
    }
    appendGroup(rows, group, "Firefox Extensions");
    if (const auto profile = firefoxDefaultProfile(env))
        for (const char* file : {"user.js", "xulstore.json", "prefs.js"})
            preferences.push_back(joinPath(*profile, file));
}

} // namespace

ScanCategoryPtr addBrowserExtensionsDetails(const ScanEnv& env)
{
    ItemList rows;
    std::vector<std::string> preferences;
    if (isApplicationPresent(env, bundle::kSafari))
        addSafari(env, rows, preferences);
    if (isApplicationPresent(env, bundle::kChrome))
        addChrome(env, rows, preferences);
    if (isApplicationPresent(env, bundle::kFirefox))
        addFirefox(env, rows, preferences);

    // Built directly: the details panel draws it like a header whatever files it holds.
    auto reset = std::make_shared<ScanItem>();
    reset->NameText = "Reset Browsers Preferences to Defaults";
    reset->AllList = std::move(preferences);
    reset->isHeader = false;
    reset->isChecked = kChecked;
    rows.push_back(std::move(reset));

    for (auto& row : rows) {
        row->isEnabled = true;
        row->sizeText = "";
    }

    auto category = std::make_shared<ScanCategory>();
    category->Name = "Browser Extensions";
    category->List = std::move(rows);
    category->Size = "";
    category->Img = ImageRef::resource("Browser_ext");
    category->isChecked = kChecked;
    category->isEnabled = true;
    category->isFromAdware = true;
    return category;
}

} // namespace sweepora
