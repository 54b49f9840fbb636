#include "gui/ui/PopoverWidget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace sweepora::gui {

namespace {

QPainterPath bubblePath(const QRectF& r, double arrowX, double arrowHeight, double arrowHalfWidth)
{
    const QRectF body = r.adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    QPainterPath arrow;
    arrow.moveTo(arrowX - arrowHalfWidth, body.top() + 1);
    arrow.lineTo(arrowX, r.top() + 0.5);
    arrow.lineTo(arrowX + arrowHalfWidth, body.top() + 1);
    arrow.closeSubpath();
    return path.united(arrow);
}

} // namespace

PopoverWidget::PopoverWidget(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("popOverControllerAdult"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14 + kArrowHeight, 16, 14);
    layout->addWidget(content);
}

void PopoverWidget::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QPoint PopoverWidget::arrowTip() const
{
    return {arrowX_, 0};
}

void PopoverWidget::showRelativeTo(QWidget* anchor)
{
    adjustSize();
    const QPoint anchorBottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    int x = anchorBottom.x() - width() / 2;
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        x = std::clamp(x, area.left() + 4, std::max(area.left() + 4, area.right() - width() - 4));
    }
    arrowX_ = std::clamp(anchorBottom.x() - x, kArrowHalfWidth + 10, width() - kArrowHalfWidth - 10);
    move(x, anchorBottom.y());
    setMask(QRegion(bubblePath(rect(), arrowX_, kArrowHeight, kArrowHalfWidth).toFillPolygon().toPolygon()));
    show();
}

void PopoverWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setMask(QRegion(bubblePath(rect(), arrowX_, kArrowHeight, kArrowHalfWidth).toFillPolygon().toPolygon()));
}

void PopoverWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn one pixel inside the mask, so that the outline is not cut off at the edges.
    const QPainterPath path = bubblePath(QRectF(rect()).adjusted(1, 1, -1, -1), arrowX_ - 0.0, kArrowHeight - 1,
                                         kArrowHalfWidth - 1);
    p.fillRect(rect(), QColor(196, 201, 210));
    p.fillPath(path, color_);
    p.setPen(QPen(QColor(196, 201, 210), 1));
    p.drawPath(path);
}

} // namespace sweepora::gui
