#pragma once
// The user's stored settings: booleans, bookmark data and lists of texts under string keys.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sweepora {

// A list of texts as read from the settings: its items (none when the key is absent), or why
// the settings cannot say what the list holds.
struct StoredStringList {
    std::vector<std::string> items;
    std::string error;  // empty when the list was read
    [[nodiscard]] bool ok() const { return error.empty(); }
};

class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    [[nodiscard]] virtual std::optional<bool> boolForKey(const std::string& key) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    [[nodiscard]] virtual std::optional<std::string> dataForKey(const std::string& key) = 0;
    virtual void setData(const std::string& key, const std::string& value) = 0;
    // Empty when the key holds nothing.
    [[nodiscard]] virtual std::vector<std::string> stringListForKey(const std::string& key) = 0;
    virtual void setStringList(const std::string& key, const std::vector<std::string>& value) = 0;
    // The same list, or the reason it cannot be read (the settings unreadable, the value no list
    // of texts), for a setting that must never be taken as empty when it cannot be read.
    [[nodiscard]] virtual StoredStringList readStringList(const std::string& key) { return {stringListForKey(key), {}}; }
    virtual void removeObjectForKey(const std::string& key) = 0;
    virtual void synchronize() = 0;
};

// Settings that live only as long as the object, for tests and the command line.
class InMemoryUserDefaults final : public UserDefaults {
public:
    [[nodiscard]] std::optional<bool> boolForKey(const std::string& key) override
    {
        auto it = bools_.find(key);
        return it == bools_.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    void setBool(const std::string& key, bool value) override { bools_[key] = value; }
    [[nodiscard]] std::optional<std::string> dataForKey(const std::string& key) override
    {
        auto it = data_.find(key);
        return it == data_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void setData(const std::string& key, const std::string& value) override { data_[key] = value; }
    [[nodiscard]] std::vector<std::string> stringListForKey(const std::string& key) override
    {
        auto it = lists_.find(key);
        return it == lists_.end() ? std::vector<std::string>{} : it->second;
    }
    void setStringList(const std::string& key, const std::vector<std::string>& value) override { lists_[key] = value; }
    void removeObjectForKey(const std::string& key) override
    {
        bools_.erase(key);
        data_.erase(key);
        lists_.erase(key);
    }
    void synchronize() override { ++synchronizations; }

    int synchronizations = 0;

private:
    std::map<std::string, bool> bools_;
    std::map<std::string, std::string> data_;
    std::map<std::string, std::vector<std::string>> lists_;
};

} // namespace sweepora
