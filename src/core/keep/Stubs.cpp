#include "core/keep/StoreParts.h"
namespace sweepora::keep {
SiteStoreResult binaryCookiesStore(const std::string&, const KeepsHost&, Mode) { return untouched("not read yet"); }
std::vector<std::pair<std::string, std::uint64_t>> binaryCookiesSites(const std::string&) { return {}; }
SiteStoreResult levelDbLocalStorage(const std::string&, const KeepsHost&, Mode) { return untouched("not read yet"); }
SiteStoreResult originFolders(const std::string&, const KeepsHost&, Mode) { return untouched("not read yet"); }
}
