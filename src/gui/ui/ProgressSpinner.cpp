#include "gui/ui/ProgressSpinner.h"

#include <QPainter>

namespace sweepora::gui {

namespace {
constexpr int kBars = 12;
}

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kBars;
        update();
    });
    setVisible(false);
}

void ProgressSpinner::startAnimation()
{
    if (!timer_.isActive())
        timer_.start();
    setVisible(true);
}

void ProgressSpinner::stopAnimation()
{
    timer_.stop();
    setVisible(false);
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    for (int i = 0; i < kBars; ++i) {
        const int age = (step_ - i + kBars) % kBars;
        QColor c(70, 76, 90);
        c.setAlphaF(1.0 - age / double(kBars) * 0.85);
        p.save();
        p.rotate(i * 360.0 / kBars);
        p.setPen(QPen(c, radius * 0.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        p.restore();
    }
}

} // namespace sweepora::gui
