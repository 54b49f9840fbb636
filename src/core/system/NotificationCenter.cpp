/*
 * Keeps one list of named callbacks in registration order and calls the matching ones directly
 * from the post, which returns after the last has run.
 */
#include "core/system/NotificationCenter.h"

#include <algorithm>

namespace sweepora {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer)
{
    entries_.push_back({next_, name, std::move(observer)});
    return next_++;
}

void NotificationCenter::removeObserver(Token token)
{
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const std::string& name)
{
    // Observers may add or remove observers while they run: deliver to a snapshot.
    std::vector<Observer> targets;
    // An observer removed during this post is still called if it was copied here; one added waits
    // for the next post.
    for (const auto& e : entries_)
        if (e.name == name)
            targets.push_back(e.observer);
    for (auto& observer : targets)
        observer();
}

} // namespace sweepora
