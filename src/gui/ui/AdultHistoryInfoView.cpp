#include "gui/ui/AdultHistoryInfoView.h"

#include "core/forget/MatchedSites.h"
#include "core/selection/WindowWords.h"
#include "gui/ui/KeyboardUse.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sweepora::gui {

AdultHistoryInfoView::AdultHistoryInfoView(QWidget* parent, Layout volumeLayout, UserDefaults* settings)
    : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("adultInfoView"));
    auto* title = new QLabel(QStringLiteral("Adult History"));
    QFont f = title->font();
    f.setPixelSize(14);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #1d2230;"));
    auto* text = new QLabel(QString::fromStdString(adultHistoryExplanation(volumeLayout)));
    text->setObjectName(QStringLiteral("adultInfoText"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #3b4150; font-size: 12px;"));
    text->setFixedWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(text);
    if (!settings_)
        return;
    // Here rather than among the window's other settings: it changes what this category removes,
    // and is read where its removal is explained.
    forgetMatchedSites = new QCheckBox(QStringLiteral("Also forget the sites of the removed addresses"));
    forgetMatchedSites->setObjectName(QStringLiteral("forgetMatchedSites"));
    forgetMatchedSites->setStyleSheet(QStringLiteral("color: #1d2230; font-size: 12px;"));
    activateOnReturn(forgetMatchedSites);
    auto* detail = new QLabel(QStringLiteral(
        "Their cookies, site data and cached pages go too, from the browser whose history held them. A site "
        "whose name holds a word goes whole; a search only from its own host. Sites on the keep list stay."));
    detail->setObjectName(QStringLiteral("forgetMatchedSitesText"));
    detail->setWordWrap(true);
    detail->setStyleSheet(QStringLiteral("color: #5f6675; font-size: 11px;"));
    detail->setFixedWidth(300);
    forgetMatchedSites->setAccessibleDescription(detail->text());
    layout->addSpacing(4);
    layout->addWidget(forgetMatchedSites);
    layout->addWidget(detail);
    connect(forgetMatchedSites, &QCheckBox::clicked, this, [this](bool on) {
        settings_->setBool(kForgetMatchedSitesKey, on);
        settings_->synchronize();
    });
}

void AdultHistoryInfoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!settings_ || !forgetMatchedSites)
        return;
    settings_->synchronize();
    forgetMatchedSites->setChecked(settings_->boolForKey(kForgetMatchedSitesKey).value_or(false));
}

} // namespace sweepora::gui
