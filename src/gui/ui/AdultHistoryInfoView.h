#pragma once
// The content of the adult-history pop-up: what the category removes, naming the browsers of
// the layout the window works on.

#include "core/volume/Volume.h"

#include <QWidget>

namespace sweepora::gui {

class AdultHistoryInfoView final : public QWidget {
    Q_OBJECT
public:
    explicit AdultHistoryInfoView(QWidget* parent = nullptr, Layout layout = Layout::MacVolume);
};

} // namespace sweepora::gui
