#pragma once
// The folder picker of the access grants: folders only, one at a time, and only the folders
// the rule allows can be confirmed; the others are greyed out.

#include <QFileDialog>

#include <functional>
#include <optional>

namespace sweepora::gui {

class AccessPanel : public QFileDialog {
    Q_OBJECT
public:
    using Rule = std::function<bool(const QString& path)>;

    AccessPanel(Rule shouldEnableURL, const QString& prompt, const QString& message, const QString& startingFolder,
                QWidget* parent = nullptr);

    // Runs it modally: the confirmed folder, or nullopt when cancelled.
    [[nodiscard]] std::optional<QString> runModal();

    // panel:validateURL: the confirm button only accepts an allowed folder.
    void accept() override;

private:
    Rule rule_;
};

} // namespace sweepora::gui
