#pragma once
// The "Forget a site…" window, a dialog of the main window: a site typed as the keep list takes
// one (with its checking and its messages) or ticked among the sites that have cookies now; what
// will go of it, store by store with its size, from the same preview as `sweepora forget
// --dry-run`, made again at every change; the confirmation, which warns when a site is on the
// keep list; then the forget and what it removed and what it could not, with why. The preview
// and the forget run away from the window's thread, which stays responsive.

#include "core/forget/SiteForget.h"
#include "core/keep/KeepList.h"
#include "core/keep/KeepListScan.h"
#include "core/threads/Dispatch.h"
#include "gui/ui/CookieSiteList.h"
#include "gui/ui/SiteField.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMessageBox;

namespace sweepora::gui {

// What the panel works with; the main view provides it.
struct ForgetSiteWork {
    // The forget (write) or its preview of the sites in the stores of the last scan; runs on a
    // worker, one call at a time.
    std::function<ForgetReport(const KeepList& sites, ForgetOptions options, bool write)> run;
    // Before the forget, once confirmed: true when none of the scan's browsers runs. Otherwise
    // false, the running-browsers panel shown, and goOn called on the window's thread once its
    // Retry finds them quit.
    std::function<bool(std::function<void()> goOn)> browsersQuit;
    KeepList keepList;       // the keep list now, for the warning
    std::string homeFolder;  // paths below it are shown from "~"
};

class ForgetSitePanel final : public QDialog {
    Q_OBJECT
public:
    ForgetSitePanel(ForgetSiteWork work, std::vector<CookieSite> sites, Dispatch& dispatch, QWidget* parent);
    ~ForgetSitePanel() override;

    // After a forget has changed something (the main view rescans when the panel closes).
    std::function<void()> forgotten;

    // The sites the next forget takes.
    [[nodiscard]] const KeepList& chosen() const { return chosen_; }
    // Whether a preview or the forget runs now.
    [[nodiscard]] bool isWorking() const { return working_; }
    // The preview shown is the one of the sites chosen now.
    [[nodiscard]] bool previewIsCurrent() const { return preview_.has_value() && !working_; }

    // Adds what the field holds to the sites to forget; a refused site says why.
    void addTyped();
    // The Forget… button: the confirmation, then the running-browser guard, then the forget.
    void askToForget();

    SiteField* siteField;
    CookieSiteList* sites;
    QLabel* chosenText;  // the sites to forget, or what to do to choose one
    QPushButton* clearButton;
    QLabel* previewHeading;  // "What will go", then "What was removed"
    QTreeWidget* preview;    // Browser, Store, What goes, Size
    QLabel* summary;         // the total, the warnings, what could not be changed
    QCheckBox* bookmarksBox;
    QPushButton* closeButton;
    QPushButton* forgetButton;
    QPointer<QMessageBox> confirmation;  // while it is open

protected:
    void reject() override;

private:
    void choose(const KeepList& sites);
    void siteTicked(const std::string& site, bool ticked);
    void showChoice();
    // A preview of the sites chosen now, after the one under way when there is one.
    void previewAgain();
    // Runs the forget or its preview on a worker; the result comes back on the window's thread.
    void start(bool write);
    void finished(std::uint64_t generation, bool write, ForgetReport report);
    void showReport(const ForgetReport& report, bool done);
    void forgetConfirmed();
    void setWorking(bool working, bool forgetting);
    [[nodiscard]] QString shownPath(const std::string& path) const;
    [[nodiscard]] std::vector<std::string> keptAmongChosen() const;

    ForgetSiteWork work_;
    Dispatch& dispatch_;
    KeepList chosen_;
    std::uint64_t generation_ = 0;  // grows with every change of the choice
    bool working_ = false;
    bool forgetting_ = false;
    bool previewWanted_ = false;
    std::optional<ForgetReport> preview_;  // of the choice as it is now
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The worker under way, waited for when the panel goes.
    std::shared_future<void> workDone_;
};

} // namespace sweepora::gui
