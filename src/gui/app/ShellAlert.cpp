#include "gui/app/ShellAlert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "gui/ui/DialogWindow.h"

#include <vector>

namespace sweepora::gui {

int runShellAlert(const QString& message, const QString& informative, const QStringList& buttons)
{
    QMessageBox box;
    box.setWindowTitle(message);
    box.setText(message);
    box.setInformativeText(informative);
    box.setIcon(QMessageBox::Warning);
    std::vector<QAbstractButton*> added;
    for (const QString& title : buttons)
        added.push_back(box.addButton(title, added.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!added.empty())
        box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    makeDialogOf(&box, dialogParent());
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace sweepora::gui
