#pragma once
// The details panel: a dark translucent overlay over the whole main view (white 0.2, alpha
// 0.8) holding a card with the category's name, the details table and Done. Clicks and
// wheel movement on the overlay are swallowed, so nothing beneath it reacts while it shows.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace sweepora::gui {

class CellTable;

class SelectionView final : public QWidget {
    Q_OBJECT
public:
    explicit SelectionView(QWidget* parent = nullptr);

    CellTable* table;       // the details table, tag 2
    QLabel* titleText;
    QPushButton* doneButton;

    // Puts the keyboard focus on the panel's first control (a row's check box, else Done).
    void focusFirstControl();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Escape closes the panel as Done does.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go round the panel's own controls, never to the view beneath it.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* card_;
};

} // namespace sweepora::gui
