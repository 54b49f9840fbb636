#pragma once
// A site typed as the keep list takes one (a host, an address, a range): the field, its button
// (Return in the field presses it) and the line below that says what became of it, a refusal in
// red with its reason, a site taken in green. The keep list's panel and the forget panel share it.

#include "core/keep/KeepList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace sweepora::gui {

class SiteField final : public QWidget {
    Q_OBJECT
public:
    SiteField(const QString& buttonText, const QString& accessibleName, QWidget* parent = nullptr);

    // The button, or Return in the field.
    std::function<void()> submitted;
    // What the field holds added to `list`: the check, its refusal said below the field.
    KeepEntryCheck addTo(KeepList& list);
    // Says a text below the field (empty: the line goes); `problem` in red.
    void say(const QString& text, bool problem);

    QLineEdit* field;
    QPushButton* button;
    QLabel* message;
};

} // namespace sweepora::gui
