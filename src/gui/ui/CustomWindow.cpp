#include "gui/ui/CustomWindow.h"

#include "gui/ui/MovableBox.h"
#include "gui/ui/MovableTableView.h"
#include "gui/ui/WindowAccessibility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

namespace sweepora::gui {

namespace {

// Sees every mouse event in the program first. A press on a box background, a table's empty
// area or an edge of a CustomWindow may become a move or a resize of it; presses elsewhere that
// no control takes travel up to the window itself (mousePressEvent). Whichever widget the
// pointer was pressed on receives the moves that follow, so they are looked at here too.
class WindowDragFilter final : public QObject {
public:
    using QObject::QObject;
    static inline QPointer<CustomWindow> following;
    static inline QPointer<CustomWindow> pressed;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A press soon after a click comes as a double click: it may start a drag all the same.
        const QEvent::Type type =
            event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // While a window follows the pointer, its moves and the release are the window's,
        // whichever widget they are sent to (where the pointer cannot be grabbed).
        if (following) {
            if (type == QEvent::MouseMove)
                following->followPointer(global);
            else if (type == QEvent::MouseButtonRelease)
                following->endWindowMove();
            return type != QEvent::MouseButtonPress;
        }
        if (pressed) {
            if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
                pressed->pointerMovedWhilePressed(global);
                return true;
            }
            if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
                pressed->releasedWithoutMove();
                pressed = nullptr;
                return true;
            }
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* window = widget ? qobject_cast<CustomWindow*>(widget->window()) : nullptr;
        if (!window)
            return false;
        if (type == QEvent::MouseMove) {
            if (mouse->buttons() == Qt::NoButton)
                window->showCursorFor(global);
            return false;
        }
        if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || widget == window)
            return false;
        const QPoint pos = mouse->position().toPoint();
        if (!window->resizeEdgesAt(global) && !MovableBox::mouseDownCanMoveWindow(widget, pos) &&
            !MovableTableView::mouseDownCanMoveWindow(widget, pos))
            return false;
        window->pressForMove(global);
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
    useWindowRole(staticMetaObject.className());
    // Moves without a button pressed show the resize cursor over the edges.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lights_ = new WindowLightView(this);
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
    view->setMouseTracking(true);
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

void CustomWindow::pressForMove(const QPoint& globalPos)
{
    pending_ = true;
    pressPos_ = globalPos;
    pressEdges_ = resizeEdgesAt(globalPos);
    WindowDragFilter::pressed = this;
}

bool CustomWindow::pointerMovedWhilePressed(const QPoint& globalPos)
{
    if (!pending_)
        return false;
    if ((globalPos - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return true;
    pending_ = false;
    WindowDragFilter::pressed = nullptr;
    if (pressEdges_) {
        emit windowResizeStarted(pressEdges_);
        if (QWindow* handle = windowHandle())
            handle->startSystemResize(pressEdges_);
        return true;
    }
    // From where the button went down, so that the window does not jump by the distance.
    startWindowMove(pressPos_);
    if (following_)
        followPointer(globalPos);
    return true;
}

void CustomWindow::releasedWithoutMove()
{
    pending_ = false;
    if (WindowDragFilter::pressed == this)
        WindowDragFilter::pressed = nullptr;
}

Qt::Edges CustomWindow::resizeEdgesAt(const QPoint& globalPos) const
{
    if (minimumSize() == maximumSize() || isMaximized() || isFullScreen())
        return {};
    const QPoint p = mapFromGlobal(globalPos);
    if (!rect().contains(p))
        return {};
    Qt::Edges edges;
    if (p.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    if (p.x() >= width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (p.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    if (p.y() >= height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void CustomWindow::showCursorFor(const QPoint& globalPos)
{
    const Qt::Edges edges = resizeEdgesAt(globalPos);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    if (edges) {
        setCursor(shape);
        showsResizeCursor_ = true;
    } else if (showsResizeCursor_) {
        unsetCursor();
        showsResizeCursor_ = false;
    }
}

void CustomWindow::leaveEvent(QEvent* event)
{
    if (showsResizeCursor_) {
        unsetCursor();
        showsResizeCursor_ = false;
    }
    QWidget::leaveEvent(event);
}

void CustomWindow::closeEvent(QCloseEvent* event)
{
    if (closeRequested && closeRequested()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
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
        pressForMove(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CustomWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CustomWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (following_) {
        followPointer(event->globalPosition().toPoint());
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && pointerMovedWhilePressed(event->globalPosition().toPoint()))
        return;
    if (event->buttons() == Qt::NoButton)
        showCursorFor(event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CustomWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (following_) {
        endWindowMove();
        return;
    }
    if (event->button() == Qt::LeftButton && pending_) {
        releasedWithoutMove();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace sweepora::gui
