#include "gui/app/StatusMenu.h"

#include "core/settings/SettingsModel.h"
#include "gui/ui/ChromeResources.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

namespace sweepora::gui {

namespace {

// "icon1" is an SVG without a suffix: render it at the tray's usual sizes.
QIcon statusIcon()
{
    initChromeResources();
    QSvgRenderer renderer(QStringLiteral(":/icon1"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

StatusMenu::StatusMenu(QObject* parent) : QObject(parent) {}

StatusMenu::~StatusMenu()
{
    delete statusItem_;
    delete menu_;
}

void StatusMenu::setupMenu()
{
    if (menu_)
        menu_->clear();
    else
        menu_ = new QMenu;
    menu_->setTitle("StatusMenu");
    menu_->setObjectName("StatusMenu");

    realTime_ = menu_->addAction("Real Time Scan");
    realTime_->setCheckable(true);
    openMain_ = menu_->addAction("Open Main Console");
    quit_ = menu_->addAction("Quit");
    connect(realTime_, &QAction::triggered, this, &StatusMenu::realTimeScanChangeRequested);
    connect(openMain_, &QAction::triggered, this, &StatusMenu::openMainConsoleRequested);
    connect(quit_, &QAction::triggered, this, &StatusMenu::quitRequested);
}

void StatusMenu::makeStatusChanges(bool isRealTimeProtectionON)
{
    if (!menu_)
        setupMenu();
    if (!statusItem_) {
        statusItem_ = new QSystemTrayIcon(statusIcon());
        statusItem_->setToolTip("Sweepora");
        statusItem_->setContextMenu(menu_);
        // A click on the icon brings the main window back; the menu is on the other button.
        connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit openMainConsoleRequested();
        });
        statusItem_->show();
    }
    realTime_->setText(QString::fromStdString(SettingsModel::realTimeMenuTitle(isRealTimeProtectionON)));
    realTime_->setChecked(isRealTimeProtectionON);
}

} // namespace sweepora::gui
