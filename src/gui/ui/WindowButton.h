#pragma once
// One of the three window buttons of the chrome: it shows its inactive image until a window
// becomes active, its active image while one is, and its hover image while the pointer is
// over a strip ("MouseEnter"/"MouseExit" from any strip, so all buttons hover together).

#include "core/system/NotificationCenter.h"

#include <QAbstractButton>
#include <QString>

#include <vector>

namespace sweepora::gui {

class WindowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit WindowButton(QWidget* parent = nullptr);
    ~WindowButton() override;

    // Image resource names, e.g. "window-button-red-hover.png".
    void setImages(const QString& active, const QString& hover, const QString& inactive);
    // Registers the observers and picks the starting image.
    void setup();

    void setActiveState();
    void setInactiveState();
    void hoverIn();
    void hoverOut();

    [[nodiscard]] bool activeState() const { return activeState_; }
    [[nodiscard]] bool hoverState() const { return hoverState_; }
    // The resource name of the image shown now.
    [[nodiscard]] const QString& shownImage() const { return shown_; }

    [[nodiscard]] QSize sizeHint() const override { return {13, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void show(const QString& image);

    bool activeState_ = false;
    bool hoverState_ = false;
    QString active_;
    QString hover_;
    QString inactive_;
    QString shown_;
    std::vector<NotificationCenter::Token> observers_;
};

} // namespace sweepora::gui
