#include "gui/ui/KeepListPanel.h"

#include "gui/ui/DialogWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace sweepora::gui {

namespace {

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

KeepListPanel::KeepListPanel(UserDefaults& defaults, std::vector<CookieSite> cookieSites, QWidget* parent)
    : QDialog(parent), entries(new QListWidget), removeButton(new QPushButton(QStringLiteral("Remove"))),
      siteField(new SiteField(QStringLiteral("Add"), QStringLiteral("Site to keep"))), field(siteField->field),
      addButton(siteField->button), message(siteField->message), sites(new CookieSiteList(std::move(cookieSites))),
      closeButton(new QPushButton(QStringLiteral("Close"))), defaults_(defaults)
{
    setObjectName(QStringLiteral("keepListPanel"));
    setWindowTitle(QStringLiteral("Keep list"));
    setModal(true);
    // What a screen reader names each part by.
    entries->setAccessibleName(QStringLiteral("Kept sites"));
    message->setAccessibleName(QStringLiteral("Keep list message"));
    removeButton->setToolTip(QStringLiteral("Remove the selected sites from the list (Delete)"));
    entries->installEventFilter(this);
    // Return belongs to the field (it adds what was typed); no button is the dialog's default,
    // or the same Return would press it as well.
    for (QPushButton* b : {removeButton, closeButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    entries->setObjectName(QStringLiteral("keepEntries"));
    entries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    removeButton->setObjectName(QStringLiteral("keepRemoveButton"));
    field->setObjectName(QStringLiteral("keepField"));
    addButton->setObjectName(QStringLiteral("keepAddButton"));
    message->setObjectName(QStringLiteral("keepMessage"));
    sites->setObjectName(QStringLiteral("keepSites"));
    closeButton->setObjectName(QStringLiteral("keepCloseButton"));

    auto* intro = new QLabel(QStringLiteral("A clean leaves the cookies and site data of these sites and of their "
                                            "subdomains. Browsers must be closed to clean, as for any clean."));
    intro->setWordWrap(true);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch(1);
    entryButtons->addWidget(removeButton);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    auto* keptHeading = heading(QStringLiteral("Kept sites"));
    keptHeading->setBuddy(entries);
    auto* sitesHeading = heading(QStringLiteral("Sites that have cookies now (tick to keep)"));
    sitesHeading->setBuddy(sites);
    layout->addWidget(intro);
    layout->addWidget(keptHeading);
    layout->addWidget(entries, 2);
    layout->addLayout(entryButtons);
    layout->addWidget(siteField);
    layout->addWidget(sitesHeading);
    layout->addWidget(sites, 3);
    layout->addLayout(closeRow);
    // A window of its own with the window manager's title bar: it is moved and resized there,
    // and a long list gets the room the screen has.
    makeDialogOf(this, parent, DialogFrame::Titled);
    setMinimumSize(400, 420);
    resize(520, 640);
    setSizeGripEnabled(true);

    siteField->submitted = [this] { addTyped(); };
    connect(removeButton, &QPushButton::clicked, this, &KeepListPanel::removeSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    sites->siteTicked = [this](const std::string& site, bool ticked) { siteTicked(site, ticked); };
    connect(entries, &QListWidget::itemSelectionChanged, this,
            [this] { removeButton->setEnabled(!entries->selectedItems().isEmpty()); });

    // The command line may have changed the list since the window last read it.
    defaults_.synchronize();
    StoredKeepList stored = KeepList::load(defaults_);
    list_ = std::move(stored.list);
    showEntries();
    showSites();
    say({}, false);
    // A list that cannot be read is not shown as empty, nor replaced by what is typed here.
    if (!stored.ok()) {
        say(QString::fromStdString(stored.error), true);
        for (QWidget* w : std::initializer_list<QWidget*>{field, addButton, entries, removeButton, sites})
            w->setEnabled(false);
    }
    // Opened to add a site, most of the time.
    field->setFocus(Qt::OtherFocusReason);
}

bool KeepListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Delete (and Backspace, as some desktops have no Delete key) removes the selected entries.
    if (watched == entries && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !entries->selectedItems().isEmpty()) {
            removeSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void KeepListPanel::addTyped()
{
    KeepList candidate = list_;
    const KeepEntryCheck check = siteField->addTo(candidate);
    if (!check.ok())
        return;
    if (store(candidate)) {
        field->clear();
        say(QStringLiteral("Kept: ") + QString::fromStdString(check.entry), false);
    }
}

void KeepListPanel::removeSelected()
{
    KeepList candidate = list_;
    for (const QListWidgetItem* item : entries->selectedItems())
        candidate.remove(item->text().toStdString());
    if (store(candidate))
        say({}, false);
}

void KeepListPanel::siteTicked(const std::string& site, bool ticked)
{
    KeepList candidate = list_;
    if (ticked)
        candidate.add(site);
    else
        candidate.remove(site);
    store(candidate);
}

bool KeepListPanel::store(const KeepList& candidate)
{
    if (!candidate.save(defaults_)) {
        // What is stored stays what is shown.
        defaults_.synchronize();
        list_ = KeepList::load(defaults_).list;
        showEntries();
        showSites();
        say(QStringLiteral("The keep list could not be stored; it is as it was."), true);
        return false;
    }
    list_ = candidate;
    showEntries();
    showSites();
    if (keepListChanged)
        keepListChanged(list_);
    return true;
}

void KeepListPanel::showEntries()
{
    entries->clear();
    for (const auto& entry : list_.entries())
        entries->addItem(QString::fromStdString(entry));
    removeButton->setEnabled(false);
}

void KeepListPanel::showSites()
{
    sites->showSites([this](const std::string& site) {
        const bool ownEntry = std::count(list_.entries().begin(), list_.entries().end(), site) != 0;
        const bool kept = list_.keeps(site);
        // A site kept through another entry (a parent domain, a range) is unticked there.
        if (kept && !ownEntry)
            return CookieSiteList::Row{true, false, QStringLiteral("Kept by another entry of the list")};
        return CookieSiteList::Row{kept, true, {}};
    });
}

} // namespace sweepora::gui
