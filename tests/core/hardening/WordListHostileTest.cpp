// Word lists that once stopped the program, found by fuzzing the plist reader: each must give
// a list (or nothing), never an abort, and never a word that is empty or holds a NUL byte.
#include "core/adult/WordList.h"

#include <gtest/gtest.h>

#include <string>

namespace sweepora {
namespace {

using namespace std::string_literals;

struct HostileList {
    const char* name;
    std::string data;
    bool parses;
    WordList expected;
};

// A binary plist whose root array holds one ASCII string object with these bytes.
std::string binaryArrayOfOne(const std::string& text)
{
    std::string body = "bplist00"s + "\xa1\x01"s + static_cast<char>(0x50 | text.size()) + text;
    const char offsetTable = static_cast<char>(body.size());
    body += "\x08\x0a"s;  // offsets of the two objects
    std::string trailer(6, '\0');
    trailer += "\x01\x01"s;                      // offset and reference sizes
    trailer += std::string(7, '\0') + "\x02"s;   // two objects
    trailer += std::string(8, '\0');             // the root is object 0
    trailer += std::string(7, '\0') + offsetTable;
    return body + trailer;
}

class WordListHostileTest : public ::testing::TestWithParam<HostileList> {};

TEST_P(WordListHostileTest, GivesAListOrNothingAndNeverAborts)
{
    const auto& c = GetParam();
    const auto words = wordListFromPlist(c.data);
    ASSERT_EQ(words != nullptr, c.parses);
    if (words) {
        EXPECT_EQ(*words, c.expected);
        for (const auto& w : *words)
            EXPECT_FALSE(w.empty() || w.find('\0') != std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordListHostileTest,
    ::testing::Values(
        // libplist's plist_get_string_val asserts on a string holding a raw NUL: the reader
        // aborted the whole program on such a list.
        HostileList{"XmlStringWithARawNul",
                    "<plist version=\"1.0\"><array><string>a\0b</string><string>ok</string></array></plist>"s, true,
                    {"ok"}},
        HostileList{"XmlStringThatIsOnlyANul", "<plist version=\"1.0\"><array><string>\0</string></array></plist>"s,
                    true, {}},
        // The binary reader stops a string at its NUL itself.
        HostileList{"BinaryStringWithANul", binaryArrayOfOne("a\0b"s), true, {"a"}},
        HostileList{"BinaryStringOfOneWord", binaryArrayOfOne("porn"), true, {"porn"}},
        HostileList{"XmlNulEntity", "<plist version=\"1.0\"><array><string>a&#0;b</string></array></plist>"s, false,
                    {}},
        HostileList{"TruncatedBinary", binaryArrayOfOne("porn").substr(0, 20), false, {}},
        HostileList{"DictionaryRoot", "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>"s,
                    false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sweepora
