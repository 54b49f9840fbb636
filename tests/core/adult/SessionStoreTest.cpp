/*
 * Checks the removal of matching pages from Firefox session files at three levels. First, JSON
 * text goes to withoutMatchingEntries with a plain predicate, and the result is compared with the
 * expected session. Next, the mozLz4 container is encoded, decoded and damaged without touching
 * the disk. Last, encoded files are written into a temporary profile and cleanSessionStoreFile
 * works on them through a PosixFileManager. At that level the returned outcome is checked together
 * with a snapshot of the profile folder, so a file replaced by one with equal bytes still shows up
 * as a change.
 */
#include "core/adult/SessionStore.h"
#include "core/model/JsonText.h"
#include "core/platform/PosixFileManager.h"
#include "support/LockedFolder.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

bool hasXxx(std::string_view url)
{
    return url.find("xxx") != std::string_view::npos;
}

std::string fixtureText()
{
    // The macro has to expand to a string literal, because the path is formed by joining adjacent
    // literals. The text is plain JSON; tests that need a session file pass it through
    // encodeMozLz4 first.
    return test::readAll(SWEEPORA_PROFILE_FIXTURES "/firefox-sessionstore.json");
}

// Builds the encoded referrer for the cases below. Bytes are shifted into a bit buffer and leave
// it six bits at a time. The single byte "a" (0x61) gives 24, then the two bits left over are
// padded to 16, so the result is "YQ==".
std::string base64(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    // The unsigned loop variable matters: a byte of 0x80 or more held in a signed char would be
    // sign-extended and set bits above its own eight.
    for (const unsigned char c : bytes) {
        bits = (bits << 8) | c;
        // Between bytes, count holds the 0, 2 or 4 bits not yet written, so it reaches 12 at most
        // here. Older bits stay in the buffer above them and are cut off by the mask.
        for (count += 8; count >= 6; count -= 6)
            out.push_back(alphabet[(bits >> (count - 6)) & 63]);
    }
    // Two or four bits remain when the length is not a multiple of three. They go to the top of a
    // last group of six, with zeros below.
    if (count > 0)
        out.push_back(alphabet[(bits << (6 - count)) & 63]);
    // Padding fills the last group of four. The 23 bytes of the referrer below give 31 characters
    // and one "=".
    while (out.size() % 4 != 0)
        out.push_back('=');
    return out;
}

// Table of whole sessions before and after. Both "index" and "selected" count from one, so taking
// out an earlier item must lower them: with entries a, xxx, b and index 3, b is still current at
// index 2. When the current entry itself goes, index 2 becomes 1 and points to a.
TEST(SessionStore, TakesOutMatchingEntriesAndKeepsPositionsValid)
{
    // The explicit length of 23 is needed because the data starts with a zero byte; without it the
    // string would be empty. Once encoded, the matching address can't be seen in the JSON text, so
    // the case passes only if the referrer is decoded before it is tested.
    const std::string referrer = base64(std::string("\x00\x00\x00\x12http://xxx.test/a\x00\x01", 23));
    const struct {
        const char* why;
        std::string before;
        std::optional<std::string> after;  // nothing: the text is left as it is
    } cases[] = {
        {"an open tab's matching entry among others; the index stays on its entry",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a"},{"url":"xxx"},{"url":"b"}],"index":3}]}]})",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a"},{"url":"b"}],"index":2}]}]})"},
        {"the current entry goes; the index moves to the one before",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a"},{"url":"xxx"},{"url":"b"}],"index":2}]}]})",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a"},{"url":"b"}],"index":1}]}]})"},
        {"a tab whose only entry matches goes; the window's selection follows",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a"}]},{"entries":[{"url":"xxx"}]},{"entries":[{"url":"b"}]}],"selected":3}]})",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a"}]},{"entries":[{"url":"b"}]}],"selected":2}]})"},
        {"a closed tab with a matching entry goes",
         R"({"windows":[{"tabs":[],"_closedTabs":[{"state":{"entries":[{"url":"c"},{"url":"xxx"}]}},{"state":{"entries":[{"url":"d"}]}}]}]})",
         R"({"windows":[{"tabs":[],"_closedTabs":[{"state":{"entries":[{"url":"d"}]}}]}]})"},
        {"a closed window left without tabs goes, another keeps what does not match",
         R"({"windows":[],"_closedWindows":[{"tabs":[{"entries":[{"url":"xxx"}]}]},{"tabs":[{"entries":[{"url":"a"},{"url":"xxx"}],"index":2}]}]})",
         R"({"windows":[],"_closedWindows":[{"tabs":[{"entries":[{"url":"a"}],"index":1}]}]})"},
        {"an open window left without tabs goes; the selected window follows",
         R"({"windows":[{"tabs":[{"entries":[{"url":"xxx"}]}]},{"tabs":[{"entries":[{"url":"a"}]}]}],"selectedWindow":2})",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a"}]}]}],"selectedWindow":1})"},
        {"children entries, nested",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a","children":[{"url":"xxx-frame"},{"url":"ad","children":[{"url":"xxx"}]}]}]}]}]})",
         R"({"windows":[{"tabs":[{"entries":[{"url":"a","children":[{"url":"ad"}]}]}]}]})"},
        {"a kept entry loses the principal and the referrer that name a matching page",
         R"({"windows":[{"tabs":[{"entries":[{"url":"news","title":"News","triggeringPrincipal_base64":"{\"1\":{\"0\":\"http://xxx.test/\"}}","referrerInfo":")" +
             referrer + R"("}]}]}]})",
         R"({"windows":[{"tabs":[{"entries":[{"url":"news","title":"News"}]}]}]})"},
        {"nothing matches", R"({"windows":[{"tabs":[{"entries":[{"url":"a"}],"index":1}]}],"_closedWindows":[]})",
         std::nullopt},
        {"no windows at all", R"({"version":["sessionrestore",1]})", std::nullopt},
        {"an array", R"([{"windows":[{"tabs":[{"entries":[{"url":"xxx"}]}]}]}])", std::nullopt},
        {"not JSON", R"({"windows":[{"tabs":[{"entries":[{"url":"xxx"})", std::nullopt},
    };
    for (const auto& c : cases) {
        // An empty result covers both a session with nothing to take out and text that can't be
        // handled, such as an array or broken JSON. A caller can't tell the two apart from this
        // value.
        const auto after = withoutMatchingEntries(c.before, hasXxx);
        // This has to be an ASSERT that comes before the comparison: it guarantees that c.after
        // holds a value whenever after does, so both can be dereferenced below.
        ASSERT_EQ(after.has_value(), c.after.has_value()) << c.why;
        if (after) {
            // Parsed values are compared, not text, so a difference in white space alone does not
            // fail a case.
            EXPECT_EQ(*parseJson(*after), *parseJson(*c.after)) << c.why;
        }
    }
}

// Runs the filter on a session of a size where repeated copying or rescanning would be felt. No
// time limit is set here; the checks are on the result.
TEST(SessionStore, FiftyMegabytesOfTabs)
{
    std::string json = R"({"windows":[{"tabs":[)";
    const std::string padding(1000, 'p');
    int tabs = 0;
    // Each round adds a little over 2,000 bytes, so the loop ends after roughly 25,000 tabs.
    // Odd-numbered tabs get a matching second entry that is also the current one; even-numbered
    // tabs have no match.
    while (json.size() < (50u << 20)) {
        json += (tabs ? "," : "") + std::string(R"({"entries":[{"url":"https://a.test/)") + padding +
                R"("},{"url":"https://)" + (tabs % 2 ? "xxx" : "b") + ".test/" + padding + R"("}],"index":2})";
        ++tabs;
    }
    json += "]}]}";
    const auto after = withoutMatchingEntries(json, hasXxx);
    ASSERT_TRUE(after);
    const auto session = parseJsonObject(*after);
    ASSERT_TRUE(session);
    const auto& kept = (*session)["windows"][0]["tabs"];
    // Every tab keeps at least its first entry, so none may disappear. Tab 1 is the first one with
    // a match: its two entries become one and its index goes from 2 to 1.
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(tabs));
    EXPECT_EQ(kept[1]["entries"].size(), 1u);
    EXPECT_EQ(kept[1]["index"], 1);
    EXPECT_EQ(after->find("xxx"), std::string::npos);
}

// Decoding must give back exactly the bytes that were encoded, including for empty text, where an
// empty string has to be told apart from a failed decode.
TEST(SessionStore, EncodeAndDecodeRoundTrip)
{
    std::string mixed;
    for (int i = 0; i < 300000; ++i)
        mixed.push_back(static_cast<char>((i * 7919) ^ (i >> 3)));
    for (const std::string& text : {std::string(), std::string("{}"), fixtureText(), mixed}) {
        const std::string encoded = encodeMozLz4(text);
        // The length is passed because the eighth byte of the magic is a zero, which a plain
        // literal would drop from the comparison.
        ASSERT_EQ(encoded.substr(0, 8), std::string("mozLz40\0", 8));
        EXPECT_EQ(decodeMozLz4(encoded), text) << text.size() << " bytes";
    }
}

// One session file made unreadable in one way.
std::string withByte(std::string bytes, std::size_t at, char value)
{
    // The string is taken by value, so the caller's good file stays intact for the next case. The
    // position must be below the size, since operator[] does not check it.
    bytes[at] = value;
    return bytes;
}

// Each case breaks one part of a file that is otherwise valid. The header is 12 bytes: eight of
// magic, then the unpacked size in four bytes with the lowest first. That is why the cases change
// byte 8 to be off by one and cut at 12 to leave no block.
TEST(SessionStore, DecodingRefusesMalformedFiles)
{
    const std::string good = encodeMozLz4(fixtureText());
    std::string overCap = good;
    // Byte 11 is the highest byte of the size, so the announced size becomes at least 0x7f000000,
    // or 2,130,706,432 bytes, whatever the lower three bytes hold.
    overCap[11] = 0x7f;  // 2 GiB announced
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"wrong magic", withByte(good, 3, 'X')},
        {"size field one too big", withByte(good, 8, static_cast<char>(good[8] + 1))},
        {"size field one too small", withByte(good, 8, static_cast<char>(good[8] - 1))},
        {"size over the cap", overCap},
        {"truncated block", good.substr(0, good.size() - 10)},
        {"header only", good.substr(0, 12)},
        {"trailing bytes after the block", good + "junk"},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodeMozLz4(c.bytes)) << c.why;
}

// Uses lstat, so a link gives its own inode and not that of its target. A path that can't be
// examined gives 0.
ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Every entry below a folder: its relative path, and a file's bytes or what else it is.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    // The map sorts by relative path, so two snapshots compare equal whatever order the folder is
    // listed in.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const auto name = fs::relative(e.path(), folder).string();
        // Links have to be tested first, because is_directory follows them and would report a link
        // to a folder as a folder. The iterator does not descend into linked folders by default,
        // so their contents are recorded under the real path alone.
        if (e.is_symlink())
            out[name] = "link to " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            out[name] = "folder";
        else  // a file put in place anew has another inode, even with the same bytes
            out[name] = test::readAll(e.path().string()) + " #" + std::to_string(fs::status(e.path()).type() ==
                                                                                       fs::file_type::regular
                                                                                   ? inodeOf(e.path().string())
                                                                                   : 0);
    }
    return out;
}

// Supplies a temporary volume with one Firefox profile. The order of the members matters: profile
// is created through v, and path is built from profile.
class SessionStoreFile : public ::testing::Test {
protected:
    SessionStoreFile() { v.grantHome(files); }

    test::TempVolume v;
    PosixFileManager files;
    const LikeMatcher matcher{WordList{"xxx"}};
    const std::string profile = v.mkdir("Library/Application Support/Firefox/Profiles/test.default-release");
    const std::string path = profile + "/sessionstore.jsonlz4";
};

// Each file must be refused with the expected outcome and left untouched. In the two link cases
// the file behind the link is a valid session, so the link itself is the reason for the refusal.
TEST_F(SessionStoreFile, HostileFilesAreSkippedAndLeftAsTheyWere)
{
    const std::string good = encodeMozLz4(fixtureText());
    const struct {
        const char* why;
        // Gets the path of the default target. The case with the linked folder ignores it, plants
        // its own files and names them in target.
        std::function<void(const std::string& path)> plant;
        HistoryOutcome expected;
        std::string target = "sessionstore.jsonlz4";
    } cases[] = {
        {"wrong magic", [&](auto& p) { v.write(p, withByte(good, 0, 'n')); }, HistoryOutcome::NotADatabase},
        {"size field wrong", [&](auto& p) { v.write(p, withByte(good, 9, static_cast<char>(good[9] + 1))); },
         HistoryOutcome::NotADatabase},
        {"truncated LZ4", [&](auto& p) { v.write(p, good.substr(0, good.size() / 2)); }, HistoryOutcome::NotADatabase},
        {"JSON that is not an object", [&](auto& p) { v.write(p, encodeMozLz4(R"(["http://xxx.test/"])")); },
         HistoryOutcome::NotADatabase},
        {"a folder in its place", [&](auto& p) { v.write(p + "/inside", good); }, HistoryOutcome::NotADatabase},
        {"a link in its place",
         [&](auto& p) {
             v.write(profile + "/elsewhere.jsonlz4", good);
             fs::create_symlink("elsewhere.jsonlz4", p);
         },
         HistoryOutcome::NotADatabase},
        {"a folder on the way that is a link",
         [&](auto&) {
             v.write(profile + "/real/sessionstore.jsonlz4", good);
             fs::create_symlink("real", profile + "/sessionstore-backups");
         },
         HistoryOutcome::ThroughLink, "sessionstore-backups/sessionstore.jsonlz4"},
    };
    for (const auto& c : cases) {
        // The profile is emptied before each case, or a link or folder planted by one case would
        // still be in the way of the next.
        fs::remove_all(profile);
        fs::create_directories(profile);
        c.plant(path);
        // Taken after planting, so the comparison covers the planted links and their targets as
        // well as the file that was named.
        const auto before = snapshot(profile);
        EXPECT_EQ(cleanSessionStoreFile(files, profile + "/" + c.target, matcher), c.expected) << c.why;
        EXPECT_EQ(snapshot(profile), before) << c.why;
    }
}

TEST_F(SessionStoreFile, AReadOnlyFolderIsSkipped)
{
    v.write(path, encodeMozLz4(fixtureText()));
    // The session file is written before the lock, as it could not be created afterwards. The lock
    // is a named variable so that it lasts until the second snapshot; a temporary would end with
    // its own statement.
    test::LockedFolder lock(profile);
    if (!lock.locked())
        GTEST_SKIP() << "this file system cannot lock a folder for root";
    const auto before = snapshot(profile);
    EXPECT_EQ(cleanSessionStoreFile(files, path, matcher), HistoryOutcome::ReadOnly);
    EXPECT_EQ(snapshot(profile), before);
}

TEST_F(SessionStoreFile, RealFirefoxSessionLosesTheMatchingPagesAndKeepsTheOthers)
{
    const std::string encoded = encodeMozLz4(fixtureText());
    // The order counts, because the list is compared as a vector: the file in the profile itself
    // comes first, then the backups by name. The upgrade file shows that a suffix after the
    // extension is accepted.
    const std::vector<std::string> names = {"sessionstore.jsonlz4", "sessionstore-backups/previous.jsonlz4",
                                            "sessionstore-backups/recovery.baklz4",
                                            "sessionstore-backups/recovery.jsonlz4",
                                            "sessionstore-backups/upgrade.jsonlz4-20250101000000"};
    std::vector<std::string> expected;
    for (const auto& name : names)
        expected.push_back(v.write(profile + "/" + name, encoded));
    // Lies beside the backups and must not be listed as a session file.
    v.write(profile + "/sessionstore-backups/notes.txt", "not a session file");
    EXPECT_EQ(sessionStoreFilesOf(files, profile), expected);

    for (const auto& file : expected) {
        EXPECT_EQ(cleanSessionStoreFile(files, file, matcher), HistoryOutcome::Done) << file;
        const auto text = decodeMozLz4(test::readAll(file));
        ASSERT_TRUE(text) << file;
        const auto session = parseJsonObject(*text);
        ASSERT_TRUE(session);
        // Filtering the cleaned text again with the same matcher must find nothing. The view is
        // copied into a string because matches takes a C string and a view need not end in a zero
        // byte.
        EXPECT_FALSE(withoutMatchingEntries(*text, [&](std::string_view url) {
            return matcher.matches(std::string(url).c_str());
        })) << "nothing left to take out";
        EXPECT_EQ(text->find("xxx"), std::string::npos);
        const auto& tab = (*session)["windows"][0]["tabs"][0];
        std::vector<std::string> urls;
        for (const auto& entry : tab["entries"])
            urls.push_back(entry["url"]);
        EXPECT_EQ(urls, (std::vector<std::string>{"http://127.0.0.1:48123/index.html",
                                                  "http://127.0.0.1:48123/news.html",
                                                  "http://127.0.0.1:48123/bookmarked.html"}));
        // Positions count from one, so 3 is the last of the three entries that remain.
        EXPECT_EQ(tab["index"], 3);
    }
    // Nothing was left beside the files, and a second clean rewrites nothing.
    const auto after = snapshot(profile);
    // Five session files plus two makes seven entries; a temporary file left behind would be an
    // eighth.
    EXPECT_EQ(after.size(), names.size() + 2);  // the backups folder and notes.txt
    // Done is also the outcome when there is nothing to remove. The snapshot below tells the
    // difference: its inode numbers would change if a file were replaced.
    for (const auto& file : expected)
        EXPECT_EQ(cleanSessionStoreFile(files, file, matcher), HistoryOutcome::Done);
    EXPECT_EQ(snapshot(profile), after);
}

} // namespace
} // namespace sweepora
