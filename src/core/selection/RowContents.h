#pragma once
// What a row of the category table and a row of the details table show, decided from the
// records alone so that the cells only apply it. Every control's visibility is part of the
// value: cells are reused, and a reused cell must not keep what it showed before.

#include "core/model/ScanRecords.h"
#include "core/volume/Volume.h"

#include <optional>
#include <string>

namespace sweepora {

// The image resource every category row's details button shows.
inline constexpr const char* kDetailsButtonImage = "DetailsButton";
inline constexpr const char* kPromotionImage = "PestbaneApp";
inline constexpr const char* kPromotionName = "Pestbane";
inline constexpr const char* kPromotionDetails = "Detects and Removes Adware";
inline constexpr const char* kBrowserExtensionsDetails = "Browser extensions, Preferences";
inline constexpr const char* kAdultHistoryDetails = "All Adult Browser history";
inline constexpr const char* kSystemCategoryName = "System";
// The Linux System row's icon: the theme's, else the program's own drawing.
inline constexpr const char* kLinuxSystemThemeIcon = "computer";
inline constexpr const char* kLinuxSystemImage = "app-System";

struct CategoryRowContents {
    bool isPromotionRow = false;
    std::optional<ImageRef> image;  // none: the image view stays empty
    // An icon of the desktop's own theme, shown instead of the image when the theme has it.
    std::string themeIcon;
    std::string nameText;
    std::string detailsText;
    std::string toolTip;            // of the whole cell
    std::string sizeText;
    bool checkBoxVisible = true;
    bool sizeVisible = true;
    bool detailsButtonVisible = true;
    bool scanButtonVisible = false;
    bool infoButtonVisible = false;
    std::string detailsButtonImage = kDetailsButtonImage;
    CheckState checkState = CheckState::Unticked;
    bool enabled = false;           // the check box and the details button
};

struct DetailsRowContents {
    bool backBoxVisible = true;     // the band behind a header row
    bool bold = true;               // header rows are bold
    std::string nameText;           // also the tool tip of the name and of the check box
    bool sizeVisible = false;
    std::string sizeText;           // "≥ 35 MB" when part of the item could not be read
    std::string sizeToolTip;        // says why, then
    std::string keepsText;          // "keeps 3 sites" when the keep list keeps some of the item
    CheckState checkState = CheckState::Unticked;
    bool checkEnabled = false;
};

// A category row; null (a row past the end of the list) gives an empty, disabled row. In a
// Linux home the System row shows the desktop's own computer icon, not a Mac's Finder.
[[nodiscard]] CategoryRowContents categoryRowContents(const ScanCategory* category,
                                                      Layout layout = Layout::MacVolume);
// A details row; null (a row past the end of the list) gives an empty header-style row.
[[nodiscard]] DetailsRowContents detailsRowContents(const ScanItem* item);

} // namespace sweepora
