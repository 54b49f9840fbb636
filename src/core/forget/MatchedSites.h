#pragma once
// The sites whose addresses an adult-history removal matched, browser by browser, and their
// forget: what they stored (cookies, site storage, service workers, site settings, HTTP cache
// entries) goes from the stores of the browser whose history held them, so that these do not
// tell what the history no longer does. Their history is the removal's; a site the keep list
// keeps stays. Off unless the setting (or the command line's --forget-matched-sites) asks.

#include "core/history/LikeMatcher.h"
#include "core/adult/WordList.h"
#include "core/browsers/BrowserModel.h"
#include "core/forget/SiteForget.h"
#include "core/keep/KeepList.h"
#include "core/files/FileManager.h"
#include "core/system/SystemLog.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

// The settings key of the switch, in the settings file that holds the keep list; absent: off.
inline constexpr const char* kForgetMatchedSitesKey = "ForgetMatchedSites";

// The site of an address: its host's registrable domain ("www.example.co.uk" → "example.co.uk"),
// so that the cookies a site sets for its whole domain go too; the host itself when it has none
// (an IP address, "localhost"); nothing for an address of no host or a host the keep list's rules
// refuse.
[[nodiscard]] std::optional<std::string> siteOfAddress(std::string_view address);

class MatchedSites {
public:
    // `words`: the adult-history removal's list (null: none). A matched address whose host holds a
    // word stands for its whole site (siteOfAddress); one whose word lies in its path or query
    // only (a search on "www.google.com") stands for its host alone, so that the search's pages
    // and cookies go and the account's cookies of the parent domain stay.
    explicit MatchedSites(std::shared_ptr<const WordList> words);

    // What the history removal tells (HistoryRemoval::matchedAddress), from any thread.
    void add(const Browser& browser, std::string_view address);

    // Each browser's sites, in the order the registry has no say in: by the browser's category
    // name, each browser's sites sorted.
    struct OfBrowser {
        const Browser* browser = nullptr;
        std::vector<std::string> sites;
    };
    [[nodiscard]] std::vector<OfBrowser> sites() const;
    [[nodiscard]] bool empty() const;

private:
    std::optional<LikeMatcher> words_;
    mutable std::mutex mutex_;
    std::map<const Browser*, std::set<std::string>> sites_;
    // The last address's host and its site, as one page's rows come one after another.
    std::string lastHost_;
    std::optional<std::string> lastSite_;
};

// What a forget of the matched sites did (or, in a preview, would do).
struct MatchedForget {
    ForgetReport report;
    // The matched sites forgotten, and the ones left because the keep list keeps them (or keeps
    // a site below them).
    std::vector<std::string> forgotten;
    std::vector<std::string> kept;
};

// Forgets (write) or previews each browser's matched sites in that browser's sources; the
// history stores are left to the removal that matched them.
[[nodiscard]] MatchedForget forgetMatchedSites(const MatchedSites& matched, const ForgetSources& sources,
                                               const KeepList& keepList, FileManager& files, SystemLog& log,
                                               const std::string& homeFolder, bool write);

} // namespace sweepora
