#pragma once
// The shell's modal alerts (login-item error, access alerts): a message, an informative
// text and buttons. Owners hold an AlertRunner so that tests can answer in place of a user.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace sweepora::gui {

// Returns the index of the button pressed (0 for the first), -1 when closed otherwise.
using AlertRunner = std::function<int(const QString& message, const QString& informative, const QStringList& buttons)>;

// A QMessageBox, application-modal, the first button the default.
int runShellAlert(const QString& message, const QString& informative, const QStringList& buttons);

} // namespace sweepora::gui
