#pragma once
// The adult word list: a property-list array of strings ("adultWord.plist", XML or binary),
// loaded from the resources folder or from the file named by SWEEPORA_WORDLIST.

#include "core/history/Words.h"
#include "core/system/SystemLog.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

// The largest word-list file that is read at all; its size is checked before it is read.
inline constexpr std::uint64_t kMaxWordListBytes = 4ull << 20;

// The list in a property list's text: its root must be an array; entries that are not
// non-empty strings without a NUL byte are skipped, and so are words made only of the LIKE
// wildcards "%" and "_" (they would match every address), counted in `skippedWildcards`.
// Nothing when the text is not a plist with an array root.
[[nodiscard]] std::shared_ptr<const WordList> wordListFromPlist(std::string_view data,
                                                                std::size_t* skippedWildcards = nullptr);
// The list in one file; nothing when it cannot be read, is larger than kMaxWordListBytes or
// is not a plist array. A skipped wildcard word is logged.
[[nodiscard]] std::shared_ptr<const WordList> loadWordList(const std::string& file, SystemLog* log = nullptr);

// Where the word list is read from: SWEEPORA_WORDLIST when set; else the first existing of
// "resources/adultWord.plist" beside the executable, the install prefix's share/sweepora and
// the source tree's resources folder.
[[nodiscard]] std::optional<std::string> adultWordListPath();
// The word list from that location (nothing when there is none or it will not load).
[[nodiscard]] std::shared_ptr<const WordList> loadAdultWords(SystemLog* log = nullptr);

} // namespace sweepora
