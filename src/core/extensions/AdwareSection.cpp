#include "core/extensions/AdwareSection.h"

namespace sweepora {

ScanCategoryPtr addAdwareSection(const ScanEnv&)
{
    auto row = std::make_shared<ScanCategory>();
    row->kind = CategoryKind::Promotion;
    return row;
}

void RedirectToAdwarePath(Workspace& workspace)
{
    (void)workspace.openURL(adwareStorePageAddress);
}

} // namespace sweepora
