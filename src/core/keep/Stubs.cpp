#include "core/keep/StoreParts.h"
namespace sweepora::keep {
SiteStoreResult levelDbLocalStorage(const std::string&, const KeepsHost&, Mode) { return untouched("not read yet"); }
SiteStoreResult originFolders(const std::string&, const KeepsHost&, Mode) { return untouched("not read yet"); }
}
