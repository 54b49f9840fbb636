#pragma once
// The running-browsers panel: a dialog modal for the main window only, shown over it like a
// sheet, whose content is a BrowserView. Escape and the window manager's close act as Close.

#include <QDialog>

namespace sweepora::gui {

class BrowserView;

class BrowserWindow final : public QDialog {
    Q_OBJECT
public:
    explicit BrowserWindow(QWidget* mainWindow);

    [[nodiscard]] BrowserView* contentView() const { return view_; }
    // Shows the panel over the main window (window-modal); returns at once.
    void beginSheet();
    void endSheet();

protected:
    void reject() override;

private:
    BrowserView* view_;
};

} // namespace sweepora::gui
