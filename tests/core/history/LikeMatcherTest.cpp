/*
 * Holds LikeMatcher to the answers SQLite itself gives. Random word lists and addresses go to both
 * a prepared LIKE query and the matcher, first one address at a time and then as a batch, and the
 * results must be equal. Hand-picked cases then cover overlapping words, null, empty lists and the
 * pattern length limit.
 */
#include "core/history/LikeMatcher.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace sweepora {
namespace {

// SQLite's own answer for `address LIKE '%' || word || '%'`, both bound as text of exactly
// their bytes, for any word of the list.
class SqlLike {
public:
    SqlLike()
    {
        sqlite3_open(":memory:", &db_);
        // The numbers tie bind index 1 to the word and 2 to the address, although ?2 comes first
        // in the text.
        sqlite3_prepare_v2(db_, "SELECT ?2 LIKE '%' || ?1 || '%'", -1, &stmt_, nullptr);
    }
    ~SqlLike()
    {
        // The statement goes first, because sqlite3_close refuses a connection that still has one.
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    bool anyMatches(const WordList& words, const std::string& address)
    {
        for (const auto& w : words) {
            // SQLite rejects new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(stmt_);
            sqlite3_bind_text(stmt_, 1, w.data(), static_cast<int>(w.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt_, 2, address.data(), static_cast<int>(address.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt_) == SQLITE_ROW && sqlite3_column_int(stmt_, 0) == 1)
                return true;
        }
        return false;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

TEST(LikeMatcher, AgreesWithSqliteLikeOnRandomWordsAndAddresses)
{
    // The NUL is built with a length, since the literal "\0" would give an empty string.
    const std::vector<std::string> pieces = {"a", "b", "c", "A", "B", "ab", "bA", "%", "_", "\xc3\xa9", "\xc3\x89",
                                             "\xff", "\xc3", "\x80", "\xe2\x82", std::string(1, '\0'), "/", "."};
    std::mt19937 rng(20261218);
    auto pick = [&](int maxCount) {
        std::string s;
        const int n = std::uniform_int_distribution<int>(0, maxCount)(rng);
        for (int i = 0; i < n; ++i)
            s += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
        return s;
    };
    SqlLike sql;
    int matched = 0;
    for (int trial = 0; trial < 400; ++trial) {
        WordList words;
        const int count = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int i = 0; i < count; ++i)
            words.push_back(pick(4));
        const LikeMatcher matcher(words);
        std::vector<std::string> addresses;
        std::vector<bool> expected;
        for (int i = 0; i < 60; ++i) {
            addresses.push_back(pick(10));
            expected.push_back(sql.anyMatches(words, addresses.back()));
            matched += expected.back();
            ASSERT_EQ(matcher.matches(addresses.back().c_str()), expected.back()) << "trial " << trial << " address " << i;
        }
        // Many at once, read up to their first NUL as LIKE reads them, give the same answers.
        const std::vector<std::string_view> views(addresses.begin(), addresses.end());
        // A plain array, because vector<bool> has no bool pointer to hand over; its 60 matches the
        // address loop.
        bool results[60] = {};
        matcher.matchEach(views.data(), views.size(), results);
        for (std::size_t i = 0; i < views.size(); ++i)
            ASSERT_EQ(results[i], expected[i]) << "trial " << trial << " address " << i << " with the others";
    }
    EXPECT_GT(matched, 1000) << "the cases should match often enough to say something";
}

TEST(LikeMatcher, OverlappingPlainWordsAndNulls)
{
    // Words that are prefixes and suffixes of each other exercise the automaton's failure links.
    const LikeMatcher matcher(WordList{"hers", "his", "she", "he", "xxxy"});
    // For "xxxxy" the fourth x must fall back to "xxx" rather than to the start, or the y would
    // complete nothing.
    for (const auto& [address, expected] : std::vector<std::pair<const char*, bool>>{
             {"ushers", true}, {"aHIs", true}, {"xxxxy", true}, {"xxxx", false}, {"hs", false}, {"", false}}) {
        EXPECT_EQ(matcher.matches(address), expected) << address;
    }
    EXPECT_FALSE(matcher.matches(nullptr)) << "an SQL NULL never matches";
    EXPECT_TRUE(LikeMatcher(WordList{}).empty());
    EXPECT_FALSE(LikeMatcher(WordList{"%"}).empty());
}

TEST(LikeMatcher, AWordTooLongForLikeMatchesNothing)
{
    const std::string word(60, 'a');
    // The pattern is 60 + 2 = 62 bytes: within 100, but over 61. A limit of 61 would still admit
    // the bare word, so the two percent signs must be counted.
    EXPECT_TRUE(LikeMatcher(WordList{word}, 100).matches(std::string(70, 'a').c_str()));
    EXPECT_FALSE(LikeMatcher(WordList{word}, 61).matches(std::string(70, 'a').c_str()))
        << "the query's pattern ('%' + word + '%') would be refused";
}

} // namespace
} // namespace sweepora
