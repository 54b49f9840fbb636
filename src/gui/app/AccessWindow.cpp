/*
 * Builds the window that asks for the home folder grant and carries the answer from the picker to
 * the grant store. Confirm Access runs a modal AccessPanel, and its result goes to
 * confirmAccessPicked, which stores the grant and, after a short delay, calls the delegate set
 * through setDelegate. A cancelled pick or a refused grant leaves the window open, so the user can
 * try again. Quit and the window manager's close both end in closeAppAction.
 */
#include "gui/app/AccessWindow.h"

#include "gui/app/AccessPanel.h"
#include "gui/ui/ChromeResources.h"
#include "gui/ui/KeyboardUse.h"
#include "gui/ui/WindowAccessibility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sweepora::gui {

AccessWindow::AccessWindow(AccessGrant& grant, SystemLog& log, QWidget* parent)
    : QWidget(parent), grant_(grant), log_(log)
{
    setObjectName("AccessWindow");
    setWindowTitle("Sweepora");
    useWindowRole(staticMetaObject.className());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Must precede the drawing below, which reads :/icon1 from the Qt resources.
    initChromeResources();
    auto* icon = new QLabel(this);
    QPixmap pixmap(64, 64);
    // A new QPixmap holds undefined pixels, so it is cleared before the icon is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(QStringLiteral(":/icon1")).render(&painter);
    // The painter lets go of the pixmap before the label takes it.
    painter.end();
    icon->setPixmap(pixmap);
    icon->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(tr("Sweepora needs access to your Home folder"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* text = new QLabel(tr("Sweepora finds and removes privacy traces in your Home folder. Press "
                               "\u201cConfirm Access\u201d and confirm the folder\n%1\nin the window that opens. "
                               "You are asked only once.")
                                .arg(QString::fromStdString(grant_.homeFolderPath())),
                            this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    closeApp_ = new QPushButton(tr("Quit"), this);
    closeApp_->setObjectName("closeApp");
    confirmAccess_ = new QPushButton(tr("Confirm Access"), this);
    confirmAccess_->setObjectName("confirmAccess");
    confirmAccess_->setDefault(true);
    // Return presses the focused button, which is Confirm Access to begin with.
    activateOnReturn(closeApp_);
    activateOnReturn(confirmAccess_);
    confirmAccess_->setFocus(Qt::OtherFocusReason);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeApp_);
    buttons->addWidget(confirmAccess_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(14);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(480, 320);

    connect(closeApp_, &QPushButton::clicked, this, &AccessWindow::closeAppAction);
    connect(confirmAccess_, &QPushButton::clicked, this, &AccessWindow::confirmAccessAction);
}

bool AccessWindow::shouldEnableURL(const QString& path) const
{
    return grant_.isAllowedHomeGrantFolder(path.toStdString());
}

void AccessWindow::closeAppAction()
{
    // A handler from setCloseApp replaces the quit entirely; it does not run in addition to it.
    if (close_)
        close_();
    else
        QCoreApplication::quit();
}

void AccessWindow::closeEvent(QCloseEvent* event)
{
    // Only a real close arrives here. AppDelegate takes this window away with hide() and
    // deleteLater(), which send no close event, so opening the main window does not end the
    // program.
    QWidget::closeEvent(event);
    closeAppAction();
}

void AccessWindow::confirmAccessAction()
{
    AccessPanel panel([this](const QString& path) { return shouldEnableURL(path); }, "Confirm Access",
                      "Give access for scanning in your Home Directory",
                      QString::fromStdString(grant_.homeFolderPath()), this);
    confirmAccessPicked(panel.runModal());
}

void AccessWindow::confirmAccessPicked(const std::optional<QString>& folder)
{
    if (!folder)
        return;
    // A value here is the error text; an empty result means the grant was stored.
    if (const auto error = grant_.grantHomeFolder(folder->toStdString())) {
        log_.log("Error bookmarking selected URL: " + *error);
        alert_("Access Denied", "Access Denied", {"OK"});
        return;
    }
    // With this as context, the call is dropped if the window is destroyed within the 300 ms. The
    // delegate is copied now, so a later setDelegate does not change which one runs.
    QTimer::singleShot(openMainWindowDelayMs, this, [open = openMainWindow_] {
        if (open)
            open();
    });
}

} // namespace sweepora::gui
