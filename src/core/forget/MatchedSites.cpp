#include "core/forget/MatchedSites.h"

#include "core/history/HistoryRemoval.h"
#include "core/forget/SiteMatch.h"

#include <libpsl.h>

#include <algorithm>

namespace sweepora {

namespace {

const psl_ctx_t* publicSuffixes()
{
    // The keep list's rules read the same list: the newer of libpsl's own and the system's.
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

} // namespace

std::optional<std::string> siteOfAddress(std::string_view address)
{
    const auto host = hostOfAddress(address);
    if (!host)
        return std::nullopt;
    std::string name = lowered(*host);
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    const bool isAddress = name.find_first_not_of("0123456789.") == std::string::npos || name.front() == '[';
    if (!isAddress && publicSuffixes())
        if (const char* domain = psl_registrable_domain(publicSuffixes(), name.c_str()))
            name = domain;
    KeepEntryCheck check = normaliseKeepEntry(name);
    if (!check.ok())
        return std::nullopt;
    return std::move(check.entry);
}

MatchedSites::MatchedSites(std::shared_ptr<const WordList> words)
{
    if (words)
        words_.emplace(*words);
}

void MatchedSites::add(const Browser& browser, std::string_view address)
{
    const auto host = hostOfAddress(address);
    if (!host)
        return;
    const std::lock_guard lock(mutex_);
    if (*host != lastHost_) {
        lastHost_ = std::string(*host);
        if (words_ && words_->matches(*host)) {
            lastSite_ = siteOfAddress(address);
        } else {
            KeepEntryCheck check = normaliseKeepEntry(*host);
            lastSite_ = check.ok() ? std::optional(std::move(check.entry)) : std::nullopt;
        }
    }
    if (lastSite_)
        sites_[&browser].insert(*lastSite_);
}

std::vector<MatchedSites::OfBrowser> MatchedSites::sites() const
{
    const std::lock_guard lock(mutex_);
    std::vector<OfBrowser> out;
    for (const auto& [browser, sites] : sites_)
        out.push_back({browser, {sites.begin(), sites.end()}});
    std::sort(out.begin(), out.end(), [](const OfBrowser& a, const OfBrowser& b) {
        return std::string_view(a.browser->categoryName) < std::string_view(b.browser->categoryName);
    });
    return out;
}

bool MatchedSites::empty() const
{
    const std::lock_guard lock(mutex_);
    return sites_.empty();
}

MatchedForget forgetMatchedSites(const MatchedSites& matched, const ForgetSources& sources, const KeepList& keepList,
                                 FileManager& files, SystemLog& log, const std::string& homeFolder, bool write)
{
    MatchedForget out;
    HistoryRemoval history(nullptr, files, log);
    std::set<std::string> forgotten;
    std::set<std::string> kept;
    for (const auto& [browser, sites] : matched.sites()) {
        KeepList forget;
        for (const auto& site : sites) {
            if (keptAmong(KeepList({site}), keepList).empty()) {
                forget.add(site);
                forgotten.insert(site);
            } else {
                kept.insert(site);
            }
        }
        if (forget.empty())
            continue;
        ForgetSources own;
        for (const auto& source : sources)
            if (source.browser == browser && source.kind != ForgetSource::Kind::History)
                own.push_back(source);
        const SiteMatch match(forget);
        SiteForget siteForget(match, files, history, homeFolder, {.bookmarks = false, .history = false});
        ForgetReport report = write ? siteForget.forget(own) : siteForget.preview(own);
        out.report.changes.insert(out.report.changes.end(), report.changes.begin(), report.changes.end());
        out.report.notCleaned.insert(out.report.notCleaned.end(), report.notCleaned.begin(), report.notCleaned.end());
    }
    out.forgotten.assign(forgotten.begin(), forgotten.end());
    out.kept.assign(kept.begin(), kept.end());
    return out;
}

} // namespace sweepora
