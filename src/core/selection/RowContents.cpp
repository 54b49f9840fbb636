#include "core/selection/RowContents.h"

#include "core/browsers/BrowserModel.h"

namespace sweepora {

CategoryRowContents categoryRowContents(const ScanCategory* category, Layout layout)
{
    CategoryRowContents row;
    if (category && category->isPromotionRow()) {
        row.isPromotionRow = true;
        row.image = ImageRef::resource(kPromotionImage);
        row.nameText = kPromotionName;
        row.detailsText = kPromotionDetails;
        row.checkBoxVisible = false;
        row.sizeVisible = false;
        row.detailsButtonVisible = false;
        row.scanButtonVisible = true;
        return row;
    }
    if (!category)
        return row;

    row.nameText = category->name;
    const std::string& name = category->name;
    if (category->browser && category->browser->detailsText) {
        row.detailsText = category->browser->detailsText;
        row.sizeText = category->size.value_or("");
    } else if (name == kBrowserExtensionsCategoryName) {
        row.detailsText = kBrowserExtensionsDetails;
        row.sizeText = category->size.value_or("");
    } else if (name == kAdultHistoryCategoryName) {
        row.detailsText = kAdultHistoryDetails;
        row.infoButtonVisible = true;
    } else {
        for (const auto& item : category->items) {
            if (!row.detailsText.empty())
                row.detailsText += ", ";
            row.detailsText += item->name;
        }
        row.sizeText = category->size.value_or("");
    }
    row.toolTip = row.detailsText;
    row.image = category->image;
    if (layout == Layout::LinuxHome && name == kSystemCategoryName) {
        row.themeIcon = kLinuxSystemThemeIcon;
        row.image = ImageRef::resource(kLinuxSystemImage);
    }
    row.checkState = category->check;
    row.enabled = category->enabled;
    return row;
}

DetailsRowContents detailsRowContents(const ScanItem* item)
{
    DetailsRowContents row;
    if (!item)
        return row;
    row.backBoxVisible = item->header;
    row.bold = item->header;
    row.nameText = item->name;
    row.sizeVisible = item->sizeText.has_value();
    row.sizeText = item->sizeText.value_or("");
    if (item->incomplete && row.sizeVisible) {
        row.sizeText = "\u2265 " + row.sizeText;
        row.sizeToolTip = "Part of this item could not be read; the size counts only what could.";
    }
    if (item->keptSites)
        row.keepsText = "keeps " + std::to_string(*item->keptSites) + (*item->keptSites == 1 ? " site" : " sites");
    row.checkState = item->check;
    row.checkEnabled = item->enabled;
    return row;
}

} // namespace sweepora
