#include "gui/ui/KeyboardUse.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace sweepora::gui {

namespace {

void collect(QLayout* layout, std::vector<QWidget*>& out);

void collect(QWidget* widget, std::vector<QWidget*>& out)
{
    if (widget->focusPolicy() & Qt::TabFocus)
        out.push_back(widget);
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        if (area->widget())
            collect(area->widget(), out);
        return;
    }
    if (widget->layout())
        collect(widget->layout(), out);
}

void collect(QLayout* layout, std::vector<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, out);
        else if (QLayout* inner = item->layout())
            collect(inner, out);
    }
}

bool takesFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled();
}

class ReturnPresses final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier)
            return false;
        // The focused button takes Return before any shortcut of the window does.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            static_cast<QAbstractButton*>(watched)->click();
        return event->type() == QEvent::KeyPress;
    }
};

} // namespace

std::vector<QWidget*> tabStopsInReadingOrder(QWidget* root)
{
    std::vector<QWidget*> out;
    if (root && root->layout())
        collect(root->layout(), out);
    return out;
}

void setTabOrderInReadingOrder(QWidget* root)
{
    const auto stops = tabStopsInReadingOrder(root);
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

bool focusNextTabStop(QWidget* root, bool next)
{
    auto stops = tabStopsInReadingOrder(root);
    std::erase_if(stops, [](QWidget* w) { return !takesFocus(w); });
    if (stops.empty())
        return false;
    const auto current = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t index = current == stops.end() ? (next ? -1 : 0) : current - stops.begin();
    index = ((index + (next ? 1 : -1)) % count + count) % count;
    QWidget* target = stops[static_cast<std::size_t>(index)];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* up = target->parentWidget(); up && up != root; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            area->ensureWidgetVisible(target);
    return true;
}

void activateOnReturn(QAbstractButton* button)
{
    button->installEventFilter(new ReturnPresses(button));
}

} // namespace sweepora::gui
