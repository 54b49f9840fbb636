#include "gui/ui/CookieSiteList.h"

#include <utility>

namespace sweepora::gui {

namespace {

QString siteLine(const CookieSite& site)
{
    QString counts;
    for (const auto& [browser, count] : site.browsers)
        counts += (counts.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(browser) +
                  QStringLiteral(" ") + QString::number(count) +
                  (count == 1 ? QStringLiteral(" cookie") : QStringLiteral(" cookies"));
    return QString::fromStdString(site.site) + QStringLiteral(" — ") + counts;
}

} // namespace

CookieSiteList::CookieSiteList(std::vector<CookieSite> sites, QWidget* parent)
    : QListWidget(parent), sites_(std::move(sites))
{
    setAccessibleName(QStringLiteral("Sites that have cookies now"));
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QVariant site = item->data(Qt::UserRole);
        if (!filling_ && siteTicked && site.isValid())
            siteTicked(site.toString().toStdString(), item->checkState() == Qt::Checked);
    });
}

void CookieSiteList::showSites(const std::function<Row(const std::string& site)>& row)
{
    filling_ = true;
    clear();
    for (const auto& site : sites_) {
        auto* item = new QListWidgetItem(siteLine(site), this);
        item->setData(Qt::UserRole, QString::fromStdString(site.site));
        const Row shown = row(site.site);
        item->setCheckState(shown.ticked ? Qt::Checked : Qt::Unchecked);
        if (!shown.changeable)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        item->setToolTip(shown.toolTip);
    }
    if (sites_.empty())
        addItem(QStringLiteral("No site has cookies in the last scan."));
    filling_ = false;
}

QListWidgetItem* CookieSiteList::rowOf(const std::string& site) const
{
    const QString name = QString::fromStdString(site);
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(Qt::UserRole).toString() == name)
            return item(i);
    return nullptr;
}

} // namespace sweepora::gui
