#pragma once
// In-process notifications by name, delivered synchronously on the posting thread.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sweepora {

class NotificationCenter {
public:
    using Observer = std::function<void()>;
    using Token = unsigned long;

    // The process-wide center, as observers register "for any sender".
    static NotificationCenter& defaultCenter();

    Token addObserver(const std::string& name, Observer observer);
    void removeObserver(Token token);
    // Runs every observer of the name, in the order they registered.
    void post(const std::string& name);

private:
    struct Entry {
        Token token;
        std::string name;
        Observer observer;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
};

} // namespace sweepora
