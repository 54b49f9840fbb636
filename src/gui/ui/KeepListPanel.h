#pragma once
// The keep list's window, a dialog of the main window with a title bar of its own (moved and
// resized by the window manager): the entries with a way to remove them (Remove, Delete), a
// field to type a host, an address or a range (a refused one shows why), and the sites that
// have cookies now, with their number of cookies per browser, to tick instead of typing. Every
// change is stored at once where the command line reads it too.

#include "core/keep/KeepList.h"
#include "core/keep/KeepListScan.h"
#include "core/system/UserDefaults.h"
#include "gui/ui/CookieSiteList.h"
#include "gui/ui/SiteField.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <vector>

namespace sweepora::gui {

class KeepListPanel final : public QDialog {
    Q_OBJECT
public:
    KeepListPanel(UserDefaults& defaults, std::vector<CookieSite> sites, QWidget* parent);

    // After every stored change, with the list now stored.
    std::function<void(const KeepList&)> keepListChanged;

    [[nodiscard]] const KeepList& keepList() const { return list_; }

    // Adds what the field holds; a refused entry leaves the list and shows why.
    void addTyped();
    // Removes the entries selected in the list (the Remove button, Delete in the list).
    void removeSelected();

    QListWidget* entries;
    QPushButton* removeButton;
    SiteField* siteField;
    QLineEdit* field;       // siteField's
    QPushButton* addButton;  // siteField's
    QLabel* message;        // siteField's
    CookieSiteList* sites;
    QPushButton* closeButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void siteTicked(const std::string& site, bool ticked);
    // Stores the candidate list; on success it becomes the list and the views follow.
    bool store(const KeepList& candidate);
    void showEntries();
    void showSites();
    void say(const QString& text, bool problem) { siteField->say(text, problem); }

    UserDefaults& defaults_;
    KeepList list_;
};

} // namespace sweepora::gui
