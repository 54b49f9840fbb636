#pragma once
// The sites that have cookies now, one row each with its number of cookies per browser
// ("example.com — Chrome 3 cookies, Firefox 1 cookie"), to tick instead of typing. The keep
// list's panel and the forget panel share it; each says what a row's tick means.

#include "core/keep/KeepListScan.h"

#include <QListWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sweepora::gui {

class CookieSiteList final : public QListWidget {
    Q_OBJECT
public:
    explicit CookieSiteList(std::vector<CookieSite> sites, QWidget* parent = nullptr);

    // How a row is shown: its tick, and whether the user may change it (with why not).
    struct Row {
        bool ticked = false;
        bool changeable = true;
        QString toolTip;
    };
    // Fills the rows again, each as `row` says for its site; no tick of this is told.
    void showSites(const std::function<Row(const std::string& site)>& row);
    // The user ticked or unticked a site's row.
    std::function<void(const std::string& site, bool ticked)> siteTicked;

    [[nodiscard]] const std::vector<CookieSite>& cookieSites() const { return sites_; }
    // Other sites, shown at the next showSites.
    void setCookieSites(std::vector<CookieSite> sites) { sites_ = std::move(sites); }
    // The row of a site; null when it has none.
    [[nodiscard]] QListWidgetItem* rowOf(const std::string& site) const;

private:
    std::vector<CookieSite> sites_;
    bool filling_ = false;
};

} // namespace sweepora::gui
