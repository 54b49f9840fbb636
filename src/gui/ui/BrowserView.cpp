#include "gui/ui/BrowserView.h"

#include "core/system/NotificationCenter.h"
#include "gui/ui/Images.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sweepora::gui {

BrowserView::BrowserView(QWidget* parent)
    : QWidget(parent),
      closeWindow(new QPushButton(QStringLiteral("Close"))),
      retry(new QPushButton(QStringLiteral("Retry"))),
      browserList(new QListWidget)
{
    setObjectName(QStringLiteral("browserView"));
    closeWindow->setObjectName(QStringLiteral("closeWindow"));
    retry->setObjectName(QStringLiteral("retry"));
    browserList->setObjectName(QStringLiteral("browserList"));

    auto* title = new QLabel(QStringLiteral("Please quit these browsers"));
    QFont f = title->font();
    f.setPixelSize(16);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #1d2230;"));
    auto* text = new QLabel(QStringLiteral(
        "Their data cannot be erased while they are running. Quit them, then press Retry."));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #4a5160; font-size: 12px;"));

    browserList->setIconSize({32, 32});
    browserList->setSpacing(2);
    browserList->setSelectionMode(QAbstractItemView::NoSelection);
    browserList->setFocusPolicy(Qt::NoFocus);
    browserList->setStyleSheet(QStringLiteral(
        "QListWidget { border: 1px solid #d5d9e0; border-radius: 6px; background: #ffffff; font-size: 14px;"
        " color: #1d2230; padding: 4px; }"));
    browserList->setMinimumHeight(100);

    // Retry is drawn as the default and is what Return presses, wherever the focus is. Neither
    // button is an auto-default one, which would take the part (and Return) while it has the
    // focus and leave the dialog without a default once the focus moved on.
    retry->setDefault(true);
    retry->setAutoDefault(false);
    closeWindow->setAutoDefault(false);
    for (QPushButton* b : {retry, closeWindow}) {
        b->setMinimumSize(90, 30);
        b->setCursor(Qt::PointingHandCursor);
    }
    retry->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2f7cf6; color: white; border: 2px solid #2f7cf6; border-radius: 6px; padding: 3px 14px;"
        " font-weight: 600; } QPushButton:hover { background: #246be0; border-color: #246be0; }"
        " QPushButton:pressed { background: #1c59bf; border-color: #1c59bf; }"
        " QPushButton:focus { border: 2px solid #1d2230; }"));
    closeWindow->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ffffff; color: #1d2230; border: 1px solid #c4c9d2; border-radius: 6px;"
        " padding: 4px 15px; } QPushButton:hover { background: #f1f3f6; } QPushButton:pressed { background: #e3e6eb; }"
        " QPushButton:focus { border: 2px solid #1d2230; padding: 3px 14px; }"));
    browserList->setAccessibleName(QStringLiteral("Browsers to quit"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeWindow);
    buttons->addWidget(retry);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(browserList, 1);
    layout->addLayout(buttons);

    connect(retry, &QPushButton::clicked, this, &BrowserView::retryAction);
    connect(closeWindow, &QPushButton::clicked, this, &BrowserView::closeWindowAction);
}

void BrowserView::setBrowserList(const std::vector<RunningBrowserEntry>& entries)
{
    browserList->clear();
    for (const auto& entry : entries) {
        auto* row = new QListWidgetItem(iconForRunningBrowser(entry), QString::fromStdString(entry.NameBrowser));
        row->setSizeHint({0, 40});
        browserList->addItem(row);
    }
}

void BrowserView::retryAction()
{
    NotificationCenter::defaultCenter().post("RefreshBrowser");
}

void BrowserView::closeWindowAction()
{
    NotificationCenter::defaultCenter().post("DismissPanel");
    if (QWidget* w = window())
        w->hide();
}

} // namespace sweepora::gui
