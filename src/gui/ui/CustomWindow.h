#pragma once
// The borderless main window: a clear window whose content sits on a grey (236/255) panel
// with rounded corners, carrying its own window-button strip, and draggable by its
// background, its boxes and its tables' empty areas once the pointer has moved past the drag
// distance with the button held (a click or a tap moves nothing). Unless its size is fixed it
// is resized by its edges.

#include "gui/ui/WindowLightView.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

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

    [[nodiscard]] WindowLightView* windowLights() const { return lights_; }
    // Where the strip sits, from the window's top-left corner.
    void setWindowLightsOrigin(const QPoint& origin);

    [[nodiscard]] static QColor contentColor() { return QColor::fromRgbF(236.0f / 255, 236.0f / 255, 236.0f / 255, 1.0f); }

    // A press at globalPos that may become a move (or, at an edge, a resize) once the pointer
    // has moved past QApplication::startDragDistance() with the button held.
    void pressForMove(const QPoint& globalPos);
    // The pointer moved with the button held; starts the move or resize past the distance.
    // True when the press is one of this window's.
    bool pointerMovedWhilePressed(const QPoint& globalPos);
    // The button came up: a press that never became a move is forgotten.
    void releasedWithoutMove();
    [[nodiscard]] bool hasPendingPress() const { return pending_; }

    // Starts moving the window with the pointer (pressed at globalPos): through the window
    // manager where it can, else by following the pointer until release.
    void startWindowMove(const QPoint& globalPos);
    [[nodiscard]] bool isFollowingPointer() const { return following_; }
    void followPointer(const QPoint& globalPos);
    void endWindowMove();

    // The edges a press at globalPos would resize (none when the size is fixed).
    [[nodiscard]] Qt::Edges resizeEdgesAt(const QPoint& globalPos) const;
    // Shows the resize cursor over an edge, the usual one elsewhere.
    void showCursorFor(const QPoint& globalPos);

    // Asked when the window is to close (its red button, the window manager's close): true
    // when it was dealt with otherwise (minimised), and the window stays.
    std::function<bool()> closeRequested;

    // How far in from the border an edge can be taken to resize.
    static constexpr int kResizeMargin = 6;

signals:
    void windowMoveStarted();
    void windowResizeStarted(Qt::Edges edges);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void install(QWidget* view, qreal radius);
    void updateMask();

    QPointer<QWidget> content_;
    WindowLightView* lights_ = nullptr;
    qreal radius_ = 6.0;
    bool following_ = false;
    QPoint pressOffset_;
    bool pending_ = false;
    QPoint pressPos_;
    Qt::Edges pressEdges_;
    bool showsResizeCursor_ = false;
};

} // namespace sweepora::gui
