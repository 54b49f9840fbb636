#include "core/history/LikeMatcher.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <string>

namespace sweepora {

namespace {

unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// A word whose every byte is ASCII, not NUL and not a LIKE wildcard: LIKE then matches it
// exactly when the ASCII-folded address holds the ASCII-folded word. (Non-ASCII bytes decode
// to code points of 0x80 and above, which never equal an ASCII character, so byte positions
// and character positions agree on everything such a word can match.)
bool isPlain(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c != 0 && c < 0x80 && c != '%' && c != '_';
    });
}

} // namespace

LikeMatcher::LikeMatcher(const WordList& words, int patternLengthLimit)
{
    std::vector<std::string> plain;
    for (const auto& word : words) {
        // The query's pattern is '%' || word || '%'; LIKE refuses one longer than the limit.
        if (static_cast<long long>(word.size()) + 2 > patternLengthLimit)
            continue;
        if (isPlain(word))
            plain.push_back(word);
        else
            likePatterns_.push_back("%" + word + "%");
    }
    std::sort(likePatterns_.begin(), likePatterns_.end());
    likePatterns_.erase(std::unique(likePatterns_.begin(), likePatterns_.end()), likePatterns_.end());
    build(plain);
}

void LikeMatcher::build(const std::vector<std::string>& plainWords)
{
    hasPlainWords_ = !plainWords.empty();
    buildTrie(plainWords);
    const std::vector<std::int32_t> breadthFirst = linkFailures();
    buildTable(breadthFirst);
}

void LikeMatcher::buildTrie(const std::vector<std::string>& plainWords)
{
    // The trie, with children kept per node while it grows.
    std::vector<std::vector<Edge>> children(1);
    std::vector<bool> output(1, false);
    for (const auto& word : plainWords) {
        std::int32_t node = 0;
        for (const char ch : word) {
            const unsigned char c = foldAscii(static_cast<unsigned char>(ch));
            auto& kids = children[static_cast<std::size_t>(node)];
            auto it = std::find_if(kids.begin(), kids.end(), [c](const Edge& e) { return e.byte == c; });
            if (it != kids.end()) {
                node = it->target;
                continue;
            }
            const auto next = static_cast<std::int32_t>(children.size());
            kids.push_back({c, next});
            children.emplace_back();
            output.push_back(false);
            node = next;
        }
        output[static_cast<std::size_t>(node)] = true;
    }

    // Flattened: each node's edges, sorted by byte, side by side in edges_.
    nodes_.assign(children.size(), Node{});
    edges_.clear();
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto& kids = children[i];
        std::sort(kids.begin(), kids.end(), [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
        nodes_[i].firstEdge = static_cast<std::uint32_t>(edges_.size());
        nodes_[i].edgeCount = static_cast<std::uint32_t>(kids.size());
        nodes_[i].output = output[i];
        edges_.insert(edges_.end(), kids.begin(), kids.end());
    }
    rootNext_.fill(0);
    for (const Edge& e : edgesOf(0))
        rootNext_[e.byte] = e.target;
}

std::vector<std::int32_t> LikeMatcher::linkFailures()
{
    // Breadth first; a node's output includes its failure node's.
    std::vector<std::int32_t> order;
    std::deque<std::int32_t> queue;
    for (const Edge& e : edgesOf(0)) {
        nodes_[static_cast<std::size_t>(e.target)].fail = 0;
        queue.push_back(e.target);
    }
    while (!queue.empty()) {
        const std::int32_t u = queue.front();
        queue.pop_front();
        order.push_back(u);
        const Node& un = nodes_[static_cast<std::size_t>(u)];
        for (const Edge& e : edgesOf(u)) {
            std::int32_t f = un.fail;
            std::int32_t target = 0;
            for (;;) {
                target = child(f, e.byte);
                if (target >= 0 || f == 0)
                    break;
                f = nodes_[static_cast<std::size_t>(f)].fail;
            }
            if (target < 0)
                target = 0;
            Node& vn = nodes_[static_cast<std::size_t>(e.target)];
            vn.fail = target;
            vn.output = vn.output || nodes_[static_cast<std::size_t>(target)].output;
            queue.push_back(e.target);
        }
    }
    return order;
}

void LikeMatcher::buildTable(const std::vector<std::int32_t>& breadthFirst)
{
    // A state's missing transition is its failure state's, filled in breadth-first order so
    // that the failure state's row is complete first.
    classOf_.fill(0);
    classCount_ = 1;
    std::array<bool, 256> used{};
    for (const auto& e : edges_)
        used[e.byte] = true;
    std::array<std::uint16_t, 256> classOfFolded{};
    for (int b = 0; b < 256; ++b)
        if (used[static_cast<std::size_t>(b)])
            classOfFolded[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(classCount_++);
    for (int b = 0; b < 256; ++b)
        classOf_[static_cast<std::size_t>(b)] = classOfFolded[foldAscii(static_cast<unsigned char>(b))];
    constexpr std::size_t kMaxTableEntries = std::size_t{1} << 24;  // 64 MB
    table16_.clear();
    table32_.clear();
    if (nodes_.size() * classCount_ > kMaxTableEntries)
        return;

    // States are numbered in breadth-first order, so that the shallow states, where almost
    // every address spends its time, lie together in the table; an entry holds the next state
    // with kOutput set when a word ends there.
    std::vector<std::uint32_t> number(nodes_.size(), 0);
    for (std::size_t i = 0; i < breadthFirst.size(); ++i)
        number[static_cast<std::size_t>(breadthFirst[i])] = static_cast<std::uint32_t>(i + 1);
    const auto entry = [&](std::int32_t node) {
        const auto n = number[static_cast<std::size_t>(node)];
        return nodes_[static_cast<std::size_t>(node)].output ? n | kOutput32 : n;
    };
    std::vector<std::uint32_t> table(nodes_.size() * classCount_, 0);
    for (const Edge& e : edgesOf(0))
        table[classOfFolded[e.byte]] = entry(e.target);
    for (const std::int32_t u : breadthFirst) {
        const Node& un = nodes_[static_cast<std::size_t>(u)];
        std::uint32_t* row = table.data() + std::size_t{number[static_cast<std::size_t>(u)]} * classCount_;
        const std::uint32_t* failRow = table.data() + std::size_t{number[static_cast<std::size_t>(un.fail)]} * classCount_;
        std::copy(failRow, failRow + classCount_, row);
        for (const Edge& e : edgesOf(u))
            row[classOfFolded[e.byte]] = entry(e.target);
    }
    // Half the size, so that more of it stays in the cache, wherever the states fit.
    if (nodes_.size() <= kOutput16) {
        table16_.resize(table.size());
        for (std::size_t i = 0; i < table.size(); ++i)
            table16_[i] = static_cast<std::uint16_t>((table[i] & kOutput32 ? kOutput16 : 0) | (table[i] & ~kOutput32));
    } else {
        table32_ = std::move(table);
    }
}

std::span<const LikeMatcher::Edge> LikeMatcher::edgesOf(std::int32_t node) const
{
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    return {edges_.data() + n.firstEdge, n.edgeCount};
}

std::int32_t LikeMatcher::child(std::int32_t node, unsigned char byte) const
{
    if (node == 0) {
        const std::int32_t t = rootNext_[byte];
        return t > 0 ? t : -1;
    }
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    const Edge* begin = edges_.data() + n.firstEdge;
    const Edge* end = begin + n.edgeCount;
    for (const Edge* e = begin; e != end; ++e)
        if (e->byte == byte)
            return e->target;
    return -1;
}

LikeMatcher LikeMatcher::everyAddress()
{
    LikeMatcher matcher;
    matcher.matchesEvery_ = true;
    return matcher;
}

bool LikeMatcher::matches(const char* address) const
{
    if (!address)
        return false;
    return matches(std::string_view(address));
}

bool LikeMatcher::matches(std::string_view address) const
{
    bool result = false;
    matchEach(&address, 1, &result);
    return result;
}

void LikeMatcher::matchEach(const std::string_view* addresses, std::size_t count, bool* results) const
{
    std::fill(results, results + count, matchesEvery_);
    if (matchesEvery_)
        return;
    if (hasPlainWords_ && !table16_.empty()) {
        scanEach(table16_.data(), kOutput16, addresses, count, results);
    } else if (hasPlainWords_ && !table32_.empty()) {
        scanEach(table32_.data(), kOutput32, addresses, count, results);
    } else if (hasPlainWords_) {
        for (std::size_t i = 0; i < count; ++i)
            results[i] = followLinks(addresses[i]);
    }
    if (likePatterns_.empty())
        return;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (results[i])
            continue;
        // LIKE reads an address only up to its first NUL.
        const std::string_view address = addresses[i].substr(0, addresses[i].find('\0'));
        text.assign(address);
        for (const auto& pattern : likePatterns_)
            if (sqlite3_strlike(pattern.c_str(), text.c_str(), 0) == 0) {
                results[i] = true;
                break;
            }
    }
}

bool LikeMatcher::followLinks(std::string_view address) const
{
    std::int32_t state = 0;
    for (const char ch : address) {
        if (ch == 0)
            return false;
        const unsigned char c = foldAscii(static_cast<unsigned char>(ch));
        for (;;) {
            const std::int32_t next = child(state, c);
            if (next >= 0) {
                state = next;
                break;
            }
            if (state == 0)
                break;
            state = nodes_[static_cast<std::size_t>(state)].fail;
        }
        if (nodes_[static_cast<std::size_t>(state)].output)
            return true;
    }
    return false;
}

template <typename Entry>
bool LikeMatcher::scanFrom(const Entry* table, Entry output, std::string_view address, std::size_t at,
                           std::size_t state) const
{
    for (; at < address.size(); ++at) {
        const auto c = static_cast<unsigned char>(address[at]);
        if (c == 0)
            return false;  // LIKE reads an address only up to its first NUL
        const Entry next = table[state * classCount_ + classOf_[c]];
        if (next & output)
            return true;
        state = next;
    }
    return false;
}

template <typename Entry>
void LikeMatcher::scanEach(const Entry* table, Entry output, const std::string_view* addresses, std::size_t count,
                           bool* results) const
{
    // Four addresses at a time, one step of each in turn: each step waits for a table read, and
    // the four reads do not wait for one another.
    constexpr std::size_t kLanes = 4;
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const std::string_view* a = addresses + i;
        const std::size_t together = std::min({a[0].size(), a[1].size(), a[2].size(), a[3].size()});
        std::size_t state[kLanes] = {0, 0, 0, 0};
        std::size_t at = 0;
        bool stopped = false;
        for (; at < together; ++at) {
            Entry next[kLanes];
            bool nul = false;
            for (std::size_t k = 0; k < kLanes; ++k) {
                const auto c = static_cast<unsigned char>(a[k][at]);
                nul = nul || c == 0;
                next[k] = table[state[k] * classCount_ + classOf_[c]];
            }
            if (nul || ((next[0] | next[1] | next[2] | next[3]) & output)) {
                // A lane that found a word, or reached a NUL, ends here; the others go on alone.
                for (std::size_t k = 0; k < kLanes; ++k) {
                    if (a[k][at] == 0)
                        results[i + k] = false;
                    else if (next[k] & output)
                        results[i + k] = true;
                    else
                        results[i + k] = scanFrom(table, output, a[k], at + 1, next[k]);
                }
                stopped = true;
                break;
            }
            for (std::size_t k = 0; k < kLanes; ++k)
                state[k] = next[k];
        }
        if (!stopped)
            for (std::size_t k = 0; k < kLanes; ++k)
                results[i + k] = scanFrom(table, output, a[k], at, state[k]);
    }
    for (; i < count; ++i)
        results[i] = scanFrom(table, output, addresses[i], 0, 0);
}

} // namespace sweepora
