#include "gui/app/AccessPanel.h"

#include <QApplication>

#include "gui/ui/DialogWindow.h"
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QSortFilterProxyModel>

namespace sweepora::gui {

namespace {

// panel:shouldEnableURL: folders the rule does not allow are shown but greyed out.
class AllowedFoldersModel final : public QSortFilterProxyModel {
public:
    AllowedFoldersModel(AccessPanel::Rule rule, QString startingFolder, QObject* parent)
        : QSortFilterProxyModel(parent), rule_(std::move(rule)), start_(QDir::cleanPath(startingFolder))
    {
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return f;
        const QString path = QDir::cleanPath(files->filePath(mapToSource(index)));
        // The folders above the starting folder stay enabled so that one can come back down.
        if (!rule_(path) && !start_.startsWith(path == "/" ? path : path + "/"))
            f &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return f;
    }

private:
    AccessPanel::Rule rule_;
    QString start_;
};

} // namespace

AccessPanel::AccessPanel(Rule shouldEnableURL, const QString& prompt, const QString& message,
                         const QString& startingFolder, QWidget* parent)
    : QFileDialog(parent), rule_(std::move(shouldEnableURL))
{
    makeDialogOf(this, parent, DialogFrame::Titled);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, prompt);
    setWindowTitle(message);
    // The proxy first: installing it resets the folder shown.
    setProxyModel(new AllowedFoldersModel(rule_, startingFolder, this));
    setDirectory(startingFolder);
    setWindowModality(Qt::ApplicationModal);

    // The panel's message, above the folder list.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* label = new QLabel(message, this);
        label->setObjectName("accessPanelMessage");
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

std::optional<QString> AccessPanel::runModal()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = selectedFiles();
    if (files.size() != 1)
        return std::nullopt;
    return QDir::cleanPath(files.front());
}

void AccessPanel::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() != 1 || !rule_(QDir::cleanPath(files.front()))) {
        QApplication::beep();
        return;
    }
    QFileDialog::accept();
}

} // namespace sweepora::gui
