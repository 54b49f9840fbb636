#pragma once
// The content of the adult-history pop-up: what the category removes.

#include <QWidget>

namespace sweepora::gui {

class AdultHistoryInfoView final : public QWidget {
    Q_OBJECT
public:
    explicit AdultHistoryInfoView(QWidget* parent = nullptr);
};

} // namespace sweepora::gui
