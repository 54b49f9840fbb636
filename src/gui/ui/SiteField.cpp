#include "gui/ui/SiteField.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sweepora::gui {

SiteField::SiteField(const QString& buttonText, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), field(new QLineEdit), button(new QPushButton(buttonText)), message(new QLabel)
{
    field->setAccessibleName(accessibleName);
    field->setPlaceholderText(QStringLiteral("example.com, 192.168.1.0/24, 2001:db8::/32"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    // Return belongs to the field; the button is no dialog's default, or the same Return would
    // press it as well.
    button->setAutoDefault(false);
    button->setDefault(false);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(row);
    layout->addWidget(message);
    say({}, false);
    auto submit = [this] {
        if (submitted)
            submitted();
    };
    connect(button, &QPushButton::clicked, this, submit);
    connect(field, &QLineEdit::returnPressed, this, submit);
}

KeepEntryCheck SiteField::addTo(KeepList& list)
{
    const KeepEntryCheck check = list.add(field->text().toStdString());
    if (!check.ok())
        say(QString::fromStdString(check.error), true);
    return check;
}

void SiteField::say(const QString& text, bool problem)
{
    message->setText(text);
    message->setStyleSheet(problem ? QStringLiteral("color: #b3261e;") : QStringLiteral("color: #2f7d4f;"));
    message->setVisible(!text.isEmpty());
}

} // namespace sweepora::gui
