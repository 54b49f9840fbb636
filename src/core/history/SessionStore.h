#pragma once
// Firefox's session store (the open and recently closed tabs, in mozLz4-compressed JSON):
// reading and writing the format, and taking out the history entries whose address matches,
// so that a restored session cannot bring back what the history removal deleted.

#include "core/history/HistoryRemoval.h"
#include "core/history/LikeMatcher.h"
#include "core/files/FileManager.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

// The largest decompressed text a mozLz4 file may announce; a larger size field is refused.
inline constexpr std::uint64_t kMaxMozLz4DecodedBytes = 64ull << 20;
// An LZ4 block grows at most about 255 times when decoded (a byte per 255 bytes of a match): a
// size field announcing more than that of its block is a lie, refused before any memory is
// taken for it.
inline constexpr std::uint64_t kMaxLz4Expansion = 255;
// The memory a session text may take once parsed, estimated from the text before it is parsed
// (its values, containers and strings): a text of many tiny values (a decompression bomb of
// "{}," that fits the size cap) takes some thirty times its size, a real session about six.
inline constexpr std::uint64_t kMaxSessionParsedBytes = 384ull << 20;

// mozLz4: the 8 bytes "mozLz40\0", the decompressed size (4 bytes, little-endian), one LZ4
// block. Nothing for a wrong magic, a size over the cap, over kMaxLz4Expansion times the block
// or one the block does not fill exactly, or a truncated or malformed block; `why`, when given,
// then says which.
[[nodiscard]] std::optional<std::string> decodeMozLz4(std::string_view bytes, std::string* why = nullptr);
// The same format written; an empty result for a text over kMaxMozLz4DecodedBytes.
[[nodiscard]] std::string encodeMozLz4(std::string_view text);

// The session text without the history entries whose "url" matches, in the open windows and
// the closed ones: a tab's matching entries (and nested children) go, a tab left with no
// entries goes, a closed tab with a matching entry goes, a window left with no tabs goes; the
// 1-based "index", "selected" and "selectedWindow" are moved to stay on what they pointed at.
// In what stays, a text field that names a matching address (the page that led to a kept
// page, in its principals and referrer) is dropped. Nothing when the text is not a JSON object,
// nests deeper than kMaxJsonDepth, would take more than kMaxSessionParsedBytes to parse, or
// nothing matched, so an unchanged file is never rewritten.
[[nodiscard]] std::optional<std::string> withoutMatchingEntries(std::string_view json,
                                                                const std::function<bool(std::string_view url)>& matches);

// Cleans one session file in place: read (at most kMaxJsonFileBytes), decoded, filtered,
// encoded and put in place of the old one in a single rename, with its owner, group and mode.
// Done when it was rewritten or nothing matched. A file that is not mozLz4 JSON within the
// bounds above is NotADatabase, a link in its place ThroughLink, a file of several names
// HasOtherNames, one that ran out of memory OutOfMemory; each stays as it was, and `why`, when
// given, says why in words.
[[nodiscard]] HistoryOutcome cleanSessionStoreFile(FileManager& files, const std::string& path,
                                                   const AddressMatcher& matcher, std::string* why = nullptr);
// The same checks and filter without writing anything: Done with `changes` set when the clean
// would rewrite the file.
[[nodiscard]] HistoryOutcome previewSessionStoreFile(FileManager& files, const std::string& path,
                                                     const AddressMatcher& matcher, bool& changes,
                                                     std::string* why = nullptr);

// The session files of a Firefox profile that exist: "sessionstore.jsonlz4" and, in
// "sessionstore-backups", the *.jsonlz4, *.baklz4 and upgrade.jsonlz4-<build id> files.
[[nodiscard]] std::vector<std::string> sessionStoreFilesOf(FileManager& files, const std::string& profileFolder);

} // namespace sweepora
