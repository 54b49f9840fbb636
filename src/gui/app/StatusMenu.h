#pragma once
// The tray (menu-bar) item and its menu "StatusMenu": the real-time switch, "Open Main
// Console" and "Quit". The item itself appears with the first makeStatusChanges.

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace sweepora::gui {

class StatusMenu : public QObject {
    Q_OBJECT
public:
    explicit StatusMenu(QObject* parent = nullptr);
    ~StatusMenu() override;

    // Builds the menu afresh; does not create the tray item.
    void setupMenu();
    // Creates the tray item once, then retitles and checks the real-time item.
    void makeStatusChanges(bool isRealTimeProtectionON);

    [[nodiscard]] QMenu* menuStatusBar() const { return menu_; }
    [[nodiscard]] QSystemTrayIcon* statusItem() const { return statusItem_; }
    [[nodiscard]] QAction* realTimeItem() const { return realTime_; }
    [[nodiscard]] QAction* openMainConsoleItem() const { return openMain_; }
    [[nodiscard]] QAction* quitItem() const { return quit_; }

signals:
    void realTimeScanChangeRequested();
    void openMainConsoleRequested();
    void quitRequested();

private:
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* statusItem_ = nullptr;
    QAction* realTime_ = nullptr;
    QAction* openMain_ = nullptr;
    QAction* quit_ = nullptr;
};

} // namespace sweepora::gui
