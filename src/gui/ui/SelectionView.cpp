#include "gui/ui/SelectionView.h"

#include "gui/ui/CellTable.h"
#include "gui/ui/KeyboardUse.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace sweepora::gui {

SelectionView::SelectionView(QWidget* parent)
    : QWidget(parent), table(new CellTable(2)), titleText(new QLabel), doneButton(new QPushButton(QStringLiteral("Done"))),
      card_(new QWidget)
{
    setObjectName(QStringLiteral("selectionView"));
    card_->setObjectName(QStringLiteral("selectionCard"));
    card_->setAttribute(Qt::WA_StyledBackground, true);
    card_->setStyleSheet(QStringLiteral("#selectionCard { background: #ffffff; border-radius: 10px; }"));
    table->setObjectName(QStringLiteral("table"));
    table->setStyleSheet(QStringLiteral("CellTable, #cellTableContent { background: #ffffff; }"));
    table->setFrameShape(QFrame::Box);
    table->setStyleSheet(QStringLiteral("QScrollArea { border: 1px solid #d5d9e0; background: #ffffff; }"
                                        "#cellTableContent { background: #ffffff; }"));
    doneButton->setObjectName(QStringLiteral("doneButton"));
    // Return closes the panel as the default button would (the overlay is not a dialog); a
    // hidden button's shortcut is off, so it only acts while the panel shows.
    doneButton->setShortcut(QKeySequence(Qt::Key_Return));
    activateOnReturn(doneButton);
    doneButton->setMinimumWidth(96);
    doneButton->setCursor(Qt::PointingHandCursor);
    doneButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2f7cf6; color: white; border: none; border-radius: 6px; padding: 7px 18px;"
        " font-weight: 600; font-size: 13px; } QPushButton:hover { background: #246be0; }"
        " QPushButton:pressed { background: #1c59bf; }"));

    QFont titleFont = titleText->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    titleText->setFont(titleFont);
    titleText->setStyleSheet(QStringLiteral("color: #1d2230;"));
    auto* hint = new QLabel(QStringLiteral("Tick the items to erase."));
    hint->setStyleSheet(QStringLiteral("color: #5f6675; font-size: 12px;"));

    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(20, 16, 20, 16);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(titleText);
    cardLayout->addWidget(hint);
    cardLayout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(doneButton);
    cardLayout->addLayout(buttons);
    card_->setFixedWidth(540);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(card_);
    middle->addStretch(1);
    outer->addLayout(middle);
    outer->addStretch(1);

    // The overlay always covers its parent.
    if (parent)
        parent->installEventFilter(this);
}

bool SelectionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SelectionView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor c;
    c.setRgbF(0.2f, 0.2f, 0.2f, 0.8f);
    p.fillRect(rect(), c);
}

void SelectionView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void SelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void SelectionView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void SelectionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        doneButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SelectionView::focusNextPrevChild(bool next)
{
    return focusNextTabStop(this, next);
}

void SelectionView::focusFirstControl()
{
    setTabOrderInReadingOrder(this);
    focusNextTabStop(this, true);
}

} // namespace sweepora::gui
