/*
 * Checks how browser session files lose the pages that match a word, at three levels that build on
 * one another. The first tests hand JSON text to withoutMatchingEntries and compare what is left;
 * the next ones pack and unpack the compressed container with encodeMozLz4 and decodeMozLz4; the
 * fixture tests then plant real files in a profile folder and run cleanSessionStoreFile or
 * previewSessionStoreFile on them. Cases of refusal take a snapshot of the folder first and
 * compare it after, so a file that is refused must also stay as it was, down to its inode.
 */
#include "core/history/SessionStore.h"
#include "core/model/JsonText.h"
#include "core/files/PosixFileManager.h"
#include "support/LockedFolder.h"
#include "support/SessionBomb.h"
#include "support/TempVolume.h"
#include "support/WithinMemory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

// A plain substring test, so the tests on JSON text do not depend on LikeMatcher; the tests on
// files use the real matcher.
bool hasXxx(std::string_view url)
{
    return url.find("xxx") != std::string_view::npos;
}

std::string fixtureText()
{
    return test::readAll(SWEEPORA_PROFILE_FIXTURES "/firefox-sessionstore.json");
}

// Encodes with a running bit buffer: each byte adds eight bits at the low end, and six are taken
// off the top while there are enough. The single byte 0x4D gives 19 (T) with two bits left over,
// then 16 (Q), then padding: "TQ==".
std::string base64(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    // Read as unsigned, because a byte over 0x7F in a signed char would be widened with ones and
    // spoil the bits already gathered.
    for (const unsigned char c : bytes) {
        bits = (bits << 8) | c;
        // At most five bits are left from the byte before, so count never passes 13; older bits
        // that stay in the buffer are masked off by the 63.
        for (count += 8; count >= 6; count -= 6)
            out.push_back(alphabet[(bits >> (count - 6)) & 63]);
    }
    // The two or four bits left over are moved up to fill a group of six, with zeros below them.
    if (count > 0)
        out.push_back(alphabet[(bits << (6 - count)) & 63]);
    while (out.size() % 4 != 0)
        out.push_back('=');
    return out;
}

TEST(SessionStore, TakesOutMatchingEntriesAndKeepsPositionsValid)
{
    // The length is given because the first byte is zero and a string built from the bare literal
    // would be empty: 4 bytes, 17 of address and 2 more make 23. Once in base64 the address no
    // longer shows as "xxx", so the case that uses it passes only if the field is decoded before
    // matching.
    const std::string referrer = base64(std::string("\x00\x00\x00\x12http://xxx.test/a\x00\x01", 23));
    // Positions count from 1: with a, xxx, b and index 3 the current entry is b, which becomes
    // number 2 once xxx is out. An open tab loses just the matching entry, while a closed tab goes
    // as a whole even if its other entries do not match. The last cases expect no value, both for
    // a session with nothing to take out and for text that is not a session object.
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
        const auto after = withoutMatchingEntries(c.before, hasXxx);
        // Fatal on purpose: past this point one of the two optionals could be empty when the lines
        // below read it.
        ASSERT_EQ(after.has_value(), c.after.has_value()) << c.why;
        if (after) {
            // Both sides are parsed first, so a difference in spacing alone does not count as a
            // failure.
            EXPECT_EQ(*parseJson(*after), *parseJson(*c.after)) << c.why;
        }
    }
}

// The same removal on a large session. Tabs with odd numbers have a matching second entry and a
// first entry that stays, so no tab disappears and the count can be checked exactly.
TEST(SessionStore, FiftyMegabytesOfTabs)
{
    std::string json = R"({"windows":[{"tabs":[)";
    const std::string padding(1000, 'p');
    int tabs = 0;
    // A tab takes a little over 2,000 bytes, so the loop makes about 25,000 of them before the
    // text reaches 52,428,800 bytes.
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
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(tabs));
    // Tab 1 is the first with an odd number: its second entry, the current one, is taken out, so
    // its index must fall from 2 to 1.
    EXPECT_EQ(kept[1]["entries"].size(), 1u);
    EXPECT_EQ(kept[1]["index"], 1);
    // The padding is made of p, so an "xxx" found here could only come from an address that was
    // left in.
    EXPECT_EQ(after->find("xxx"), std::string::npos);
}

TEST(SessionStore, EncodeAndDecodeRoundTrip)
{
    std::string mixed;
    for (int i = 0; i < 300000; ++i)
        mixed.push_back(static_cast<char>((i * 7919) ^ (i >> 3)));
    // The container carries plain bytes and must not care what they mean, so an empty text and one
    // that is not JSON have to come back unchanged as well.
    for (const std::string& text : {std::string(), std::string("{}"), fixtureText(), mixed}) {
        const std::string encoded = encodeMozLz4(text);
        // The magic ends in a zero byte, which is part of its eight; without the explicit length
        // the expected string would stop at seven.
        ASSERT_EQ(encoded.substr(0, 8), std::string("mozLz40\0", 8));
        EXPECT_EQ(decodeMozLz4(encoded), text) << text.size() << " bytes";
    }
}

// One session file made unreadable in one way.
std::string withByte(std::string bytes, std::size_t at, char value)
{
    // Changes its own copy, so the caller's good file can serve the next case. The position is not
    // checked and must lie inside the bytes.
    bytes[at] = value;
    return bytes;
}

TEST(SessionStore, DecodingRefusesMalformedFiles)
{
    // The layout the cases rely on is eight bytes of magic, four bytes of size with the lowest
    // first, then the block from byte 12. That is why byte 8 shifts the size by one and byte 11
    // makes it huge.
    const std::string good = encodeMozLz4(fixtureText());
    std::string overCap = good;
    overCap[11] = 0x7f;  // 2 GiB announced
    // The announced size has to pass two limits. 256 MiB and 75,000,000 bytes are over the cap of
    // 64 MiB; 60 MiB is under it, but at 255 bytes out for one byte in it would need a block of
    // about 247,000 bytes, far more than 400 equal letters compress to.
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
        {"256 MiB announced by a file of 150 bytes", test::mozLz4Of(std::string(400, 'a'), 256u << 20)},
        {"60 MiB announced: under the cap, over 255 times its block", test::mozLz4Of(std::string(400, 'a'), 60u << 20)},
        {"75 MB of a decompression bomb, over the cap", test::mozLz4Of(test::bombText(75'000'000))},
    };
    for (const auto& c : cases) {
        std::string why;
        // The local why is filled by the decoder, while c.why names the case; a refusal without a
        // reason fails as well.
        EXPECT_FALSE(decodeMozLz4(c.bytes, &why)) << c.why;
        EXPECT_FALSE(why.empty()) << c.why;
    }
}

ino_t inodeOf(const std::string& path)
{
    // lstat looks at the name itself, so a link would give its own inode and not that of its
    // target. Zero stands for a file that could not be examined.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Every entry below a folder: its relative path, and a digest of a file's bytes or what else it is.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    // Sorted by relative path, so two snapshots compare equal whatever order the file system lists
    // the entries in.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const auto name = fs::relative(e.path(), folder).string();
        // Links are tested first because is_directory follows them: a link to a folder would
        // otherwise be noted as a folder, and swapping one for the other would go unseen.
        if (e.is_symlink())
            out[name] = "link to " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            out[name] = "folder";
        else  // by digest, never printed whole; a file put in place anew has another inode
            out[name] = std::to_string(std::hash<std::string>{}(test::readAll(e.path().string()))) + " #" +
                        std::to_string(fs::status(e.path()).type() == fs::file_type::regular ? inodeOf(e.path().string())
                                                                                             : 0);
    }
    return out;
}

// Gives each test a fresh profile folder and the path of its main session file. Members are built
// in the order they are declared, and profile and path have initialisers that use members above
// them, so they cannot be moved up.
class SessionStoreFile : public ::testing::Test {
protected:
    SessionStoreFile() { v.grantHome(files); }

    test::TempVolume v;
    PosixFileManager files;
    const LikeMatcher matcher{WordList{"xxx"}};
    const std::string profile = v.mkdir("Library/Application Support/Firefox/Profiles/test.default-release");
    const std::string path = profile + "/sessionstore.jsonlz4";
};

TEST_F(SessionStoreFile, HostileFilesAreSkippedAndLeftAsTheyWere)
{
    const std::string good = encodeMozLz4(fixtureText());
    // NotADatabase is the expected outcome for whatever cannot be read as a session, be it the
    // container, the JSON or a folder with the file's name. Links and second names have outcomes
    // of their own, since there the content is good and only the way it is stored stands against
    // it.
    const struct {
        const char* why;
        std::function<void(const std::string& path)> plant;
        HistoryOutcome expected;
        // Where the file to clean lies inside the profile; only the case with a linked folder
        // needs another place.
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
             // The link leads to a well-formed session with matching pages, so following it would
             // change this file and the snapshot would show it.
             v.write(profile + "/elsewhere.jsonlz4", good);
             fs::create_symlink("elsewhere.jsonlz4", p);
         },
         HistoryOutcome::ThroughLink},
        {"JSON that does not parse", [&](auto& p) { v.write(p, encodeMozLz4(R"({"windows":[{"tabs":[)")); },
         HistoryOutcome::NotADatabase},
        {"JSON nested deeper than 256",
         [&](auto& p) { v.write(p, encodeMozLz4(R"({"windows":)" + std::string(300, '[') + std::string(300, ']') + "}")); },
         HistoryOutcome::NotADatabase},
        {"a file with a second name beside it",
         [&](auto& p) {
             v.write(p, good);
             // Both names share one inode. Putting a new file under the first name would leave the
             // old pages readable under the second.
             fs::create_hard_link(p, profile + "/other-name.jsonlz4");
         },
         HistoryOutcome::HasOtherNames},
        {"a folder on the way that is a link",
         [&](auto&) {
             // The session file itself is an ordinary one here; just its parent folder is a link,
             // so looking at the last part of the path alone would not notice.
             v.write(profile + "/real/sessionstore.jsonlz4", good);
             fs::create_symlink("real", profile + "/sessionstore-backups");
         },
         HistoryOutcome::ThroughLink, "sessionstore-backups/sessionstore.jsonlz4"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty profile, because a link or folder left by the case before
        // would get in the way of planting the next file.
        fs::remove_all(profile);
        fs::create_directories(profile);
        c.plant(path);
        const auto before = snapshot(profile);
        std::string why;
        EXPECT_EQ(cleanSessionStoreFile(files, profile + "/" + c.target, matcher, &why), c.expected) << c.why;
        EXPECT_FALSE(why.empty()) << c.why << ": a file left is said why";
        EXPECT_EQ(snapshot(profile), before) << c.why;
        // Starts as true so that the check below proves the preview sets it to false, even when it
        // refuses the file.
        bool changes = true;
        EXPECT_EQ(previewSessionStoreFile(files, profile + "/" + c.target, matcher, changes), c.expected) << c.why;
        EXPECT_FALSE(changes) << c.why;
    }
}

// A session of `bytes` of open tabs with long addresses, one in two of the list: what a browser
// with many tabs writes, nothing hostile in it.
std::string bigSession(std::size_t bytes)
{
    // The loop stops at the first tab that reaches the wanted size, so the result runs over by up
    // to about one tab. At some 1,050 bytes a tab, 40,000,000 bytes take about 38,000 tabs.
    std::string json = R"({"windows":[{"tabs":[)";
    const std::string padding(1000, 'p');
    for (int tabs = 0; json.size() < bytes; ++tabs)
        json += (tabs ? "," : "") + std::string(R"({"entries":[{"url":"https://)") + (tabs % 2 ? "xxx" : "a") +
                ".test/" + padding + R"("}],"index":1})";
    return json + "]}]}";
}

// What the adversary sent: files whose header lies, bombs that decode to far more than they
// weigh, and a real session larger than the memory there is. Each is read with only a little
// memory to spare: it is refused, or given up, and the process goes on.
TEST_F(SessionStoreFile, LyingHeadersAndBombsAreRefusedWithinBoundedMemory)
{
    if (!test::kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitizer build cannot run under an address-space ceiling";
    constexpr std::uint64_t MiB = 1u << 20;
    // The first two cases leave less room than the header announces, so reserving the announced
    // size would fail for memory and not give the expected reason. The 60 MiB bomb fits the cap
    // but unpacks to some twenty million tiny objects, so it must be refused for what parsing
    // would need. The 40 MB session is valid, hence OutOfMemory and not NotADatabase.
    const struct {
        const char* why;
        // A function and not a string, so the large inputs are made one at a time, when their case
        // runs.
        std::function<std::string()> bytes;
        std::uint64_t headroom;
        HistoryOutcome expected;
        // Part of the message that must come back; it tells apart refusals that share the outcome
        // NotADatabase.
        const char* reason;
    } cases[] = {
        {"a file of 150 bytes announcing 256 MiB", [] { return test::mozLz4Of(std::string(400, 'a'), 256u << 20); },
         48 * MiB, HistoryOutcome::NotADatabase, "announces 268435456 bytes"},
        {"a file of 150 bytes announcing 60 MiB", [] { return test::mozLz4Of(std::string(400, 'a'), 60u << 20); },
         48 * MiB, HistoryOutcome::NotADatabase, "compressed bytes can hold"},
        {"a bomb of 75 MB of {},", [] { return test::mozLz4Of(test::bombText(75'000'000)); }, 48 * MiB,
         HistoryOutcome::NotADatabase, "over the 64 MiB"},
        {"a bomb of 60 MiB of {}, under the size cap", [] { return test::mozLz4Of(test::bombText(60 * MiB)); },
         128 * MiB, HistoryOutcome::NotADatabase, "MiB of memory to read"},
        {"a real session of 40 MB, with 16 MiB to spare", [] { return encodeMozLz4(bigSession(40'000'000)); },
         16 * MiB, HistoryOutcome::OutOfMemory, "ran out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The bytes are a temporary, gone before the limited run starts, so they do not count as
        // memory the cleaner is using.
        v.write(path, c.bytes());
        const auto before = snapshot(profile);
        const auto end = test::runWithinMemory(c.headroom, [&] {
            std::string why;
            const HistoryOutcome outcome = cleanSessionStoreFile(files, path, matcher, &why);
            // The result comes back as a bare number: 0 for the right outcome with the right
            // reason, otherwise the outcome plus one, so that an outcome numbered 0 cannot pass
            // for success.
            return outcome == c.expected && why.find(c.reason) != std::string::npos ? 0 : 1 + static_cast<int>(outcome);
        });
        EXPECT_TRUE(end.exited) << "the clean of one session file ended the process";
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(snapshot(profile), before);
    }
}

TEST_F(SessionStoreFile, AReadOnlyFolderIsSkipped)
{
    v.write(path, encodeMozLz4(fixtureText()));
    // Taken after the file is written, since a locked folder accepts no new file, and held to the
    // end of the test so that both the clean and the last snapshot happen under it.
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
    // The order matters, because the list found is compared as a vector: the main file first, then
    // the backups by name. The upgrade file's name goes on after "jsonlz4", so a search by file
    // ending would miss it.
    const std::vector<std::string> names = {"sessionstore.jsonlz4", "sessionstore-backups/previous.jsonlz4",
                                            "sessionstore-backups/recovery.baklz4",
                                            "sessionstore-backups/recovery.jsonlz4",
                                            "sessionstore-backups/upgrade.jsonlz4-20250101000000"};
    std::vector<std::string> expected;
    for (const auto& name : names)
        expected.push_back(v.write(profile + "/" + name, encoded));
    // Lies among the backups but must not be listed as a session file.
    v.write(profile + "/sessionstore-backups/notes.txt", "not a session file");
    EXPECT_EQ(sessionStoreFilesOf(files, profile), expected);

    for (const auto& file : expected) {
        EXPECT_EQ(cleanSessionStoreFile(files, file, matcher), HistoryOutcome::Done) << file;
        const auto text = decodeMozLz4(test::readAll(file));
        ASSERT_TRUE(text) << file;
        const auto session = parseJsonObject(*text);
        ASSERT_TRUE(session);
        // Runs the removal again on the cleaned text with the same matcher; no value means there
        // is nothing more to take out. The address is copied into a string because a string_view
        // need not end in a zero byte.
        EXPECT_FALSE(withoutMatchingEntries(*text, [&](std::string_view url) {
            return matcher.matches(std::string(url).c_str());
        })) << "nothing left to take out";
        // Wider than the check above: it covers the whole text, titles and other fields included,
        // not just what the removal looks at.
        EXPECT_EQ(text->find("xxx"), std::string::npos);
        const auto& tab = (*session)["windows"][0]["tabs"][0];
        std::vector<std::string> urls;
        for (const auto& entry : tab["entries"])
            urls.push_back(entry["url"]);
        EXPECT_EQ(urls, (std::vector<std::string>{"http://127.0.0.1:48123/index.html",
                                                  "http://127.0.0.1:48123/news.html",
                                                  "http://127.0.0.1:48123/bookmarked.html"}));
        // Three entries remain and the current one is the last of them.
        EXPECT_EQ(tab["index"], 3);
    }
    // Nothing was left beside the files, and a second clean rewrites nothing.
    const auto after = snapshot(profile);
    // Five session files and two more make seven; a temporary file left behind would make eight.
    EXPECT_EQ(after.size(), names.size() + 2);  // the backups folder and notes.txt
    for (const auto& file : expected)
        EXPECT_EQ(cleanSessionStoreFile(files, file, matcher), HistoryOutcome::Done);
    // A clean with nothing to take out also answers Done, so the outcome alone would not show a
    // needless rewrite; the inodes in the snapshot do.
    EXPECT_EQ(snapshot(profile), after);
}

} // namespace
} // namespace sweepora
