#pragma once
// Whether an address matches any word of a list the way SQLite's `url LIKE '%' || word || '%'`
// decides it, for all words in one pass over the address. Plain ASCII words go through one
// multi-pattern automaton over the ASCII-folded address; words with "%", "_", non-ASCII
// bytes or NUL go through sqlite3_strlike with the same pattern the query would build.

#include "core/history/AddressMatcher.h"
#include "core/history/Words.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

class LikeMatcher final : public AddressMatcher {
public:
    // patternLengthLimit: the connection's SQLITE_LIMIT_LIKE_PATTERN_LENGTH; a longer pattern
    // makes the query fail, so such a word matches nothing.
    explicit LikeMatcher(const WordList& words, int patternLengthLimit = 50000);
    // The matcher that takes every address that is not null (a removal of all history rows).
    [[nodiscard]] static LikeMatcher everyAddress();

    // address: a column's text as SQLite hands it out (NUL-terminated; LIKE reads it only up
    // to the first NUL). A null address (an SQL NULL) never matches.
    [[nodiscard]] bool matches(const char* address) const override;
    // The same for an address of known length (read up to its first NUL, as LIKE would).
    [[nodiscard]] bool matches(std::string_view address) const override;
    // results[i]: whether addresses[i] matches; several at once go faster than one by one.
    void matchEach(const std::string_view* addresses, std::size_t count, bool* results) const override;
    // True when no address can match (no usable word).
    [[nodiscard]] bool empty() const override { return !matchesEvery_ && !hasPlainWords_ && likePatterns_.empty(); }

private:
    LikeMatcher() = default;

    struct Node {
        std::int32_t fail = 0;
        std::uint32_t firstEdge = 0;  // edges_[firstEdge, firstEdge + edgeCount)
        std::uint32_t edgeCount = 0;
        bool output = false;          // a word ends here or at a suffix of it
    };
    struct Edge {
        unsigned char byte;
        std::int32_t target;
    };
    // The automaton of the plain words, in three steps: the trie (nodes_, edges_, rootNext_),
    // the failure links (which return the nodes in breadth-first order), the full table.
    void build(const std::vector<std::string>& plainWords);
    void buildTrie(const std::vector<std::string>& plainWords);
    [[nodiscard]] std::vector<std::int32_t> linkFailures();
    void buildTable(const std::vector<std::int32_t>& breadthFirst);
    [[nodiscard]] std::span<const Edge> edgesOf(std::int32_t node) const;
    [[nodiscard]] std::int32_t child(std::int32_t node, unsigned char byte) const;

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::array<std::int32_t, 256> rootNext_{};  // the root's transitions, dense
    // The automaton as a full transition table over byte classes (the folded bytes that occur
    // in words, and one class for all others), when it fits; else the edges and failure links.
    // 16-bit entries where the states fit in 15 bits, else 32-bit; the top bit marks a state
    // where a word ends.
    static constexpr std::uint16_t kOutput16 = 0x8000;
    static constexpr std::uint32_t kOutput32 = 0x80000000u;
    template <typename Entry>
    [[nodiscard]] bool scanFrom(const Entry* table, Entry output, std::string_view address, std::size_t at,
                                std::size_t state) const;
    template <typename Entry>
    void scanEach(const Entry* table, Entry output, const std::string_view* addresses, std::size_t count,
                  bool* results) const;
    // The automaton by its edges and failure links, where the table would be too large.
    [[nodiscard]] bool followLinks(std::string_view address) const;
    std::array<std::uint16_t, 256> classOf_{};
    std::size_t classCount_ = 1;
    std::vector<std::uint16_t> table16_;
    std::vector<std::uint32_t> table32_;
    bool hasPlainWords_ = false;
    bool matchesEvery_ = false;
    std::vector<std::string> likePatterns_;  // "%" + word + "%", for sqlite3_strlike
};

} // namespace sweepora
