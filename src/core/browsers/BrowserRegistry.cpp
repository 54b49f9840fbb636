#include "core/browsers/BrowserRegistry.h"

#include "core/browsers/BrowserTable.h"

#include <algorithm>
#include <mutex>
#include <string_view>

namespace sweepora {

namespace {

// The entries in category order. Registered at run time while no scan reads them, but guarded
// all the same: a copy is handed out, never the list itself.
struct Registry {
    std::mutex mutex;
    std::vector<const Browser*> entries = builtInBrowsers();
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::vector<const Browser*> entriesWith(EntryRole role)
{
    std::vector<const Browser*> entries = registeredEntries();
    std::erase_if(entries, [role](const Browser* entry) { return entry->role != role; });
    return entries;
}

} // namespace

std::vector<const Browser*> registeredEntries()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.entries;
}

std::vector<const Browser*> registeredBrowsers()
{
    return entriesWith(EntryRole::Browser);
}

std::vector<const Browser*> adultHistoryBrowsers()
{
    std::vector<const Browser*> browsers = registeredBrowsers();
    std::stable_sort(browsers.begin(), browsers.end(), [](const Browser* a, const Browser* b) {
        return a->adultHistoryPlace < b->adultHistoryPlace;
    });
    return browsers;
}

const Browser* mailApplicationIn(Layout layout)
{
    for (const Browser* entry : entriesWith(EntryRole::Mail))
        if (existsIn(*entry, layout))
            return entry;
    return nullptr;
}

std::string applicationNameForProcess(const ProcessIdentity& process)
{
    const std::vector<const Browser*> entries = registeredEntries();
    // A sandbox names its application whatever its executable is called (Snap's Chromium runs
    // as "chrome").
    for (const Browser* entry : entries) {
        for (const char* app : entry->linux.flatpaks)
            if (process.flatpakApp == app)
                return entry->runningName;
        for (const char* snap : entry->linux.snaps) {
            const std::string folder = "/snap/" + std::string(snap) + "/";
            if (process.program.starts_with(folder) || process.image.starts_with(folder))
                return entry->runningName;
        }
    }
    // An executable given as a full path is the file the process runs, or its command's first
    // word: the Chrome channels all run as "chrome", from folders of their own.
    const std::string_view program = std::string_view(process.program).substr(0, process.program.find(' '));
    for (const Browser* entry : entries)
        for (const std::string_view executable : entry->executables)
            if (executable.starts_with('/') && (process.image == executable || program == executable))
                return entry->runningName;
    // Any of the process's names will do, the first one first: the command line's first word
    // names a channel's launcher ("google-chrome-beta") where the image is the shared "chrome".
    // `comm` is cut at 15 bytes, so an executable is compared cut the same way there.
    const auto isOneOf = [&](const std::string& name, const std::vector<const char*>& executables) {
        for (const std::string_view executable : executables)
            if (name == executable || (name == process.comm && name.size() == 15 && executable.starts_with(name)))
                return true;
        return false;
    };
    // The applications beside the browsers are asked first, then the browsers.
    for (const std::string& name : process.names())
        for (const EntryRole role : {EntryRole::Mail, EntryRole::Browser})
            for (const Browser* entry : entries)
                if (entry->role == role && isOneOf(name, entry->executables))
                    return entry->runningName;
    return process.executable;
}

ProcWorkspace::ApplicationNames browserApplicationNames()
{
    return [](const ProcessIdentity& process) { return applicationNameForProcess(process); };
}

BrowserRegistration::BrowserRegistration(const Browser& browser) : browser_(browser)
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.entries.push_back(&browser_);
}

BrowserRegistration::~BrowserRegistration()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    std::erase(r.entries, &browser_);
}

} // namespace sweepora
