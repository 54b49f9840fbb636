#include "core/keep/SiteStores.h"

namespace sweepora {

std::optional<SiteStoreKind> siteStoreKindOf(std::string_view) {
    return std::nullopt;
}

SiteStoreResult previewSiteStore(SiteStoreKind, const std::string&, const KeepsHost&) {
    SiteStoreResult result;
    result.reason = "not read yet";
    return result;
}

SiteStoreResult filterSiteStore(SiteStoreKind, const std::string&, const KeepsHost&) {
    SiteStoreResult result;
    result.reason = "not rewritten yet";
    return result;
}

std::vector<std::pair<std::string, std::uint64_t>> cookieSitesOf(SiteStoreKind, const std::string&) {
    return {};
}

} // namespace sweepora
