#include "gui/ui/WindowLightView.h"

#include "core/system/NotificationCenter.h"

namespace sweepora::gui {

WindowLightView::WindowLightView(QWidget* parent) : QWidget(parent)
{
    setupView();
}

void WindowLightView::setupView()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    resize(sizeHint());

    red_ = new WindowButton(this);
    red_->setImages("window-button-red-inactive.png", "window-button-red-hover.png", "window-button-dead.png");
    red_->setToolTip(tr("Close"));
    red_->setAccessibleName(tr("Close"));
    yellow_ = new WindowButton(this);
    yellow_->setImages("window-button-yellow-inactive.png", "window-button-yellow-hover.png",
                      "window-button-dead.png");
    yellow_->setToolTip(tr("Minimise"));
    yellow_->setAccessibleName(tr("Minimise"));
    green_ = new WindowButton(this);
    green_->setEnabled(false);
    green_->setAccessibleName(tr("Zoom"));
    green_->setImages("window-button-dead.png", "window-button-dead.png", "window-button-dead.png");
    placeButtons();

    green_->setup();
    red_->setup();
    yellow_->setup();

    connect(red_, &QAbstractButton::clicked, this, &WindowLightView::quitApp);
    connect(yellow_, &QAbstractButton::clicked, this, &WindowLightView::minimizeApp);
    connect(green_, &QAbstractButton::clicked, this, &WindowLightView::zoomApp);
}

QRect WindowLightView::frameFromLowerLeft(int x, int y, int width, int height) const
{
    return {x, this->height() - y - height, width, height};
}

void WindowLightView::placeButtons()
{
    red_->setGeometry(frameFromLowerLeft(4, 5, 13, 12));
    yellow_->setGeometry(frameFromLowerLeft(24, 5, 13, 12));
    green_->setGeometry(frameFromLowerLeft(44, 5, 13, 12));
}

void WindowLightView::resizeEvent(QResizeEvent*)
{
    placeButtons();
}

void WindowLightView::enterEvent(QEnterEvent*)
{
    NotificationCenter::defaultCenter().post("MouseEnter");
}

void WindowLightView::leaveEvent(QEvent*)
{
    NotificationCenter::defaultCenter().post("MouseExit");
}

void WindowLightView::quitApp()
{
    NotificationCenter::defaultCenter().post("MouseExit");
    // The strip's own window: with several windows carrying the chrome, the one whose
    // button was pressed is the one to go. Closed, not hidden, so that the window decides
    // (without a tray to come back through it is minimised instead).
    if (QWidget* top = window())
        top->close();
}

void WindowLightView::minimizeApp()
{
    NotificationCenter::defaultCenter().post("MouseExit");
    if (QWidget* top = window())
        top->showMinimized();
}

void WindowLightView::zoomApp()
{
    NotificationCenter::defaultCenter().post("MouseExit");
    if (QWidget* top = window())
        top->isFullScreen() ? top->showNormal() : top->showFullScreen();
}

} // namespace sweepora::gui
