// Safari's cookie file with a keep list, on a file laid out as Safari writes it (made by
// tests/fixtures/keep/make-binarycookies.py, independently of the reader): the kept domains'
// records stay in a new file with a correct checksum and footer, and a file with any bound,
// end or sum wrong is left as it was.

#include "core/keep/formats/BinaryCookies.h"
#include "core/keep/stores/SiteStores.h"
#include "support/KeepStoreSupport.h"
#include "support/SameBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using Outcome = SiteStoreResult::Outcome;

// Reads the file anew at each call, so a caller may change the bytes it gets without touching
// those of another.
std::string fixture()
{
    return test::readAll(std::string(SWEEPORA_PROFILE_FIXTURES) + "/../keep/Cookies.binarycookies");
}

// Flattens the pages in file order into one line per record, so a comparison covers order, domain,
// name and value at once. Page boundaries are lost, which is why the page count is checked apart.
std::vector<std::string> domainsOf(const BinaryCookiesFile& file)
{
    std::vector<std::string> out;
    for (const auto& page : file.pages)
        for (const auto& cookie : page)
            out.push_back(cookie.domain + " " + cookie.name + "=" + cookie.value);
    return out;
}

TEST(BinaryCookiesTest, ReadsEveryRecordOfEveryPage)
{
    std::string problem;
    const auto file = readBinaryCookies(fixture(), &problem);
    ASSERT_TRUE(file) << problem;
    ASSERT_EQ(file->pages.size(), 2u);
    EXPECT_EQ(domainsOf(*file), (std::vector<std::string>{".example.com sid=kept-session", "mail.example.com pref=kept-pref",
                                                          "localhost seen=gone-local", ".tracker.test uid=gone-tracker",
                                                          "127.0.0.1 kept=kept-ip"}));
    const BinaryCookie& first = file->pages[0][0];
    EXPECT_EQ(first.path, "/");
    EXPECT_EQ(first.flags, 5u);
    EXPECT_DOUBLE_EQ(first.expiry, 820000000.0);
    EXPECT_DOUBLE_EQ(first.creation, 760000000.0);
    // These eight characters open a binary property list, which the reader hands on as raw bytes.
    EXPECT_EQ(file->trailer.substr(0, 8), "bplist00");
}

TEST(BinaryCookiesTest, WritingWhatWasReadGivesTheSameBytes)
{
    // Equal bytes prove more than equal records: page layout, checksum, footer and trailer all
    // have to come out as they went in.
    const std::string bytes = fixture();
    const auto file = readBinaryCookies(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(writeBinaryCookies(*file), bytes);
    // A file made of new records reads back as written.
    BinaryCookiesFile made;
    // An empty page stands before the one with a cookie, to show that the writer copes with a page
    // that has no records.
    made.pages = {{}, {BinaryCookie{"a.test", "n", "/", "v", 1, 1.5, 2.5, {}}}};
    // The raw record is built from the cookie's fields in a step of its own, before the file is
    // written.
    made.pages[1][0].record = binaryCookieRecord(made.pages[1][0]);
    const auto again = readBinaryCookies(writeBinaryCookies(made));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->pages.size(), 1u);  // the empty page is left out
    EXPECT_EQ(domainsOf(*again), std::vector<std::string>{"a.test n=v"});
}

struct BinaryCookiesStoreTest : ::testing::Test {
    test::TempVolume v;
    // Has to stay below the volume, since members are initialised in the order of their
    // declaration and this one writes into it. Each test gets a new object and so starts with a
    // fresh copy of the fixture.
    std::string path = v.write("Library/Cookies/Cookies.binarycookies", fixture());
};

TEST_F(BinaryCookiesStoreTest, KeepsTheKeptDomainsRecordsInANewFile)
{
    const test::RecordingKeeps keeps{{"example.com", "127.0.0.1"}};
    const SiteStoreResult result = filterSiteStore(SiteStoreKind::SafariBinaryCookies, path, keeps.keeps());
    ASSERT_EQ(test::outcomeName(result.outcome), std::string("Filtered")) << result.reason;
    // The report is sorted by site and names sites without the leading dot that the records carry.
    EXPECT_EQ(test::entryLines(result),
              (std::vector<std::string>{"127.0.0.1 1 cookie kept", "example.com 1 cookie kept", "localhost 1 cookie removed",
                                        "mail.example.com 1 cookie kept", "tracker.test 1 cookie removed"}));
    const std::string bytes = test::readAll(path);
    std::string problem;
    const auto file = readBinaryCookies(bytes, &problem);
    ASSERT_TRUE(file) << problem;  // a correct checksum and footer
    EXPECT_EQ(domainsOf(*file), (std::vector<std::string>{".example.com sid=kept-session", "mail.example.com pref=kept-pref",
                                                          "127.0.0.1 kept=kept-ip"}));
    // The property list behind the records says nothing about single cookies to the filter, so it
    // is carried over as it was.
    EXPECT_EQ(file->trailer, readBinaryCookies(fixture())->trailer);
    // Looks through the raw bytes, as remains of a removed record could lie where the reader does
    // not look.
    for (const char* gone : {"gone-local", "gone-tracker", "localhost", "tracker.test"})
        EXPECT_EQ(bytes.find(gone), std::string::npos) << gone;
    // The hosts reach the keep list with their dots, in the order of the records.
    EXPECT_EQ(std::vector<std::string>(keeps.asked->begin(), keeps.asked->end()),
              (std::vector<std::string>{".example.com", "mail.example.com", "localhost", ".tracker.test", "127.0.0.1"}));
}

TEST_F(BinaryCookiesStoreTest, APreviewChangesNothingAndNothingKeptLeavesTheFileToTheCaller)
{
    const SiteStoreResult preview =
        previewSiteStore(SiteStoreKind::SafariBinaryCookies, path, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
    EXPECT_EQ(test::outcomeName(preview.outcome), std::string("Filtered"));
    // With no kept site the filter writes nothing and still lists all five sites, so the caller
    // can report them and deal with the whole file.
    const SiteStoreResult none =
        filterSiteStore(SiteStoreKind::SafariBinaryCookies, path, test::RecordingKeeps{{"nowhere.test"}}.keeps());
    EXPECT_EQ(test::outcomeName(none.outcome), std::string("NothingKept"));
    EXPECT_EQ(none.entries.size(), 5u);
    EXPECT_EQ(test::readAll(path), fixture());
}

TEST_F(BinaryCookiesStoreTest, CookieSitesCountTheRecordsOfEachSite)
{
    // A leading dot is dropped before counting, but a subdomain stays a site of its own beside
    // example.com.
    EXPECT_EQ(cookieSitesOf(SiteStoreKind::SafariBinaryCookies, path),
              (std::vector<std::pair<std::string, std::uint64_t>>{
                  {"127.0.0.1", 1}, {"example.com", 1}, {"localhost", 1}, {"mail.example.com", 1}, {"tracker.test", 1}}));
}

// Offsets in the fixture: the header is 16 bytes (two pages), page 1 starts at 16 and is 202
// bytes long, page 2 follows; the checksum sits after both pages.
constexpr std::size_t kPage1 = 16;
constexpr std::size_t kPage2 = 16 + 202;
// 278 is the length of page 2, so the checksum starts at 496 and the footer four bytes later, at
// 500.
constexpr std::size_t kChecksum = 16 + 202 + 278;

// Overwrites four bytes in place, lowest byte first, as numbers inside a page are stored: 1000 is
// written as e8 03 00 00. The header's numbers have their highest byte first, so the cases below
// spoil those by a single byte.
void putLittle32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

struct BadFile {
    const char* name;
    std::function<void(std::string&)> spoil;
};

TEST_F(BinaryCookiesStoreTest, AFileWithABoundEndOrSumWrongIsUntouched)
{
    // Byte 4 is the highest of the page count. Byte 12 is the highest of page 2's size, so setting
    // it to 1 turns 278 into 16,777,494. The first record begins 20 bytes into page 1 with its own
    // size, and one of its string offsets lies 24 bytes further on. Writing over the byte after
    // "kept-pref", 9 characters long, takes away the zero that ends the string.
    const std::vector<BadFile> cases = {
        {"wrong magic", [](std::string& b) { b[0] = 'k'; }},
        {"page count beyond the file", [](std::string& b) { b[4] = '\x7f'; }},
        {"page size beyond the file", [](std::string& b) { b[12] = '\x01'; }},
        {"page with a wrong magic", [](std::string& b) { b[kPage2 + 2] = '\x02'; }},
        {"record count beyond its page", [](std::string& b) { putLittle32(b, kPage1 + 4, 1000); }},
        {"record offset beyond its page", [](std::string& b) { putLittle32(b, kPage1 + 8, 5000); }},
        {"truncated record", [](std::string& b) { putLittle32(b, kPage1 + 20, 4000); }},
        {"string offset beyond its record", [](std::string& b) { putLittle32(b, kPage1 + 20 + 24, 900); }},
        {"string without an end",
         [](std::string& b) { b[b.find("kept-pref") + 9] = 'x'; }},
        {"wrong checksum", [](std::string& b) { b[kChecksum + 3] ^= 1; }},
        {"a page byte changed under the checksum",
         [](std::string& b) {
             std::size_t at = b.find("gone-tracker");  // a byte the sum counts, inside a value
             // Steps back to a distance from the page's start that divides by four: 90 bytes in
             // would become 88. The checksum counts only these bytes, so a change to another one
             // would not alter it.
             at -= (at - kPage2) % 4;
             b[at] ^= 4;
         }},
        {"wrong footer", [](std::string& b) { b[kChecksum + 4] = 0; }},
        {"truncated before the footer", [](std::string& b) { b.resize(kChecksum + 6); }},
        {"truncated in a page", [](std::string& b) { b.resize(kPage2 + 40); }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    // Ties the offsets above to the fixture: page 2 has to open with its magic here. If the
    // fixture were made anew with other lengths, this would stop the test before the cases spoil
    // the wrong bytes.
    ASSERT_EQ(fixture().substr(kPage2, 4), std::string("\0\0\1\0", 4));
    // The unspoiled file has to be readable, or the refusals below would prove nothing.
    ASSERT_TRUE(readBinaryCookies(fixture()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = fixture();
        c.spoil(bytes);
        EXPECT_FALSE(readBinaryCookies(bytes));
        v.write("Library/Cookies/Cookies.binarycookies", bytes);
        const SiteStoreResult result =
            filterSiteStore(SiteStoreKind::SafariBinaryCookies, path, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
        EXPECT_EQ(test::outcomeName(result.outcome), std::string("Untouched"));
        EXPECT_FALSE(result.reason.empty());
        EXPECT_TRUE(test::sameBytes(test::readAll(path), bytes));
    }
}

TEST_F(BinaryCookiesStoreTest, ALinkInTheFilesPlaceIsUntouched)
{
    fs::remove(path);
    // The link leads to a complete, readable file with a kept site, so the link itself is the only
    // ground for leaving it.
    fs::create_symlink(v.write("elsewhere.binarycookies", fixture()), path);
    const SiteStoreResult result =
        filterSiteStore(SiteStoreKind::SafariBinaryCookies, path, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
    EXPECT_EQ(test::outcomeName(result.outcome), std::string("Untouched"));
    // The file behind the link must not have been rewritten through it either.
    EXPECT_EQ(test::readAll(v.home("elsewhere.binarycookies")), fixture());
}

} // namespace
} // namespace sweepora
