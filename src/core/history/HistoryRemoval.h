#pragma once
// Deletes adult history from one browser's history database: every row whose address
// contains a word of the list (by LIKE's rules), with the visits that point at it, in one
// transaction. Built once with the word list it reads; each call opens its own connection.
// A database is opened only below the home folder, under a grant, through its folder's
// descriptor and never through a link; no code stored in it runs (triggers and views are off,
// the searched tables must be real tables), and each database has a time budget.

#include "core/history/LikeMatcher.h"
#include "core/history/Words.h"
#include "core/browsers/BrowserModel.h"
#include "core/model/ScanRecords.h"
#include "core/files/FileManager.h"
#include "core/system/SystemLog.h"
#include "core/volume/Volume.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {


// What became of one database.
enum class HistoryOutcome {
    Done,           // searched; the matching rows are gone (or none matched)
    NotFound,       // no database there: nothing to clean
    Refused,        // outside the home or the grants
    ThroughLink,    // the database or a folder on the way is a link
    NotADatabase,   // not a regular file, not SQLite, or its tables are not the browser's
    Locked,         // another program held it past the busy timeout
    ReadOnly,       // the file or its folder cannot be written
    TimedOut,       // the time budget ran out; rolled back
    HasOtherNames,  // the file (or its log or journal) has another name: left whole
    OutOfMemory,    // memory ran out while it was cleaned; rolled back
    Failed,         // another error; rolled back
};
// Why a database was not cleaned, for the user ("locked", "refused as a link", ...).
[[nodiscard]] const char* describe(HistoryOutcome outcome);
// What a file layer's answer means for a store the removal changes: Removed is Done.
[[nodiscard]] HistoryOutcome historyOutcomeOf(RemoveResult result);
// Done and NotFound are what a clean wants; the rest mean that the history stayed.
[[nodiscard]] inline bool isCleaned(HistoryOutcome outcome)
{
    return outcome == HistoryOutcome::Done || outcome == HistoryOutcome::NotFound;
}

// A file a removal could not clean (the history database, a store beside it, a session file),
// and why, in words for the user.
struct StoreNotCleaned {
    std::string path;
    std::string reason;
    bool operator==(const StoreNotCleaned&) const = default;
};

// What a removal did: the outcome of the history database itself, and every file it could not
// clean, in the order it met them (the database first, when it stayed).
struct HistoryResult {
    HistoryOutcome outcome = HistoryOutcome::Done;
    std::vector<StoreNotCleaned> notCleaned;
    // The history table's rows the removal deleted (a bookmarked Firefox place keeps its row,
    // without its visits, and is not one; the companion stores do not count).
    std::size_t rowsRemoved = 0;
};

// One file a removal would change, for the preview.
struct PlannedChange {
    enum class Kind {
        Rewrite,  // its rows or entries removed and the file written anew (`how` says which)
        Remove,   // removed whole
        Refused,  // the removal would leave it, and say so (`how` says why)
    };
    Kind kind = Kind::Rewrite;
    std::string path;
    std::string how;
    bool operator==(const PlannedChange&) const = default;
};

// The rows one removal matches: the table, its address column, the key its rows are deleted
// by, and what goes with them.
struct MatchTarget {
    const char* table;
    const char* urlColumn;
    const char* idColumn;
    const HistoryCleanup& cleanup;
};

// What a removal of a site's rows (a site forgotten) takes beside what the adult-history removal
// takes: the browser's stores of a site's rows (downloads, site settings), and with `bookmarks`
// its bookmark rows, so that a bookmarked place goes whole.
struct SiteRows {
    bool bookmarks = false;
};

class HistoryRemoval {
public:
    // words may be null (no list): then no row matches.
    HistoryRemoval(std::shared_ptr<const WordList> words, FileManager& fileManager, SystemLog& log);

    // Each takes the database location (an adult-history item's database) and returns when done.
    HistoryOutcome deleteSafariAdultHistory(const std::string& path);
    HistoryOutcome deleteChromeAdultHistory(const std::string& path);   // also "Current Session", "Current Tabs"
    HistoryOutcome deleteFirefoxAdultHistory(const std::string& path);

    // Removes every history row of the browser's database at `path` and every page of its
    // companion stores, keeping what the removal keeps (bookmarked places), without touching
    // its session files; the database is rebuilt as after any removal.
    HistoryOutcome deleteAllHistory(const Browser& browser, const std::string& path);

    // The removal of the rows asked for from the browser's history database at `path`. Every
    // file it could not clean is in the result, and in the log ("History not cleaned: PATH (why)").
    HistoryResult deleteHistory(const Browser& browser, HistoryRows rows, const std::string& path);
    // The same for a history item (its browser, its rows, its database); nothing for an item of
    // files or of no browser, which the removal leaves alone.
    std::optional<HistoryResult> deleteForItem(const ScanItem& item);

    // The removal of the rows whose address the matcher takes (the addresses of a site being
    // forgotten), by the adult-history removal's rules: the rows with what goes with them, the
    // companion stores and the browser's stores of a site's rows, the session store cleaned of
    // the matching pages and the session files removed, every database that lost rows rebuilt.
    HistoryResult deleteMatchingHistory(const Browser& browser, const std::string& path,
                                        const AddressMatcher& matcher, SiteRows rows);
    // What deleteMatchingHistory would do, as planHistory tells it.
    [[nodiscard]] std::vector<PlannedChange> planMatchingHistory(const Browser& browser, const std::string& path,
                                                                 const AddressMatcher& matcher, SiteRows rows,
                                                                 const std::function<bool(const std::string&)>& gone) const;

    // The checks the removal makes before it opens a database, without opening it: Done
    // when it would be searched.
    [[nodiscard]] HistoryOutcome checkDatabase(const std::string& path) const;

    // What deleteHistory would do, without changing anything: the files it would rewrite,
    // remove or leave with a reason, in its order, read from the databases and session files as
    // they are now. `gone` tells which paths the clean will have removed before it gets here
    // (they are passed over, as the removal would find nothing there). Empty for a database it
    // would not search.
    using GoneBefore = std::function<bool(const std::string& path)>;
    [[nodiscard]] std::vector<PlannedChange> planHistory(const Browser& browser, HistoryRows rows,
                                                         const std::string& path, const GoneBefore& gone) const;
    // How a rewritten database and a rewritten session file are named in a preview.
    static constexpr const char* kRowsRemovedAndRebuilt = "rows removed and rebuilt";
    static constexpr const char* kSessionFileRewritten = "session file rewritten";

    // Told, when set, of every address the adult words match in a removal or in its preview,
    // with the browser whose history it is, on the thread that cleans; a preview then reads every
    // row of a table rather than stopping at its first match. The forget of the sites an
    // adult-history removal matched listens here.
    std::function<void(const Browser& browser, std::string_view address)> matchedAddress;

    // How long a statement waits for a locked database before it fails.
    static constexpr int kBusyTimeoutMs = 2000;
    // How long one database may take in all; past it the removal is interrupted and rolled back.
    static constexpr std::chrono::milliseconds kDefaultBudget{30000};
    std::chrono::milliseconds budget = kDefaultBudget;
    // The time the budget is measured by, read once per kStepsPerClockReading steps of SQLite's
    // machine, from whichever thread cleans a store; tests give a clock that counts readings.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    Clock clock = [] { return std::chrono::steady_clock::now(); };
    static constexpr int kStepsPerClockReading = 1000;
    // A database up to this size is cleaned in a copy in memory and written back once beside
    // itself; a larger one (or with 0, every one) is cleaned in place and then rebuilt.
    static constexpr std::int64_t kDefaultInMemoryLimit = std::int64_t{256} << 20;
    std::int64_t inMemoryLimit = kDefaultInMemoryLimit;
    // The volume the databases lie in. It places the stores a browser keeps beside its caches
    // rather than beside its history (GNOME Web's favicons and thumbnails); without it those are
    // passed over.
    std::optional<Volume> volume;

private:
    // The removal for one browser: its database's rows, then the session files beside it.
    HistoryResult deleteAdultHistory(const Browser& browser, const std::string& path);
    // The same with any matcher; `site`: a forgotten site's rows, with what SiteRows says.
    HistoryResult deleteMatching(const Browser& browser, const std::string& path, const AddressMatcher* matcher,
                                 const SiteRows* site);
    [[nodiscard]] std::vector<PlannedChange> planMatching(const Browser& browser, const std::string& path,
                                                          const AddressMatcher* matcher, const SiteRows* site,
                                                          const std::function<bool(const std::string&)>& gone) const;
    HistoryResult deleteEveryRow(const Browser& browser, const std::string& path);
    // Opens the checked database's folder (fd -1 with the reason when the rules refuse it).
    [[nodiscard]] HistoryOutcome openChecked(const std::string& path, OpenedParent& parent) const;
    // Opens the database and removes, in one transaction and one rewrite of the file, the rows
    // of every target that the matcher takes (none without one) with what goes with them.
    // `mayWrite`, when given, is asked once the rows are known to be gone and before the file
    // changes: false leaves the file as it was. rowsRemoved, when given, gets the number of the
    // first target's rows deleted once the file holds the change.
    [[nodiscard]] HistoryOutcome removeFrom(const std::string& path, const std::vector<MatchTarget>& targets,
                                            const AddressMatcher* matcher, const std::function<bool()>& mayWrite = {},
                                            std::size_t* rowsRemoved = nullptr);
    [[nodiscard]] HistoryOutcome removeFromChecked(const std::string& path, const std::vector<MatchTarget>& targets,
                                                   const AddressMatcher* matcher, const std::function<bool()>& mayWrite,
                                                   std::size_t* rowsRemoved);
    // The database's rows, then the companion stores beside it.
    HistoryResult removeRows(const Browser& browser, const std::string& path, const AddressMatcher* matcher,
                             const SiteRows* site = nullptr);
    // Whether removeFrom would remove rows (`changes`), read without writing; its outcome else.
    [[nodiscard]] HistoryOutcome wouldRemoveFrom(const std::string& path, const std::vector<MatchTarget>& targets,
                                                 const AddressMatcher* matcher, bool& changes) const;
    // The database's part of the plan, then its companions'; false when the removal would stop
    // at the database (not there, or refused).
    [[nodiscard]] bool planRows(const Browser& browser, const std::string& path, const AddressMatcher* matcher, const GoneBefore& gone,
                  std::vector<PlannedChange>& plan, const SiteRows* site = nullptr) const;
    // The cache folder of the data folder the history at `path` lies in, where the browser keeps
    // stores there and the volume is known.
    [[nodiscard]] std::optional<std::string> cacheFolderOf(const Browser& browser, const std::string& path) const;
    // The session files that go with an adult-history removal of the history at `path`.
    [[nodiscard]] std::vector<std::string> sessionFilesOf(const Browser& browser, const std::string& path) const;
    // Logs a file that was not cleaned and adds it to the result.
    void report(HistoryResult& result, const std::string& path, std::string reason);
    [[nodiscard]] const AddressMatcher* adultMatcher() const { return matcher_ ? &*matcher_ : nullptr; }
    // The adult matcher for one browser's stores, telling matchedAddress when it is set.
    class TellingMatcher;

    std::shared_ptr<const WordList> words_;
    // Built once from the words, shared by every database and session file this removal
    // cleans; none when no word can match.
    std::optional<LikeMatcher> matcher_;
    FileManager& fileManager_;
    SystemLog& log_;
};

} // namespace sweepora
