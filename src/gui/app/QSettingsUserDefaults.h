#pragma once
// The user's settings on disk: QSettings of organisation "co.quillmere", application
// "Sweepora" ($XDG_CONFIG_HOME/co.quillmere/Sweepora.conf).

#include "core/system/UserDefaults.h"

#include <QSettings>

namespace sweepora::gui {

class QSettingsUserDefaults final : public UserDefaults {
public:
    QSettingsUserDefaults();

    [[nodiscard]] std::optional<bool> boolForKey(const std::string& key) override;
    void setBool(const std::string& key, bool value) override;
    [[nodiscard]] std::optional<std::string> dataForKey(const std::string& key) override;
    void setData(const std::string& key, const std::string& value) override;
    [[nodiscard]] std::vector<std::string> stringListForKey(const std::string& key) override;
    void setStringList(const std::string& key, const std::vector<std::string>& value) override;
    // Read from the file by the command line's own reader, so that a file that cannot be read
    // is the same error in both front ends (QSettings would show an empty list).
    [[nodiscard]] StoredStringList readStringList(const std::string& key) override;
    void removeObjectForKey(const std::string& key) override;
    void synchronize() override;

    [[nodiscard]] QString fileName() const { return settings_.fileName(); }

private:
    QSettings settings_;
};

} // namespace sweepora::gui
