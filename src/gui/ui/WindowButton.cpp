#include "gui/ui/WindowButton.h"

#include "gui/ui/ChromeResources.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace sweepora::gui {

WindowButton::WindowButton(QWidget* parent) : QAbstractButton(parent)
{
    initChromeResources();
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

WindowButton::~WindowButton()
{
    auto& center = NotificationCenter::defaultCenter();
    for (auto token : observers_)
        center.removeObserver(token);
}

void WindowButton::setImages(const QString& active, const QString& hover, const QString& inactive)
{
    active_ = active;
    hover_ = hover;
    inactive_ = inactive;
}

void WindowButton::setup()
{
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver("MouseEnter", [this] { hoverIn(); }));
    observers_.push_back(center.addObserver("MouseExit", [this] { hoverOut(); }));
    // A window becoming active turns every button active, whichever window it is; when no
    // window of the program is active any more, every button turns inactive.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused)
            setActiveState();
        else
            setInactiveState();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            setInactiveState();
    });
    const QWidget* top = window();
    if (top && top->isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive)
        setActiveState();
    else
        setInactiveState();
}

void WindowButton::setActiveState()
{
    activeState_ = true;
    show(hoverState_ ? hover_ : active_);
}

void WindowButton::setInactiveState()
{
    activeState_ = false;
    show(inactive_);
}

void WindowButton::hoverIn()
{
    hoverState_ = true;
    show(hover_);
}

void WindowButton::hoverOut()
{
    hoverState_ = false;
    show(activeState_ ? active_ : inactive_);
}

void WindowButton::show(const QString& image)
{
    if (shown_ == image)
        return;
    shown_ = image;
    update();
}

void WindowButton::paintEvent(QPaintEvent*)
{
    if (shown_.isEmpty())
        return;
    // QIcon picks the @2x image on high-density screens; the image is never scaled up.
    const QIcon icon(QStringLiteral(":/") + shown_);
    QPainter painter(this);
    icon.paint(&painter, rect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

void WindowButton::mousePressEvent(QMouseEvent* event)
{
    hoverState_ = false;
    QAbstractButton::mousePressEvent(event);
}

void WindowButton::mouseReleaseEvent(QMouseEvent* event)
{
    hoverState_ = true;
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace sweepora::gui
