#pragma once
// The borderless main window: a clear window whose content sits on a grey (236/255) panel
// with rounded corners, carrying its own window-button strip, and draggable by its
// background, its boxes and its tables' empty areas.

#include "gui/ui/WindowLightVIew.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace sweepora::gui {

class CustomWindow : public QWidget {
    Q_OBJECT
public:
    // The content installed with the window gets corners of radius 6.
    explicit CustomWindow(QWidget* contentView = nullptr, QWidget* parent = nullptr);

    // A content view installed later gets corners of radius 20. The window owns the view;
    // a view it replaces is deleted.
    void setContentView(QWidget* view);
    [[nodiscard]] QWidget* contentView() const { return content_; }
    [[nodiscard]] qreal contentCornerRadius() const { return radius_; }

    [[nodiscard]] WindowLightVIew* windowLights() const { return lights_; }
    // Where the strip sits, from the window's top-left corner.
    void setWindowLightsOrigin(const QPoint& origin);

    [[nodiscard]] static QColor contentColor() { return QColor::fromRgbF(236.0f / 255, 236.0f / 255, 236.0f / 255, 1.0f); }

    // Starts moving the window with the pointer (pressed at globalPos): through the window
    // manager where it can, else by following the pointer until release.
    void startWindowMove(const QPoint& globalPos);
    [[nodiscard]] bool isFollowingPointer() const { return following_; }
    void followPointer(const QPoint& globalPos);
    void endWindowMove();

signals:
    void windowMoveStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void install(QWidget* view, qreal radius);
    void updateMask();

    QPointer<QWidget> content_;
    WindowLightVIew* lights_ = nullptr;
    qreal radius_ = 6.0;
    bool following_ = false;
    QPoint pressOffset_;
};

} // namespace sweepora::gui
