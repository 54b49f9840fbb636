#include "gui/ui/DialogWindow.h"

#include "gui/ui/TaskbarEntry.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace sweepora::gui {

namespace {

// The edge of a dialog that has no frame of the window manager's.
class DrawnEdge final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = static_cast<QWidget*>(watched);
            QPainter p(widget);
            p.setPen(QColor(178, 185, 197));
            p.drawRect(widget->rect().adjusted(0, 0, -1, -1));
        }
        return false;
    }
};

} // namespace

void makeDialogOf(QWidget* dialog, QWidget* parent, DialogFrame frame)
{
    if (!dialog)
        return;
    if (parent && dialog->parentWidget() != parent)
        dialog->setParent(parent);
    if (frame == DialogFrame::Own) {
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        dialog->installEventFilter(new DrawnEdge(dialog));
    } else {
        dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    }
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
