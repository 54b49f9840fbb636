#include "gui/ui/DialogWindow.h"

#include "gui/ui/TaskbarEntry.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace sweepora::gui {

void makeDialogOf(QWidget* dialog, QWidget* parent)
{
    if (!dialog)
        return;
    if (parent && dialog->parentWidget() != parent)
        dialog->setParent(parent);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A task bar lists a dialog whose window it does not list (the main window may be out of it).
    setSkipsTaskbar(dialog, true);
}

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QDialog*>(top) && !(top->windowFlags() & Qt::Popup))
            return top;
    return nullptr;
}

} // namespace sweepora::gui
