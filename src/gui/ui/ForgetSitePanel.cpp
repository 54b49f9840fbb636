#include "gui/ui/ForgetSitePanel.h"

#include "core/forget/SiteMatch.h"
#include "core/model/ByteCountFormatter.h"
#include "gui/ui/ConfirmationBox.h"
#include "gui/ui/DialogWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace sweepora::gui {

namespace {

QLabel* heading(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setBuddy(buddy);
    return label;
}

QString listed(const std::vector<std::string>& sites)
{
    QStringList names;
    for (const auto& site : sites)
        names << QString::fromStdString(site);
    return names.join(QStringLiteral(", "));
}

QString sizeText(std::uint64_t bytes)
{
    return QString::fromStdString(ByteCountFormatter::stringFromByteCount(static_cast<std::int64_t>(bytes)));
}

QString storesText(std::size_t n)
{
    return n == 1 ? QStringLiteral("1 store") : QStringLiteral("%1 stores").arg(n);
}

enum Column { BrowserColumn, StoreColumn, WhatColumn, SizeColumn };

} // namespace

ForgetSitePanel::ForgetSitePanel(ForgetSiteWork work, std::vector<CookieSite> cookieSites, Dispatch& dispatch,
                                 QWidget* parent)
    : QDialog(parent), siteField(new SiteField(QStringLiteral("Add"), QStringLiteral("Site to forget"))),
      sites(new CookieSiteList(std::move(cookieSites))), chosenText(new QLabel),
      clearButton(new QPushButton(QStringLiteral("Clear"))), previewHeading(nullptr), preview(new QTreeWidget),
      summary(new QLabel), bookmarksBox(new QCheckBox(QStringLiteral("Remove their bookmarks too"))),
      closeButton(new QPushButton(QStringLiteral("Close"))), forgetButton(new QPushButton(QStringLiteral("Forget…"))),
      work_(std::move(work)), dispatch_(dispatch)
{
    setObjectName(QStringLiteral("forgetSitePanel"));
    setWindowTitle(QStringLiteral("Forget a site"));
    setModal(true);
    siteField->setObjectName(QStringLiteral("forgetSiteField"));
    siteField->field->setObjectName(QStringLiteral("forgetField"));
    siteField->button->setObjectName(QStringLiteral("forgetAddButton"));
    siteField->message->setObjectName(QStringLiteral("forgetMessage"));
    siteField->message->setAccessibleName(QStringLiteral("Forget message"));
    sites->setObjectName(QStringLiteral("forgetSites"));
    chosenText->setObjectName(QStringLiteral("forgetChosen"));
    clearButton->setObjectName(QStringLiteral("forgetClearButton"));
    preview->setObjectName(QStringLiteral("forgetPreview"));
    summary->setObjectName(QStringLiteral("forgetSummary"));
    bookmarksBox->setObjectName(QStringLiteral("forgetBookmarks"));
    closeButton->setObjectName(QStringLiteral("forgetCloseButton"));
    forgetButton->setObjectName(QStringLiteral("forgetButton"));
    preview->setAccessibleName(QStringLiteral("What will go"));
    summary->setAccessibleName(QStringLiteral("Forget summary"));
    for (QPushButton* b : {clearButton, closeButton, forgetButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* intro = new QLabel(QStringLiteral(
        "Takes every trace of a site out of every browser: its history with its downloads and session entries, "
        "cookies, site storage, service workers, site settings and cached pages. Everything else stays. "
        "The browsers must be closed, as for a clean."));
    intro->setWordWrap(true);
    chosenText->setWordWrap(true);
    chosenText->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bookmarksBox->setToolTip(QStringLiteral("Without it a bookmarked page keeps its bookmark, without its visits"));

    preview->setColumnCount(4);
    preview->setHeaderLabels({QStringLiteral("Browser"), QStringLiteral("Store"), QStringLiteral("What goes"),
                              QStringLiteral("Size")});
    preview->setRootIsDecorated(false);
    preview->setUniformRowHeights(true);
    preview->setSelectionMode(QAbstractItemView::NoSelection);
    preview->setTextElideMode(Qt::ElideMiddle);
    preview->header()->setStretchLastSection(false);
    preview->header()->setSectionResizeMode(BrowserColumn, QHeaderView::ResizeToContents);
    preview->header()->setSectionResizeMode(StoreColumn, QHeaderView::Stretch);
    preview->header()->setSectionResizeMode(WhatColumn, QHeaderView::Stretch);
    preview->header()->setSectionResizeMode(SizeColumn, QHeaderView::ResizeToContents);
    preview->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);

    forgetButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #e5484d; color: white; border: 2px solid #e5484d; border-radius: 6px;"
        " padding: 4px 16px; font-weight: 600; }"
        " QPushButton:hover { background: #d63a40; border-color: #d63a40; }"
        " QPushButton:focus { border: 2px solid #1d2230; }"
        " QPushButton:disabled { background: #e6e8ec; border-color: #e6e8ec; color: #6b7280; }"));

    auto* chosenRow = new QHBoxLayout;
    chosenRow->addWidget(chosenText, 1);
    chosenRow->addWidget(clearButton, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bookmarksBox);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    buttons->addWidget(forgetButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->addWidget(intro);
    layout->addWidget(siteField);
    layout->addWidget(heading(QStringLiteral("Sites that have cookies now (tick to forget)"), sites));
    layout->addWidget(sites, 2);
    layout->addLayout(chosenRow);
    previewHeading = heading(QStringLiteral("What will go"), preview);
    previewHeading->setObjectName(QStringLiteral("forgetPreviewHeading"));
    layout->addWidget(previewHeading);
    layout->addWidget(preview, 3);
    layout->addWidget(summary);
    layout->addLayout(buttons);

    // A window of its own with the window manager's title bar, as the keep list's: moved and
    // resized there, no larger than the screen.
    makeDialogOf(this, parent, DialogFrame::Titled);
    setMinimumSize(520, 460);
    QSize wanted(900, 720);
    if (const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 60)).expandedTo(minimumSize());
    resize(wanted);
    setSizeGripEnabled(true);

    siteField->submitted = [this] { addTyped(); };
    sites->siteTicked = [this](const std::string& site, bool ticked) { siteTicked(site, ticked); };
    connect(clearButton, &QPushButton::clicked, this, [this] { choose({}); });
    connect(bookmarksBox, &QCheckBox::toggled, this, [this] {
        ++generation_;
        preview_.reset();
        previewAgain();
    });
    connect(closeButton, &QPushButton::clicked, this, &ForgetSitePanel::reject);
    connect(forgetButton, &QPushButton::clicked, this, &ForgetSitePanel::askToForget);

    showChoice();
    siteField->field->setFocus(Qt::OtherFocusReason);
}

ForgetSitePanel::~ForgetSitePanel()
{
    *alive_ = false;
    // The worker reads the file layer, which goes after the window.
    if (workDone_.valid())
        workDone_.wait();
}

void ForgetSitePanel::reject()
{
    // A forget under way is not left half told.
    if (forgetting_)
        return;
    QDialog::reject();
}

void ForgetSitePanel::addTyped()
{
    KeepList candidate = chosen_;
    const KeepEntryCheck check = siteField->addTo(candidate);
    if (!check.ok())
        return;
    siteField->field->clear();
    // The line below the list names it with the others.
    siteField->say({}, false);
    choose(candidate);
}

void ForgetSitePanel::siteTicked(const std::string& site, bool ticked)
{
    KeepList candidate = chosen_;
    if (ticked)
        candidate.add(site);
    else
        candidate.remove(site);
    choose(candidate);
}

void ForgetSitePanel::choose(const KeepList& sitesToForget)
{
    chosen_ = sitesToForget;
    ++generation_;
    preview_.reset();
    showChoice();
    previewAgain();
}

void ForgetSitePanel::showChoice()
{
    sites->showSites([this](const std::string& site) {
        const bool own = std::count(chosen_.entries().begin(), chosen_.entries().end(), site) != 0;
        if (chosen_.keeps(site) && !own)
            return CookieSiteList::Row{true, false, QStringLiteral("Forgotten with another site of the choice")};
        return CookieSiteList::Row{own, true, {}};
    });
    chosenText->setText(chosen_.empty() ? QStringLiteral("Type a site or tick one above.")
                                        : QStringLiteral("To forget: ") + listed(chosen_.entries()));
    clearButton->setEnabled(!chosen_.empty() && !forgetting_);
    previewHeading->setText(QStringLiteral("What will go"));
    if (chosen_.empty()) {
        preview->clear();
        summary->clear();
        summary->setStyleSheet({});
    }
    forgetButton->setEnabled(false);
}

void ForgetSitePanel::previewAgain()
{
    if (chosen_.empty())
        return;
    if (working_) {
        previewWanted_ = true;
        return;
    }
    summary->setStyleSheet(QStringLiteral("color: #4a5160;"));
    summary->setText(QStringLiteral("Looking for what the browsers hold of it…"));
    start(false);
}

void ForgetSitePanel::start(bool write)
{
    setWorking(true, write);
    previewWanted_ = false;
    const std::uint64_t generation = generation_;
    auto finishedPromise = std::make_shared<std::promise<void>>();
    workDone_ = finishedPromise->get_future().share();
    auto run = work_.run;
    const KeepList sitesNow = chosen_;
    const ForgetOptions options{.bookmarks = bookmarksBox->isChecked()};
    dispatch_.global([this, &dispatch = dispatch_, alive = alive_, finishedPromise, run, sitesNow, options, write,
                      generation] {
        ForgetReport report = run ? run(sitesNow, options, write) : ForgetReport{};
        finishedPromise->set_value();
        dispatch.async([this, alive, generation, write, report = std::move(report)]() mutable {
            if (*alive)
                finished(generation, write, std::move(report));
        });
    });
}

void ForgetSitePanel::finished(std::uint64_t generation, bool write, ForgetReport report)
{
    workDone_ = {};
    setWorking(false, false);
    if (write) {
        // What went is gone from the list of sites with cookies, and the choice starts afresh.
        const KeepList gone = chosen_;
        std::vector<CookieSite> left;
        for (const auto& site : sites->cookieSites())
            if (!gone.keeps(site.site))
                left.push_back(site);
        sites->setCookieSites(std::move(left));
        chosen_ = KeepList();
        ++generation_;
        preview_.reset();
        showChoice();
        showReport(report, true);
        if (!report.changes.empty() && forgotten)
            forgotten();
        return;
    }
    if (generation == generation_ && !previewWanted_) {
        preview_ = std::move(report);
        showReport(*preview_, false);
        forgetButton->setEnabled(!preview_->changes.empty());
        return;
    }
    // The choice changed meanwhile: this preview is of another one.
    previewAgain();
}

void ForgetSitePanel::showReport(const ForgetReport& report, bool done)
{
    previewHeading->setText(done ? QStringLiteral("What was removed") : QStringLiteral("What will go"));
    preview->headerItem()->setText(WhatColumn, done ? QStringLiteral("What went") : QStringLiteral("What goes"));
    preview->clear();
    for (const auto& change : report.changes) {
        auto* row = new QTreeWidgetItem(preview);
        row->setText(BrowserColumn, QString::fromStdString(change.browser));
        row->setText(StoreColumn, shownPath(change.path));
        row->setToolTip(StoreColumn, QString::fromStdString(change.path));
        const QString what = QString::fromStdString(change.what.empty() ? describe(change.how) : change.what);
        row->setText(WhatColumn, what);
        row->setToolTip(WhatColumn, QString::fromStdString(describe(change.how)) + QStringLiteral(": ") + what);
        row->setText(SizeColumn, change.bytes ? sizeText(change.bytes) : QString());
        row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const auto& stayed : report.notCleaned) {
        auto* row = new QTreeWidgetItem(preview);
        row->setText(BrowserColumn, QStringLiteral("—"));
        row->setText(StoreColumn, shownPath(stayed.path));
        row->setToolTip(StoreColumn, QString::fromStdString(stayed.path));
        row->setText(WhatColumn, (done ? QStringLiteral("could not be changed: ") : QStringLiteral("stays: ")) +
                                     QString::fromStdString(stayed.reason));
        row->setToolTip(WhatColumn, row->text(WhatColumn));
        for (int column = 0; column < preview->columnCount(); ++column)
            row->setForeground(column, QColor(0xb3, 0x26, 0x1e));
    }

    QString text;
    if (done) {
        text = report.changes.empty() ? QStringLiteral("Nothing was removed.")
                                      : QStringLiteral("Removed: %1 changed, %2 gone.")
                                            .arg(storesText(report.changes.size()), sizeText(report.bytes()));
        if (!report.notCleaned.empty())
            text += QStringLiteral(" %1 could not be changed (listed in red, with why).")
                        .arg(storesText(report.notCleaned.size()));
    } else if (report.changes.empty()) {
        text = QStringLiteral("No browser holds anything of %1.").arg(listed(chosen_.entries()));
        if (!report.notCleaned.empty())
            text += QStringLiteral(" %1 cannot be read (listed in red).").arg(storesText(report.notCleaned.size()));
    } else {
        text = QStringLiteral("%1 will change, %2 will go.").arg(storesText(report.changes.size()), sizeText(report.bytes()));
        if (!report.notCleaned.empty())
            text += QStringLiteral(" %1 will stay as %2 (listed in red, with why).")
                        .arg(storesText(report.notCleaned.size()),
                             report.notCleaned.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
        if (const auto kept = keptAmongChosen(); !kept.empty())
            text += QStringLiteral(" Kept by the keep list: %1; its cookies and data go all the same.").arg(listed(kept));
    }
    const bool problem = !report.notCleaned.empty() || (!done && !keptAmongChosen().empty());
    summary->setStyleSheet(problem ? QStringLiteral("color: #b3261e;") : QStringLiteral("color: #2b3140;"));
    summary->setText(text);
}

void ForgetSitePanel::askToForget()
{
    if (!previewIsCurrent() || preview_->changes.empty())
        return;
    auto* box = new ConfirmationBox(this);
    box->setObjectName(QStringLiteral("forgetConfirm"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Forget a site"));
    box->setText(QStringLiteral("Forget every trace of %1 in every browser?").arg(listed(chosen_.entries())));
    box->setInformativeText(QStringLiteral("It cannot be undone."));
    QString what = QStringLiteral("%1 will change, %2 will go.")
                       .arg(storesText(preview_->changes.size()), sizeText(preview_->bytes()));
    if (const auto kept = keptAmongChosen(); !kept.empty())
        what += QStringLiteral("\n%1 %2 kept by the keep list: forgetting removes its cookies and data all the same.")
                    .arg(listed(kept), kept.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    box->setSummary(what);
    box->summaryLabel()->setStyleSheet(QStringLiteral("QLabel { color: #7a1c14; min-width: 360px; }"));
    QPushButton* yes = box->addButton(QStringLiteral("Forget"), QMessageBox::AcceptRole);
    QPushButton* no = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    yes->setObjectName(QStringLiteral("forgetYes"));
    no->setObjectName(QStringLiteral("forgetNo"));
    // A kept site is forgotten only on purpose: Return does not say yes to it.
    box->setDefaultButton(keptAmongChosen().empty() ? yes : no);
    box->setEscapeButton(no);
    makeDialogOf(box, this);
    confirmation = box;
    const std::uint64_t generation = generation_;
    connect(box, &QMessageBox::finished, this, [this, box, yes, generation] {
        if (box->clickedButton() != yes || generation != generation_)
            return;
        // The forget waits while a browser of the scan runs; the running-browsers panel says so.
        if (!work_.browsersQuit || work_.browsersQuit([this, generation, alive = alive_] {
                if (*alive && generation == generation_)
                    forgetConfirmed();
            }))
            forgetConfirmed();
        else {
            forgetButton->setEnabled(false);
            summary->setText(QStringLiteral("Quit the browsers the other window names, then press its Retry; "
                                            "nothing was removed yet."));
        }
    });
    box->open();
}

void ForgetSitePanel::forgetConfirmed()
{
    if (working_ || chosen_.empty())
        return;
    summary->setStyleSheet(QStringLiteral("color: #4a5160;"));
    summary->setText(QStringLiteral("Forgetting %1…").arg(listed(chosen_.entries())));
    start(true);
}

void ForgetSitePanel::setWorking(bool working, bool forgetting)
{
    working_ = working;
    forgetting_ = forgetting;
    // While the forget runs nothing of the choice changes; while a preview runs the choice may.
    for (QWidget* w : std::initializer_list<QWidget*>{siteField, sites, bookmarksBox, closeButton})
        w->setEnabled(!forgetting);
    clearButton->setEnabled(!forgetting && !chosen_.empty());
    forgetButton->setEnabled(false);
    forgetButton->setText(forgetting ? QStringLiteral("Forgetting…") : QStringLiteral("Forget…"));
}

QString ForgetSitePanel::shownPath(const std::string& path) const
{
    const std::string& home = work_.homeFolder;
    const bool below = !home.empty() && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
                       path[home.size()] == '/';
    return QString::fromStdString(below ? "~" + path.substr(home.size()) : path);
}

std::vector<std::string> ForgetSitePanel::keptAmongChosen() const
{
    return keptAmong(chosen_, work_.keepList);
}

} // namespace sweepora::gui
