#include "gui/ui/CustomWindow.h"

#include "gui/ui/MovableBox.h"
#include "gui/ui/MovableTableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

namespace sweepora::gui {

namespace {

// Sees every press in the program first: one on a box background or a table's empty area
// inside a CustomWindow starts a window move. Presses elsewhere that no control takes
// travel up to the window itself (mousePressEvent).
class WindowDragFilter final : public QObject {
public:
    using QObject::QObject;
    static inline QPointer<CustomWindow> following;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While a window follows the pointer, its moves and the release are the window's,
        // whichever widget they are sent to (where the pointer cannot be grabbed).
        if (following && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseMove)
                following->followPointer(mouse->globalPosition().toPoint());
            else
                following->endWindowMove();
            return true;
        }
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || mouse->button() != Qt::LeftButton)
            return false;
        auto* window = qobject_cast<CustomWindow*>(widget->window());
        if (!window || widget == window)
            return false;
        const QPoint pos = mouse->position().toPoint();
        if (!MovableBox::mouseDownCanMoveWindow(widget, pos) && !MovableTableView::mouseDownCanMoveWindow(widget, pos))
            return false;
        window->startWindowMove(mouse->globalPosition().toPoint());
        return true;
    }
};

WindowDragFilter* filter = nullptr;

void installDragFilter()
{
    if (!filter) {
        filter = new WindowDragFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

CustomWindow::CustomWindow(QWidget* contentView, QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    installDragFilter();
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lights_ = new WindowLightVIew(this);
    lights_->move(6, 4);
    install(contentView ? contentView : new QWidget, 6.0);
}

void CustomWindow::setContentView(QWidget* view)
{
    install(view, 20.0);
}

void CustomWindow::install(QWidget* view, qreal radius)
{
    if (!view || view == content_)
        return;
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = view;
    radius_ = radius;
    layout()->addWidget(view);
    // The panel's grey is painted by the window, below the content.
    view->setAutoFillBackground(false);
    lights_->raise();
    updateMask();
    update();
}

void CustomWindow::setWindowLightsOrigin(const QPoint& origin)
{
    lights_->move(origin);
    lights_->raise();
}

void CustomWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(contentColor());
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

void CustomWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void CustomWindow::updateMask()
{
    // Without a compositor the clear corners would come out black; the mask cuts them off.
    // With one, the mask's edge lies just outside the antialiased corner and changes nothing.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CustomWindow::startWindowMove(const QPoint& globalPos)
{
    emit windowMoveStarted();
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
        return;
    following_ = true;
    WindowDragFilter::following = this;
    pressOffset_ = globalPos - frameGeometry().topLeft();
    grabMouse();
}

void CustomWindow::followPointer(const QPoint& globalPos)
{
    if (following_)
        move(globalPos - pressOffset_);
}

void CustomWindow::endWindowMove()
{
    if (!following_)
        return;
    following_ = false;
    WindowDragFilter::following = nullptr;
    releaseMouse();
}

void CustomWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        startWindowMove(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CustomWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (following_) {
        followPointer(event->globalPosition().toPoint());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CustomWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (following_) {
        endWindowMove();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace sweepora::gui
