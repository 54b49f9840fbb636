#pragma once
// The content of the running-browsers panel: the browsers to quit (icon and name), Retry,
// which posts "RefreshBrowser", and close, which posts "DismissPanel" and hides the panel.

#include "core/clean/BrowserGuard.h"

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <vector>

namespace sweepora::gui {

class BrowserView final : public QWidget {
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent = nullptr);

    // Empties the list and adds the entries in order.
    void setBrowserList(const std::vector<RunningBrowserEntry>& entries);

    void retryAction();
    void closeWindowAction();

    QPushButton* closeWindow;
    QPushButton* retry;
    QListWidget* browserList;
};

} // namespace sweepora::gui
