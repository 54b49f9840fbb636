#include "core/keep/StoreParts.h"
namespace sweepora::keep {
SiteStoreResult originFolders(const std::string&, const KeepsHost&, Mode) { return untouched("not read yet"); }
}
