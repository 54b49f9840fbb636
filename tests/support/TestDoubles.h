#pragma once
// The stand-ins tests put in place of the window and the desktop: a clean sink, a guard front
// end and a workspace that record what they are handed, and the event log they share.

#include "core/clean/BrowserGuard.h"
#include "core/clean/CleanEngine.h"
#include "core/system/Workspace.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sweepora::test {

// What the doubles were handed, in order, from whichever thread.
class EventLog {
public:
    void add(std::string event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    [[nodiscard]] std::vector<std::string> all() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// A clean that removes nothing: each call goes to the log as "remove PATH" or
// "history NAME DATABASE".
class RecordingSink final : public CleanSink {
public:
    explicit RecordingSink(EventLog& events) : events_(events) {}
    void removePath(const std::string& path) override
    {
        events_.add("remove " + path);
        noteThread();
    }
    void removeHistory(const ScanItem& item, const HistoryItem& history) override
    {
        events_.add("history " + item.name + " " + history.database);
        noteThread();
    }
    // True while every call came on the thread that made the sink.
    [[nodiscard]] bool calledOnItsOwnThreadOnly() const { return ownThreadOnly_; }

private:
    void noteThread()
    {
        if (std::this_thread::get_id() != madeOn_)
            ownThreadOnly_ = false;
    }
    EventLog& events_;
    const std::thread::id madeOn_ = std::this_thread::get_id();
    std::atomic<bool> ownThreadOnly_{true};
};

// The window's side of the guard: answers every confirmation with `answer`, keeps the panel's
// last list, and logs "confirm", "display NAMES", "reload NAMES" and "dismiss" (NAMES: the
// panel's browsers, comma-separated).
class RecordingGuardFrontEnd final : public GuardFrontEnd {
public:
    explicit RecordingGuardFrontEnd(EventLog& events) : events_(events) {}

    bool answer = true;
    std::vector<std::string> questions;  // "MESSAGE: INFORMATIVE" of each confirmation
    std::vector<RunningBrowserEntry> panel;

    bool confirm(const std::string& informativeText, const std::string& messageText) override
    {
        questions.push_back(messageText + ": " + informativeText);
        events_.add("confirm");
        return answer;
    }
    void displayPanel(const std::vector<RunningBrowserEntry>& entries) override { show("display", entries); }
    void reloadPanel(const std::vector<RunningBrowserEntry>& entries) override { show("reload", entries); }
    void dismissPanel() override { events_.add("dismiss"); }

private:
    void show(const std::string& how, const std::vector<RunningBrowserEntry>& entries)
    {
        panel = entries;
        std::string names;
        for (const auto& entry : entries)
            names += (names.empty() ? "" : ", ") + entry.NameBrowser;
        events_.add(how + " " + names);
    }
    EventLog& events_;
};

// The running applications as the test sets them, and the addresses it was asked to open;
// counts how often the running list was looked at.
class RecordingWorkspace final : public Workspace {
public:
    std::vector<std::string> running;
    std::vector<std::string> opened;
    int asked = 0;

    [[nodiscard]] std::vector<std::string> launchedApplicationNames() override
    {
        ++asked;
        return running;
    }
    bool openURL(const std::string& address) override
    {
        opened.push_back(address);
        return true;
    }
};

} // namespace sweepora::test
