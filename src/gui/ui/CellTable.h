#pragma once
// A scrolling column of row cells of one height, filled from a data source. Cells are made
// once and reused on every reload, as a view-based table reuses its cells by identifier,
// so a cell must set every control it has each time it is filled.

#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace sweepora::gui {

class CellTable final : public QScrollArea {
    Q_OBJECT
public:
    explicit CellTable(int tag, QWidget* parent = nullptr);

    [[nodiscard]] int tag() const { return tag_; }

    std::function<int()> numberOfRows;
    std::function<QWidget*()> makeCell;
    std::function<void(QWidget* cell, int row)> fillCell;

    void reloadData();
    void setRowHeight(int height);
    [[nodiscard]] int rowHeight() const { return rowHeight_; }
    void setRowSpacing(int spacing) { layout_->setSpacing(spacing); }
    void setContentsMargins(int left, int top, int right, int bottom);
    void setUsesAlternatingRowBackgroundColors(bool alternate);
    [[nodiscard]] bool usesAlternatingRowBackgroundColors() const { return alternate_; }

    [[nodiscard]] int visibleRowCount() const { return visibleRows_; }
    // The cell showing a row, or null.
    [[nodiscard]] QWidget* cellAt(int row) const;

private:
    int tag_;
    QWidget* content_;
    QVBoxLayout* layout_;
    std::vector<QWidget*> cells_;
    int rowHeight_ = 50;
    int visibleRows_ = 0;
    bool alternate_ = false;
};

} // namespace sweepora::gui
